// Sprite base: the display, its image bank and the sprite table.
#pragma once

#include <SDL.h>
#include <cstdint>

constexpr int MAX_IMAGES = 16;
constexpr int MAX_SPRITES = 1024;

struct ImageBank {
    std::int32_t lastIndex;
    SDL_Surface *slots[MAX_IMAGES];
};

struct Sprite {
    std::int32_t imageId;
    std::int32_t visible;
    std::int32_t x;
    std::int32_t y;
    std::int32_t w;
    std::int32_t h;
    std::int32_t srcX;
    std::int32_t srcY;
    float scaleX;
    float scaleY;
    float angle;
    std::uint8_t alpha;
    SDL_Surface *image;
};

struct SpriteVisibility;

struct SpriteBase {
    SDL_Surface *screen;
    ImageBank *images;
    Sprite *sprites[MAX_SPRITES];
    std::int32_t width;
    std::int32_t height;
    std::int32_t bpp;
    // The visibility pass's regions, kept from frame to frame so that rendering
    // allocates nothing once running; null if they could not be made, and the
    // frame is then drawn in plain slot order.
    SpriteVisibility *visibility;
};

SpriteBase *SpriteBase_Create(int width, int height, int bpp);
void SpriteBase_Destroy(SpriteBase *base);
void SpriteBase_SetCaption(SpriteBase *base, const char *caption);
void SpriteBase_LoadImage(SpriteBase *base, int index, const char *path);
void SpriteBase_LoadImageRaw(SpriteBase *base, int index, const char *path);
Sprite *SpriteBase_GetSprite(SpriteBase *base, int index);
SDL_Surface *SpriteBase_GetImage(SpriteBase *base, int index);
void SpriteBase_Render(SpriteBase *base);

ImageBank *ImageBank_Create();
void ImageBank_Destroy(ImageBank *bank);
void ImageBank_Load(ImageBank *bank, int index, const char *path, SDL_Surface *screen, int convert);
SDL_Surface *ImageBank_Get(ImageBank *bank, int index);

Sprite *Sprite_Create();
void Sprite_Destroy(Sprite *sprite);
void Sprite_SetImage(Sprite *sprite, int imageId, SDL_Surface *image);
