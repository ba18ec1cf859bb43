// The short path for a game: SpriteBase_Start and SpriteBase_Stop around SDL, input, sound
// and the sprite base, with the SPRITEFW_SCALE variable; and Sprite_Show.
#include <spritefw/game.h>

#include <spritefw/input.h>
#include <spritefw/sound.h>
#include "game/game_internal.h"

#include <SDL.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr Uint32 SDL_START_FLAGS = SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK;
// sdl12-compat reports its own versions, 1.2.50 and later; classic SDL stopped at 1.2.15.
constexpr int FIRST_COMPAT_PATCH = 50;

} // namespace

int SpriteBase_ParseScale(const char *text)
{
    if (text == nullptr || *text < '0' || *text > '9')
        return 0;
    errno = 0;
    char *end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < 1 || value > SPRITEFW_MAX_SCALE)
        return 0;
    return static_cast<int>(value);
}

int SpriteBase_CanScaleWindow()
{
    return SDL_Linked_Version()->patch >= FIRST_COMPAT_PATCH;
}

int SpriteBase_ApplyScale(const char *text)
{
    if (text == nullptr)
        return 1;
    const int scale = SpriteBase_ParseScale(text);
    if (scale == 0) {
        std::fprintf(stderr, "spritefw: SPRITEFW_SCALE=%s refused: give a whole number from 1 to %d; the window stays 1x\n",
                     text, SPRITEFW_MAX_SCALE);
        return 1;
    }
    if (!SpriteBase_CanScaleWindow()) {
        if (scale > 1)
            std::fprintf(stderr, "spritefw: SPRITEFW_SCALE=%d: this SDL 1.2 cannot scale its window; it stays 1x\n", scale);
        return 1;
    }
    char number[8];
    std::snprintf(number, sizeof number, "%d", scale);
    // The scale is read when the screen opens, the sampling when SDL's video starts.
    setenv("SDL12COMPAT_WINDOW_SCALING", number, 1);
    setenv("SDL12COMPAT_SCALE_METHOD", "nearest", 1);
    return scale;
}

SpriteBase *SpriteBase_Start(int width, int height, int bpp)
{
    SpriteBase_ApplyScale(std::getenv("SPRITEFW_SCALE"));
    if (SDL_Init(SDL_START_FLAGS) != 0) {
        // A failed SDL_Init can leave the parts it started before the failing one running.
        SDL_Quit();
        return nullptr;
    }
    Input_Init();
    Sound_Init();
    SpriteBase *base = SpriteBase_Create(width, height, bpp);
    if (base == nullptr) {
        Sound_Quit();
        Input_Quit();
        SDL_Quit();
    }
    return base;
}

void SpriteBase_Stop(SpriteBase *base)
{
    if (base == nullptr)
        return;
    SpriteBase_Destroy(base);
    Sound_Quit();
    Input_Quit();
    SDL_Quit();
}

void Sprite_Show(Sprite *sprite, SpriteBase *base, int imageSlot)
{
    if (sprite == nullptr)
        return;
    SDL_Surface *image = base != nullptr ? SpriteBase_GetImage(base, imageSlot) : nullptr;
    if (image == nullptr) {
        Sprite_SetImage(sprite, -1, nullptr);
        sprite->visible = 0;
        return;
    }
    Sprite_SetImage(sprite, imageSlot, image);
    sprite->srcX = 0;
    sprite->srcY = 0;
    sprite->w = image->w;
    sprite->h = image->h;
    sprite->alpha = 255;
    sprite->visible = 1;
}
