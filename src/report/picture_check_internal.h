// The checks of picture files and surfaces that the libraries would mishandle, made before
// and after a load; a failed check counts as a failed load (report_internal.h tells it).
// Internal to the framework; not installed.
#pragma once

#include <SDL.h>

// Why SDL's blits cannot use a surface a loader returned, or null when they can. SDL_image
// and SDL_LoadBMP hand out a paletted surface without a palette for a BMP of an odd bit
// count, which every blit of it dereferences; such a file counts as one that did not load.
const char *Report_UnusableSurface(const SDL_Surface *surface);
// Why a picture file must not reach SDL's or SDL_image's loader, or null when it may: a PNG
// cut short (SDL_image 1.2 ignores short reads, and libpng can then loop for ever) or a BMP
// whose header gives a side over 8192 pixels or a negative width (sized unchecked).
const char *Report_UnsafeFile(const char *path);
