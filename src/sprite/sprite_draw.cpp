/*
 * Draws a sprite table onto the screen surface, one slot after another, so later slots land on
 * top. SpriteBase_DrawSprites sends a sprite at natural size and angle to an SDL blit and the
 * others to the rotate-and-scale path. That path works backwards: for each pixel of a temporary
 * square box it finds the source pixel to copy. The mapping is set up and range-checked in 64
 * bits, then narrowed into FillParams so that RotoZoom_FillBox can run on 32-bit additions, and
 * the finished box is blitted centred on the sprite.
 */
#include "sprite/sprite_draw.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "sprite/trig_tables.inc"

namespace {

constexpr int FIXED_SHIFT = 10;
constexpr std::int32_t FIXED_ONE = 1 << FIXED_SHIFT;     // one source pixel
// Zoom is scale * 1024, so the step comes out with 10 fraction bits: scale 2 gives zoom 2048 and
// step 512, half a source pixel per box pixel.
constexpr std::int32_t STEP_NUMERATOR = 1 << 20;         // source step = 2^20 / zoom
constexpr float ZOOM_SCALE = 1024.0f;
constexpr float DIAGONAL_SCALE = 1448.0f;                // 1024 * sqrt(2), room for any rotation
// The smallest scale whose zoom still truncates to at least 1; anything less would make the step
// divisions divide by zero.
constexpr float MIN_SCALE = 1.0f / 1024.0f;
// Largest scale whose 1448-fold still converts to int without overflow.
constexpr float MAX_SCALE = 1.0e6f;
constexpr std::int64_t MAX_BOX_SIDE = 4096;

// Whole degrees 0..359 for any finite angle; negative angles wrap upwards.
int AngleIndex(float angle)
{
    // fmod keeps the sign of the angle and the cast drops the fraction: -90.5 becomes -90, then
    // 270.
    int a = static_cast<int>(std::fmod(angle, 360.0f));
    if (a < 0)
        a += 360;
    return a;
}

bool ScaleInRange(float scale)
{
    // Written so that NaN fails too.
    return scale >= MIN_SCALE && scale <= MAX_SCALE;
}

bool FitsInt32(std::int64_t value)
{
    return value >= INT32_MIN && value <= INT32_MAX;
}

// Everything the pixel loop reads, worked out per sprite beforehand.
struct FillParams {
    const Uint16 *imagePixels;
    // Strides count 16-bit pixels, not bytes.
    int imageStride;
    std::int64_t imageW;
    std::int64_t imageH;
    std::int64_t srcX;
    std::int64_t srcY;
    Uint16 *boxPixels;
    int boxStride;
    int n;
    // Source position of the box's top-left pixel, relative to srcX and srcY, with 10 fraction
    // bits; the steps and limits below use the same scale.
    std::int32_t u0;
    std::int32_t v0;
    // Source movement for one box column (c) and one box row (r).
    std::int32_t dUc;
    std::int32_t dVc;
    std::int32_t dUr;
    std::int32_t dVr;
    std::int32_t limitU;
    std::int32_t limitV;
};

// The pixel loop, kept out of line so the cross build can check that it calls no
// soft-float or division helper (the handheld has no FPU and no divide instruction).
__attribute__((noinline)) void RotoZoom_FillBox(const FillParams &p)
{
    // The row start is kept apart from u and v, so each new row steps from the previous row's
    // first pixel, not its last.
    std::int32_t rowU = p.u0;
    std::int32_t rowV = p.v0;
    for (int j = 0; j < p.n; j++) {
        Uint16 *out = p.boxPixels + j * p.boxStride;
        std::int32_t u = rowU;
        std::int32_t v = rowV;
        for (int i = 0; i < p.n; i++) {
            Uint16 pixel = 0;
            if (u >= 0 && u < p.limitU && v >= 0 && v < p.limitV) {
                // Outside the image's own pixels the sample is 0 as well.
                const std::int64_t column = p.srcX + (u >> FIXED_SHIFT);
                const std::int64_t row = p.srcY + (v >> FIXED_SHIFT);
                // The sprite's rectangle may reach beyond the image, so being inside the limits
                // does not yet make the read valid.
                if (column >= 0 && column < p.imageW && row >= 0 && row < p.imageH)
                    pixel = p.imagePixels[row * p.imageStride + column];
            }
            out[i] = pixel;
            u += p.dUc;
            v += p.dVc;
        }
        rowU += p.dUr;
        rowV += p.dVr;
    }
}

} // namespace

