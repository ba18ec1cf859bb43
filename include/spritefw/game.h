/// \file
/// The short path for a game: start-up and shutdown in the usual order and a loaded picture
/// shown in one call; with the paced loop in one call (FrameLoop_Run, frame_loop.h) and a
/// frame saved to a file (SpriteBase_SaveFrame, sprite_base.h), which it brings along.
///
/// A game's main: `SpriteBase_Start`, load pictures and `Sprite_Show` them, `FrameLoop_Run`
/// with its logic step, `SpriteBase_Stop`. Environment variables that every such game reads:
/// - `SPRITEFW_SCALE=N` (1 to 8): an N times larger window with nearest-neighbour sampling,
///   where the SDL 1.2 at hand can scale (the one over SDL 2, sdl12-compat); classic SDL 1.2
///   cannot, says so in one line on standard error and keeps the window 1 x.
/// - `SPRITEFW_SAVE_FRAME=N:FILE`: FrameLoop_Run writes its Nth frame (from 1) to FILE as a BMP.
#pragma once

#include <spritefw/export.h>

#include <spritefw/frame_loop.h>
#include <spritefw/sprite_base.h>

constexpr int SPRITEFW_MAX_SCALE = 8; ///< The largest window scale SPRITEFW_SCALE takes.

/// Starts SDL with its timer, audio, video and joystick parts, then the pads (Input_Init),
/// sound (Sound_Init) and a sprite base of the given size and depth (SpriteBase_Create);
/// applies `SPRITEFW_SCALE` first. Null, with everything it started stopped again, when SDL
/// does not start or refuses the size or depth.
SPRITEFW_API SpriteBase *SpriteBase_Start(int width, int height, int bpp);
/// Stops what SpriteBase_Start started, in reverse order: the sprite base, sound, the pads
/// and SDL. Does nothing for null.
SPRITEFW_API void SpriteBase_Stop(SpriteBase *base);

/// Shows the picture of an image slot in a sprite: the whole picture (source at 0, 0, size
/// from the picture), opaque (alpha 255) and visible, at the sprite's position, scale and
/// angle. An empty slot, a slot out of range or a null base leaves the sprite hidden with
/// no picture; a null sprite is ignored.
SPRITEFW_API void Sprite_Show(Sprite *sprite, SpriteBase *base, int imageSlot);
