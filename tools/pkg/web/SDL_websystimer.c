/* SDL 1.2's clock in the browser: ticks from the page's monotonic clock, and SDL_Delay as a
   sleep that hands the thread back to the page (emscripten_sleep, built with ASYNCIFY), so
   that the page draws, plays and takes keys while a game waits for its next frame. There are
   no threads, so SDL_AddTimer's callbacks run from the event loop as on other such ports. */
#include "SDL_config.h"

#ifdef SDL_TIMER_WEB

#include <emscripten.h>

#include "SDL_timer.h"
#include "../SDL_timer_c.h"

static double start;

void SDL_StartTicks(void)
{
	start = emscripten_get_now();
}

Uint32 SDL_GetTicks(void)
{
	return (Uint32)(emscripten_get_now() - start);
}

void SDL_Delay(Uint32 ms)
{
	emscripten_sleep(ms);
}

int SDL_SYS_TimerInit(void)
{
	return 0;
}

void SDL_SYS_TimerQuit(void)
{
}

int SDL_SYS_StartTimer(void)
{
	SDL_SetError("Timers need threads, which this build has not");
	return -1;
}

void SDL_SYS_StopTimer(void)
{
}

#endif /* SDL_TIMER_WEB */
