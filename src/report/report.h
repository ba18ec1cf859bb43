// Load failures told on standard error, so that a game run from the wrong folder says why
// its screen stays black or silent, and the checks of picture files and surfaces that the
// libraries would mishandle.
// Internal to the framework; not installed.
#pragma once

#include <SDL.h>
#include <cstdio>

// Writes one line naming the file, the working directory and SDL's reason, the first time
// a file fails; later failures of the same name say nothing. kind is "picture", "font"...
void Report_LoadFailure(const char *kind, const char *path, const char *reason);
// Forgets the files already reported, so that tests can see the line again.
void Report_Reset();
// Why SDL's blits cannot use a surface a loader returned, or null when they can. SDL_image
// and SDL_LoadBMP hand out a paletted surface without a palette for a BMP of an odd bit
// count, which every blit of it dereferences; such a file counts as one that did not load.
const char *Report_UnusableSurface(const SDL_Surface *surface);
// Why a picture file must not reach SDL's or SDL_image's loader, or null when it may: a PNG
// cut short (SDL_image 1.2 ignores short reads, and libpng can then loop for ever), a BMP
// whose header gives a side over 8192 pixels or a negative width (sized unchecked), or a
// header whose sides exceed the decoded-size budget. Reads the opened file from its start
// and leaves its position anywhere.
const char *Report_UnsafeFile(std::FILE *file);
