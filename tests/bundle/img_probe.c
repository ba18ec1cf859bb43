/* Loads each picture named on the command line with SDL_image and prints "NAME: WxH" or
 * "NAME: refused": what a bundle's SDL_image, with the libraries beside it, makes of them. */
#include <SDL.h>
#include <SDL_image.h>
#include <stdio.h>

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        SDL_Surface *picture = IMG_Load(argv[i]);
        if (picture) {
            printf("%s: %dx%d\n", argv[i], picture->w, picture->h);
            SDL_FreeSurface(picture);
        } else {
            printf("%s: refused\n", argv[i]);
        }
    }
    return 0;
}
