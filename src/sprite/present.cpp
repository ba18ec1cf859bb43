// Presenting the game's frame on a larger display (SPRITEFW_SCALE): the display opened at
// the screen's size or the asked factor, each frame enlarged nearest-neighbour and centred,
// the borders black; and the enlargement itself, with a fast doubling for each kind of CPU.
#include "sprite/present_internal.h"

#include "input/pad_map_internal.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PRESENT_X86 1
#endif
// NEON needs the hard-float ABI on 32-bit ARM (armhf; armel's soft-float ABI has none). The
// NEON doublings are written in assembly, so no build needs arm_neon.h.
#if defined(__aarch64__) || (defined(__arm__) && defined(__ARM_PCS_VFP))
#define PRESENT_NEON 1
#endif
#if defined(__arm__)
#include <sys/auxv.h>
#endif
#if defined(__arm__) && !defined(__thumb__) && !defined(__ARM_NEON)
#define PRESENT_ARM_WORDS 1
#endif
#if defined(__arm__) && !defined(__ARM_NEON) && defined(__clang__)
// 32-bit ARM ports do not assume NEON: the NEON doubling is built for it and chosen at run time
// (clang takes no fpu target attribute; its assembler takes the directive).
#define PRESENT_NEON_TARGET
#define PRESENT_NEON_FPU ".fpu neon\n\t"
#elif defined(__arm__) && !defined(__ARM_NEON)
#define PRESENT_NEON_TARGET __attribute__((target("fpu=neon")))
#define PRESENT_NEON_FPU ""
#else
#define PRESENT_NEON_TARGET
#define PRESENT_NEON_FPU ""
#endif

