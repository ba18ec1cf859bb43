// What the plain blits, the rotate-and-scale engine and the visibility pass share.
// Internal to the sprite module.
#pragma once

#include <spritefw/sprite_base.h>

#include <SDL.h>
#include <cstddef>
#include <cstdint>

// CPUs that read and write a word at any byte address (ARMv7 and later: a word at a time),
// where a few overlapping word moves beat a call of the C library's copy or fill.
#if defined(__x86_64__) || defined(__aarch64__) || (defined(__arm__) && defined(__ARM_FEATURE_UNALIGNED))
#define SPRITEFW_UNALIGNED_WORDS 1
#endif

// A half-open rectangle of screen pixels: columns [x1, x2), rows [y1, y2).
struct ScreenBox {
    int x1;
    int y1;
    int x2;
    int y2;
};

// Where one plain blit of a sprite writes, worked out as SDL_UpperBlit clips it: the
// source clipped to the picture, then the destination to the screen's clip rectangle.
struct PlainBlit {
    bool drawn;      // SDL would write at least one pixel
    bool exact;      // no 16-bit position wrapped inside SDL's own clipping
    int srcX;        // image pixel copied to the box's top-left corner
    int srcY;
    ScreenBox box;
};

// One axis of SDL_UpperBlit's clipping. SDL keeps the destination position in a
// 16-bit field while it moves it past a negative source offset; `exact` is false when
// that wrapped, since a backend with wider fields would then draw elsewhere.
inline void Plain_ClipAxis(int source, int length, int dest, int imageLength, int clipStart, int clipLength,
                           int *srcOut, int *destOut, int *lengthOut, bool *exact)
{
    if (source < 0) {
        length += source;
        const int moved = dest - source;
        dest = static_cast<Sint16>(moved);
        if (dest != moved)
            *exact = false;
        source = 0;
    }
    if (imageLength - source < length)
        length = imageLength - source;
    const int before = clipStart - dest;
    if (before > 0) {
        length -= before;
        dest += before;
        source += before;
    }
    const int after = dest + length - clipStart - clipLength;
    if (after > 0)
        length -= after;
    *srcOut = source;
    *destOut = dest;
    *lengthOut = length;
}

// Inline: the frame's pass asks it of every shown sprite. Clang leaves it out of line
// unless told; inline it gave arm64 900 instructions a frame and cost armhf 446.
#if defined(__aarch64__)
__attribute__((always_inline))
#endif
inline PlainBlit Plain_Clip(const SDL_Surface *screen, const Sprite *sprite)
{
    // The blit's rectangles have 16-bit fields, positions signed.
    const SDL_Rect &clip = screen->clip_rect;
    PlainBlit blit;
    blit.exact = true;
    int x;
    int y;
    int w;
    int h;
    Plain_ClipAxis(static_cast<Sint16>(sprite->srcX), static_cast<Uint16>(sprite->w), static_cast<Sint16>(sprite->x),
                   sprite->image->w, clip.x, clip.w, &blit.srcX, &x, &w, &blit.exact);
    Plain_ClipAxis(static_cast<Sint16>(sprite->srcY), static_cast<Uint16>(sprite->h), static_cast<Sint16>(sprite->y),
                   sprite->image->h, clip.y, clip.h, &blit.srcY, &y, &h, &blit.exact);
    blit.drawn = w > 0 && h > 0;
    blit.box = {x, y, x + w, y + h};
    return blit;
}
// True when the blit is a plain copy of every pixel of its rectangle by SDL's rules:
// a picture in the screen's 16-bit format, no colour key and no per-surface alpha in
// effect during the blit.
bool Plain_IsOpaque(const SDL_Surface *screen, const Sprite *sprite);
// Sets the image's per-surface alpha for a sprite's blit; true if the old value must be
// put back afterwards, with SDL_SRCALPHA. Inline: the frame asks it of every plain sprite,
// and most have their picture's alpha already.
inline bool Plain_SetAlpha(SDL_Surface *image, Uint8 spriteAlpha, Uint8 old)
{
    if (spriteAlpha == old)
        return false;
    if (spriteAlpha == 255)
        SDL_SetAlpha(image, 0, 0);
    else
        SDL_SetAlpha(image, SDL_SRCALPHA, spriteAlpha);
    return true;
}
// Picture rows [row1, row2) copied two bytes further on, the picture's pitch kept: a row
// that would be read two bytes off a word of the screen is read from a word there.
struct PlainShifted {
    const Uint8 *pixels; // the copy's pixel (0, 0)
    int row1;
    int row2;
};
// Copies the part `part` of a plain opaque sprite's blit straight into the screen; with
// `shifted`, long rows that it holds and that the picture would give off the screen's word
// alignment are read from it instead.
void Plain_CopyPart(SDL_Surface *screen, const Sprite *sprite, const PlainBlit &blit, const ScreenBox &part,
                    const PlainShifted *shifted = nullptr);
