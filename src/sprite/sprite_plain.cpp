// Plain drawing: a sprite at its natural size through an SDL blit with its alpha.
#include "sprite/sprite_internal.h"
#include "sprite/sprite_render_internal.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#endif

namespace {

struct BlitRects {
    SDL_Rect source;
    SDL_Rect dest;
};

// The rectangles the sprite's blit hands to SDL: 16-bit fields, positions signed.
BlitRects Plain_Rects(const Sprite *sprite)
{
    BlitRects r;
    r.source.x = static_cast<Sint16>(sprite->srcX);
    r.source.y = static_cast<Sint16>(sprite->srcY);
    r.source.w = static_cast<Uint16>(sprite->w);
    r.source.h = static_cast<Uint16>(sprite->h);
    r.dest.x = static_cast<Sint16>(sprite->x);
    r.dest.y = static_cast<Sint16>(sprite->y);
    r.dest.w = r.source.w;
    r.dest.h = r.source.h;
    return r;
}

} // namespace

void Sprite_DrawPlain(SpriteBase *base, Sprite *sprite)
{
    if (sprite->visible == 0 || sprite->image == nullptr)
        return;
    Plain_DrawParts(base->screen, sprite, nullptr, 0);
}

bool Plain_IsOpaque(const SDL_Surface *screen, const Sprite *sprite)
{
    const SDL_Surface *image = sprite->image;
    const SDL_PixelFormat *f = image->format;
    const SDL_PixelFormat *s = screen->format;
    if (f->BytesPerPixel != 2 || s->BytesPerPixel != 2 || f->BitsPerPixel != s->BitsPerPixel ||
        f->Rmask != s->Rmask || f->Gmask != s->Gmask || f->Bmask != s->Bmask || f->Amask != s->Amask)
        return false;
    // A key that the flags do not show still skips its pixels on some backends; a
    // nonzero key value is taken as a sign of one.
    if ((image->flags & SDL_SRCCOLORKEY) != 0 || f->colorkey != 0)
        return false;
    // During the blit the per-surface alpha is the sprite's own (see Plain_SetAlpha);
    // at 255 a 16-bit blit copies, with SDL_SRCALPHA set or not.
    if (sprite->alpha != 255)
        return false;
    // A blit of a locked surface fails; one that must be locked is not plain memory.
    return image->locked == 0 && !SDL_MUSTLOCK(image);
}

