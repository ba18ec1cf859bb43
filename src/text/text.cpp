// The debug text overlay: the font sheet, the queue of up to 20 lines a frame, and the
// overlay surface they are drawn on and copied from onto the screen.
#include <spritefw/text.h>
#include "text/text_state_internal.h"

#include <spritefw/sprite_base.h>
#include "report/open_file_internal.h"
#include "report/picture_check_internal.h"
#include "report/report_internal.h"
#include "report/verbose_internal.h"
#include "text/text_internal.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#define TEXT_VECTOR_ROWS 1
#elif defined(__aarch64__)
#include <arm_neon.h>
#define TEXT_VECTOR_ROWS 1
#endif

namespace {

TextOverlay overlayState;
const char *fontPath = "ascii.bmp";

constexpr int GLYPHS_PER_ROW = 16;
constexpr int TEXT_COPY_LIMIT = TEXT_LINE_SIZE - 1;
constexpr int FORMAT_LIMIT = 127;

// Adds what a blit wrote (its clipped destination) to the overlay's drawn rectangle.
void MarkDrawn(SDL_Rect *drawn, const SDL_Rect &written)
{
    if (written.w == 0 || written.h == 0)
        return;
    if (drawn->w == 0) {
        *drawn = written;
        return;
    }
    const int x1 = std::min<int>(drawn->x, written.x);
    const int y1 = std::min<int>(drawn->y, written.y);
    const int x2 = std::max<int>(drawn->x + drawn->w, written.x + written.w);
    const int y2 = std::max<int>(drawn->y + drawn->h, written.y + written.h);
    drawn->x = static_cast<Sint16>(x1);
    drawn->y = static_cast<Sint16>(y1);
    drawn->w = static_cast<Uint16>(x2 - x1);
    drawn->h = static_cast<Uint16>(y2 - y1);
}

// A glyph row as the font's keyed blit draws it: each pixel with a mask that keeps the
// screen's pixel where the glyph draws nothing (outside the sheet, or the key), so that a
// row goes onto the screen in a few word operations instead of a test per pixel.
struct alignas(16) GlyphRow {
    Uint16 keep[GLYPH_SIZE];   // 0xffff where nothing is drawn, else 0
    Uint16 pixels[GLYPH_SIZE]; // 0 where nothing is drawn
};
static_assert(sizeof(GlyphRow) == 32, "a glyph row is two blocks of 16 bytes");

constexpr int GLYPH_CODES = 256;

// The font sheet's cells, read once from the sheet they were decoded from (null: none),
// so that queued lines go straight onto the screen.
struct GlyphCache {
    const SDL_Surface *font;
    const SDL_Surface *overlay;
    GlyphRow rows[GLYPH_CODES][GLYPH_SIZE];
    Uint8 rowsDrawn[GLYPH_CODES]; // bit r: row r of the cell draws a pixel
    // Per row a bit per drawn pixel, column c at bit 31 - c so that a count of leading
    // zeros (one ARM instruction) names the column: for rows drawn pixel by pixel.
    std::uint32_t columnsDrawn[GLYPH_CODES][GLYPH_SIZE];
};

constexpr std::uint32_t COLUMN_0 = 0x80000000u; // a glyph row's bit for its first column

GlyphCache glyphCache;

// A 16-bit surface without alpha in the screen's format whose colour key is 0, so that
// its keyed blits onto the screen copy every nonzero pixel.
bool IsKeyedCopyOf(const SDL_Surface *surface, const SDL_PixelFormat *screen)
{
    const SDL_PixelFormat *f = surface->format;
    return f->BytesPerPixel == 2 && f->Rmask == screen->Rmask && f->Gmask == screen->Gmask &&
           f->Bmask == screen->Bmask && f->Amask == 0 && (surface->flags & SDL_SRCALPHA) == 0 &&
           (surface->flags & SDL_SRCCOLORKEY) != 0 && f->colorkey == 0;
}

// Reads every cell of the sheet as SDL's blit clips it: a cell partly outside the sheet
// keeps only the pixels inside it.
void DecodeGlyphs(const TextOverlay &s, const SDL_PixelFormat *screen)
{
    glyphCache.font = nullptr;
    glyphCache.overlay = nullptr;
    SDL_Surface *font = s.font;
    if (font == nullptr || s.overlay == nullptr || screen->BytesPerPixel != 2 || !IsKeyedCopyOf(font, screen) ||
        SDL_MUSTLOCK(font) || font->pixels == nullptr)
        return;
    for (int code = 0; code < GLYPH_CODES; code++) {
        glyphCache.rowsDrawn[code] = 0;
        const int cellX = GLYPH_SIZE * (code % GLYPHS_PER_ROW);
        const int cellY = GLYPH_SIZE * (code / GLYPHS_PER_ROW);
        for (int r = 0; r < GLYPH_SIZE; r++) {
            GlyphRow &row = glyphCache.rows[code][r];
            glyphCache.columnsDrawn[code][r] = 0;
            for (int c = 0; c < GLYPH_SIZE; c++) {
                row.pixels[c] = 0;
                row.keep[c] = 0xffff;
                if (cellX + c >= font->w || cellY + r >= font->h)
                    continue;
                const Uint8 *line = static_cast<const Uint8 *>(font->pixels) + (cellY + r) * font->pitch;
                Uint16 pixel;
                std::memcpy(&pixel, line + 2 * (cellX + c), sizeof pixel);
                if (pixel != 0) {
                    row.pixels[c] = pixel;
                    row.keep[c] = 0;
                    glyphCache.columnsDrawn[code][r] |= COLUMN_0 >> c;
                    glyphCache.rowsDrawn[code] = static_cast<Uint8>(glyphCache.rowsDrawn[code] | 1u << r);
                }
            }
        }
    }
    glyphCache.font = font;
    glyphCache.overlay = s.overlay;
}

#ifdef __SSE2__
// A whole glyph row onto the screen in one 16-byte step: where the glyph draws, its
// pixel; elsewhere the screen's own.
inline void PutGlyphRow(Uint8 *out, const GlyphRow &row)
{
    const __m128i screen = _mm_loadu_si128(reinterpret_cast<const __m128i *>(out));
    const __m128i keep = _mm_load_si128(reinterpret_cast<const __m128i *>(row.keep));
    const __m128i pixels = _mm_load_si128(reinterpret_cast<const __m128i *>(row.pixels));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_or_si128(_mm_and_si128(screen, keep), pixels));
}
#elif defined(__aarch64__)
// The same with NEON, which every AArch64 CPU has.
inline void PutGlyphRow(Uint8 *out, const GlyphRow &row)
{
    Uint16 *to = reinterpret_cast<Uint16 *>(out);
    vst1q_u16(to, vorrq_u16(vandq_u16(vld1q_u16(to), vld1q_u16(row.keep)), vld1q_u16(row.pixels)));
}
#endif

