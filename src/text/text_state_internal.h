// The text overlay's static record, for the module itself and for tests and tools that
// inspect or reset it; not part of the installed headers.
#pragma once

#include <spritefw/text.h>

#include <SDL.h>
#include <cstdint>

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
    // Nonzero when pixels not drawn by the module may be on the overlay (a test writing
    // it directly): flushes then always go through the overlay so that they show.
    std::int32_t foreignPixels;
};

// The static record itself.
TextOverlay *Text_State();
