// The sprite base: the screen, the image bank and the sprite table, their life, picture
// loads, and SpriteBase_Render, the frame's draw, save (SpriteBase_SaveFrame), show and clear.
#include <spritefw/sprite_base.h>

#include "sprite/sprite_internal.h"
#include <spritefw/text.h>
#include "report/open_file_internal.h"
#include "report/picture_check_internal.h"
#include "report/report_internal.h"
#include "sprite/present_internal.h"
#include "sprite/sprite_render_internal.h"
#include "text/text_internal.h"

#include <SDL_image.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr std::size_t SAVE_PATH_SIZE = 4096;

// The one frame save asked for: the base it is for (null: none) and the file.
char pendingPath[SAVE_PATH_SIZE];
const SpriteBase *pendingBase = nullptr;

SpriteBase_FrameDone frameDone = nullptr;
void *frameDoneContext = nullptr;

// Writes the screen to the file SpriteBase_SaveFrame asked for, if it asked for this base,
// and forgets the request.
void WritePendingFrame(SpriteBase *base)
{
    if (pendingBase == nullptr || pendingBase != base)
        return;
    pendingBase = nullptr;
    if (SDL_SaveBMP(base->screen, pendingPath) != 0)
        std::fprintf(stderr, "spritefw: could not save the frame to %s: %s\n", pendingPath, SDL_GetError());
}

} // namespace

namespace {

// SDL 1.2 has one screen: a second base would share it, and the first one's surface would be
// freed under it when the second opens. The one live base; null when none is.
SpriteBase *liveBase = nullptr;

// Why a screen of that size and depth cannot be drawn on, or null when it can. Only 16-bit
// pixels are drawn (the turned sprites and the debug text are 16-bit only); SDL_Rect's 16-bit
// fields, and a row's 16-bit pitch, bound the sides.
const char *UnusableScreen(int width, int height, int bpp)
{
    if (bpp != SPRITEBASE_BPP)
        return "only 16 bits per pixel are drawn";
    if (width < 1 || height < 1 || width > SPRITEBASE_MAX_SIDE || height > SPRITEBASE_MAX_SIDE)
        return "each side must be 1 to 4096 pixels";
    return nullptr;
}

// Points every sprite that showed the slot's old picture at its new one, or hides it when
// the slot is now empty, so that no sprite keeps a freed picture. A sprite that showed the
// whole old picture shows the whole new one; a part keeps its rectangle, which drawing clips
// to the picture.
void RepointSprites(SpriteBase *base, std::uintptr_t oldImage, int oldW, int oldH, SDL_Surface *now)
{
    for (Sprite *sprite : base->sprites) {
        if (sprite == nullptr || reinterpret_cast<std::uintptr_t>(sprite->image) != oldImage)
            continue;
        if (now == nullptr) {
            sprite->image = nullptr;
            sprite->imageId = -1;
            sprite->visible = 0;
            continue;
        }
        const bool whole = sprite->srcX == 0 && sprite->srcY == 0 && sprite->w == oldW && sprite->h == oldH;
        sprite->image = now;
        if (whole) {
            sprite->w = now->w;
            sprite->h = now->h;
        }
    }
}

void LoadIntoSlot(SpriteBase *base, int index, const char *path, int convert)
{
    if (base == nullptr)
        return;
    // Only the old picture's address and size are kept: the bank frees it before reading.
    const SDL_Surface *old = ImageBank_Get(base->images, index);
    const std::uintptr_t oldImage = reinterpret_cast<std::uintptr_t>(old);
    const int oldW = old != nullptr ? old->w : 0;
    const int oldH = old != nullptr ? old->h : 0;
    ImageBank_Load(base->images, index, path, base->screen, convert);
    if (old != nullptr)
        RepointSprites(base, oldImage, oldW, oldH, ImageBank_Get(base->images, index));
}

} // namespace

