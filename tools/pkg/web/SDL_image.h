/* The part of SDL_image 1.2's interface a game of this framework uses, for the browser kit,
   where the kit's own loader (IMG_load.c: PNG over libpng, BMP through SDL) stands in for
   SDL_image. */
#ifndef SPRITEFW_WEB_SDL_IMAGE_H
#define SPRITEFW_WEB_SDL_IMAGE_H

#include "SDL.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SDL_IMAGE_MAJOR_VERSION 1
#define SDL_IMAGE_MINOR_VERSION 2
#define SDL_IMAGE_PATCHLEVEL 12

/* TYPE (a file name's extension, any case) is a hint for kinds without a signature; PNG and
   BMP are known by their first bytes. */
extern SDL_Surface *IMG_LoadTyped_RW(SDL_RWops *src, int freesrc, char *type);
extern SDL_Surface *IMG_Load(const char *file);
extern SDL_Surface *IMG_Load_RW(SDL_RWops *src, int freesrc);
extern int IMG_isPNG(SDL_RWops *src);
extern SDL_Surface *IMG_LoadPNG_RW(SDL_RWops *src);

#define IMG_SetError SDL_SetError
#define IMG_GetError SDL_GetError

#ifdef __cplusplus
}
#endif

#endif
