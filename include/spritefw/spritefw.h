/// \file
/// The whole framework in one include: sprite base and drawing, text overlay, pad input,
/// sound and the paced frame loop.
#pragma once

#include <spritefw/frame_loop.h>
#include <spritefw/input.h>
#include <spritefw/sound.h>
#include <spritefw/sprite_base.h>
#include <spritefw/text.h>
