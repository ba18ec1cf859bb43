// The frame loop's arithmetic: the wait after a frame, the next frame skip and the clock
// difference. Internal to the framework; not installed.
#pragma once

#include <spritefw/frame_loop.h>
#include <spritefw/game.h>

#include <SDL.h>
#include <cstdint>

/// Milliseconds to wait after the render for a work time W: 16 - W for W in 0..15, else 0.
int FrameLoop_WaitTime(std::int32_t workTime);
/// The next frame skip for a draw time D: D / 16, truncated toward zero.
std::int32_t FrameLoop_NextSkip(std::int32_t drawTime);
/// Ticks elapsed from start to now as a signed 32-bit wrap-around difference.
std::int32_t FrameLoop_Elapsed(Uint32 now, Uint32 start);

/// One frame as FrameLoop_RunFrame runs it, with beforeRender(hookData, loop) in place of the
/// four debug lines; beforeRender may be null.
int FrameLoop_RunFrameWith(FrameLoop *loop, const FrameLoopOps *ops, FrameLoopHook beforeRender, void *hookData);