SpriteBase *SpriteBase_Create(int width, int height, int bpp)
{
    if (liveBase != nullptr) {
        std::fprintf(stderr, "spritefw: a sprite base is already open; destroy it before making another\n");
        return nullptr;
    }
    if (const char *reason = UnusableScreen(width, height, bpp)) {
        std::fprintf(stderr, "spritefw: cannot open a %d x %d screen at %d bits per pixel: %s\n", width, height, bpp,
                     reason);
        return nullptr;
    }
    SpriteBase *base = static_cast<SpriteBase *>(std::malloc(sizeof(SpriteBase)));
    if (base == nullptr)
        return nullptr;
    std::memset(base, 0, sizeof *base);

    base->screen = Present_OpenScreen(width, height, bpp);
    if (base->screen == nullptr) {
        // Nothing else can work without a screen: give up before building the rest.
        std::free(base);
        return nullptr;
    }
    // The drawing trusts the screen to be what was asked for; an SDL that opens another size
    // or depth instead is refused.
    if (base->screen->w != width || base->screen->h != height || base->screen->format->BitsPerPixel != bpp) {
        std::fprintf(stderr, "spritefw: cannot open a %d x %d screen at %d bits per pixel: SDL opened %d x %d at %d\n",
                     width, height, bpp, base->screen->w, base->screen->h, base->screen->format->BitsPerPixel);
        std::free(base);
        return nullptr;
    }
    // Not every SDL 1.2 hands out a black screen (sdl12-compat's is fresh heap memory), and the
    // first frame, like every later one, must be drawn onto black.
    SDL_FillRect(base->screen, nullptr, 0);
    base->images = ImageBank_Create();
    base->visibility = SpriteVisibility_Create(base->screen);
    base->width = width;
    base->height = height;
    base->bpp = bpp;
    SDL_ShowCursor(SDL_DISABLE);
    for (int i = 0; i < MAX_SPRITES; i++)
        base->sprites[i] = Sprite_Create();
    Text_Init(base, width, height, bpp);
    liveBase = base;
    return base;
}

void SpriteBase_Destroy(SpriteBase *base)
{
    // Null, a base destroyed already, or anything else that is not the live base: nothing.
    if (base == nullptr || base != liveBase)
        return;
    liveBase = nullptr;
    ImageBank_Destroy(base->images);
    base->images = nullptr;
    Present_CloseScreen(base->screen);
    SDL_FreeSurface(base->screen);
    base->screen = nullptr;
    for (int i = 0; i < MAX_SPRITES; i++) {
        Sprite_Destroy(base->sprites[i]);
        base->sprites[i] = nullptr;
    }
    SpriteVisibility_Destroy(base->visibility);
    base->visibility = nullptr;
    Text_Quit();
    std::free(base);
}

void SpriteBase_SetCaption(SpriteBase * /*base*/, const char *caption)
{
    SDL_WM_SetCaption(caption, caption);
}

void SpriteBase_LoadImage(SpriteBase *base, int index, const char *path)
{
    LoadIntoSlot(base, index, path, 1);
}

void SpriteBase_LoadImageRaw(SpriteBase *base, int index, const char *path)
{
    LoadIntoSlot(base, index, path, 0);
}

Sprite *SpriteBase_GetSprite(SpriteBase *base, int index)
{
    if (base == nullptr || index < 0 || index >= MAX_SPRITES)
        return nullptr;
    return base->sprites[index];
}

SDL_Surface *SpriteBase_GetImage(SpriteBase *base, int index)
{
    if (base == nullptr)
        return nullptr;
    return ImageBank_Get(base->images, index);
}

