// Load failures told on standard error, so that a game run from the wrong folder says why
// its screen stays black or silent, and the check that a loaded picture is one SDL can blit.
// Internal to the framework; not installed.
#pragma once

#include <SDL.h>

// Writes one line naming the file, the working directory and SDL's reason, the first time
// a file fails; later failures of the same name say nothing. kind is "picture", "font"...
void Report_LoadFailure(const char *kind, const char *path, const char *reason);
// Forgets the files already reported, so that tests can see the line again.
void Report_Reset();
// Why SDL's blits cannot use a surface a loader returned, or null when they can. SDL_image
// and SDL_LoadBMP hand out a paletted surface without a palette for a BMP of an odd bit
// count, which every blit of it dereferences; such a file counts as one that did not load.
const char *Report_UnusableSurface(const SDL_Surface *surface);
