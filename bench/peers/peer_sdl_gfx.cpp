// What a game on SDL 1.2 would do for the test scene without the framework: clear, blit
// every shown sprite in slot order (painter's order), sprite 0 turned and scaled through
// SDL_gfx's rotozoomSurface, then the debug lines as colour-keyed glyph blits.
//   peer-sdl-gfx [--data DIR] [--shown N] [--rotate 0|1] FRAMES
#include "peer_scene.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_rotozoom.h>

#include <cstdio>
#include <string>

namespace {

constexpr int GLYPH = 8;

// Draws the four debug lines on an 8-pixel grid, stopping at each line's terminating zero. The
// font must already carry its colour key, or each glyph's black cell would cover the sprites.
void DrawText(SDL_Surface *screen, SDL_Surface *font, const char lines[4][40])
{
    for (int line = 0; line < 4; line++) {
        for (int column = 0; lines[line][column] != '\0'; column++) {
            const unsigned char c = static_cast<unsigned char>(lines[line][column]);
            // The font sheet holds 16 glyphs a row in character order: 'A' is 65, so its cell
            // starts at x 8, y 32.
            SDL_Rect from = {static_cast<Sint16>(GLYPH * (c % 16)), static_cast<Sint16>(GLYPH * (c / 16)), GLYPH, GLYPH};
            SDL_Rect to = {static_cast<Sint16>(GLYPH * column), static_cast<Sint16>(GLYPH * line), 0, 0};
            SDL_BlitSurface(font, &from, screen, &to);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    peer::Options options;
    if (!peer::ParseOptions(argc, argv, &options)) {
        std::fprintf(stderr, "usage: peer-sdl-gfx [--data DIR] [--shown N] [--rotate 0|1] FRAMES\n");
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_Surface *screen = SDL_SetVideoMode(peer::SCREEN_W, peer::SCREEN_H, 16, SDL_SWSURFACE);
    const std::string dir = options.dataDir;
    SDL_Surface *loaded = IMG_Load((dir + "/check.png").c_str());
    SDL_Surface *fontFile = SDL_LoadBMP((dir + "/ascii.bmp").c_str());
    if (screen == nullptr || loaded == nullptr || fontFile == nullptr) {
        std::fprintf(stderr, "peer-sdl-gfx: %s\n", SDL_GetError());
        return 1;
    }
    // Converting once here, after the video mode is set, spares every later blit a format
    // conversion.
    SDL_Surface *picture = SDL_DisplayFormat(loaded);
    SDL_Surface *font = SDL_DisplayFormat(fontFile);
    SDL_SetColorKey(font, SDL_SRCCOLORKEY, 0);

    peer::Scene scene;
    peer::Scene_Start(&scene, 1);
    char lines[4][40];
    for (int frame = 0; frame < options.frames; frame++) {
        // One sprite is added every odd frame, so the default of 63 is reached only at frame 123;
        // shorter runs draw fewer.
        peer::Scene_Step(&scene, options.shown, options.turn);
        SDL_FillRect(screen, nullptr, 0);
        for (int i = 0; i < peer::MOVERS; i++) {
            const peer::Mover &m = scene.movers[i];
            if (!m.visible)
                continue;
            // Slot 0 comes first, so the later sprites cover the turned one where they overlap.
            if (i == 0 && scene.turning) {
                SDL_Surface *turned = rotozoomSurface(picture, scene.angle, peer::TURN_SCALE, SMOOTHING_OFF);
                // The turned surface's size depends on the angle, so it is centred on the sprite's
                // middle. A box 253 wide starts at m.x + 64 - 126, which can be negative; the blit
                // clips it.
                SDL_Rect to = {static_cast<Sint16>(m.x + peer::SPRITE_SIZE / 2 - turned->w / 2),
                               static_cast<Sint16>(m.y + peer::SPRITE_SIZE / 2 - turned->h / 2), 0, 0};
                SDL_BlitSurface(turned, nullptr, screen, &to);
                SDL_FreeSurface(turned);
            } else {
                SDL_Rect to = {static_cast<Sint16>(m.x), static_cast<Sint16>(m.y), 0, 0};
                SDL_BlitSurface(picture, nullptr, screen, &to);
            }
        }
        peer::Scene_Lines(&scene, lines);
        DrawText(screen, font, lines);
        // All zeros mean the whole screen.
        SDL_UpdateRect(screen, 0, 0, 0, 0);
    }
    SDL_FreeSurface(font);
    SDL_FreeSurface(fontFile);
    SDL_FreeSurface(picture);
    SDL_FreeSurface(loaded);
    // Also releases the screen surface, which SDL owns.
    SDL_Quit();
    return 0;
}
