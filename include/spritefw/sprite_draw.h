/// \file
/// Sprite drawing: plain blits and the fixed-point rotate-and-scale renderer.
///
/// SpriteBase_Render calls SpriteBase_DrawSprites; the other calls are for games that
/// draw some sprites themselves.
#pragma once

#include <spritefw/sprite_base.h>

#include <cstdint>

constexpr int TRIG_TABLE_SIZE = 361; ///< Entries of the sine and cosine tables: degrees 0 to 360.

/// 1024 * sin of whole degrees 0..360, truncated toward zero.
extern const std::int32_t SinTable[TRIG_TABLE_SIZE];
/// 1024 * cos of whole degrees 0..360, truncated toward zero.
extern const std::int32_t CosTable[TRIG_TABLE_SIZE];

/// Draws every visible sprite with a picture onto the screen, in slot order: plainly at
/// natural size and angle, otherwise rotated and scaled.
void SpriteBase_DrawSprites(SpriteBase *base);
/// Blits a sprite's source rectangle at its position with its alpha.
void Sprite_DrawPlain(SpriteBase *base, Sprite *sprite);
/// Draws a sprite turned by its angle and scaled, centred on the sprite's centre, through
/// integer sine and cosine tables (no floating point per pixel, for CPUs without an FPU).
/// Its alpha and the picture's colour key are not applied.
void Sprite_DrawRotoZoom(SpriteBase *base, Sprite *sprite);
