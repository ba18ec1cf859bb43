// Sprite drawing: plain blits and the fixed-point rotate-and-scale renderer.
#pragma once

#include <spritefw/sprite_base.h>

#include <cstdint>

constexpr int TRIG_TABLE_SIZE = 361;

// 1024 * sin/cos of whole degrees 0..360, truncated toward zero.
extern const std::int32_t SinTable[TRIG_TABLE_SIZE];
extern const std::int32_t CosTable[TRIG_TABLE_SIZE];

void SpriteBase_DrawSprites(SpriteBase *base);
void Sprite_DrawPlain(SpriteBase *base, Sprite *sprite);
void Sprite_DrawRotoZoom(SpriteBase *base, Sprite *sprite);
