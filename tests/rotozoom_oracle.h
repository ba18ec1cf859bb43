// The rotate-and-scale renderer in its straightforward per-pixel form, kept as the
// reference that the fast renderer must match bit for bit: the box from its closed form
// (its own sine table, no running sums), every pixel sampled on its own. Header-only so
// that the tests and the benchmark share it without a library of their own.
#pragma once

#include <spritefw/sprite_base.h>

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace rotozoom_oracle {

constexpr float MIN_SCALE = 1.0f / 1024.0f;
constexpr float MAX_SCALE = 1.0e6f;
constexpr std::int64_t MAX_BOX_SIDE = 4096;

inline bool ScaleInRange(float scale)
{
    return scale >= MIN_SCALE && scale <= MAX_SCALE;
}

inline bool FitsInt32(std::int64_t value)
{
    return value >= INT32_MIN && value <= INT32_MAX;
}

} // namespace rotozoom_oracle

// 1024 * sin and cos of whole degrees, as the renderer defines them.
inline int Oracle_TableSin(int degrees)
{
    return static_cast<int>(1024.0 * std::sin(degrees * 3.14159265 / 180.0));
}

inline int Oracle_TableCos(int degrees)
{
    return static_cast<int>(1024.0 * std::cos(degrees * 3.14159265 / 180.0));
}

// Whole degrees 0..359 of an angle, reduced exactly in double precision.
inline int Oracle_WholeDegree(float angle)
{
    int a = static_cast<int>(std::fmod(static_cast<double>(angle), 360.0));
    if (a < 0)
        a += 360;
    return a;
}

// The rotate-and-scale box of a sprite from its definition: a square of side n, centred on
// the centre of the sprite's rectangle, whose pixel (i, j) samples the sprite's part at
// (u0 + i dUc + j dUr, v0 + i dVc + j dVr) in 1/1024 pixels. One step across the box is
// 1 / scale picture pixels turned by the angle; the side holds the part at its scale, and
// the part's diagonal (sqrt 2 ~ 1448 / 1024) once it is turned.
struct OracleBox {
    std::int64_t side;
    std::int64_t left;
    std::int64_t top;
    std::int64_t u0, v0;
    std::int64_t dUc, dVc, dUr, dVr;
};

inline OracleBox Oracle_Box(const Sprite &s)
{
    const int a = Oracle_WholeDegree(s.angle);
    const std::int64_t sa = Oracle_TableSin(a);
    const std::int64_t ca = Oracle_TableCos(a);
    const std::int64_t stepX = 1048576 / static_cast<std::int64_t>(s.scaleX * 1024.0f);
    const std::int64_t stepY = 1048576 / static_cast<std::int64_t>(s.scaleY * 1024.0f);
    const float reach = a == 0 ? 1024.0f : 1448.0f;
    const std::int64_t boxW = static_cast<std::int64_t>(s.scaleX * reach) * s.w;
    const std::int64_t boxH = static_cast<std::int64_t>(s.scaleY * reach) * s.h;
    OracleBox box;
    const std::int64_t longer = std::max(boxW, boxH);
    box.side = longer >= 0 ? longer / 1024 : -((1023 - longer) / 1024); // rounded down
    box.dUc = stepX * ca / 1024;
    box.dVc = stepX * sa / 1024;
    box.dUr = -(stepY * sa) / 1024;
    box.dVr = stepY * ca / 1024;
    // Box pixel (0, 0) lies half the box back from the part's centre, in each box direction.
    const std::int64_t halfX = stepX * -box.side / 2;
    const std::int64_t halfY = stepY * -box.side / 2;
    box.u0 = static_cast<std::int64_t>(std::floor(s.w / 2.0)) * 1024 + (halfX * ca - halfY * sa) / 1024;
    box.v0 = static_cast<std::int64_t>(std::floor(s.h / 2.0)) * 1024 + (halfX * sa + halfY * ca) / 1024;
    box.left = static_cast<std::int64_t>(s.x) + s.w / 2 - box.side / 2;
    box.top = static_cast<std::int64_t>(s.y) + s.h / 2 - box.side / 2;
    return box;
}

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

    const OracleBox b = Oracle_Box(*sprite);
    if (b.side < 1 || b.side > MAX_BOX_SIDE)
        return;
    const int n = static_cast<int>(b.side);
    const std::int64_t limitU = static_cast<std::int64_t>(sprite->w) * 1024;
    const std::int64_t limitV = static_cast<std::int64_t>(sprite->h) * 1024;
    // The renderer walks the box in 32-bit sums and leaves a sprite whose walk would not fit undrawn.
    const std::int64_t reachU = std::llabs(b.u0) + n * (std::llabs(b.dUc) + std::llabs(b.dUr));
    const std::int64_t reachV = std::llabs(b.v0) + n * (std::llabs(b.dVc) + std::llabs(b.dVr));
    if (!FitsInt32(reachU) || !FitsInt32(reachV) || !FitsInt32(limitU) || !FitsInt32(limitV))
        return;

    SDL_Surface *box = SDL_CreateRGBSurface(SDL_SWSURFACE, n, n, 16, screen->format->Rmask, screen->format->Gmask,
                                            screen->format->Bmask, screen->format->Amask);
    if (box == nullptr)
        return;
    // An RLE-accelerated picture has its plain pixels only while it is locked.
    const bool lockImage = SDL_MUSTLOCK(image);
    if ((lockImage && SDL_LockSurface(image) != 0) || image->pixels == nullptr) {
        SDL_FreeSurface(box);
        return;
    }

    const int imageStride = image->pitch / 2;
    const int boxStride = box->pitch / 2;
    const Uint16 *imagePixels = static_cast<const Uint16 *>(image->pixels);
    Uint16 *boxPixels = static_cast<Uint16 *>(box->pixels);
    const std::int64_t srcX = sprite->srcX;
    const std::int64_t srcY = sprite->srcY;
    const std::int64_t imageW = image->w;
    const std::int64_t imageH = image->h;

    for (int j = 0; j < n; j++) {
        Uint16 *out = boxPixels + j * boxStride;
        for (int i = 0; i < n; i++) {
            const std::int64_t u = b.u0 + i * b.dUc + j * b.dUr;
            const std::int64_t v = b.v0 + i * b.dVc + j * b.dVr;
            Uint16 pixel = 0;
            if (u >= 0 && u < limitU && v >= 0 && v < limitV) {
                const std::int64_t column = srcX + u / 1024;
                const std::int64_t row = srcY + v / 1024;
                if (column >= 0 && column < imageW && row >= 0 && row < imageH)
                    pixel = imagePixels[row * imageStride + column];
            }
            out[i] = pixel;
        }
    }
    if (lockImage)
        SDL_UnlockSurface(image);

    SDL_Rect source = {0, 0, static_cast<Uint16>(n), static_cast<Uint16>(n)};
    SDL_Rect dest;
    dest.x = static_cast<Sint16>(b.left);
    dest.y = static_cast<Sint16>(b.top);
    dest.w = source.w;
    dest.h = source.h;
    SDL_BlitSurface(box, &source, screen, &dest);
    SDL_FreeSurface(box);
}
