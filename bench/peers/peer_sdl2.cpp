// What a game on SDL 2 would do for the test scene: its software renderer drawing into a
// 320 x 240 RGB565 surface, the picture and the colour-keyed font as textures, sprite 0
// turned and scaled by SDL_RenderCopyEx, the rest copied in slot order.
//   peer-sdl2 [--data DIR] [--shown N] [--rotate 0|1] FRAMES
#include "peer_scene.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <string>

namespace {

constexpr int GLYPH = 8;

void DrawText(SDL_Renderer *renderer, SDL_Texture *font, const char lines[4][40])
{
    for (int line = 0; line < 4; line++) {
        for (int column = 0; lines[line][column] != '\0'; column++) {
            const unsigned char c = static_cast<unsigned char>(lines[line][column]);
            const SDL_Rect from = {GLYPH * (c % 16), GLYPH * (c / 16), GLYPH, GLYPH};
            const SDL_Rect to = {GLYPH * column, GLYPH * line, GLYPH, GLYPH};
            SDL_RenderCopy(renderer, font, &from, &to);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    peer::Options options;
    if (!peer::ParseOptions(argc, argv, &options)) {
        std::fprintf(stderr, "usage: peer-sdl2 [--data DIR] [--shown N] [--rotate 0|1] FRAMES\n");
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_Surface *screen = SDL_CreateRGBSurfaceWithFormat(0, peer::SCREEN_W, peer::SCREEN_H, 16, SDL_PIXELFORMAT_RGB565);
    SDL_Renderer *renderer = screen != nullptr ? SDL_CreateSoftwareRenderer(screen) : nullptr;
    const std::string dir = options.dataDir;
    // Both pictures in the screen's format first, as a game would load them, so that the
    // textures take that format and their copies need no conversion.
    SDL_Surface *loaded = IMG_Load((dir + "/check.png").c_str());
    SDL_Surface *fontLoaded = SDL_LoadBMP((dir + "/ascii.bmp").c_str());
    SDL_Surface *picture = loaded != nullptr ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB565, 0) : nullptr;
    SDL_Surface *fontFile =
        fontLoaded != nullptr ? SDL_ConvertSurfaceFormat(fontLoaded, SDL_PIXELFORMAT_RGB565, 0) : nullptr;
    if (renderer == nullptr || picture == nullptr || fontFile == nullptr) {
        std::fprintf(stderr, "peer-sdl2: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetColorKey(fontFile, SDL_TRUE, 0);
    SDL_Texture *pictureTexture = SDL_CreateTextureFromSurface(renderer, picture);
    SDL_Texture *fontTexture = SDL_CreateTextureFromSurface(renderer, fontFile);
    if (pictureTexture == nullptr || fontTexture == nullptr) {
        std::fprintf(stderr, "peer-sdl2: %s\n", SDL_GetError());
        return 1;
    }

    peer::Scene scene;
    peer::Scene_Start(&scene, 1);
    char lines[4][40];
    const int turnedSide = static_cast<int>(peer::SPRITE_SIZE * peer::TURN_SCALE);
    for (int frame = 0; frame < options.frames; frame++) {
        peer::Scene_Step(&scene, options.shown, options.turn);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (int i = 0; i < peer::MOVERS; i++) {
            const peer::Mover &m = scene.movers[i];
            if (!m.visible)
                continue;
            if (i == 0 && scene.turning) {
                const SDL_Rect to = {m.x + peer::SPRITE_SIZE / 2 - turnedSide / 2,
                                     m.y + peer::SPRITE_SIZE / 2 - turnedSide / 2, turnedSide, turnedSide};
                // SDL 2 turns clockwise, SDL_gfx and the framework the other way.
                SDL_RenderCopyEx(renderer, pictureTexture, nullptr, &to, -scene.angle, nullptr, SDL_FLIP_NONE);
            } else {
                const SDL_Rect to = {m.x, m.y, peer::SPRITE_SIZE, peer::SPRITE_SIZE};
                SDL_RenderCopy(renderer, pictureTexture, nullptr, &to);
            }
        }
        peer::Scene_Lines(&scene, lines);
        DrawText(renderer, fontTexture, lines);
        SDL_RenderPresent(renderer);
    }
    SDL_DestroyTexture(fontTexture);
    SDL_DestroyTexture(pictureTexture);
    SDL_FreeSurface(fontFile);
    SDL_FreeSurface(fontLoaded);
    SDL_FreeSurface(picture);
    SDL_FreeSurface(loaded);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(screen);
    SDL_Quit();
    return 0;
}
