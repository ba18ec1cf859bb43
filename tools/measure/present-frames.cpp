// Presents frames enlarged onto a larger display, headless, to count the instructions of the
// enlargement per frame (tools/measure/present-instructions runs it K and 2K times):
//   present-frames [--factor N] [--screen WxH] FRAMES
// The frame is a fixed pattern on the game's 320 x 240 x 16 surface; each presented frame is
// the scale onto the display and the display's update, as SpriteBase_Render does it.
#include "sprite/present_internal.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    int factor = 2;
    int screenW = 0;
    int screenH = 0;
    int frames = -1;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--factor") == 0 && i + 1 < argc) {
            factor = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--screen") == 0 && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &screenW, &screenH) != 2)
                frames = -2;
        } else {
            frames = std::atoi(argv[i]);
        }
    }
    if (frames < 0 || factor < 1) {
        std::fprintf(stderr, "usage: present-frames [--factor N] [--screen WxH] FRAMES\n");
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "present-frames: %s\n", SDL_GetError());
        return 1;
    }
    // A display of exactly the factor's size unless a screen is named.
    if (screenW <= 0 || screenH <= 0) {
        screenW = 320 * factor;
        screenH = 240 * factor;
    }
    SDL_Surface *display = SDL_SetVideoMode(screenW, screenH, 16, SDL_SWSURFACE);
    SDL_Surface *frame = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 16, 0xF800, 0x07E0, 0x001F, 0);
    if (display == nullptr || frame == nullptr) {
        std::fprintf(stderr, "present-frames: %s\n", SDL_GetError());
        return 1;
    }
    Uint16 *pixels = static_cast<Uint16 *>(frame->pixels);
    for (int i = 0; i < 320 * 240; i++)
        pixels[i] = static_cast<Uint16>(i * 2654435761u >> 16);
    const int x = (screenW - 320 * factor) / 2;
    const int y = (screenH - 240 * factor) / 2;
    Uint8 *at = static_cast<Uint8 *>(display->pixels) + y * display->pitch + x * 2;
    SDL_Rect picture = {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(320 * factor),
                        static_cast<Uint16>(240 * factor)};
    for (int n = 0; n < frames; n++) {
        Present_Scale16(pixels, frame->pitch, 320, 240, reinterpret_cast<std::uint16_t *>(at), display->pitch, factor);
        SDL_UpdateRects(display, 1, &picture);
    }
    SDL_FreeSurface(frame);
    SDL_Quit();
    return 0;
}
