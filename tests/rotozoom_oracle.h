// The rotate-and-scale renderer in its straightforward per-pixel form, kept as the
// reference that the fast renderer must match bit for bit. Header-only so that the
// identity test and the benchmark share it without a library of their own.
#pragma once

#include <spritefw/sprite_base.h>
#include "sprite/sprite_internal.h"

#include <SDL.h>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace rotozoom_oracle {

constexpr int FIXED_SHIFT = 10;
constexpr std::int32_t FIXED_ONE = 1 << FIXED_SHIFT;
constexpr std::int32_t STEP_NUMERATOR = 1 << 20;
constexpr float ZOOM_SCALE = 1024.0f;
constexpr float DIAGONAL_SCALE = 1448.0f;
constexpr float MIN_SCALE = 1.0f / 1024.0f;
constexpr float MAX_SCALE = 1.0e6f;
constexpr std::int64_t MAX_BOX_SIDE = 4096;

inline int AngleIndex(float angle)
{
    int a = static_cast<int>(std::fmod(angle, 360.0f));
    if (a < 0)
        a += 360;
    return a;
}

inline bool ScaleInRange(float scale)
{
    return scale >= MIN_SCALE && scale <= MAX_SCALE;
}

inline bool FitsInt32(std::int64_t value)
{
    return value >= INT32_MIN && value <= INT32_MAX;
}

} // namespace rotozoom_oracle

// Draws the sprite rotated and scaled onto the screen exactly as the renderer must:
// every box pixel is tested and sampled on its own.
inline void Oracle_DrawRotoZoom(SDL_Surface *screen, const Sprite *sprite)
{
    using namespace rotozoom_oracle;
    if (sprite->visible == 0 || sprite->image == nullptr)
        return;
    SDL_Surface *image = sprite->image;
    if (image->format->BytesPerPixel != 2 || screen->format->BytesPerPixel != 2)
        return;
    if (!std::isfinite(sprite->angle) || !ScaleInRange(sprite->scaleX) || !ScaleInRange(sprite->scaleY))
        return;

    const int a = AngleIndex(sprite->angle);
    const std::int64_t sa = SinTable[a];
    const std::int64_t ca = CosTable[a];
    const std::int32_t w = sprite->w;
    const std::int32_t h = sprite->h;

    const std::int32_t zoomX = static_cast<std::int32_t>(sprite->scaleX * ZOOM_SCALE);
    const std::int32_t zoomY = static_cast<std::int32_t>(sprite->scaleY * ZOOM_SCALE);
    const std::int64_t stepX = STEP_NUMERATOR / zoomX;
    const std::int64_t stepY = STEP_NUMERATOR / zoomY;

    const std::int64_t dUc = (stepX * ca) / FIXED_ONE;
    const std::int64_t dVc = (stepX * sa) / FIXED_ONE;
    const std::int64_t dUr = (-(stepY * sa)) / FIXED_ONE;
    const std::int64_t dVr = (stepY * ca) / FIXED_ONE;

    std::int64_t boxW;
    std::int64_t boxH;
    if (a == 0) {
        boxW = static_cast<std::int64_t>(zoomX) * w;
        boxH = static_cast<std::int64_t>(zoomY) * h;
    } else {
        boxW = static_cast<std::int64_t>(static_cast<std::int32_t>(sprite->scaleX * DIAGONAL_SCALE)) * w;
        boxH = static_cast<std::int64_t>(static_cast<std::int32_t>(sprite->scaleY * DIAGONAL_SCALE)) * h;
    }
    const std::int64_t side = (boxW > boxH ? boxW : boxH) >> FIXED_SHIFT;
    if (side < 1 || side > MAX_BOX_SIDE)
        return;
    const int n = static_cast<int>(side);

    const std::int64_t halfX = (stepX * -n) / 2;
    const std::int64_t halfY = (stepY * -n) / 2;
    const std::int64_t u0 = (static_cast<std::int64_t>(w) >> 1) * FIXED_ONE + (halfX * ca - halfY * sa) / FIXED_ONE;
    const std::int64_t v0 = (static_cast<std::int64_t>(h) >> 1) * FIXED_ONE + (halfX * sa + halfY * ca) / FIXED_ONE;
    const std::int64_t limitU = static_cast<std::int64_t>(w) * FIXED_ONE;
    const std::int64_t limitV = static_cast<std::int64_t>(h) * FIXED_ONE;
    const std::int64_t reachU = std::llabs(u0) + n * (std::llabs(dUc) + std::llabs(dUr));
    const std::int64_t reachV = std::llabs(v0) + n * (std::llabs(dVc) + std::llabs(dVr));
    if (!FitsInt32(reachU) || !FitsInt32(reachV) || !FitsInt32(limitU) || !FitsInt32(limitV))
        return;

    SDL_Surface *box = SDL_CreateRGBSurface(SDL_SWSURFACE, n, n, 16, screen->format->Rmask, screen->format->Gmask,
                                            screen->format->Bmask, screen->format->Amask);
    if (box == nullptr)
        return;

    const int imageStride = image->pitch / 2;
    const int boxStride = box->pitch / 2;
    const Uint16 *imagePixels = static_cast<const Uint16 *>(image->pixels);
    Uint16 *boxPixels = static_cast<Uint16 *>(box->pixels);
    const std::int64_t srcX = sprite->srcX;
    const std::int64_t srcY = sprite->srcY;
    const std::int64_t imageW = image->w;
    const std::int64_t imageH = image->h;

    std::int32_t rowU = static_cast<std::int32_t>(u0);
    std::int32_t rowV = static_cast<std::int32_t>(v0);
    for (int j = 0; j < n; j++) {
        Uint16 *out = boxPixels + j * boxStride;
        std::int32_t u = rowU;
        std::int32_t v = rowV;
        for (int i = 0; i < n; i++) {
            Uint16 pixel = 0;
            if (u >= 0 && u < limitU && v >= 0 && v < limitV) {
                const std::int64_t column = srcX + (u >> FIXED_SHIFT);
                const std::int64_t row = srcY + (v >> FIXED_SHIFT);
                if (column >= 0 && column < imageW && row >= 0 && row < imageH)
                    pixel = imagePixels[row * imageStride + column];
            }
            out[i] = pixel;
            u += static_cast<std::int32_t>(dUc);
            v += static_cast<std::int32_t>(dVc);
        }
        rowU += static_cast<std::int32_t>(dUr);
        rowV += static_cast<std::int32_t>(dVr);
    }

    SDL_Rect source = {0, 0, static_cast<Uint16>(n), static_cast<Uint16>(n)};
    SDL_Rect dest;
    dest.x = static_cast<Sint16>(static_cast<std::int64_t>(sprite->x) + w / 2 - n / 2);
    dest.y = static_cast<Sint16>(static_cast<std::int64_t>(sprite->y) + h / 2 - n / 2);
    dest.w = source.w;
    dest.h = source.h;
    SDL_BlitSurface(box, &source, screen, &dest);
    SDL_FreeSurface(box);
}