namespace {

struct Presentation {
    int requested;        // 0: none; PRESENT_AUTO; or a factor
    int factor;           // in use: 1 for the plain screen
    SDL_Surface *display; // the display, when enlarged
    SDL_Surface *frame;   // the game's surface, when enlarged
    int x;                // the picture's place on the display
    int y;
    int bordersPending;   // display buffers whose borders are still to be cleared
};

Presentation present = {0, 1, nullptr, nullptr, 0, 0, 0};

// The screen's size: a chosen pad map's, else what SDL tells before any mode is set.
void ScreenSize(int *width, int *height)
{
    const PadMap *map = PadMap_Active();
    if (map != nullptr && map->screenWidth > 0 && map->screenHeight > 0) {
        *width = map->screenWidth;
        *height = map->screenHeight;
        return;
    }
    const SDL_VideoInfo *info = SDL_GetVideoInfo();
    *width = info != nullptr ? info->current_w : 0;
    *height = info != nullptr ? info->current_h : 0;
}

SDL_Surface *PlainScreen(int width, int height, int bpp)
{
    present.factor = 1;
    return SDL_SetVideoMode(width, height, bpp, SDL_SWSURFACE);
}

void RowDouble(const std::uint16_t *src, int width, std::uint16_t *dst)
{
    for (int x = 0; x < width; x++) {
        dst[2 * x] = src[x];
        dst[2 * x + 1] = src[x];
    }
}

#if defined(PRESENT_X86)
// Sixteen pixels a step: one 32-byte read, both output rows written 32 bytes at a time;
// four steps to a loop pass where the row allows.
__attribute__((target("avx2"))) inline void Double16StepAvx2(const __m256i *in, __m256i *out0, __m256i *out1)
{
    // Quarters 0 2 1 3: each 128-bit half then widens into one output block.
    const __m256i v = _mm256_permute4x64_epi64(_mm256_loadu_si256(in), 0xD8);
    const __m256i lo = _mm256_unpacklo_epi16(v, v);
    const __m256i hi = _mm256_unpackhi_epi16(v, v);
    _mm256_storeu_si256(out0, lo);
    _mm256_storeu_si256(out0 + 1, hi);
    _mm256_storeu_si256(out1, lo);
    _mm256_storeu_si256(out1 + 1, hi);
}

// Rows of `passes` times 64 pixels; passes is a constant for the common frame widths, so the
// row's steps run straight through.
template <int PASSES>
__attribute__((target("avx2"))) void Double64RowsAvx2(const std::uint16_t *src, int srcPitch, int passes, int height,
                                                      std::uint16_t *dst, int dstPitch)
{
    const std::ptrdiff_t second = dstPitch / static_cast<std::ptrdiff_t>(sizeof(__m256i));
    const int count = PASSES > 0 ? PASSES : passes;
    const Uint8 *row = reinterpret_cast<const Uint8 *>(src);
    const Uint8 *const last = row + static_cast<std::ptrdiff_t>(height) * srcPitch;
    Uint8 *outRow = reinterpret_cast<Uint8 *>(dst);
    for (; row < last; row += srcPitch, outRow += 2 * static_cast<std::ptrdiff_t>(dstPitch)) {
        const __m256i *in = reinterpret_cast<const __m256i *>(row);
        __m256i *out = reinterpret_cast<__m256i *>(outRow);
        for (int pass = 0; pass < count; pass++, in += 4, out += 8) {
            Double16StepAvx2(in, out, out + second);
            Double16StepAvx2(in + 1, out + 2, out + second + 2);
            Double16StepAvx2(in + 2, out + 4, out + second + 4);
            Double16StepAvx2(in + 3, out + 6, out + second + 6);
        }
    }
}

__attribute__((target("avx2"))) void Double16Avx2(const std::uint16_t *src, int srcPitch, int width, int height,
                                                  std::uint16_t *dst, int dstPitch)
{
    if (width % 64 == 0 && dstPitch % 32 == 0) {
        if (width == 320)
            Double64RowsAvx2<5>(src, srcPitch, 5, height, dst, dstPitch);
        else
            Double64RowsAvx2<0>(src, srcPitch, width / 64, height, dst, dstPitch);
        return;
    }
    for (int y = 0; y < height; y++) {
        const __m256i *in = reinterpret_cast<const __m256i *>(reinterpret_cast<const Uint8 *>(src) + y * srcPitch);
        __m256i *out = reinterpret_cast<__m256i *>(reinterpret_cast<Uint8 *>(dst) + 2 * y * dstPitch);
        const __m256i *const end = in + width / 16;
        for (; in < end; in++, out += 2)
            Double16StepAvx2(in, out, reinterpret_cast<__m256i *>(reinterpret_cast<Uint8 *>(out) + dstPitch));
    }
}

void Double16Sse2(const std::uint16_t *src, int srcPitch, int width, int height, std::uint16_t *dst, int dstPitch)
{
    for (int y = 0; y < height; y++) {
        const __m128i *in = reinterpret_cast<const __m128i *>(reinterpret_cast<const Uint8 *>(src) + y * srcPitch);
        Uint8 *row = reinterpret_cast<Uint8 *>(dst) + 2 * y * dstPitch;
        __m128i *out0 = reinterpret_cast<__m128i *>(row);
        __m128i *out1 = reinterpret_cast<__m128i *>(row + dstPitch);
        for (int i = 0; i < width / 8; i++) {
            const __m128i v = _mm_loadu_si128(in + i);
            const __m128i lo = _mm_unpacklo_epi16(v, v);
            const __m128i hi = _mm_unpackhi_epi16(v, v);
            _mm_storeu_si128(out0 + 2 * i, lo);
            _mm_storeu_si128(out0 + 2 * i + 1, hi);
            _mm_storeu_si128(out1 + 2 * i, lo);
            _mm_storeu_si128(out1 + 2 * i + 1, hi);
        }
    }
}

bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

#if defined(PRESENT_NEON)
// Sixteen pixels a step (32 on arm64): one read, each register zipped with itself into two,
// both output rows written from the same registers.
PRESENT_NEON_TARGET void Double16Neon(const std::uint16_t *src, int srcPitch, int width, int height, std::uint16_t *dst,
                                      int dstPitch)
{
    for (int y = 0; y < height; y++) {
        const std::uint16_t *in = reinterpret_cast<const std::uint16_t *>(reinterpret_cast<const Uint8 *>(src) + y * srcPitch);
        std::uint16_t *out0 = reinterpret_cast<std::uint16_t *>(reinterpret_cast<Uint8 *>(dst) + 2 * y * dstPitch);
        std::uint16_t *out1 = reinterpret_cast<std::uint16_t *>(reinterpret_cast<Uint8 *>(out0) + dstPitch);
        const std::uint16_t *const end = in + width;
#if defined(__arm__)
        // vst2 interleaves a register pair: the same eight pixels twice give them doubled.
        __asm__ volatile(
            PRESENT_NEON_FPU
            "1:\n\t"
            "vld1.16 {d0-d1}, [%[in]]!\n\t"
            "vld1.16 {d4-d5}, [%[in]]!\n\t"
            "vmov q1, q0\n\t"
            "vmov q3, q2\n\t"
            "vst2.16 {d0-d3}, [%[out0]]!\n\t"
            "vst2.16 {d4-d7}, [%[out0]]!\n\t"
            "vst2.16 {d0-d3}, [%[out1]]!\n\t"
            "vst2.16 {d4-d7}, [%[out1]]!\n\t"
            "cmp %[in], %[end]\n\t"
            "blo 1b"
            : [in] "+r"(in), [out0] "+r"(out0), [out1] "+r"(out1)
            : [end] "r"(end)
            : "d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7", "cc", "memory");
#else
        // Written out rather than left to the compiler: the multi-register ld1/st1 take 64 bytes
        // an instruction, which neither GCC 12 nor clang 14 makes of the intrinsics' loop.
        const std::uint16_t *const end32 = in + (width & ~31);
        __asm__ volatile(
            "cmp %[in], %[end32]\n\t"
            "b.hs 2f\n"
            "1:\n\t"
            "ld1 {v0.8h-v3.8h}, [%[in]], #64\n\t"
            "zip1 v4.8h, v0.8h, v0.8h\n\t"
            "zip2 v5.8h, v0.8h, v0.8h\n\t"
            "zip1 v6.8h, v1.8h, v1.8h\n\t"
            "zip2 v7.8h, v1.8h, v1.8h\n\t"
            "zip1 v16.8h, v2.8h, v2.8h\n\t"
            "zip2 v17.8h, v2.8h, v2.8h\n\t"
            "zip1 v18.8h, v3.8h, v3.8h\n\t"
            "zip2 v19.8h, v3.8h, v3.8h\n\t"
            "st1 {v4.8h-v7.8h}, [%[out0]], #64\n\t"
            "st1 {v16.8h-v19.8h}, [%[out0]], #64\n\t"
            "st1 {v4.8h-v7.8h}, [%[out1]], #64\n\t"
            "st1 {v16.8h-v19.8h}, [%[out1]], #64\n\t"
            "cmp %[in], %[end32]\n\t"
            "b.lo 1b\n"
            "2:\n\t"
            // A row of 32n + 16 pixels ends with one step of sixteen.
            "cmp %[in], %[end]\n\t"
            "b.hs 3f\n\t"
            "ld1 {v0.8h-v1.8h}, [%[in]], #32\n\t"
            "zip1 v4.8h, v0.8h, v0.8h\n\t"
            "zip2 v5.8h, v0.8h, v0.8h\n\t"
            "zip1 v6.8h, v1.8h, v1.8h\n\t"
            "zip2 v7.8h, v1.8h, v1.8h\n\t"
            "st1 {v4.8h-v7.8h}, [%[out0]], #64\n\t"
            "st1 {v4.8h-v7.8h}, [%[out1]], #64\n"
            "3:"
            : [in] "+r"(in), [out0] "+r"(out0), [out1] "+r"(out1)
            : [end32] "r"(end32), [end] "r"(end)
            : "v0", "v1", "v2", "v3", "v4", "v5", "v6", "v7", "v16", "v17", "v18", "v19", "cc", "memory");
#endif
    }
}

bool HasNeon()
{
#if defined(__arm__) && !defined(__ARM_NEON)
    static const bool has = (getauxval(AT_HWCAP) & HWCAP_ARM_NEON) != 0;
    return has;
#else
    return true;
#endif
}
#endif

#if defined(PRESENT_ARM_WORDS)
// ARM without NEON: eight pixels read with one ldm, doubled into eight words, written with
// one stm to each output row.
void Double16ArmWords(const std::uint16_t *src, int srcPitch, int width, int height, std::uint16_t *dst, int dstPitch)
{
    for (int y = 0; y < height; y++) {
        const Uint8 *in = reinterpret_cast<const Uint8 *>(src) + y * srcPitch;
        Uint8 *out0 = reinterpret_cast<Uint8 *>(dst) + 2 * y * dstPitch;
        Uint8 *out1 = out0 + dstPitch;
        const Uint8 *const end = in + 2 * width;
        __asm__ volatile(
            "1:\n\t"
            "ldmia %[in]!, {r4, r6, r8, r10}\n\t"
            // Each word p0|p1<<16 becomes p0|p0<<16 and p1|p1<<16.
            "lsr r5, r4, #16\n\t"
            "orr r5, r5, r5, lsl #16\n\t"
            "lsl r4, r4, #16\n\t"
            "orr r4, r4, r4, lsr #16\n\t"
            "lsr r7, r6, #16\n\t"
            "orr r7, r7, r7, lsl #16\n\t"
            "lsl r6, r6, #16\n\t"
            "orr r6, r6, r6, lsr #16\n\t"
            "lsr r9, r8, #16\n\t"
            "orr r9, r9, r9, lsl #16\n\t"
            "lsl r8, r8, #16\n\t"
            "orr r8, r8, r8, lsr #16\n\t"
            "lsr ip, r10, #16\n\t"
            "orr ip, ip, ip, lsl #16\n\t"
            "lsl r10, r10, #16\n\t"
            "orr r10, r10, r10, lsr #16\n\t"
            "stmia %[out0]!, {r4-r10, ip}\n\t"
            "stmia %[out1]!, {r4-r10, ip}\n\t"
            "cmp %[in], %[end]\n\t"
            "blo 1b"
            : [in] "+r"(in), [out0] "+r"(out0), [out1] "+r"(out1)
            : [end] "r"(end)
            : "r4", "r5", "r6", "r7", "r8", "r9", "r10", "ip", "cc", "memory");
    }
}
#endif

// Whole steps of sixteen pixels, rows on word boundaries: what every fast doubling takes.
bool DoublingFits(const std::uint16_t *src, int srcPitch, int width, int height, const std::uint16_t *dst, int dstPitch)
{
    const auto at = [](const void *p) { return reinterpret_cast<std::uintptr_t>(p); };
    return width > 0 && height > 0 && width % 16 == 0 && (at(src) & 3) == 0 && (at(dst) & 3) == 0 &&
           srcPitch % 4 == 0 && dstPitch % 4 == 0;
}

// Every fast doubling built for this kind of CPU, the preferred first, and an end mark;
// Present_Doublings keeps those the CPU can run.
constexpr PresentDoubling DOUBLINGS[] = {
#if defined(PRESENT_X86)
    {"avx2", Double16Avx2},
    {"sse2", Double16Sse2},
#endif
#if defined(PRESENT_NEON)
    {"neon", Double16Neon},
#endif
#if defined(PRESENT_ARM_WORDS)
    {"arm-words", Double16ArmWords},
#endif
    {nullptr, nullptr},
};

bool CanRun(const PresentDoubling &doubling)
{
#if defined(PRESENT_X86)
    if (doubling.run == Double16Avx2)
        return HasAvx2();
#endif
#if defined(PRESENT_NEON)
    if (doubling.run == Double16Neon)
        return HasNeon();
#endif
    return doubling.run != nullptr;
}

// The fast doubling for this CPU; false where none applies to these rows.
bool DoubleFast(const std::uint16_t *src, int srcPitch, int width, int height, std::uint16_t *dst, int dstPitch)
{
    if (!DoublingFits(src, srcPitch, width, height, dst, dstPitch))
        return false;
    // Kept after the first frame without a guarded static: on ARMv5 every check of one is a
    // call to __cxa_guard_acquire.
    static std::atomic<decltype(PresentDoubling::run)> chosen{nullptr};
    auto run = chosen.load(std::memory_order_relaxed);
    if (run == nullptr) {
        int count = 0;
        const PresentDoubling *doublings = Present_Doublings(&count);
        if (count == 0)
            return false;
        run = doublings[0].run;
        chosen.store(run, std::memory_order_relaxed);
    }
    run(src, srcPitch, width, height, dst, dstPitch);
    return true;
}

void FillBorders(SDL_Surface *display, const SDL_Rect &picture)
{
    const Sint16 right = static_cast<Sint16>(picture.x + picture.w);
    const Sint16 bottom = static_cast<Sint16>(picture.y + picture.h);
    SDL_Rect bands[4] = {
        {0, 0, static_cast<Uint16>(display->w), static_cast<Uint16>(picture.y)},
        {0, bottom, static_cast<Uint16>(display->w), static_cast<Uint16>(display->h - bottom)},
        {0, picture.y, static_cast<Uint16>(picture.x), picture.h},
        {right, picture.y, static_cast<Uint16>(display->w - right), picture.h},
    };
    for (SDL_Rect &band : bands) {
        if (band.w > 0 && band.h > 0)
            SDL_FillRect(display, &band, 0);
    }
}

} // namespace

