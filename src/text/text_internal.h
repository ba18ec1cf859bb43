// The text overlay's plumbing: its start and end, called by SpriteBase_Create and
// SpriteBase_Destroy, the flush SpriteBase_Render makes, and number formatting. Internal to
// the framework; not installed.
#pragma once

#include <spritefw/text.h>

struct SpriteBase;

/// Loads the font sheet and makes an overlay of the given size and depth; called by
/// SpriteBase_Create. Without the font the overlay stays off and draws nothing.
void Text_Init(SpriteBase *base, int width, int height, int depth);
/// Frees the font and the overlay; called by SpriteBase_Destroy.
void Text_Quit();
/// Draws the queued lines at the top left, one per 8 pixels, onto the screen and empties
/// the queue; called by SpriteBase_Render.
void Text_Flush(SpriteBase *base);
/// Writes value in decimal into buffer (at least 128 bytes); returns snprintf's count.
int Text_FormatInt(int value, char *buffer);
/// Writes value in lower-case hexadecimal into buffer (at least 128 bytes); the middle
/// argument is not used. Returns snprintf's count.
int Text_FormatHex(int value, int ignored, char *buffer);
