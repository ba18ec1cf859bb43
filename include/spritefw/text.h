/// \file
/// Debug text overlay: up to 20 queued lines per frame in an 8 x 8 bitmap font.
///
/// The font is `ascii.bmp` in the working directory: 16 cells of 8 x 8 pixels a row, one
/// for each byte value, colour 0 transparent. SpriteBase_Create starts the overlay and
/// SpriteBase_Render draws the queued lines over the sprites.
#pragma once

#include <SDL.h>
#include <cstdint>

struct SpriteBase;

constexpr int TEXT_MAX_LINES = 20;  ///< Lines queued per frame; further ones are dropped.
constexpr int TEXT_LINE_SIZE = 128; ///< Bytes of a queued line, terminator included.
constexpr int GLYPH_SIZE = 8;       ///< Width and height of a font cell in pixels.

/// Loads the font sheet and makes an overlay of the given size and depth; called by
/// SpriteBase_Create. Without the font the overlay stays off and draws nothing.
void Text_Init(SpriteBase *base, int width, int height, int depth);
/// Frees the font and the overlay; called by SpriteBase_Destroy.
void Text_Quit();
/// Queues a copy of one line (up to 127 characters) for the next Text_Flush.
void Text_Print(const char *text);
/// Draws the queued lines at the top left, one per 8 pixels, onto the screen and empties
/// the queue; called by SpriteBase_Render.
void Text_Flush(SpriteBase *base);
/// Draws a string onto the overlay with its first glyph's top-left corner at (x, y).
void Text_DrawString(const char *text, int x, int y);
/// Writes value in decimal into buffer (at least 128 bytes); returns snprintf's count.
int Text_FormatInt(int value, char *buffer);
/// Writes value in lower-case hexadecimal into buffer (at least 128 bytes); the middle
/// argument is not used. Returns snprintf's count.
int Text_FormatHex(int value, int ignored, char *buffer);
