// The frame as the framework first drew it, kept as the reference that the culling
// sprite pass must match bit for bit: every visible sprite over its whole rectangle in
// slot order (the first plain blit and the per-pixel rotate-and-scale renderer), and the
// text overlay cleared whole after each flush that shows text.
#pragma once

#include <spritefw/sprite_base.h>
#include <spritefw/text.h>
#include "rotozoom_oracle.h"
#include "text/text_internal.h"

#include <SDL.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

inline void Painter_DrawPlain(SDL_Surface *screen, const Sprite *sprite)
{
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
    const Uint8 old = image->format->alpha;
    const bool change = sprite->alpha != old;
    if (change) {
        if (sprite->alpha == 255)
            SDL_SetAlpha(image, 0, 0);
        else
            SDL_SetAlpha(image, SDL_SRCALPHA, sprite->alpha);
    }
    SDL_BlitSurface(image, &source, screen, &dest);
    if (change)
        SDL_SetAlpha(image, SDL_SRCALPHA, old);
}

// Draws the table's visible sprites in slot order.
inline void Painter_DrawSprites(SDL_Surface *screen, const std::vector<Sprite> &table)
{
    for (const Sprite &sprite : table) {
        if (sprite.visible != 1 || sprite.image == nullptr)
            continue;
        if (sprite.scaleX != 1.0f || sprite.scaleY != 1.0f || sprite.angle != 0.0f)
            Oracle_DrawRotoZoom(screen, &sprite);
        else
            Painter_DrawPlain(screen, &sprite);
    }
}

// A text overlay of its own, drawn and flushed with plain SDL blits.
struct PainterText {
    SDL_Surface *overlay;
    SDL_Surface *font;
};

inline void PainterText_DrawString(const PainterText &text, const std::string &s, int x, int y)
{
    for (std::size_t i = 0; i < s.size(); i++) {
        const unsigned c = static_cast<unsigned char>(s[i]);
        SDL_Rect source = {static_cast<Sint16>(GLYPH_SIZE * (c % 16)), static_cast<Sint16>(GLYPH_SIZE * (c / 16)),
                           GLYPH_SIZE, GLYPH_SIZE};
        SDL_Rect dest = {static_cast<Sint16>(x + GLYPH_SIZE * static_cast<int>(i)), static_cast<Sint16>(y),
                         GLYPH_SIZE, GLYPH_SIZE};
        SDL_BlitSurface(text.font, &source, text.overlay, &dest);
    }
}

inline void PainterText_Flush(const PainterText &text, SDL_Surface *screen, const std::vector<std::string> &lines)
{
    for (std::size_t i = 0; i < lines.size(); i++)
        PainterText_DrawString(text, lines[i].substr(0, TEXT_LINE_SIZE - 1), 0, GLYPH_SIZE * static_cast<int>(i));
    // Everything on the overlay shows, the lines and the strings drawn before them; its
    // colour key leaves the rest of the screen as it was.
    SDL_BlitSurface(text.overlay, nullptr, screen, nullptr);
    SDL_FillRect(text.overlay, nullptr, 0);
}
