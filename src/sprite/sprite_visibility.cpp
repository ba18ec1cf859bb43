// The frame's sprite pass: every visible sprite drawn in slot order, each only where no
// higher opaque sprite covers it, so that a screen pixel is drawn about once however
// many sprites overlap. What a sprite leaves visible is found once per frame, from the
// top slot down, in a span set kept from frame to frame.
#include "sprite/sprite_internal.h"
#include "sprite/span_set_internal.h"
#include "sprite/sprite_render_internal.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Room for the visible parts of one frame's sprites; a sprite that finds no room is
// drawn over the bounding box of its visible part, which is also right, just slower.
constexpr int VISIBLE_PART_LIMIT = 4096;

enum SlotKind : Uint8 {
    SLOT_HIDDEN,      // nothing of it shows
    SLOT_PLAIN_COPY,  // plain and opaque: its parts are copied straight from the image
    SLOT_PLAIN_BLIT,  // plain, blended or keyed: SDL blits it clipped to each part
    SLOT_ROTATED,     // sampled over its visible parts
};

constexpr int WHOLE_AREA = -1; // part count of a sprite drawn over its whole extent

// Pictures that one pass can copy shifted; those beyond are copied as they are.
constexpr int SHIFTED_LIMIT = 4;

// One picture's pixels two bytes further on, made afresh in every pass that uses it: a
// game may write into its pictures between frames, and nothing tells the pass it did.
struct ShiftedPicture {
    const SDL_Surface *image;  // this pass's picture; null for a free entry
    std::size_t misaligned;    // bytes this pass would read off the screen's alignment
    int row1;                  // the picture rows those reads cover
    int row2;
    PlainShifted copy;         // its pixels null when not made this pass
    Uint8 *buffer;             // kept from pass to pass, grown for a larger picture
    std::size_t capacity;
};

#if defined(__arm__)
ShiftedCopies shiftedCopies = SHIFTED_WHERE_CHEAPER;
#else
ShiftedCopies shiftedCopies = SHIFTED_NEVER;
#endif

struct SlotView {
    SlotKind kind;
    int firstPart;
    int partCount;
    ScreenBox extent; // the visible parts' bounding box (plain sprites: their rectangle)
};

// The bits of a float: on the handheld every float comparison is a library call.
std::uint32_t FloatBits(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

constexpr std::uint32_t ONE_BITS = 0x3f800000u;   // 1.0f, the only float equal to 1
constexpr std::uint32_t SIGN_BIT = 0x80000000u;   // +0 and -0 both equal 0

// scaleX != 1 || scaleY != 1 || angle != 0, NaN included, from the bits.
bool IsRotated(const Sprite *sprite)
{
    return FloatBits(sprite->scaleX) != ONE_BITS || FloatBits(sprite->scaleY) != ONE_BITS ||
           (FloatBits(sprite->angle) & ~SIGN_BIT) != 0;
}

bool IsEmpty(const ScreenBox &box)
{
    return box.x1 >= box.x2 || box.y1 >= box.y2;
}

// The frame as the sprites' slot order paints it, for screens the pass cannot write.
void DrawInSlotOrder(SpriteBase *base)
{
    for (Sprite *sprite : base->sprites) {
        if (sprite == nullptr || sprite->visible != 1 || sprite->image == nullptr)
            continue;
        if (IsRotated(sprite))
            Sprite_DrawRotoZoom(base, sprite);
        else
            Sprite_DrawPlain(base, sprite);
    }
}

} // namespace

struct SpriteVisibility {
    SpanSet *covered; // what higher opaque sprites cover
    int coveredW;     // the screen size it was made for
    int coveredH;
    SlotView slots[MAX_SPRITES];
    PlainBlit blits[MAX_SPRITES];
    RotoZoomPlan plans[MAX_SPRITES];
    ScreenBox parts[VISIBLE_PART_LIMIT];
    // This frame's slots whose sprite is shown (visible 1, with an image), top slot first.
    int shown[MAX_SPRITES];
    int shownCount;
    ShiftedPicture shifted[SHIFTED_LIMIT];
    int shiftedMade; // in the last pass
};

SpriteVisibility *SpriteVisibility_Create(const SDL_Surface *screen)
{
    SpriteVisibility *v = static_cast<SpriteVisibility *>(std::malloc(sizeof(SpriteVisibility)));
    if (v == nullptr)
        return nullptr;
    std::memset(v, 0, sizeof *v);
    v->covered = SpanSet_Create(screen->w, screen->h);
    if (v->covered == nullptr) {
        std::free(v);
        return nullptr;
    }
    v->coveredW = screen->w;
    v->coveredH = screen->h;
    return v;
}

