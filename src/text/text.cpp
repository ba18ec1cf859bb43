// The debug text overlay: the font sheet, the queue of up to 20 lines a frame, and the
// overlay surface they are drawn on and copied from onto the screen.
#include <spritefw/text.h>
#include "text/text_state.h"

#include <spritefw/sprite_base.h>
#include "report/report.h"
#include "text/text_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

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

    SDL_RWops *file = SDL_RWFromFile(fontPath, "rb");
    // Some SDL 1.2s replace the reason a file did not open with their own; keep it first.
    char openError[128] = "";
    if (file == nullptr)
        std::snprintf(openError, sizeof openError, "%s", SDL_GetError());
    SDL_Surface *sheet = SDL_LoadBMP_RW(file, 1);
    if (sheet == nullptr) {
        Report_LoadFailure("font sheet", fontPath, file == nullptr ? openError : SDL_GetError());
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
}

void Text_Quit()
{
    TextOverlay &s = overlayState;
    SDL_FreeSurface(s.overlay);
    s.overlay = nullptr;
    SDL_FreeSurface(s.font);
    s.font = nullptr;
    s.drawn = SDL_Rect{0, 0, 0, 0};
    s.ready = 0;
}

void Text_Print(const char *text)
{
    TextOverlay &s = overlayState;
    if (s.lineCount >= TEXT_MAX_LINES)
        return;
    // The slot's last byte is never written, so every line stays terminated.
    std::strncpy(s.lines[s.lineCount], text, TEXT_COPY_LIMIT);
    s.lineCount++;
}

void Text_DrawString(const char *text, int x, int y)
{
    TextOverlay &s = overlayState;
    if (!s.ready)
        return;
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
