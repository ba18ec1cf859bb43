// The short path's plumbing: the check of SPRITEFW_SCALE, kept apart so that tests can give
// it values.
// Internal to the framework; not installed.
#pragma once

#include <spritefw/game.h>

/// The window scale a SPRITEFW_SCALE value asks for: 1 to SPRITEFW_MAX_SCALE; 0 for a value
/// that is not a whole number in that range (empty, 0, negative, above the range, junk).
int SpriteBase_ParseScale(const char *text);
/// Applies a SPRITEFW_SCALE value before SDL_Init: on sdl12-compat sets its window scaling and
/// nearest-neighbour sampling; on classic SDL 1.2, or for a bad value, writes one line on
/// standard error and leaves the window 1 x. Null does nothing. Returns the scale in effect.
int SpriteBase_ApplyScale(const char *text);
/// Nonzero when the SDL 1.2 at hand is sdl12-compat (over SDL 2 or 3), which numbers its
/// versions from 1.2.50 on.
int SpriteBase_CanScaleWindow();
