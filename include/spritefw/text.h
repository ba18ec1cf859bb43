/// \file
/// Debug text overlay: up to 20 queued lines per frame in an 8 x 8 bitmap font.
///
/// The font is `ascii.bmp` in the working directory: 16 cells of 8 x 8 pixels a row, one
/// for each byte value, colour 0 transparent. SpriteBase_Create starts the overlay and
/// SpriteBase_Render draws the queued lines over the sprites.
#pragma once

#include <spritefw/export.h>

#include <SDL.h>
#include <cstdint>

constexpr int TEXT_MAX_LINES = 20;  ///< Lines queued per frame; further ones are dropped.
constexpr int TEXT_LINE_SIZE = 128; ///< Bytes of a queued line, terminator included.
constexpr int GLYPH_SIZE = 8;       ///< Width and height of a font cell in pixels.

/// Queues a copy of one line (up to 127 characters) for the next SpriteBase_Render.
SPRITEFW_API void Text_Print(const char *text);
/// Draws a string onto the overlay with its first glyph's top-left corner at (x, y).
SPRITEFW_API void Text_DrawString(const char *text, int x, int y);
