// The frame loop's arithmetic: the wait after a frame, the next frame skip and the clock
// difference; and the check of SPRITEFW_SAVE_FRAME. Internal to the framework; not installed.
#pragma once

#include <spritefw/frame_loop.h>

#include <SDL.h>
#include <cstdint>

/// Milliseconds to wait after the render for a work time W: 16 - W for W in 0..15, else 0.
int FrameLoop_WaitTime(std::int32_t workTime);
/// The next frame skip for a draw time D: D / 16, truncated toward zero.
std::int32_t FrameLoop_NextSkip(std::int32_t drawTime);
/// Ticks elapsed from start to now as a signed 32-bit wrap-around difference.
std::int32_t FrameLoop_Elapsed(Uint32 now, Uint32 start);

/// Splits a SPRITEFW_SAVE_FRAME value "N:FILE" (N from 1, FILE not empty) into its frame
/// number and the start of its file name; false for anything else.
bool FrameLoop_ParseSaveFrame(const char *text, int *frame, const char **file);