// Rows of at most this many bytes the plain copy moves itself; longer ones go through the
// C library's copy. (On x86 where the CPU has AVX, and on AArch64, rows of 33 to 256 bytes
// go as 32-byte moves instead; on 32-bit ARM aligned rows from 24 or 32 bytes on as blocks
// of words.)
#if defined(SPRITEFW_UNALIGNED_WORDS) || defined(__arm__)
constexpr std::size_t PLAIN_SHORT_ROW_BYTES = 64;
#else
constexpr std::size_t PLAIN_SHORT_ROW_BYTES = 0;
#endif
// Lets the copy move rows of 33 to 256 bytes in 32-byte moves where the CPU has them (AVX
// on x86, NEON on AArch64; the default), or not, so that tests can hold both ways to the
// same pixels; true if this CPU has them.
bool Plain_AllowWideMoves(bool allowed);
// Draws the sprite as Sprite_DrawPlain does, but only inside the given parts of the screen.
void Plain_DrawParts(SDL_Surface *screen, Sprite *sprite, const ScreenBox *parts, int count);

// The rotate-and-scale box of one sprite: its size and place and everything its fill needs.
struct RotoZoomPlan {
    int n;                 // side of the square box
    Sint16 destX;          // the box's top-left corner on the screen, as the blit takes it
    Sint16 destY;
    ScreenBox box;         // the box's pixels on the screen, clipped to the clip rectangle
    std::int32_t dUc, dVc, dUr, dVr;
    std::int64_t u0, v0;   // source position of box pixel (0, 0), image coordinates
    std::int64_t left, right, top, bottom;  // sampled image columns and rows
};

// Works out the box; false when the renderer's guards leave the sprite undrawn.
bool RotoZoom_Plan(const SDL_Surface *screen, const Sprite *sprite, RotoZoomPlan *plan);
// Samples the box columns [i1, i2) of rows [j1, j2) into out (row stride in pixels),
// whose first pixel is box pixel (i1, j1). The image must be readable (locked if needed).
// The box has no key and no alpha and the screen's format, so its blit is a copy: the
// samples go straight to the screen instead of through a surface of their own.
void RotoZoom_Fill(const RotoZoomPlan *plan, const SDL_Surface *image, Uint16 *out, int outStride, int i1, int j1,
                   int i2, int j2);
// Lets the fill gather samples with AVX2 where the CPU has it (the default), or not, so
// that tests can hold both ways to the same pixels; true if this CPU has the gather.
bool RotoZoom_AllowGather(bool allowed);
// Lets the fill keep its row state in 32-bit fields where the values fit (the default on
// 32-bit CPUs), or not, so that tests can hold both to the same pixels; returns the
// previous setting.
bool RotoZoom_AllowNarrowState(bool allowed);

// Samples the part of the box that covers `part` (inside plan->box) straight onto the
// screen; false if the image or the screen could not be read or written.
bool RotoZoom_DrawPart(SDL_Surface *screen, const Sprite *sprite, const RotoZoomPlan *plan, const ScreenBox &part);
// The same for several parts at once, the sprite's shared set-up done once.
bool RotoZoom_DrawParts(SDL_Surface *screen, const Sprite *sprite, const RotoZoomPlan *plan, const ScreenBox *parts,
                        int count);

// The visibility pass's working state, kept from frame to frame.
SpriteVisibility *SpriteVisibility_Create(const SDL_Surface *screen);
void SpriteVisibility_Destroy(SpriteVisibility *visibility);

// When the pass copies a picture shifted by one pixel for the rows that odd screen columns
// take from even picture columns (or the other way): never; where the rows to copy outweigh
// the copy, the default on 32-bit ARM, whose copy moves aligned rows by blocks of words; or
// whenever any row would be read off the screen's alignment (so that tests reach the copies).
enum ShiftedCopies { SHIFTED_NEVER, SHIFTED_WHERE_CHEAPER, SHIFTED_ALWAYS };
// Sets when, for every pass from now on; returns the previous setting.
ShiftedCopies SpriteVisibility_SetShiftedCopies(ShiftedCopies when);
// The pictures copied shifted in the last pass.
int SpriteVisibility_ShiftedPictures(const SpriteVisibility *visibility);

// The render's last step: the screen cleared to 0 as SDL_FillRect(screen, nullptr, 0) clears it.
void SpriteBase_ClearScreen(SpriteBase *base);
