/// \file
/// The short path for a game: start-up and shutdown in the usual order and a loaded picture
/// shown in one call; with the paced loop in one call (FrameLoop_Run, frame_loop.h) and a
/// frame saved to a file (SpriteBase_SaveFrame, sprite_base.h), which it brings along.
///
/// A game's main: `SpriteBase_Start`, load pictures and `Sprite_Show` them, `FrameLoop_Run`
/// with its logic step, `SpriteBase_Stop`. Environment variables that every such game reads:
/// - `SPRITEFW_SCALE=N` (1 to 8): an N times larger window with nearest-neighbour sampling (a
///   factor the screen cannot take is told in one line and the largest that fits is used);
///   `SPRITEFW_SCALE=auto`: the whole screen, the frame at the largest whole factor that fits,
///   centred in black. The game's screen stays the size it asked for.
/// - `SPRITEFW_PAD=NAME` or `FILE`: a device's pad map beside the default ones (docs/handheld.md).
/// - `SPRITEFW_SAVE_FRAME=N:FILE`: FrameLoop_Run writes its Nth frame (from 1) to FILE as a BMP.
/// - `SPRITEFW_FIXED_STEP`, `SPRITEFW_QUIT_AFTER`, `SPRITEFW_INPUT_SCRIPT`,
///   `SPRITEFW_FRAME_HASHES`: a game's own headless tests, see FrameLoop_Run (frame_loop.h).
/// - `SPRITEFW_VERBOSE=1`: tells once each, one line on standard error, what is otherwise
///   ignored silently: no sound list, a sound list line skipped (or read otherwise than it
///   looks) and why, music that does not load, a sound slot played that holds nothing, text
///   queued or drawn without a font, more than 20 lines in a frame, and a shown sprite
///   wholly off the screen for 120 frames (FrameLoop_Run). Comments (`#`) and blank lines of
///   the sound list are not told. Unset or 0: off; another value is off and told in one line.
#pragma once

#include <spritefw/export.h>

#include <spritefw/frame_loop.h>
#include <spritefw/sprite_base.h>

constexpr int SPRITEFW_MAX_SCALE = 8; ///< The largest window scale SPRITEFW_SCALE takes.

/// Starts SDL with its timer, audio, video and joystick parts, then the pads (Input_Init),
/// sound (Sound_Init) and a sprite base of the given size and depth (SpriteBase_Create);
/// applies `SPRITEFW_SCALE` first. Null, with everything it started stopped again, when SDL
/// does not start or SpriteBase_Create refuses the size or depth (only 16 bits per pixel,
/// sides of 1 to SPRITEBASE_MAX_SIDE). Null at once, with one line on standard error and
/// nothing started, while a base it gave is still running.
SPRITEFW_API SpriteBase *SpriteBase_Start(int width, int height, int bpp);
/// Stops what SpriteBase_Start started, in reverse order: the sprite base, sound, the pads
/// and SDL. Does nothing for null, for a base stopped already, and for one that
/// SpriteBase_Start did not give.
SPRITEFW_API void SpriteBase_Stop(SpriteBase *base);

/// Shows the picture of an image slot in a sprite: the whole picture (source at 0, 0, size
/// from the picture), opaque (alpha 255) and visible, at the sprite's position, scale and
/// angle. An empty slot, a slot out of range or a null base leaves the sprite hidden with
/// no picture; a null sprite is ignored.
SPRITEFW_API void Sprite_Show(Sprite *sprite, SpriteBase *base, int imageSlot);
