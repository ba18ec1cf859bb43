// The sprite framework's test program: start-up, the frame loop, shutdown.
#include <spritefw/frame_loop.h>
#include <spritefw/input.h>
#include <spritefw/sound.h>
#include <spritefw/sprite_base.h>
#include <spritefw/text.h>
#include "scene/scene.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>

namespace {

const char *caption = "Sprite base - test";

constexpr Uint32 SDL_START_FLAGS = SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK;
static_assert(SDL_START_FLAGS == 0x231, "start flags");

constexpr int SCREEN_WIDTH = 320;
constexpr int SCREEN_HEIGHT = 240;
constexpr int SCREEN_BPP = 16;
constexpr unsigned RANDOM_SEED = 1;

struct Program {
    SpriteBase *spriteBase;
    SpriteTestScene *scene;
};

Uint32 RealTicks(void *) { return SDL_GetTicks(); }
void RealDelay(void *, Uint32 ms) { SDL_Delay(ms); }
void Poll(void *) { Input_Poll(); }
int Update(void *context, int stepCount) { return Scene_Update(static_cast<Program *>(context)->scene, stepCount); }
int QuitRequested(void *) { return Input_QuitRequested(); }
PadButtons Pad0Buttons(void *) { return Input_GetButtons(0); }
void Print(void *, const char *text) { Text_Print(text); }
void Render(void *context) { SpriteBase_Render(static_cast<Program *>(context)->spriteBase); }

} // namespace

int main(int, char **)
{
    if (SDL_Init(SDL_START_FLAGS) != 0) {
        std::puts("SDL initialize error.");
        std::exit(-1);
    }
    Input_Init();
    Sound_Init();

    Program program{};
    program.spriteBase = SpriteBase_Create(SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_BPP);
    if (program.spriteBase == nullptr) {
        // No display: report it like a failed SDL start, after undoing what did start.
        std::puts("SDL initialize error.");
        Sound_Quit();
        Input_Quit();
        SDL_Quit();
        std::exit(-1);
    }
    SpriteBase_SetCaption(program.spriteBase, caption);

    FrameLoop loop;
    FrameLoop_Init(&loop, SDL_GetTicks());
    std::srand(RANDOM_SEED);
    program.scene = Scene_Create(program.spriteBase);

    const FrameLoopOps ops = {&program, RealTicks, RealDelay, Poll, Update, QuitRequested, Pad0Buttons, Print, Render};
    while (!FrameLoop_RunFrame(&loop, &ops)) {
    }

    Scene_Destroy(program.scene);
    SpriteBase_Destroy(program.spriteBase);
    Sound_Quit();
    Input_Quit();
    SDL_Quit();
    return 0;
}
