/// \file
/// The whole framework in one include: the short path (game.h), the sprite base, the text
/// overlay, pad input, sound and the paced frame loop.
#pragma once

#include <spritefw/frame_loop.h>
#include <spritefw/game.h>
#include <spritefw/input.h>
#include <spritefw/sound.h>
#include <spritefw/sprite_base.h>
#include <spritefw/text.h>
