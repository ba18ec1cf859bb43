// Debug text overlay: up to 20 queued lines per frame in an 8 x 8 bitmap font.
#pragma once

#include <SDL.h>
#include <cstdint>

struct SpriteBase;

constexpr int TEXT_MAX_LINES = 20;
constexpr int TEXT_LINE_SIZE = 128;
constexpr int GLYPH_SIZE = 8;

// The module's one static record; zero at program start.
struct TextOverlay {
    std::int32_t ready;
    SDL_Surface *font;
    char lines[TEXT_MAX_LINES][TEXT_LINE_SIZE];
    SDL_Surface *overlay;
    std::int32_t lineCount;
    // What has been drawn on the overlay since it was last cleared (w 0: nothing), so
    // that a flush clears just that.
    SDL_Rect drawn;
};

void Text_Init(SpriteBase *base, int width, int height, int depth);
void Text_Quit();
void Text_Print(const char *text);
void Text_Flush(SpriteBase *base);
void Text_DrawString(const char *text, int x, int y);
int Text_FormatInt(int value, char *buffer);
int Text_FormatHex(int value, int ignored, char *buffer);

// The static record itself, for tests that inspect or reset it.
TextOverlay *Text_State();
