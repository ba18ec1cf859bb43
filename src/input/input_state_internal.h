// The input module's static record, for the module itself and for tests and tools that
// inspect or script it; not part of the installed headers.
#pragma once

#include <spritefw/input.h>

#include <SDL.h>
#include <cstdint>

// The module's one static record; zero at program start.
struct InputState {
    PadButtons buttons[MAX_PADS];
    SDL_Joystick *joysticks[MAX_PADS];
    PadButtons previous[MAX_PADS];
    std::int32_t quit;
    std::int32_t axisCount[MAX_PADS];
    SDL_Event event;
    std::int32_t buttonCount[MAX_PADS];
};

// The static record itself.
InputState *Input_State();