namespace {

// A span set for the screen, remade when the game has put a larger screen in the base.
bool FitSetTo(SpriteVisibility *v, const SDL_Surface *screen)
{
    if (screen->w <= v->coveredW && screen->h <= v->coveredH)
        return true;
    SpanSet *set = SpanSet_Create(screen->w, screen->h);
    if (set == nullptr)
        return false;
    SpanSet_Destroy(v->covered);
    v->covered = set;
    v->coveredW = screen->w;
    v->coveredH = screen->h;
    return true;
}

} // namespace

void SpriteVisibility_Destroy(SpriteVisibility *v)
{
    if (v == nullptr)
        return;
    SpanSet_Destroy(v->covered);
    for (ShiftedPicture &p : v->shifted)
        std::free(p.buffer);
    std::free(v);
}

ShiftedCopies SpriteVisibility_SetShiftedCopies(ShiftedCopies when)
{
    const ShiftedCopies old = shiftedCopies;
    shiftedCopies = when;
    return old;
}

int SpriteVisibility_ShiftedPictures(const SpriteVisibility *v)
{
    return v->shiftedMade;
}

namespace {

// Writes the slots whose sprite is shown (a record, visible 1, an image), top slot first;
// returns how many.
int ScanShown(Sprite *const *table, int *shown)
{
    static_assert(MAX_SPRITES % 8 == 0, "the scan takes slots four or eight at a time");
#if defined(__arm__) && !defined(__thumb__)
    // In ARM code a conditional load and compare make a slot five instructions, against
    // the compiler's six: "cmp r0, #1" sets carry for any record (address 1 and up), and
    // only then is its visible field loaded and compared with 1. A shown candidate
    // leaves the line of slots for its image test.
    static_assert(offsetof(Sprite, visible) < 4096 && offsetof(Sprite, image) < 4096, "ldr offsets");
#define SCAN_SLOT(n)                                                                                                   \
    "ldr r0, [%[slot], #-4]!\n\tcmp r0, #1\n\tldrcs r1, [r0, %[visible]]\n\tcmpcs r1, #1\n\tbeq 5" #n "f\n"      \
    "6" #n ":\n\t"
#define SCAN_FOUND(n)                                                                                                  \
    "5" #n ":\n\tldr r1, [r0, %[image]]\n\tcmp r1, #0\n\tsubne r1, %[slot], %[table]\n\t"                        \
    "movne r1, r1, lsr #2\n\tstrne r1, [%[out]], #4\n\tb 6" #n "b\n\t"
    Sprite *const *slot = table + MAX_SPRITES;
    int *out = shown;
    __asm__ volatile("1:\n\t" SCAN_SLOT(1) SCAN_SLOT(2) SCAN_SLOT(3) SCAN_SLOT(4)
                     "cmp %[slot], %[table]\n\tbhi 1b\n\tb 9f\n\t"
                     SCAN_FOUND(1) SCAN_FOUND(2) SCAN_FOUND(3) SCAN_FOUND(4) "9:"
                     : [slot] "+r"(slot), [out] "+r"(out)
                     : [table] "r"(table), [visible] "I"(offsetof(Sprite, visible)),
                       [image] "I"(offsetof(Sprite, image))
                     : "r0", "r1", "cc", "memory");
#undef SCAN_SLOT
#undef SCAN_FOUND
    return static_cast<int>(out - shown);
#elif defined(__aarch64__)
    // Two slots a load; a slot is then four instructions, a shown candidate leaving the
    // line of slots for its image test.
    static_assert(offsetof(Sprite, visible) % 4 == 0 && offsetof(Sprite, image) % 8 == 0, "ldr offsets");
#define SCAN_SLOT(reg, n)                                                                                              \
    "cbz " reg ", 6" #n "f\n\tldr w2, [" reg ", %[visible]]\n\tcmp w2, #1\n\tb.eq 5" #n "f\n"                 \
    "6" #n ":\n\t"
#define SCAN_FOUND(reg, n, index)                                                                                      \
    "5" #n ":\n\tldr x2, [" reg ", %[image]]\n\tcbz x2, 6" #n "b\n\tsub x2, %[slot], %[table]\n\t"              \
    "lsr x2, x2, #3\n\tadd w2, w2, #" #index "\n\tstr w2, [%[out]], #4\n\tb 6" #n "b\n\t"
    Sprite *const *slot = table + MAX_SPRITES;
    int *out = shown;
    __asm__ volatile("1:\n\tldp x0, x1, [%[slot], #-16]!\n\t" SCAN_SLOT("x1", 1) SCAN_SLOT("x0", 2)
                     "ldp x0, x1, [%[slot], #-16]!\n\t" SCAN_SLOT("x1", 3) SCAN_SLOT("x0", 4)
                     "cmp %[slot], %[table]\n\tb.hi 1b\n\tb 9f\n\t"
                     SCAN_FOUND("x1", 1, 1) SCAN_FOUND("x0", 2, 0) SCAN_FOUND("x1", 3, 1) SCAN_FOUND("x0", 4, 0) "9:"
                     : [slot] "+r"(slot), [out] "+r"(out)
                     : [table] "r"(table), [visible] "I"(offsetof(Sprite, visible)),
                       [image] "I"(offsetof(Sprite, image))
                     : "x0", "x1", "x2", "cc", "memory");
#undef SCAN_SLOT
#undef SCAN_FOUND
    return static_cast<int>(out - shown);
#else
    int count = 0;
    auto consider = [table, shown, &count](int i) {
        const Sprite *sprite = table[i];
        if (sprite != nullptr && sprite->visible == 1 && sprite->image != nullptr)
            shown[count++] = i;
    };
    // Eight slots a turn: the loop's own count and branch are a third of a hidden slot's cost.
    for (int i = MAX_SPRITES - 1; i > 0; i -= 8) {
        consider(i);
        consider(i - 1);
        consider(i - 2);
        consider(i - 3);
        consider(i - 4);
        consider(i - 5);
        consider(i - 6);
        consider(i - 7);
    }
    return count;
#endif
}

// Notes a sprite copied straight from its picture whose long rows would be read two bytes
// off the screen's word alignment (a sprite at an odd column of a picture at even ones,
// or the other way); the visible parts' bounding box stands in for its parts.
void NoteMisaligned(SpriteVisibility *v, const SDL_Surface *screen, const SDL_Surface *image, const PlainBlit &blit,
                    const ScreenBox &extent)
{
    const std::size_t rowBytes = static_cast<std::size_t>(extent.x2 - extent.x1) * sizeof(Uint16);
    if (rowBytes <= PLAIN_SHORT_ROW_BYTES)
        return;
    const int row = blit.srcY + extent.y1 - blit.box.y1;
    const int column = blit.srcX + extent.x1 - blit.box.x1;
    const std::uintptr_t from = reinterpret_cast<std::uintptr_t>(image->pixels) +
                                static_cast<std::uintptr_t>(row * image->pitch + column * 2);
    const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(screen->pixels) +
                              static_cast<std::uintptr_t>(extent.y1 * screen->pitch + extent.x1 * 2);
    if (((from ^ to) & 3u) == 0)
        return;
    for (ShiftedPicture &p : v->shifted) {
        const int rows = extent.y2 - extent.y1;
        if (p.image == nullptr) {
            p.image = image;
            p.misaligned = 0;
            p.row1 = row;
            p.row2 = row + rows;
        }
        if (p.image == image) {
            p.misaligned += rowBytes * static_cast<std::size_t>(rows);
            p.row1 = std::min(p.row1, row);
            p.row2 = std::max(p.row2, row + rows);
            return;
        }
    }
}

// Copies, shifted, the pictures noted in this pass whose rows to copy outweigh them: on
// 32-bit ARM aligned rows go by blocks of words, and the others through the C library's copy,
// byte-shifted on ARMv5 (about three times as dear); one copy of the picture serves every
// sprite of it. Made from the picture as it is now, before anything of the frame is drawn.
void MakeShiftedCopies(const SDL_Surface *screen, SpriteVisibility *v)
{
    v->shiftedMade = 0;
    for (ShiftedPicture &p : v->shifted) {
        const SDL_Surface *image = p.image;
        if (image == nullptr)
            break;
        p.copy.pixels = nullptr;
        // A picture that is the screen changes as the frame is drawn.
        if (image == screen || SDL_MUSTLOCK(image) || image->pixels == nullptr)
            continue;
        const std::size_t pitch = static_cast<std::size_t>(image->pitch);
        const std::size_t copied = static_cast<std::size_t>(p.row2 - p.row1) * pitch;
        // The copy is one call over the rows, at about two thirds of the cost of as many
        // bytes of such rows, and the rows it spares then go at a third of theirs: it pays
        // from about 1.1 times its bytes (measured on armel, one sprite and 63).
        if (shiftedCopies != SHIFTED_ALWAYS && p.misaligned * 4 < copied * 5)
            continue;
        // Two bytes before the picture's pixels, so that the copy's rows keep the pitch.
        const std::size_t needed = static_cast<std::size_t>(image->h) * pitch + 2;
        if (p.capacity < needed) {
            Uint8 *grown = static_cast<Uint8 *>(std::malloc(needed));
            if (grown == nullptr)
                continue;
            std::free(p.buffer);
            p.buffer = grown;
            p.capacity = needed;
        }
        const std::size_t first = static_cast<std::size_t>(p.row1) * pitch;
        std::memcpy(p.buffer + 2 + first, static_cast<const Uint8 *>(image->pixels) + first, copied);
        p.copy = {p.buffer + 2, p.row1, p.row2};
        v->shiftedMade++;
    }
}

// Finds, from the top slot down, what each sprite leaves visible: its on-screen
// rectangle less what the opaque sprites above it cover. NOTING: the pass may copy
// pictures shifted, and notes the rows that would want them (built apart, so that
// the pass that never does pays nothing for it).
template <bool NOTING> void FindVisibleParts(SpriteBase *base, SpriteVisibility *v)
{
    const SDL_Surface *screen = base->screen;
    const SDL_Rect &clip = screen->clip_rect;
    const ScreenBox clipBox = {clip.x, clip.y, clip.x + clip.w, clip.y + clip.h};
    const bool screenWritable = screen->locked == 0;
    SpanSet_Clear(v->covered, clipBox);
    int partsUsed = 0;
    // Nothing changes a picture during the pass, so sprites sharing one picture and one
    // alpha (the usual case: many copies of one picture) share the answer of the first.
    const SDL_Surface *askedImage = nullptr;
    Uint8 askedAlpha = 0;
    bool askedOpaque = false;
    for (ShiftedPicture &p : v->shifted)
        p.image = nullptr;

    // Games set the records' fields directly, so every record is read each frame; the rest
    // of the pass sees only the shown ones.
    const int shownCount = v->shownCount = ScanShown(base->sprites, v->shown);

    int k = 0;
    for (; k < shownCount; k++) {
        const int i = v->shown[k];
        SlotView &slot = v->slots[i];
        slot.kind = SLOT_HIDDEN;
        const Sprite *sprite = base->sprites[i];

        ScreenBox area;
        bool opaque;
        SlotKind kind;
        if (IsRotated(sprite)) {
            RotoZoomPlan &plan = v->plans[i];
            // A sprite that the renderer's guards leave undrawn hides nothing.
            if (!RotoZoom_Plan(screen, sprite, &plan))
                continue;
            area = plan.box;
            // The box is an opaque square unless its image might not be read.
            opaque = screenWritable && !SDL_MUSTLOCK(sprite->image);
            kind = SLOT_ROTATED;
        } else {
            const PlainBlit &blit = v->blits[i] = Plain_Clip(screen, sprite);
            if (blit.exact && !blit.drawn)
                continue;
            // Where SDL's 16-bit arithmetic wrapped the blit may land anywhere on the
            // screen; it is then drawn wherever nothing opaque covers the screen.
            area = blit.exact ? blit.box : clipBox;
            if (sprite->image != askedImage || sprite->alpha != askedAlpha) {
                askedImage = sprite->image;
                askedAlpha = sprite->alpha;
                askedOpaque = Plain_IsOpaque(screen, sprite);
            }
            opaque = blit.exact && screenWritable && askedOpaque;
            kind = opaque ? SLOT_PLAIN_COPY : SLOT_PLAIN_BLIT;
        }
        if (IsEmpty(area))
            continue;

        ScreenBox *parts = v->parts + partsUsed;
        const int room = VISIBLE_PART_LIMIT - partsUsed;
        // An opaque sprite goes into the set in the same walk that finds its parts.
        const int count = opaque ? SpanSet_AddUncovered(v->covered, area, parts, room, &slot.extent)
                                 : SpanSet_Uncovered(v->covered, area, parts, room, &slot.extent);
        if (count == 0)
            continue;
        slot.kind = kind;
        slot.firstPart = partsUsed;
        slot.partCount = count < 0 ? WHOLE_AREA : count;
        if (count > 0)
            partsUsed += count;
        if (NOTING && kind == SLOT_PLAIN_COPY)
            NoteMisaligned(v, screen, sprite->image, v->blits[i], slot.extent);
        // Once the screen is covered nothing below shows.
        if (opaque && SpanSet_CoversAll(v->covered, clipBox))
            break;
    }
    for (k++; k < shownCount; k++)
        v->slots[v->shown[k]].kind = SLOT_HIDDEN;
}

// The shifted copy of a picture made in this pass, or null.
const PlainShifted *ShiftedCopyOf(const SpriteVisibility *v, const SDL_Surface *image)
{
    if (v->shiftedMade == 0)
        return nullptr;
    for (const ShiftedPicture &p : v->shifted)
        if (p.image == image)
            return p.copy.pixels != nullptr ? &p.copy : nullptr;
    return nullptr;
}

// SDL draws the sprite over its visible parts (over its whole blit when they found no room).
void BlitVisibleParts(SDL_Surface *screen, Sprite *sprite, SpriteVisibility *v, const SlotView &slot)
{
    if (slot.partCount == WHOLE_AREA)
        Plain_DrawParts(screen, sprite, nullptr, 0);
    else
        Plain_DrawParts(screen, sprite, v->parts + slot.firstPart, slot.partCount);
}

} // namespace