namespace {

// The clear's own store loop, where glibc's fill is dearer: STEP bytes a turn from `at`
// (aligned to ALIGN) up to `end`.
#if defined(__arm__) && (!defined(__thumb__) || defined(__thumb2__))
// On 32-bit ARM glibc's memset stores two words per instruction (43,000 instructions for a
// 320 x 240 x 16 screen on ARM9 and Cortex-A7); storing ten words per instruction, eight
// stores a turn, takes about a ninth of that. The registers leave out r7 and r11, the frame
// pointers of Thumb-2 code (Debian's armhf) and of ARM code, so the loop builds in either
// state.
#define ZERO_TURNS 1
constexpr std::size_t STEP = 320;
constexpr std::uintptr_t ALIGN = 4;
void ZeroTurns(Uint8 *at, Uint8 *const end)
{
    __asm__ volatile("mov r2, #0\n\tmov r3, #0\n\tmov r4, #0\n\tmov r5, #0\n\tmov r6, #0\n\t"
                     "mov r8, #0\n\tmov r9, #0\n\tmov r10, #0\n\tmov ip, #0\n\tmov lr, #0\n"
                     "1:\tstmia %0!, {r2-r6, r8-r10, ip, lr}\n\tstmia %0!, {r2-r6, r8-r10, ip, lr}\n\t"
                     "stmia %0!, {r2-r6, r8-r10, ip, lr}\n\tstmia %0!, {r2-r6, r8-r10, ip, lr}\n\t"
                     "stmia %0!, {r2-r6, r8-r10, ip, lr}\n\tstmia %0!, {r2-r6, r8-r10, ip, lr}\n\t"
                     "stmia %0!, {r2-r6, r8-r10, ip, lr}\n\tstmia %0!, {r2-r6, r8-r10, ip, lr}\n\t"
                     "cmp %0, %1\n\tblo 1b"
                     : "+r"(at)
                     : "r"(end)
                     : "r2", "r3", "r4", "r5", "r6", "r8", "r9", "r10", "ip", "lr", "cc", "memory");
}
#elif defined(__aarch64__)
// glibc's fill zeroes a cache line per turn of four instructions (9,800 for the screen on a
// Cortex-A53); 32 stores of two vector registers a turn take about half.
#define ZERO_TURNS 1
constexpr std::size_t STEP = 1024;
constexpr std::uintptr_t ALIGN = 1;
void ZeroTurns(Uint8 *at, Uint8 *const end)
{
    __asm__ volatile("movi v0.16b, #0\n1:\t"
                     "stp q0, q0, [%0, #0]\n\tstp q0, q0, [%0, #32]\n\t"
                     "stp q0, q0, [%0, #64]\n\tstp q0, q0, [%0, #96]\n\t"
                     "stp q0, q0, [%0, #128]\n\tstp q0, q0, [%0, #160]\n\t"
                     "stp q0, q0, [%0, #192]\n\tstp q0, q0, [%0, #224]\n\t"
                     "stp q0, q0, [%0, #256]\n\tstp q0, q0, [%0, #288]\n\t"
                     "stp q0, q0, [%0, #320]\n\tstp q0, q0, [%0, #352]\n\t"
                     "stp q0, q0, [%0, #384]\n\tstp q0, q0, [%0, #416]\n\t"
                     "stp q0, q0, [%0, #448]\n\tstp q0, q0, [%0, #480]\n\t"
                     "stp q0, q0, [%0, #512]\n\tstp q0, q0, [%0, #544]\n\t"
                     "stp q0, q0, [%0, #576]\n\tstp q0, q0, [%0, #608]\n\t"
                     "stp q0, q0, [%0, #640]\n\tstp q0, q0, [%0, #672]\n\t"
                     "stp q0, q0, [%0, #704]\n\tstp q0, q0, [%0, #736]\n\t"
                     "stp q0, q0, [%0, #768]\n\tstp q0, q0, [%0, #800]\n\t"
                     "stp q0, q0, [%0, #832]\n\tstp q0, q0, [%0, #864]\n\t"
                     "stp q0, q0, [%0, #896]\n\tstp q0, q0, [%0, #928]\n\t"
                     "stp q0, q0, [%0, #960]\n\tstp q0, q0, [%0, #992]\n\t"
                     "add %0, %0, #1024\n\tcmp %0, %1\n\tb.lo 1b"
                     : "+r"(at)
                     : "r"(end)
                     : "v0", "cc", "memory");
}
#elif defined(__x86_64__)
// glibc's fill stores four 32-byte vectors a turn of seven instructions (8,400 for the
// screen); sixteen a turn take two thirds of that, where the CPU has AVX.
#define ZERO_TURNS 1
constexpr std::size_t STEP = 512;
constexpr std::uintptr_t ALIGN = 1;
const bool turnsRun = (__builtin_cpu_init(), __builtin_cpu_supports("avx") != 0);
__attribute__((target("avx"))) void ZeroTurns(Uint8 *at, Uint8 *const end)
{
    const __m256i zero = _mm256_setzero_si256();
    do {
        for (int k = 0; k < 16; k++)
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(at + 32 * k), zero);
        at += STEP;
    } while (at < end);
}
#endif

