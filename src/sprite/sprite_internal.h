// The sprite module's plumbing: the image bank, the sprite records' life, the trig tables
// and the drawing calls SpriteBase_Render makes. Internal to the framework; not installed.
#pragma once

#include <spritefw/sprite_base.h>

#include <SDL.h>
#include <cstdint>

/// The image slots; owns the surfaces loaded into them.
struct ImageBank {
    std::int32_t lastIndex;            ///< The highest slot number, MAX_IMAGES - 1.
    SDL_Surface *slots[MAX_IMAGES];    ///< The loaded pictures; null for an empty slot.
};

/// Makes an empty image bank; null when out of memory.
ImageBank *ImageBank_Create();
/// Frees an image bank and its pictures; accepts null.
void ImageBank_Destroy(ImageBank *bank);
/// Loads a picture into a slot, freeing the old one first; with convert 1 it is converted
/// to the format of screen. Out-of-range slots are ignored.
void ImageBank_Load(ImageBank *bank, int index, const char *path, SDL_Surface *screen, int convert);
/// The picture of a slot; null when empty or out of range.
SDL_Surface *ImageBank_Get(ImageBank *bank, int index);

/// Makes a hidden sprite at natural size with no picture; null when out of memory.
Sprite *Sprite_Create();
/// Frees a sprite; accepts null.
void Sprite_Destroy(Sprite *sprite);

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

/// Called by SpriteBase_Render with every finished frame, sprites and text, before it is
/// shown and cleared (the frame loop's frame hashes); null, the start, for none.
using SpriteBase_FrameDone = void (*)(void *context, const SDL_Surface *screen);
void SpriteBase_SetFrameDone(SpriteBase_FrameDone call, void *context);
