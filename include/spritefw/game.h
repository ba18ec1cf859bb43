/// \file
/// The short path for a game: start-up and shutdown in the usual order, the paced frame
/// loop in one call, a loaded picture shown in one call, and a frame saved to a file.
///
/// A game's main: `SpriteBase_Start`, load pictures and `Sprite_Show` them, `FrameLoop_Run`
/// with its logic step, `SpriteBase_Stop`. Environment variables that every such game reads:
/// - `SPRITEFW_SCALE=N` (1 to 8): an N times larger window with nearest-neighbour sampling (a
///   factor the screen cannot take is told in one line and the largest that fits is used);
///   `SPRITEFW_SCALE=auto`: the whole screen, the frame at the largest whole factor that fits,
///   centred in black. The game's screen stays the size it asked for.
/// - `SPRITEFW_PAD=NAME` or `FILE`: a device's pad map beside the default ones (docs/handheld.md).
/// - `SPRITEFW_SAVE_FRAME=N:FILE`: FrameLoop_Run writes its Nth frame (from 1) to FILE as a BMP.
#pragma once

#include <spritefw/frame_loop.h>
#include <spritefw/sprite_base.h>

constexpr int SPRITEFW_MAX_SCALE = 8; ///< The largest window scale SPRITEFW_SCALE takes.

/// Starts SDL with its timer, audio, video and joystick parts, then the pads (Input_Init),
/// sound (Sound_Init) and a sprite base of the given size and depth (SpriteBase_Create);
/// applies `SPRITEFW_SCALE` first. Null, with everything it started stopped again, when SDL
/// does not start or refuses the size or depth.
SpriteBase *SpriteBase_Start(int width, int height, int bpp);
/// Stops what SpriteBase_Start started, in reverse order: the sprite base, sound, the pads
/// and SDL. Does nothing for null.
void SpriteBase_Stop(SpriteBase *base);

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
int FrameLoop_Run(SpriteBase *base, FrameLoopStep step, FrameLoopHook beforeRender, void *userData);

/// Shows the picture of an image slot in a sprite: the whole picture (source at 0, 0, size
/// from the picture), opaque (alpha 255) and visible, at the sprite's position, scale and
/// angle. An empty slot, a slot out of range or a null base leaves the sprite hidden with
/// no picture; a null sprite is ignored.
void Sprite_Show(Sprite *sprite, SpriteBase *base, int imageSlot);

/// Asks SpriteBase_Render to write the next frame it shows, sprites and text, to path as a
/// BMP before it clears the screen (a failed write is told on standard error). Returns 0,
/// or -1 for a null base or path, or a path longer than 4095 bytes.
int SpriteBase_SaveFrame(SpriteBase *base, const char *path);