namespace {

// The C library's copy, called through its address: a call through the PLT stub costs
// three instructions more a row on ARM (one on x86), and the pointer is volatile so that
// the compiler does not turn it back into such a call.
void *(*volatile rowCopy)(void *, const void *, std::size_t) = std::memcpy;

#if defined(SPRITEFW_UNALIGNED_WORDS)
#define PLAIN_SHORT_ROWS 1
// Most visible parts are narrow, and the C library's copy costs as much again as a short
// row's bytes in its call and size tests: rows of at most this many bytes are moved inline.
constexpr std::size_t SHORT_ROW_BYTES = PLAIN_SHORT_ROW_BYTES;

// N bytes as one load and one store: these CPUs read and write unaligned words (ARMv7 and
// later a word at a time).
template <std::size_t N> inline void MoveBytes(Uint8 *to, const Uint8 *from)
{
    unsigned char word[N];
    std::memcpy(word, from, N);
    std::memcpy(to, word, N);
}

// Rows of `bytes` bytes, N <= bytes <= 2N (FOUR: 2N < bytes <= 4N), as two (four) moves
// of N bytes that overlap where the row is shorter than they are.
template <std::size_t N, bool FOUR>
void CopyShortRows(Uint8 *to, std::ptrdiff_t toPitch, const Uint8 *from, std::ptrdiff_t fromPitch, std::size_t bytes,
                   int rows)
{
    const std::size_t last = bytes - N;
    for (; rows > 0; rows--) {
        MoveBytes<N>(to, from);
        if (FOUR) {
            MoveBytes<N>(to + N, from + N);
            MoveBytes<N>(to + last - N, from + last - N);
        }
        MoveBytes<N>(to + last, from + last);
        from += fromPitch;
        to += toPitch;
    }
}

// Rows of 2 to SHORT_ROW_BYTES bytes, by the moves that fit their size.
void CopyShortRows(Uint8 *to, std::ptrdiff_t toPitch, const Uint8 *from, std::ptrdiff_t fromPitch, std::size_t bytes,
                   int rows)
{
    if (bytes < 4)
        CopyShortRows<2, false>(to, toPitch, from, fromPitch, bytes, rows);
    else if (bytes < 8)
        CopyShortRows<4, false>(to, toPitch, from, fromPitch, bytes, rows);
    else if (bytes < 16)
        CopyShortRows<8, false>(to, toPitch, from, fromPitch, bytes, rows);
    else if (bytes <= 32)
        CopyShortRows<16, false>(to, toPitch, from, fromPitch, bytes, rows);
    else
        CopyShortRows<16, true>(to, toPitch, from, fromPitch, bytes, rows);
}
#elif defined(__arm__)
#define PLAIN_SHORT_ROWS 1
// ARMv5 cannot read a word at a halfword address, and the C
// library's copy of a short row is mostly its call and size tests: rows of up to 32
// pixels go as that many halfword moves. (Eight moves a turn in a loop measured dearer:
// 200,693 instructions for the 63-sprite frame on armel against 188,421.)
constexpr std::size_t SHORT_ROW_BYTES = PLAIN_SHORT_ROW_BYTES;

void CopyShortRows(Uint8 *to, std::ptrdiff_t toPitch, const Uint8 *from, std::ptrdiff_t fromPitch, std::size_t bytes,
                   int rows)
{
    const int pixels = static_cast<int>(bytes / 2);
    for (; rows > 0; rows--) {
        const Uint16 *f = reinterpret_cast<const Uint16 *>(from);
        Uint16 *t = reinterpret_cast<Uint16 *>(to);
        // Each case moves its pixel and falls through to the next.
        switch (pixels) {
        case 32: t[31] = f[31]; [[fallthrough]];
        case 31: t[30] = f[30]; [[fallthrough]];
        case 30: t[29] = f[29]; [[fallthrough]];
        case 29: t[28] = f[28]; [[fallthrough]];
        case 28: t[27] = f[27]; [[fallthrough]];
        case 27: t[26] = f[26]; [[fallthrough]];
        case 26: t[25] = f[25]; [[fallthrough]];
        case 25: t[24] = f[24]; [[fallthrough]];
        case 24: t[23] = f[23]; [[fallthrough]];
        case 23: t[22] = f[22]; [[fallthrough]];
        case 22: t[21] = f[21]; [[fallthrough]];
        case 21: t[20] = f[20]; [[fallthrough]];
        case 20: t[19] = f[19]; [[fallthrough]];
        case 19: t[18] = f[18]; [[fallthrough]];
        case 18: t[17] = f[17]; [[fallthrough]];
        case 17: t[16] = f[16]; [[fallthrough]];
        case 16: t[15] = f[15]; [[fallthrough]];
        case 15: t[14] = f[14]; [[fallthrough]];
        case 14: t[13] = f[13]; [[fallthrough]];
        case 13: t[12] = f[12]; [[fallthrough]];
        case 12: t[11] = f[11]; [[fallthrough]];
        case 11: t[10] = f[10]; [[fallthrough]];
        case 10: t[9] = f[9]; [[fallthrough]];
        case 9: t[8] = f[8]; [[fallthrough]];
        case 8: t[7] = f[7]; [[fallthrough]];
        case 7: t[6] = f[6]; [[fallthrough]];
        case 6: t[5] = f[5]; [[fallthrough]];
        case 5: t[4] = f[4]; [[fallthrough]];
        case 4: t[3] = f[3]; [[fallthrough]];
        case 3: t[2] = f[2]; [[fallthrough]];
        case 2: t[1] = f[1]; [[fallthrough]];
        default: t[0] = f[0];
        }
        from += fromPitch;
        to += toPitch;
    }
}
#endif

#if defined(__x86_64__) || defined(__aarch64__)
#define PLAIN_WIDE_MOVES 1
// Rows of 33 to 256 bytes as two, four or eight 32-byte moves in a straight line (AVX's
// registers where the CPU has them; on AArch64 pairs of NEON registers): the C library's
// copy spends about as much again on its call and its size tests, and the inline 16-byte
// moves take twice as many. Each row's loads all come before its stores, as the library's
// own do.
constexpr std::size_t WIDE_ROW_MIN_BYTES = 33;
constexpr std::size_t WIDE_ROW_BYTES = 256;

#if defined(__x86_64__)
#define WIDE_CODE __attribute__((target("avx")))
using Wide = __m256i;

inline WIDE_CODE __attribute__((always_inline)) Wide Load32(const Uint8 *from)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from));
}

inline WIDE_CODE __attribute__((always_inline)) void Store32(Uint8 *to, Wide value)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(to), value);
}

// Whether this CPU (and its system) runs AVX code, asked once when the library loads.
const bool hasWideMoves = (__builtin_cpu_init(), __builtin_cpu_supports("avx") != 0);
#else
#define WIDE_CODE
// Two 16-byte registers, loaded and stored as a pair.
struct Wide {
    uint8x16_t low;
    uint8x16_t high;
};

inline __attribute__((always_inline)) Wide Load32(const Uint8 *from)
{
    return {vld1q_u8(from), vld1q_u8(from + 16)};
}

inline __attribute__((always_inline)) void Store32(Uint8 *to, const Wide &value)
{
    vst1q_u8(to, value.low);
    vst1q_u8(to + 16, value.high);
}

