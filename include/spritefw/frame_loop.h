/// \file
/// The paced frame loop: logic steps with frame skip, debug lines, render, wait.
///
/// A game runs the whole loop with FrameLoop_Run. FrameLoop_RunFrame runs one
/// frame through a FrameLoopOps of the caller's own calls, e.g. a scripted clock in a test:
/// one logic step, or more when the previous frame was slow (the frame skip), four debug
/// lines through its print, one render, then a wait for the rest of FRAME_MS after the work
/// before the render.
#pragma once

#include <spritefw/export.h>

#include <spritefw/input.h>
#include <spritefw/sprite_base.h>

#include <SDL.h>
#include <cstdint>

constexpr int FRAME_MS = 16; ///< The frame period in milliseconds.

/// What one frame calls out to: a game fills it with SDL's clock and its own logic and
/// render; tests can fill it with a scripted clock.
struct FrameLoopOps {
    void *context;                                  ///< Passed to every call below.
    Uint32 (*getTicks)(void *context);              ///< The clock in milliseconds, e.g. SDL_GetTicks.
    void (*delay)(void *context, Uint32 ms);        ///< Waits, e.g. SDL_Delay.
    void (*poll)(void *context);                    ///< Reads input before each step, e.g. Input_Poll.
    int (*update)(void *context, int stepCount);    ///< One logic step; 0 for a one-off loading step.
    int (*quitRequested)(void *context);            ///< Nonzero to end the loop, e.g. Input_QuitRequested.
    PadButtons (*buttons)(void *context);           ///< The pad bits shown on the fourth debug line.
    void (*print)(void *context, const char *text); ///< Queues a debug line, e.g. Text_Print.
    void (*render)(void *context);                  ///< Draws the frame, e.g. SpriteBase_Render.
};

/// The loop's state between frames; FrameLoop_Init sets it up.
struct FrameLoop {
    std::int32_t stepCount; ///< Logic steps run so far.
    std::int32_t frameSkip; ///< Extra logic steps of the current frame.
    Uint32 frameStart;      ///< Tick from which the work and draw times are measured.
    std::int32_t workTime;  ///< Milliseconds from the frame start to the render, last frame.
    std::int32_t drawTime;  ///< Milliseconds from the frame start to the end of the render, last frame.
};

/// Starts a loop at step 0 with no frame skip; frameStart is the current tick.
SPRITEFW_API void FrameLoop_Init(FrameLoop *loop, Uint32 frameStart);
/// Runs one frame; returns nonzero when the loop must end after it.
SPRITEFW_API int FrameLoop_RunFrame(FrameLoop *loop, const FrameLoopOps *ops);
/// Queues the loop's four debug lines with Text_Print: the step count, the work and draw
/// times of the last frame, the frame skip and the pad bits given, as FrameLoop_RunFrame
/// queues them through its print.
SPRITEFW_API void FrameLoop_PrintDebugLines(const FrameLoop *loop, PadButtons buttons);

/// One logic step of a game: stepCount counts the steps from 1. Returns nonzero for an
/// ordinary step; 0 for a one-off loading step, which ends the frame's steps and restarts
/// its clock so the load is not made up with extra steps.
using FrameLoopStep = int (*)(void *userData, int stepCount);
/// Called once a frame after the logic steps and before the render, with the loop's state:
/// the place to queue text lines (FrameLoop_PrintDebugLines queues the loop's own).
using FrameLoopHook = void (*)(void *userData, const FrameLoop *loop);

/// Runs the paced loop until a quit is asked (Escape, q, the window's close): each frame
/// polls the input and runs one logic step, or more after a slow frame (the frame skip),
/// calls beforeRender (may be null), renders with SpriteBase_Render and waits out the rest
/// of FRAME_MS. Prints nothing of its own. Honours `SPRITEFW_SAVE_FRAME`. Returns the
/// number of frames rendered; 0 at once for a null base or step.
SPRITEFW_API int FrameLoop_Run(SpriteBase *base, FrameLoopStep step, FrameLoopHook beforeRender, void *userData);