void Present_Scale16Plain(const std::uint16_t *src, int srcPitch, int width, int height, std::uint16_t *dst,
                          int dstPitch, int factor)
{
    if (width <= 0 || height <= 0 || factor < 1)
        return;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * factor * 2;
    for (int y = 0; y < height; y++) {
        const std::uint16_t *in = reinterpret_cast<const std::uint16_t *>(reinterpret_cast<const Uint8 *>(src) + y * srcPitch);
        Uint8 *first = reinterpret_cast<Uint8 *>(dst) + static_cast<std::ptrdiff_t>(y) * factor * dstPitch;
        std::uint16_t *out = reinterpret_cast<std::uint16_t *>(first);
        if (factor == 2) {
            RowDouble(in, width, out);
        } else if (factor == 3) {
            for (int x = 0; x < width; x++, out += 3)
                out[0] = out[1] = out[2] = in[x];
        } else {
            for (int x = 0; x < width; x++) {
                const std::uint16_t v = in[x];
                for (int k = 0; k < factor; k++)
                    *out++ = v;
            }
        }
        // The other lines of the block row are copies of the first.
        for (int k = 1; k < factor; k++)
            std::memcpy(first + k * dstPitch, first, rowBytes);
    }
}

void Present_Scale16(const std::uint16_t *src, int srcPitch, int width, int height, std::uint16_t *dst, int dstPitch,
                     int factor)
{
    if (factor == 2 && DoubleFast(src, srcPitch, width, height, dst, dstPitch))
        return;
    Present_Scale16Plain(src, srcPitch, width, height, dst, dstPitch, factor);
}