constexpr bool hasWideMoves = true;
#endif

// MOVES / 2 moves from the row's start and as many ending at its end, overlapping where
// the row is shorter than they are: for rows of 16 * MOVES + 1 to 32 * MOVES bytes.
template <int MOVES>
WIDE_CODE void CopyWideRows(Uint8 *to, std::ptrdiff_t toPitch, const Uint8 *from, std::ptrdiff_t fromPitch,
                            std::size_t bytes, int rows)
{
    static_assert(MOVES == 2 || MOVES == 4 || MOVES == 8, "two, four or eight moves a row");
    const std::size_t tail = bytes - 16 * MOVES;
    for (; rows > 0; rows--) {
        const Wide a = Load32(from);
        const Wide b = Load32(from + tail);
        if (MOVES >= 4) {
            const Wide c = Load32(from + 32);
            const Wide d = Load32(from + tail + 32);
            if (MOVES == 8) {
                const Wide e = Load32(from + 64);
                const Wide f = Load32(from + 96);
                const Wide g = Load32(from + tail + 64);
                const Wide h = Load32(from + tail + 96);
                Store32(to + 64, e);
                Store32(to + 96, f);
                Store32(to + tail + 64, g);
                Store32(to + tail + 96, h);
            }
            Store32(to + 32, c);
            Store32(to + tail + 32, d);
        }
        Store32(to, a);
        Store32(to + tail, b);
        from += fromPitch;
        to += toPitch;
    }
}

bool wideMoves = hasWideMoves;
#endif

#if defined(__arm__)
#define PLAIN_WORD_BLOCKS 1
// Rows from this many bytes on go so wherever they are aligned (measured: 24 against the
// halfword moves of ARMv5, 32 against the word moves of ARMv7).
#if defined(SPRITEFW_UNALIGNED_WORDS)
constexpr std::size_t WORD_ROW_MIN_BYTES = 32;
#else
constexpr std::size_t WORD_ROW_MIN_BYTES = 24;
#endif
// One row whose source and destination lie the same way to a word, moved by loads and
// stores of eight registers (32 bytes a pair, two pairs a turn) after a halfword that aligns
// them: glibc's copy spends about as much again on its call and its size and alignment
// tests. The registers leave out r7 and r11, the frame pointers of Thumb-2 code (Debian's
// armhf) and of ARM code, so the moves build in either state.
inline void CopyWordRow(Uint8 *to, const Uint8 *from, std::size_t bytes)
{
    __asm__ volatile("tst %[to], #2\n\tbeq 1f\n\t"
                     "ldrh r2, [%[from]], #2\n\tstrh r2, [%[to]], #2\n\tsub %[bytes], %[bytes], #2\n"
                     "1:\tsubs %[bytes], %[bytes], #64\n\tblo 3f\n"
                     "2:\tldmia %[from]!, {r2-r6, r8-r10}\n\tstmia %[to]!, {r2-r6, r8-r10}\n\t"
                     "ldmia %[from]!, {r2-r6, r8-r10}\n\tstmia %[to]!, {r2-r6, r8-r10}\n\t"
                     "subs %[bytes], %[bytes], #64\n\tbhs 2b\n"
                     // Fewer than 64 bytes are left, and the count's low bits still tell which.
                     "3:\ttst %[bytes], #32\n\tbeq 8f\n\t"
                     "ldmia %[from]!, {r2-r6, r8-r10}\n\tstmia %[to]!, {r2-r6, r8-r10}\n"
                     "8:\ttst %[bytes], #16\n\tbeq 4f\n\t"
                     "ldmia %[from]!, {r2-r5}\n\tstmia %[to]!, {r2-r5}\n"
                     "4:\ttst %[bytes], #8\n\tbeq 5f\n\t"
                     "ldmia %[from]!, {r2-r3}\n\tstmia %[to]!, {r2-r3}\n"
                     "5:\ttst %[bytes], #4\n\tbeq 6f\n\t"
                     "ldr r2, [%[from]], #4\n\tstr r2, [%[to]], #4\n"
                     "6:\ttst %[bytes], #2\n\tbeq 7f\n\t"
                     "ldrh r2, [%[from]]\n\tstrh r2, [%[to]]\n"
                     "7:"
                     : [to] "+r"(to), [from] "+r"(from), [bytes] "+r"(bytes)
                     :
                     : "r2", "r3", "r4", "r5", "r6", "r8", "r9", "r10", "cc", "memory");
}
#endif

// Addresses that lie apart by other than a multiple of 4 bytes.
inline bool WordsApart(const void *a, const void *b)
{
    return ((reinterpret_cast<std::uintptr_t>(a) ^ reinterpret_cast<std::uintptr_t>(b)) & 3u) != 0;
}

} // namespace

