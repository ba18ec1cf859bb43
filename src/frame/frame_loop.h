// The paced frame loop: logic steps with frame skip, debug lines, render, wait.
#pragma once

#include <spritefw/input.h>

#include <SDL.h>
#include <cstdint>

constexpr int FRAME_MS = 16;

// What one frame calls out to. The program fills it with SDL's clock and the
// real modules; tests fill it with a scripted clock and fakes.
struct FrameLoopOps {
    void *context;
    Uint32 (*getTicks)(void *context);
    void (*delay)(void *context, Uint32 ms);
    void (*poll)(void *context);
    int (*update)(void *context, int stepCount);
    int (*quitRequested)(void *context);
    PadButtons (*buttons)(void *context);
    void (*print)(void *context, const char *text);
    void (*render)(void *context);
};

struct FrameLoop {
    std::int32_t stepCount;
    std::int32_t frameSkip;
    Uint32 frameStart;
    std::int32_t workTime;
    std::int32_t drawTime;
};

// Milliseconds to wait after the render for a work time W: 16 - W for W in 0..15, else 0.
int FrameLoop_WaitTime(std::int32_t workTime);
// The next frame skip for a draw time D: D / 16, truncated toward zero.
std::int32_t FrameLoop_NextSkip(std::int32_t drawTime);
// Ticks elapsed from start to now as a signed 32-bit wrap-around difference.
std::int32_t FrameLoop_Elapsed(Uint32 now, Uint32 start);

void FrameLoop_Init(FrameLoop *loop, Uint32 frameStart);
// Runs one frame; returns nonzero when the loop must end after it.
int FrameLoop_RunFrame(FrameLoop *loop, const FrameLoopOps *ops);