#if defined(__arm__) && (!defined(__thumb__) || defined(__thumb2__))
#define TEXT_ARM_CELLS 1
// `count` (at least 1) whole rows of a cell onto the screen by four-word loads and
// stores: the row's masks and pixels in two loads, the screen's words in one, one store.
// `out` and the pitch are word-aligned. The registers leave out r7, Thumb-2's frame pointer.
void PutGlyphRows(Uint8 *out, const GlyphRow *rows, int count, std::ptrdiff_t pitch)
{
    Uint8 *const end = out + count * pitch;
    __asm__ volatile("1:\tldmia %1!, {r4, r5, r6, r8}\n\t"
                     "ldmia %0, {r9, r10, ip, lr}\n\t"
                     "and r9, r9, r4\n\tand r10, r10, r5\n\tand ip, ip, r6\n\tand lr, lr, r8\n\t"
                     "ldmia %1!, {r4, r5, r6, r8}\n\t"
                     "orr r9, r9, r4\n\torr r10, r10, r5\n\torr ip, ip, r6\n\torr lr, lr, r8\n\t"
                     "stmia %0, {r9, r10, ip, lr}\n\t"
                     "add %0, %0, %2\n\t"
                     "cmp %0, %3\n\tbne 1b"
                     : "+r"(out), "+r"(rows)
                     : "r"(pitch), "r"(end)
                     : "r4", "r5", "r6", "r8", "r9", "r10", "ip", "lr", "cc", "memory");
}
#endif

