/// \file
/// Sprite base: the display, its image bank and the sprite table.
///
/// A game creates one SpriteBase (SpriteBase_Start in game.h does it with the rest), loads
/// pictures into numbered image slots, takes sprites from the table by number, points them
/// at pictures (Sprite_Show) and sets their position, size, source rectangle, scale, angle
/// and alpha; once a frame SpriteBase_Render draws every visible sprite in slot order, lays
/// the debug text over them, shows the frame and clears it.
#pragma once

#include <spritefw/export.h>

#include <SDL.h>
#include <cstdint>

constexpr int MAX_IMAGES = 16;    ///< Image slots 0 to 15.
constexpr int MAX_SPRITES = 1024; ///< Sprites 0 to 1023, drawn in that order.

/// The image slots, owning the pictures loaded into them; internal to the framework.
struct ImageBank;

/// One sprite: which part of which picture to draw where, and how.
///
/// Start values, as SpriteBase_Create makes the table: hidden, no picture (imageId -1,
/// image null), at 0, 0 with w, h, srcX and srcY 0, scale 1.0, angle 0 and alpha 255
/// (opaque). Sprite_Show fills in picture, size and visibility in one call.
///
/// At natural size and angle (scale 1.0, angle 0) the part is blitted with its top-left
/// corner at (x, y). Scaled or turned, it is drawn into a square box centred on the centre
/// of that rectangle, (x + w / 2, y + h / 2) in whole pixels, big enough for the turned part.
struct Sprite {
    std::int32_t imageId; ///< The image slot the sprite shows, as given to Sprite_SetImage; starts at -1 (none).
    std::int32_t visible; ///< 1: drawn by SpriteBase_Render; 0: not. Starts at 0.
    std::int32_t x;       ///< Screen position of the rectangle's left edge, in pixels; starts at 0.
    std::int32_t y;       ///< Screen position of the rectangle's top edge, in pixels; starts at 0.
    std::int32_t w;       ///< Width of the part of the picture shown, in pixels; starts at 0 (nothing shown).
    std::int32_t h;       ///< Height of the part of the picture shown, in pixels; starts at 0 (nothing shown).
    std::int32_t srcX;    ///< Left edge of that part within the picture; starts at 0.
    std::int32_t srcY;    ///< Top edge of that part within the picture; starts at 0.
    float scaleX;         ///< Horizontal scale, 1.0 (the start value) for natural size.
    float scaleY;         ///< Vertical scale, 1.0 (the start value) for natural size.
    float angle;          ///< Turn in degrees, counter-clockwise on screen, about the centre; starts at 0.
    std::uint8_t alpha;   ///< Opacity of plain drawing, 255 (the start value) opaque; not applied when scaled or turned.
    SDL_Surface *image;   ///< The picture drawn (not owned); starts null: nothing is drawn.
};

/// The visibility pass's working regions; internal to the framework.
struct SpriteVisibility;

/// The display: the screen surface, the image bank and the sprite table.
struct SpriteBase {
    SDL_Surface *screen;              ///< The screen surface that SDL_SetVideoMode gave.
    ImageBank *images;                ///< The image slots.
    Sprite *sprites[MAX_SPRITES];     ///< The sprite table.
    std::int32_t width;               ///< Screen width in pixels.
    std::int32_t height;              ///< Screen height in pixels.
    std::int32_t bpp;                 ///< Bits per pixel of the screen.
    /// The visibility pass's regions, kept from frame to frame so that rendering allocates
    /// nothing once running; null if they could not be made, and the frame is then drawn
    /// in plain slot order.
    SpriteVisibility *visibility;
};

/// Opens the screen (a software surface of the given size and depth; the handheld's is
/// 320 x 240 x 16), hides the mouse cursor, makes the image bank and the 1024 sprites and
/// starts the text overlay. Call after `SDL_Init` with `SDL_INIT_VIDEO`. Null when the
/// screen does not open.
SPRITEFW_API SpriteBase *SpriteBase_Create(int width, int height, int bpp);
/// Frees the images, the sprites, the screen and the text overlay; accepts null.
SPRITEFW_API void SpriteBase_Destroy(SpriteBase *base);
/// Sets the window caption and icon name.
SPRITEFW_API void SpriteBase_SetCaption(SpriteBase *base, const char *caption);
/// Loads a picture (any format SDL_image reads) into an image slot, converted to the
/// screen's format for fast blits; a failed load leaves the slot empty and is told once on
/// standard error. A PNG cut short, a BMP over 8192 pixels a side and a paletted picture
/// without a palette fail so, before SDL_image or SDL can mishandle them.
SPRITEFW_API void SpriteBase_LoadImage(SpriteBase *base, int index, const char *path);
/// Loads a picture into an image slot as it is in the file, unconverted; fails as above.
SPRITEFW_API void SpriteBase_LoadImageRaw(SpriteBase *base, int index, const char *path);
/// The sprite of a table slot (0 to 1023); null for any other number.
SPRITEFW_API Sprite *SpriteBase_GetSprite(SpriteBase *base, int index);
/// The picture of an image slot; null when the slot is empty or out of range.
SPRITEFW_API SDL_Surface *SpriteBase_GetImage(SpriteBase *base, int index);
/// Draws the visible sprites, then the queued text lines, shows the whole screen and
/// clears it to black for the next frame.
SPRITEFW_API void SpriteBase_Render(SpriteBase *base);

/// Points a sprite at a picture and records its image slot number.
SPRITEFW_API void Sprite_SetImage(Sprite *sprite, int imageId, SDL_Surface *image);

/// Asks SpriteBase_Render to write the next frame it shows, sprites and text, to path as a
/// BMP before it clears the screen (a failed write is told on standard error). Returns 0,
/// or -1 for a null base or path, or a path longer than 4095 bytes.
SPRITEFW_API int SpriteBase_SaveFrame(SpriteBase *base, const char *path);