void Plain_CopyPart(SDL_Surface *screen, const Sprite *sprite, const PlainBlit &blit, const ScreenBox &part,
                    const PlainShifted *shifted)
{
    void *(*const copy)(void *, const void *, std::size_t) = rowCopy;
    const SDL_Surface *image = sprite->image;
    // Pitches and the row count in locals: each memcpy might otherwise have changed the
    // surfaces' fields, and they would be read again after every row.
    const std::ptrdiff_t fromPitch = image->pitch;
    const std::ptrdiff_t toPitch = screen->pitch;
    const std::size_t bytes = static_cast<std::size_t>(part.x2 - part.x1) * sizeof(Uint16);
    const int row = blit.srcY + part.y1 - blit.box.y1;
    const Uint8 *from = static_cast<const Uint8 *>(image->pixels) + static_cast<std::ptrdiff_t>(row) * fromPitch +
                        static_cast<std::ptrdiff_t>(blit.srcX + part.x1 - blit.box.x1) * 2;
    Uint8 *to = static_cast<Uint8 *>(screen->pixels) + static_cast<std::ptrdiff_t>(part.y1) * toPitch +
                static_cast<std::ptrdiff_t>(part.x1) * 2;
#if defined(PLAIN_WIDE_MOVES)
    if (wideMoves && bytes >= WIDE_ROW_MIN_BYTES && bytes <= WIDE_ROW_BYTES) {
        const int rows = part.y2 - part.y1;
        if (bytes <= 64)
            CopyWideRows<2>(to, toPitch, from, fromPitch, bytes, rows);
        else if (bytes <= 128)
            CopyWideRows<4>(to, toPitch, from, fromPitch, bytes, rows);
        else
            CopyWideRows<8>(to, toPitch, from, fromPitch, bytes, rows);
        return;
    }
#endif
#if defined(PLAIN_WORD_BLOCKS)
    if (bytes >= WORD_ROW_MIN_BYTES && !WordsApart(from, to) && (fromPitch & 3) == 0 && (toPitch & 3) == 0) {
        for (int rows = part.y2 - part.y1; rows > 0; rows--) {
            CopyWordRow(to, from, bytes);
            from += fromPitch;
            to += toPitch;
        }
        return;
    }
#endif
#if defined(PLAIN_SHORT_ROWS)
    if (bytes <= SHORT_ROW_BYTES) {
        CopyShortRows(to, toPitch, from, fromPitch, bytes, part.y2 - part.y1);
        return;
    }
#endif
    if (shifted != nullptr && WordsApart(from, to) && row >= shifted->row1 &&
        row + (part.y2 - part.y1) <= shifted->row2) {
        const Uint8 *moved = shifted->pixels + (from - static_cast<const Uint8 *>(image->pixels));
        if (!WordsApart(moved, to))
            from = moved;
    }
    for (int rows = part.y2 - part.y1; rows > 0; rows--) {
#if defined(PLAIN_WORD_BLOCKS)
        if (!WordsApart(from, to))
            CopyWordRow(to, from, bytes);
        else
#endif
            copy(to, from, bytes);
        from += fromPitch;
        to += toPitch;
    }
}

bool Plain_AllowWideMoves(bool allowed)
{
#if defined(PLAIN_WIDE_MOVES)
    wideMoves = allowed && hasWideMoves;
    return hasWideMoves;
#else
    (void)allowed;
    return false;
#endif
}

void Plain_DrawParts(SDL_Surface *screen, Sprite *sprite, const ScreenBox *parts, int count)
{
    SDL_Surface *image = sprite->image;
    const BlitRects r = Plain_Rects(sprite);
    // The image is shared, so its alpha is changed only around this sprite's blits.
    const Uint8 old = image->format->alpha;
    const bool restore = Plain_SetAlpha(image, sprite->alpha, old);
    if (parts == nullptr) {
        BlitRects once = r;
        SDL_BlitSurface(image, &once.source, screen, &once.dest);
    } else {
        // SDL clips the whole blit to each part, so every part gets exactly the
        // pixels that the whole blit would put there.
        const SDL_Rect saved = screen->clip_rect;
        for (int k = 0; k < count; k++) {
            SDL_Rect clip;
            clip.x = static_cast<Sint16>(parts[k].x1);
            clip.y = static_cast<Sint16>(parts[k].y1);
            clip.w = static_cast<Uint16>(parts[k].x2 - parts[k].x1);
            clip.h = static_cast<Uint16>(parts[k].y2 - parts[k].y1);
            SDL_SetClipRect(screen, &clip);
            BlitRects once = r;
            SDL_BlitSurface(image, &once.source, screen, &once.dest);
        }
        SDL_SetClipRect(screen, &saved);
    }
    if (restore)
        SDL_SetAlpha(image, SDL_SRCALPHA, old);
}