// Columns [from, to) of a glyph row as its bits, 0 <= from, to <= 8.
std::uint32_t ColumnBits(int from, int to)
{
    if (from >= to)
        return 0;
    return (~0u >> from) & ~(~0u >> to);
}

// The drawn pixels among `bits` of a glyph row onto the screen, one by one.
inline void PutGlyphPixels(Uint8 *out, const GlyphRow &row, std::uint32_t bits)
{
    Uint16 *pixels = reinterpret_cast<Uint16 *>(out);
    while (bits != 0) {
        const int c = __builtin_clz(bits);
        pixels[c] = row.pixels[c];
        bits ^= COLUMN_0 >> c;
    }
}

// The queued lines' glyphs straight onto the screen where the overlay path would show them:
// the overlay (clip rectangle and size), the covered rectangle and the screen's clip.
// The overlay holds nothing, and the lines' cells never overlap, so their order is free.
void DrawLinesOnScreen(const TextOverlay &s, SDL_Surface *screen, int widest)
{
    const SDL_Rect &oc = s.overlay->clip_rect;
    const SDL_Rect &sc = screen->clip_rect;
    const int x1 = std::max<int>(oc.x, sc.x);
    const int y1 = std::max<int>(oc.y, sc.y);
    const int x2 = std::min({oc.x + oc.w, sc.x + sc.w, widest, s.overlay->w});
    const int y2 = std::min({oc.y + oc.h, sc.y + sc.h, GLYPH_SIZE * s.lineCount, s.overlay->h});
    if (x1 >= x2 || y1 >= y2)
        return;
    // Read once: the pixel stores below could otherwise alias the surface's 16-bit fields.
    const std::ptrdiff_t pitch = screen->pitch;
    Uint8 *const pixels = static_cast<Uint8 *>(screen->pixels);
#if defined(TEXT_ARM_CELLS)
    // Whole cells go by words when every glyph's place on the screen is word-aligned.
    const bool wordCells = (reinterpret_cast<std::uintptr_t>(pixels) | static_cast<std::uintptr_t>(pitch)) % 4 == 0;
#endif
    for (int i = 0; i < s.lineCount; i++) {
        const int y0 = GLYPH_SIZE * i;
        if (y0 >= y2)
            break;
        if (y0 + GLYPH_SIZE <= y1)
            continue;
        const int r1 = std::max(0, y1 - y0);
        const int r2 = std::min(GLYPH_SIZE, y2 - y0);
        Uint8 *const firstRow = pixels + (y0 + r1) * pitch;
        const unsigned char *line = reinterpret_cast<const unsigned char *>(s.lines[i]);
        for (int j = 0; line[j] != 0; j++) {
            const int x0 = GLYPH_SIZE * j;
            if (x0 >= x2)
                break;
            if (x0 + GLYPH_SIZE <= x1)
                continue;
            const unsigned code = line[j];
            const unsigned drawnRows = glyphCache.rowsDrawn[code];
            if (drawnRows == 0)
                continue;
            const GlyphRow *rows = glyphCache.rows[code];
            Uint8 *row = firstRow + 2 * x0;
            const int c1 = std::max(0, x1 - x0);
            const int c2 = std::min(GLYPH_SIZE, x2 - x0);
#if defined(TEXT_ARM_CELLS)
            if (wordCells && c1 == 0 && c2 == GLYPH_SIZE && r1 == 0 && r2 == GLYPH_SIZE) {
                // From the cell's first drawn row to its last.
                const int top = __builtin_ctz(drawnRows);
                const int bottom = 32 - __builtin_clz(drawnRows);
                PutGlyphRows(row + top * pitch, rows + top, bottom - top, pitch);
                continue;
            }
#endif
#if defined(TEXT_VECTOR_ROWS)
            if (c1 == 0 && c2 == GLYPH_SIZE && r1 == 0 && r2 == GLYPH_SIZE) {
                // A whole cell: its empty rows too, which write back what is there, for
                // fewer tests.
#pragma GCC unroll 8
                for (int r = 0; r < GLYPH_SIZE; r++, row += pitch)
                    PutGlyphRow(row, rows[r]);
                continue;
            }
            if (c1 == 0 && c2 == GLYPH_SIZE) {
                for (int r = r1; r < r2; r++, row += pitch)
                    if ((drawnRows >> r & 1) != 0)
                        PutGlyphRow(row, rows[r]);
                continue;
            }
#endif
            // Cells cut by the clip, and elsewhere every cell: the drawn pixels one by one.
            const std::uint32_t columns = ColumnBits(c1, c2);
            const std::uint32_t *drawn = glyphCache.columnsDrawn[code];
            for (int r = r1; r < r2; r++, row += pitch)
                PutGlyphPixels(row, rows[r], drawn[r] & columns);
        }
    }
}