#if defined(ZERO_TURNS) && !defined(__x86_64__)
constexpr bool turnsRun = true;
#endif

// Zeroes a block of memory.
void ZeroBlock(void *block, std::size_t bytes)
{
#if defined(ZERO_TURNS)
    if (turnsRun && (reinterpret_cast<std::uintptr_t>(block) & (ALIGN - 1)) == 0 && bytes >= STEP) {
        Uint8 *const at = static_cast<Uint8 *>(block);
        const std::size_t inTurns = bytes / STEP * STEP;
        ZeroTurns(at, at + inTurns);
        std::memset(at + inTurns, 0, bytes % STEP);
        return;
    }
#endif
    std::memset(block, 0, bytes);
}

} // namespace

// SDL's fill of the clip rectangle with 0; one block fill where that rectangle is the whole
// surface, its rows are one block without padding, and its pixels may be written unlocked.
void SpriteBase_ClearScreen(SpriteBase *base)
{
    SDL_Surface *screen = base->screen;
    const SDL_Rect &clip = screen->clip_rect;
    const bool whole = clip.x == 0 && clip.y == 0 && clip.w == screen->w && clip.h == screen->h;
    if (whole && !SDL_MUSTLOCK(screen) && screen->pixels != nullptr && screen->w > 0 && screen->h > 0 &&
        screen->pitch == screen->w * screen->format->BytesPerPixel) {
        ZeroBlock(screen->pixels, static_cast<std::size_t>(screen->pitch) * static_cast<std::size_t>(screen->h));
        return;
    }
    SDL_FillRect(screen, nullptr, 0);
}

void SpriteBase_Render(SpriteBase *base)
{
    if (base == nullptr)
        return;
    SpriteBase_DrawSprites(base);
    Text_Flush(base);
    WritePendingFrame(base);
    if (frameDone != nullptr)
        frameDone(frameDoneContext, base->screen);
    if (!Present_ShowFrame(base->screen))
        SDL_UpdateRect(base->screen, 0, 0, static_cast<Uint32>(base->width), static_cast<Uint32>(base->height));
    // Cleared after it is shown, so the next frame draws onto black.
    SpriteBase_ClearScreen(base);
}

void SpriteBase_SetFrameDone(SpriteBase_FrameDone call, void *context)
{
    frameDone = call;
    frameDoneContext = context;
}

int SpriteBase_SaveFrame(SpriteBase *base, const char *path)
{
    if (base == nullptr || path == nullptr || std::strlen(path) >= SAVE_PATH_SIZE)
        return -1;
    std::memcpy(pendingPath, path, std::strlen(path) + 1);
    pendingBase = base;
    return 0;
}

ImageBank *ImageBank_Create()
{
    ImageBank *bank = static_cast<ImageBank *>(std::malloc(sizeof(ImageBank)));
    if (bank == nullptr)
        return nullptr;
    bank->lastIndex = MAX_IMAGES - 1;
    for (SDL_Surface *&slot : bank->slots)
        slot = nullptr;
    return bank;
}

