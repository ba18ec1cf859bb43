/// \file
/// The short path for a game: start-up and shutdown in the usual order, the paced frame
/// loop in one call, a loaded picture shown in one call, and a frame saved to a file.
///
/// A game's main: `SpriteBase_Start`, load pictures and `Sprite_Show` them, `FrameLoop_Run`
/// with its logic step, `SpriteBase_Stop`. Environment variables that every such game reads:
/// - `SPRITEFW_SCALE=N` (1 to 8): an N times larger window with nearest-neighbour sampling,
///   where the SDL 1.2 at hand can scale (the one over SDL 2, sdl12-compat); classic SDL 1.2
///   cannot, says so in one line on standard error and keeps the window 1 x.
/// - `SPRITEFW_SAVE_FRAME=N:FILE`: FrameLoop_Run writes its Nth frame (from 1) to FILE as a BMP.
#pragma once

#include <spritefw/frame_loop.h>
#include <spritefw/sprite_base.h>

constexpr int SPRITEFW_MAX_SCALE = 8; ///< The largest window scale SPRITEFW_SCALE takes.

/// Starts SDL with its timer, audio, video and joystick parts, then the pads (Input_Init),
/// sound (Sound_Init) and a sprite base of the given size and depth (SpriteBase_Create);
/// applies `SPRITEFW_SCALE` first. Null, with everything it started stopped again, when SDL
/// does not start or SpriteBase_Create refuses the size or depth (only 16 bits per pixel,
/// sides of 1 to SPRITEBASE_MAX_SIDE). Null at once, with one line on standard error and
/// nothing started, while a base it gave is still running.
SpriteBase *SpriteBase_Start(int width, int height, int bpp);
/// Stops what SpriteBase_Start started, in reverse order: the sprite base, sound, the pads
/// and SDL. Does nothing for null, for a base stopped already, and for one that
/// SpriteBase_Start did not give.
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