// True when the lines can go straight to the screen: nothing but the module's own
// glyphs would be on the overlay, and every surface blits as a plain keyed copy.
bool CanDrawOnScreen(const TextOverlay &s, const SDL_Surface *screen)
{
    return glyphCache.font != nullptr && glyphCache.font == s.font && glyphCache.overlay == s.overlay &&
           s.drawn.w == 0 && s.foreignPixels == 0 && screen->format->BytesPerPixel == 2 && !SDL_MUSTLOCK(screen) &&
           screen->pixels != nullptr && IsKeyedCopyOf(s.font, screen->format) &&
           IsKeyedCopyOf(s.overlay, screen->format);
}

} // namespace

TextOverlay *Text_State()
{
    return &overlayState;
}

void Text_Init(SpriteBase *base, int width, int height, int depth)
{
    TextOverlay &s = overlayState;
    s.lineCount = 0;
    s.ready = 1;
    s.drawn = SDL_Rect{0, 0, 0, 0};
    s.foreignPixels = 0;
    glyphCache.font = nullptr;
    glyphCache.overlay = nullptr;

    const OpenedFile opened = Report_OpenFile("font sheet", fontPath);
    if (opened.file == nullptr) {
        s.ready = 0;
        return;
    }
    if (const char *reason = Report_UnsafeFile(opened.file)) {
        Report_LoadFailure("font sheet", fontPath, reason);
        std::fclose(opened.file);
        s.ready = 0;
        return;
    }
    SDL_RWops *file = Report_StreamOf(opened);
    SDL_Surface *sheet = file != nullptr ? SDL_LoadBMP_RW(file, 1) : nullptr;
    if (sheet == nullptr) {
        Report_LoadFailure("font sheet", fontPath, SDL_GetError());
        s.ready = 0;
        return;
    }
    if (const char *reason = Report_UnusableSurface(sheet)) {
        Report_LoadFailure("font sheet", fontPath, reason);
        SDL_FreeSurface(sheet);
        s.ready = 0;
        return;
    }
    const SDL_PixelFormat *format = base->screen->format;
    s.font = SDL_ConvertSurface(sheet, base->screen->format, 0);
    if (s.font == nullptr)
        s.ready = 0;
    else
        SDL_SetColorKey(s.font, SDL_SRCCOLORKEY, 0);

    s.overlay = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, depth,
                                     format->Rmask, format->Gmask, format->Bmask, format->Amask);
    if (s.overlay == nullptr)
        s.ready = 0;
    else
        SDL_SetColorKey(s.overlay, SDL_SRCCOLORKEY, 0);

    SDL_FreeSurface(sheet);
    DecodeGlyphs(s, format);
}

void Text_Quit()
{
    TextOverlay &s = overlayState;
    SDL_FreeSurface(s.overlay);
    s.overlay = nullptr;
    SDL_FreeSurface(s.font);
    s.font = nullptr;
    glyphCache.font = nullptr;
    glyphCache.overlay = nullptr;
    s.drawn = SDL_Rect{0, 0, 0, 0};
    s.ready = 0;
}