void SpriteBase_DrawSprites(SpriteBase *base)
{
    for (Sprite *sprite : base->sprites) {
        if (sprite == nullptr || sprite->visible != 1 || sprite->image == nullptr)
            continue;
        // The comparison is exact, so an angle of 360 takes the rotating path although its table
        // index is 0.
        if (sprite->scaleX != 1.0f || sprite->scaleY != 1.0f || sprite->angle != 0.0f)
            Sprite_DrawRotoZoom(base, sprite);
        else
            Sprite_DrawPlain(base, sprite);
    }
}

void Sprite_DrawPlain(SpriteBase *base, Sprite *sprite)
{
    if (sprite->visible == 0 || sprite->image == nullptr)
        return;
    SDL_Surface *image = sprite->image;
    SDL_Rect source;
    source.x = static_cast<Sint16>(sprite->srcX);
    source.y = static_cast<Sint16>(sprite->srcY);
    source.w = static_cast<Uint16>(sprite->w);
    source.h = static_cast<Uint16>(sprite->h);
    SDL_Rect dest;
    dest.x = static_cast<Sint16>(sprite->x);
    dest.y = static_cast<Sint16>(sprite->y);
    dest.w = source.w;
    dest.h = source.h;

    // The image is shared, so its alpha is changed only around this one blit.
    const Uint8 old = image->format->alpha;
    // With equal alpha the surface is left untouched, its SDL_SRCALPHA flag included.
    const bool change = sprite->alpha != old;
    if (change) {
        if (sprite->alpha == 255)
            SDL_SetAlpha(image, 0, 0);
        else
            SDL_SetAlpha(image, SDL_SRCALPHA, sprite->alpha);
    }
    SDL_BlitSurface(image, &source, base->screen, &dest);
    if (change)
        SDL_SetAlpha(image, SDL_SRCALPHA, old);
}