void ImageBank_Destroy(ImageBank *bank)
{
    if (bank == nullptr)
        return;
    for (SDL_Surface *&slot : bank->slots) {
        if (slot != nullptr) {
            SDL_FreeSurface(slot);
            slot = nullptr;
        }
    }
    std::free(bank);
}

void ImageBank_Load(ImageBank *bank, int index, const char *path, SDL_Surface *screen, int convert)
{
    if (bank == nullptr || index < 0 || index >= MAX_IMAGES)
        return;
    SDL_Surface *&slot = bank->slots[index];
    // The old image goes first, so a failed load leaves the slot empty.
    if (slot != nullptr) {
        SDL_FreeSurface(slot);
        slot = nullptr;
    }
    const OpenedFile opened = Report_OpenFile("picture", path);
    if (opened.file == nullptr)
        return;
    if (const char *reason = Report_UnsafeFile(opened.file)) {
        Report_LoadFailure("picture", path, reason);
        std::fclose(opened.file);
        return;
    }
    // The file checked is the file read; its name's extension still tells SDL_image the
    // kinds without a signature (TGA), as IMG_Load would.
    const char *dot = std::strrchr(path, '.');
    char extension[16] = "";
    if (dot != nullptr)
        std::snprintf(extension, sizeof extension, "%s", dot + 1);
    SDL_RWops *stream = Report_StreamOf(opened);
    SDL_Surface *loaded = stream != nullptr ? IMG_LoadTyped_RW(stream, 1, dot != nullptr ? extension : nullptr) : nullptr;
    if (loaded == nullptr) {
        Report_LoadFailure("picture", path, IMG_GetError());
        return;
    }
    if (const char *reason = Report_UnusableSurface(loaded)) {
        Report_LoadFailure("picture", path, reason);
        SDL_FreeSurface(loaded);
        return;
    }
    if (convert == 1) {
        slot = screen != nullptr ? SDL_ConvertSurface(loaded, screen->format, 0) : nullptr;
        // The converted picture skips its key on every backend, but not every backend
        // says so in its flags; setting the key again makes them all say it.
        if (slot != nullptr && (loaded->flags & SDL_SRCCOLORKEY) != 0 && (slot->flags & SDL_SRCCOLORKEY) == 0)
            SDL_SetColorKey(slot, SDL_SRCCOLORKEY | (loaded->flags & SDL_RLEACCEL), slot->format->colorkey);
        if (slot == nullptr && screen != nullptr)
            Report_LoadFailure("picture", path, SDL_GetError());
        SDL_FreeSurface(loaded);
    } else {
        slot = loaded;
    }
}

SDL_Surface *ImageBank_Get(ImageBank *bank, int index)
{
    if (bank == nullptr || index < 0 || index >= MAX_IMAGES)
        return nullptr;
    return bank->slots[index];
}

Sprite *Sprite_Create()
{
    Sprite *sprite = static_cast<Sprite *>(std::malloc(sizeof(Sprite)));
    if (sprite == nullptr)
        return nullptr;
    // Fields the caller must set before showing the sprite start at zero.
    std::memset(sprite, 0, sizeof *sprite);
    sprite->imageId = -1;
    sprite->visible = 0;
    sprite->alpha = 255;
    sprite->scaleX = 1.0f;
    sprite->scaleY = 1.0f;
    sprite->angle = 0.0f;
    sprite->image = nullptr;
    return sprite;
}

void Sprite_Destroy(Sprite *sprite)
{
    std::free(sprite);
}

void Sprite_SetImage(Sprite *sprite, int imageId, SDL_Surface *image)
{
    if (sprite == nullptr)
        return;
    sprite->image = image;
    sprite->imageId = imageId;
}