const PresentDoubling *Present_Doublings(int *count)
{
    // Chosen once: the CPU does not change while the program runs.
    static PresentDoubling runnable[sizeof(DOUBLINGS) / sizeof(DOUBLINGS[0])];
    static const int found = [] {
        int n = 0;
        for (const PresentDoubling &doubling : DOUBLINGS) {
            if (CanRun(doubling))
                runnable[n++] = doubling;
        }
        return n;
    }();
    *count = found;
    return runnable;
}

int Present_FitFactor(int width, int height, int screenWidth, int screenHeight)
{
    if (width <= 0 || height <= 0)
        return 1;
    const int across = screenWidth / width;
    const int down = screenHeight / height;
    const int fit = across < down ? across : down;
    return fit < 1 ? 1 : fit;
}

void Present_Request(int factor)
{
    present.requested = factor;
}

SDL_Surface *Present_OpenScreen(int width, int height, int bpp)
{
    present.factor = 1;
    present.display = nullptr;
    present.frame = nullptr;
    const int requested = present.requested;
    // One request, one screen: a later sprite base opens plainly unless asked again.
    present.requested = 0;
    if (requested == 0 || requested == 1 || width <= 0 || height <= 0)
        return PlainScreen(width, height, bpp);
    if (bpp != 16) {
        std::fprintf(stderr, "spritefw: SPRITEFW_SCALE enlarges 16-bit screens only; this %d-bit one stays 1x\n", bpp);
        return PlainScreen(width, height, bpp);
    }
    int screenWidth = 0;
    int screenHeight = 0;
    ScreenSize(&screenWidth, &screenHeight);
    int factor;
    int displayWidth;
    int displayHeight;
    Uint32 flags = SDL_SWSURFACE;
    if (requested == PRESENT_AUTO) {
        if (screenWidth <= 0 || screenHeight <= 0) {
            std::fprintf(stderr, "spritefw: SPRITEFW_SCALE=auto: the screen's size is unknown; it stays 1x\n");
            return PlainScreen(width, height, bpp);
        }
        // A screen smaller than the frame gets the plain screen, as if nothing were asked.
        if (screenWidth < width || screenHeight < height)
            return PlainScreen(width, height, bpp);
        factor = Present_FitFactor(width, height, screenWidth, screenHeight);
        displayWidth = screenWidth;
        displayHeight = screenHeight;
        flags |= SDL_FULLSCREEN;
    } else {
        factor = requested;
        if (screenWidth > 0 && screenHeight > 0) {
            const int fit = Present_FitFactor(width, height, screenWidth, screenHeight);
            if (factor > fit) {
                std::fprintf(stderr, "spritefw: SPRITEFW_SCALE=%d does not fit the %dx%d screen; %dx instead\n",
                             factor, screenWidth, screenHeight, fit);
                factor = fit;
            }
        }
        displayWidth = width * factor;
        displayHeight = height * factor;
    }
    if (factor == 1 && displayWidth == width && displayHeight == height)
        return PlainScreen(width, height, bpp);

    SDL_Surface *display = SDL_SetVideoMode(displayWidth, displayHeight, bpp, flags);
    if (display == nullptr || display->format->BytesPerPixel != 2) {
        std::fprintf(stderr, "spritefw: SPRITEFW_SCALE: no %dx%d 16-bit display (%s); it stays 1x\n", displayWidth,
                     displayHeight, display == nullptr ? SDL_GetError() : "another depth");
        return PlainScreen(width, height, bpp);
    }
    const SDL_PixelFormat *format = display->format;
    SDL_Surface *frame = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 16, format->Rmask, format->Gmask,
                                              format->Bmask, format->Amask);
    if (frame == nullptr) {
        std::fprintf(stderr, "spritefw: SPRITEFW_SCALE: no memory for the frame; it stays 1x\n");
        return PlainScreen(width, height, bpp);
    }
    present.factor = factor;
    present.display = display;
    present.frame = frame;
    present.x = (display->w - width * factor) / 2;
    present.y = (display->h - height * factor) / 2;
    // Each buffer of a double-buffered display gets its borders cleared once.
    present.bordersPending = (display->flags & SDL_DOUBLEBUF) != 0 ? 2 : 1;
    return frame;
}