void SpriteBase_DrawSprites(SpriteBase *base)
{
    SpriteVisibility *v = base->visibility;
    SDL_Surface *screen = base->screen;
    if (v == nullptr || SDL_MUSTLOCK(screen) || !FitSetTo(v, screen)) {
        DrawInSlotOrder(base);
        return;
    }
    if (shiftedCopies == SHIFTED_NEVER) {
        FindVisibleParts<false>(base, v);
        v->shiftedMade = 0;
    } else {
        FindVisibleParts<true>(base, v);
        MakeShiftedCopies(screen, v);
    }

    // Drawn from the bottom slot up, as the slot order paints them. Drawing a sprite
    // beyond its visible part would do no harm: an opaque sprite drawn later covers it.
    for (int k = v->shownCount - 1; k >= 0; k--) {
        const int i = v->shown[k];
        const SlotView &slot = v->slots[i];
        Sprite *sprite = base->sprites[i];
        switch (slot.kind) {
        case SLOT_HIDDEN:
            // A plain sprite sets its image's alpha and puts it back even where nothing
            // of it shows: the put-back value is left with SDL_SRCALPHA set.
            if (!IsRotated(sprite)) {
                const Uint8 old = sprite->image->format->alpha;
                if (Plain_SetAlpha(sprite->image, sprite->alpha, old))
                    SDL_SetAlpha(sprite->image, SDL_SRCALPHA, old);
            }
            break;
        case SLOT_PLAIN_COPY: {
            // A blit earlier in this frame may have RLE-encoded the image, which then
            // has no plain pixels: SDL draws it instead.
            if (SDL_MUSTLOCK(sprite->image) || sprite->image->pixels == nullptr) {
                BlitVisibleParts(screen, sprite, v, slot);
                break;
            }
            const Uint8 old = sprite->image->format->alpha;
            const bool restore = Plain_SetAlpha(sprite->image, sprite->alpha, old);
            const PlainShifted *shifted = ShiftedCopyOf(v, sprite->image);
            if (slot.partCount == WHOLE_AREA) {
                Plain_CopyPart(screen, sprite, v->blits[i], v->blits[i].box, shifted);
            } else {
                for (int k = 0; k < slot.partCount; k++)
                    Plain_CopyPart(screen, sprite, v->blits[i], v->parts[slot.firstPart + k], shifted);
            }
            if (restore)
                SDL_SetAlpha(sprite->image, SDL_SRCALPHA, old);
            break;
        }
        case SLOT_PLAIN_BLIT:
            BlitVisibleParts(screen, sprite, v, slot);
            break;
        case SLOT_ROTATED:
            if (slot.partCount == WHOLE_AREA)
                RotoZoom_DrawPart(screen, sprite, &v->plans[i], slot.extent);
            else
                RotoZoom_DrawParts(screen, sprite, &v->plans[i], v->parts + slot.firstPart, slot.partCount);
            break;
        }
    }
}
