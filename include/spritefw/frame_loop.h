/// \file
/// The paced frame loop: logic steps with frame skip, debug lines, render, wait.
///
/// A game runs the whole loop with FrameLoop_Run. FrameLoop_RunFrame runs one
/// frame through a FrameLoopOps of the caller's own calls, e.g. a scripted clock in a test:
/// one logic step, or more when the previous frame was slow (the frame skip, cut short once
/// the steps have taken FRAME_STEP_LIMIT_MS), four debug
/// lines through its print, one render, then a wait for the rest of FRAME_MS after the work
/// before the render.
#pragma once

#include <spritefw/export.h>

#include <spritefw/input.h>
#include <spritefw/sprite_base.h>

#include <SDL.h>
#include <cstdint>

constexpr int FRAME_MS = 16; ///< The frame period in milliseconds.
/// How long one frame's logic steps may take, in milliseconds: four frame periods. Once the
/// steps of a frame have taken longer, the frame's remaining steps are dropped (the frame
/// is still rendered and its times measured as usual), so that steps which alone cost more
/// than a frame slow the game down instead of making each frame longer than the last.
constexpr int FRAME_STEP_LIMIT_MS = 4 * FRAME_MS;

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
/// of FRAME_MS. Prints nothing of its own. Returns the number of frames rendered; 0 at
/// once for a null base or step.
///
/// For a game's own headless tests (with `SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy`,
/// run by its ctest) it reads these environment variables:
/// - `SPRITEFW_FIXED_STEP=1`: one logic step a frame and no waiting: the loop's clock is
///   virtual and advances FRAME_MS a frame, so the debug lines read W00/D00/16 and frame
///   skip 0, and step N is frame N on every machine (SDL_GetTicks itself is not changed).
/// - `SPRITEFW_QUIT_AFTER=N`: returns after the Nth frame, rendered in full.
/// - `SPRITEFW_INPUT_SCRIPT=FILE`: the pads' bits come from FILE, not from the keyboard
///   and joysticks (a quit still ends the loop). A line `STEP PAD0 [PAD1]` holds those
///   bits from logic step STEP (from 1, rising from line to line) until the next line; a
///   pad is hex from 0 to fff (`0x` optional) or PAD_ names joined by `|`
///   (`PAD_LEFT|PAD_BUTTON1`); PAD1 left out is 0, and so are both pads before the first
///   line. `#` starts a comment; blank lines are skipped.
/// - `SPRITEFW_FRAME_HASHES=FILE`: one line a frame, `STEP HASH`: the step count and
///   the FNV-1a 64-bit hash (16 hex digits) of the frame as shown, sprites and text, over
///   its pixels row by row from the top, each 16-bit pixel as two bytes, low byte first.
/// - `SPRITEFW_SAVE_FRAME=N:FILE`: writes frame N (from 1) to FILE as a BMP; in the fixed
///   step, the frame of logic step N.
///
/// A value that cannot be right (a fixed step other than 0 or 1, a count that is not a
/// whole number from 1, an empty file name), a script that does not read, a bad line, a
/// line whose step the run never reaches, or a hash file that cannot be written ends the
/// process with status 1 after one line on standard error naming the variable, or the
/// script's file and line. `SPRITEFW_VERBOSE=1` (game.h) tells what is ignored silently.
SPRITEFW_API int FrameLoop_Run(SpriteBase *base, FrameLoopStep step, FrameLoopHook beforeRender, void *userData);
