// The frame shown on a screen larger than the game's: the game draws on its own surface of
// the size it asked for, and each frame is enlarged by a whole factor, nearest-neighbour,
// centred on the display in black. Internal to the framework; not installed.
#pragma once

#include <SDL.h>
#include <cstdint>

constexpr int PRESENT_AUTO = -1; ///< Present_Request: the largest factor the screen takes.

/// Asks the next Present_OpenScreen for an enlarged frame: a factor from 1 up, or PRESENT_AUTO
/// for the display's whole screen; 0 drops the request (the plain screen).
void Present_Request(int factor);
/// Opens the display as SpriteBase_Create needs it and returns the surface the game draws
/// on: with no request, SDL_SetVideoMode's own surface, as always; with one, a software
/// surface of width x height in the display's format, the display opened at the screen's
/// size (auto) or width x height times the factor. A factor the screen cannot take is told
/// in one line and the largest that fits is used. Null when no mode can be set.
SDL_Surface *Present_OpenScreen(int width, int height, int bpp);
/// Shows a frame drawn on the enlarged surface Present_OpenScreen gave: the enlargement onto
/// the display (its borders black) and the display's update. False, doing nothing, for any
/// other surface (the plain screen, which its owner updates itself).
bool Present_ShowFrame(SDL_Surface *screen);
/// Forgets the enlarged surface before its owner frees it (the display SDL_Quit closes).
void Present_CloseScreen(SDL_Surface *screen);
/// The factor in use since Present_OpenScreen (1 for the plain screen).
int Present_Factor();
/// The display surface frames are presented on; the game's surface when not enlarged.
SDL_Surface *Present_Display();

/// The largest whole factor at which width x height fits into screenWidth x screenHeight; at
/// least 1.
int Present_FitFactor(int width, int height, int screenWidth, int screenHeight);

/// Enlarges 16-bit pixels: width x height pixels from src (rows srcPitch bytes apart) into
/// dst (rows dstPitch bytes apart), each as a factor x factor block. 2 takes the fast path
/// where the rows allow it; every factor from 1 up works.
void Present_Scale16(const std::uint16_t *src, int srcPitch, int width, int height, std::uint16_t *dst,
                     int dstPitch, int factor);
/// The same by the plain loop alone, the fast path's fallback.
void Present_Scale16Plain(const std::uint16_t *src, int srcPitch, int width, int height, std::uint16_t *dst,
                          int dstPitch, int factor);

/// A fast doubling (factor 2) of one kind of CPU: rows of whole 16-pixel steps, the source, the
/// destination and both pitches on word boundaries; Present_Scale16 takes one of them.
struct PresentDoubling {
    const char *name;
    void (*run)(const std::uint16_t *src, int srcPitch, int width, int height, std::uint16_t *dst, int dstPitch);
};
/// The fast doublings built in that this CPU can run, the one Present_Scale16 uses first; the
/// tests hold each against the plain loop. Sets *count (0 where there is none).
const PresentDoubling *Present_Doublings(int *count);
