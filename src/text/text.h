// Debug text overlay: up to 20 queued lines per frame in an 8 x 8 bitmap font.
#pragma once

#include <SDL.h>
#include <cstdint>

struct SpriteBase;

constexpr int TEXT_MAX_LINES = 20;
constexpr int TEXT_LINE_SIZE = 128;
constexpr int GLYPH_SIZE = 8;

void Text_Init(SpriteBase *base, int width, int height, int depth);
void Text_Quit();
void Text_Print(const char *text);
void Text_Flush(SpriteBase *base);
void Text_DrawString(const char *text, int x, int y);
int Text_FormatInt(int value, char *buffer);
int Text_FormatHex(int value, int ignored, char *buffer);