bool Present_ShowFrame(SDL_Surface *screen)
{
    if (screen == nullptr || present.frame == nullptr || screen != present.frame)
        return false;
    SDL_Surface *display = present.display;
    const int factor = present.factor;
    SDL_Rect picture = {static_cast<Sint16>(present.x), static_cast<Sint16>(present.y),
                        static_cast<Uint16>(screen->w * factor), static_cast<Uint16>(screen->h * factor)};
    const bool borders = present.bordersPending > 0;
    if (borders) {
        FillBorders(display, picture);
        present.bordersPending--;
    }
    if (SDL_MUSTLOCK(display) && SDL_LockSurface(display) != 0)
        return true;
    Uint8 *at = static_cast<Uint8 *>(display->pixels) + present.y * display->pitch + present.x * 2;
    Present_Scale16(static_cast<const std::uint16_t *>(screen->pixels), screen->pitch, screen->w, screen->h,
                    reinterpret_cast<std::uint16_t *>(at), display->pitch, factor);
    if (SDL_MUSTLOCK(display))
        SDL_UnlockSurface(display);
    if ((display->flags & SDL_DOUBLEBUF) != 0)
        SDL_Flip(display);
    else if (borders)
        SDL_UpdateRect(display, 0, 0, 0, 0);
    else
        SDL_UpdateRects(display, 1, &picture);
    return true;
}

void Present_CloseScreen(SDL_Surface *)
{
    present.frame = nullptr;
    present.display = nullptr;
    present.factor = 1;
}

int Present_Factor()
{
    return present.factor;
}

SDL_Surface *Present_Display()
{
    return present.display;
}