void Text_Print(const char *text)
{
    TextOverlay &s = overlayState;
    if (!s.ready)
        Report_Tell("text is not shown: the font sheet \"%s\" did not load", fontPath);
    if (s.lineCount >= TEXT_MAX_LINES) {
        if (s.ready)
            Report_Tell("more than %d text lines queued in a frame: the later ones are dropped", TEXT_MAX_LINES);
        return;
    }
    // The slot's last byte is never written, so every line stays terminated.
    std::strncpy(s.lines[s.lineCount], text, TEXT_COPY_LIMIT);
    s.lineCount++;
}

void Text_DrawString(const char *text, int x, int y)
{
    TextOverlay &s = overlayState;
    if (!s.ready) {
        Report_Tell("text is not shown: the font sheet \"%s\" did not load", fontPath);
        return;
    }
    const std::size_t length = std::strlen(text);
    for (std::size_t i = 0; i < length; i++) {
        const unsigned c = static_cast<unsigned char>(text[i]);
        SDL_Rect source;
        source.x = static_cast<Sint16>(GLYPH_SIZE * (c % GLYPHS_PER_ROW));
        source.y = static_cast<Sint16>(GLYPH_SIZE * (c / GLYPHS_PER_ROW));
        source.w = GLYPH_SIZE;
        source.h = GLYPH_SIZE;
        SDL_Rect dest;
        dest.x = static_cast<Sint16>(x + GLYPH_SIZE * static_cast<int>(i));
        dest.y = static_cast<Sint16>(y);
        dest.w = GLYPH_SIZE;
        dest.h = GLYPH_SIZE;
        // The blit leaves in dest the part of the overlay it wrote.
        if (SDL_BlitSurface(s.font, &source, s.overlay, &dest) == 0)
            MarkDrawn(&s.drawn, dest);
    }
}

void Text_Flush(SpriteBase *base)
{
    TextOverlay &s = overlayState;
    if (!s.ready)
        return;
    if (CanDrawOnScreen(s, base->screen)) {
        int widest = 0;
        for (int i = 0; i < s.lineCount; i++)
            widest = std::max(widest, GLYPH_SIZE * static_cast<int>(std::strlen(s.lines[i])));
        if (widest > 0)
            DrawLinesOnScreen(s, base->screen, widest);
        s.lineCount = 0;
        return;
    }
    // What the game drew itself since the last flush, before the lines go over it.
    const SDL_Rect strings = s.drawn;
    int widest = 0;
    for (int i = 0; i < s.lineCount; i++) {
        Text_DrawString(s.lines[i], 0, GLYPH_SIZE * i);
        const int width = GLYPH_SIZE * static_cast<int>(std::strlen(s.lines[i]));
        if (width > widest)
            widest = width;
    }
    if (widest > 0) {
        // Only the covered rectangle is copied to the screen.
        SDL_Rect source;
        source.x = 0;
        source.y = 0;
        source.w = static_cast<Uint16>(widest);
        source.h = static_cast<Uint16>(GLYPH_SIZE * s.lineCount);
        SDL_Rect dest;
        dest.x = 0;
        dest.y = 0;
        dest.w = source.w;
        dest.h = source.h;
        SDL_BlitSurface(s.overlay, &source, base->screen, &dest);
    }
    // Strings drawn with Text_DrawString show at their place in this frame, and only in it.
    if (strings.w != 0) {
        SDL_Rect source = strings;
        SDL_Rect dest = strings;
        SDL_BlitSurface(s.overlay, &source, base->screen, &dest);
    }
    if (widest > 0 || strings.w != 0) {
        // Everything else on the overlay is still 0.
        if (s.drawn.w != 0)
            SDL_FillRect(s.overlay, &s.drawn, 0);
        s.drawn = SDL_Rect{0, 0, 0, 0};
    }
    s.lineCount = 0;
}

int Text_FormatInt(int value, char *buffer)
{
    return std::snprintf(buffer, FORMAT_LIMIT, "%d", value);
}

int Text_FormatHex(int value, int /*ignored*/, char *buffer)
{
    return std::snprintf(buffer, FORMAT_LIMIT, "%x", static_cast<unsigned>(value));
}