void Sprite_DrawRotoZoom(SpriteBase *base, Sprite *sprite)
{
    if (sprite->visible == 0 || sprite->image == nullptr)
        return;
    SDL_Surface *image = sprite->image;
    SDL_Surface *screen = base->screen;
    // The renderer reads and writes 16-bit pixels only.
    if (image->format->BytesPerPixel != 2 || screen->format->BytesPerPixel != 2)
        return;
    // Must come before the casts below: converting NaN or an oversized float to int is undefined.
    if (!std::isfinite(sprite->angle) || !ScaleInRange(sprite->scaleX) || !ScaleInRange(sprite->scaleY))
        return;

    const int a = AngleIndex(sprite->angle);
    const std::int64_t sa = SinTable[a];
    const std::int64_t ca = CosTable[a];
    const std::int32_t w = sprite->w;
    const std::int32_t h = sprite->h;

    const std::int32_t zoomX = static_cast<std::int32_t>(sprite->scaleX * ZOOM_SCALE);
    const std::int32_t zoomY = static_cast<std::int32_t>(sprite->scaleY * ZOOM_SCALE);
    // Above scale 1024 the zoom exceeds 2^20 and the step becomes 0, so one source position fills
    // the whole axis.
    const std::int64_t stepX = STEP_NUMERATOR / zoomX;
    const std::int64_t stepY = STEP_NUMERATOR / zoomY;

    // Step and table value each carry a factor of 1024, so one is divided out. At scale 1 and 90
    // degrees this gives dUc 0, dVc 1024, dUr -1024, dVr 0: going right in the box goes down the
    // source, which turns the picture counterclockwise.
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
        // A turned picture needs room for its diagonal: 64x32 at scale 1 gives a side of 64 * 1448
        // >> 10 = 90, against 64 unturned.
        boxW = static_cast<std::int64_t>(static_cast<std::int32_t>(sprite->scaleX * DIAGONAL_SCALE)) * w;
        boxH = static_cast<std::int64_t>(static_cast<std::int32_t>(sprite->scaleY * DIAGONAL_SCALE)) * h;
    }
    const std::int64_t side = (boxW > boxH ? boxW : boxH) >> FIXED_SHIFT;
    if (side < 1 || side > MAX_BOX_SIDE)
        return;
    const int n = static_cast<int>(side);

    // Offset from the box's centre to its corner, in source units. Turned like the steps and added
    // to the source centre, it makes both centres coincide: 64 wide at scale 2 and angle 0 has n
    // 128, halfX -32768 and u0 0.
    const std::int64_t halfX = (stepX * -n) / 2;
    const std::int64_t halfY = (stepY * -n) / 2;
    const std::int64_t u0 = (static_cast<std::int64_t>(w) >> 1) * FIXED_ONE + (halfX * ca - halfY * sa) / FIXED_ONE;
    const std::int64_t v0 = (static_cast<std::int64_t>(h) >> 1) * FIXED_ONE + (halfX * sa + halfY * ca) / FIXED_ONE;
    const std::int64_t limitU = static_cast<std::int64_t>(w) * FIXED_ONE;
    const std::int64_t limitV = static_cast<std::int64_t>(h) * FIXED_ONE;
    // Every coordinate the loop can reach must fit its 32-bit registers.
    const std::int64_t reachU = std::llabs(u0) + n * (std::llabs(dUc) + std::llabs(dUr));
    // The factor is n, not n - 1, because the loop also adds a step after the last column and row.
    const std::int64_t reachV = std::llabs(v0) + n * (std::llabs(dVc) + std::llabs(dVr));
    if (!FitsInt32(reachU) || !FitsInt32(reachV) || !FitsInt32(limitU) || !FitsInt32(limitV))
        return;

    // Pixels are copied into the box as raw 16-bit values, so the colours hold when the image
    // shares the screen's masks.
    SDL_Surface *box = SDL_CreateRGBSurface(SDL_SWSURFACE, n, n, 16, screen->format->Rmask, screen->format->Gmask,
                                            screen->format->Bmask, screen->format->Amask);
    if (box == nullptr)
        return;

    FillParams fill;
    fill.imagePixels = static_cast<const Uint16 *>(image->pixels);
    fill.imageStride = image->pitch / 2;
    fill.imageW = image->w;
    fill.imageH = image->h;
    fill.srcX = sprite->srcX;
    fill.srcY = sprite->srcY;
    fill.boxPixels = static_cast<Uint16 *>(box->pixels);
    fill.boxStride = box->pitch / 2;
    fill.n = n;
    // These casts lose nothing: n is at least 1, so the reach checked above bounds each start and
    // step.
    fill.u0 = static_cast<std::int32_t>(u0);
    fill.v0 = static_cast<std::int32_t>(v0);
    fill.dUc = static_cast<std::int32_t>(dUc);
    fill.dVc = static_cast<std::int32_t>(dVc);
    fill.dUr = static_cast<std::int32_t>(dUr);
    fill.dVr = static_cast<std::int32_t>(dVr);
    fill.limitU = static_cast<std::int32_t>(limitU);
    fill.limitV = static_cast<std::int32_t>(limitV);
    RotoZoom_FillBox(fill);

    SDL_Rect source = {0, 0, static_cast<Uint16>(n), static_cast<Uint16>(n)};
    SDL_Rect dest;
    // Centres on the unscaled rectangle: x 100, w 64 and n 90 give 87. The sum is 64-bit so that
    // it cannot overflow before the cast.
    dest.x = static_cast<Sint16>(static_cast<std::int64_t>(sprite->x) + w / 2 - n / 2);
    dest.y = static_cast<Sint16>(static_cast<std::int64_t>(sprite->y) + h / 2 - n / 2);
    dest.w = source.w;
    dest.h = source.h;
    SDL_BlitSurface(box, &source, screen, &dest);
    SDL_FreeSurface(box);
}
