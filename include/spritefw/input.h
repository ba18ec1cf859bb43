/// \file
/// Input: keyboard and joystick events folded into one PadButtons set per pad.
#pragma once

#include <spritefw/export.h>

#include <SDL.h>
#include <cstdint>

/// A set of pad directions and buttons, one bit each (the low 12 bits are used).
using PadButtons = std::uint32_t;

constexpr PadButtons PAD_UP = 0x001;      ///< Up: the up arrow, axis 1 negative, handheld button 0.
constexpr PadButtons PAD_DOWN = 0x002;    ///< Down: the down arrow, axis 1 positive, handheld button 4.
constexpr PadButtons PAD_LEFT = 0x004;    ///< Left: the left arrow, axis 0 negative, handheld button 2.
constexpr PadButtons PAD_RIGHT = 0x008;   ///< Right: the right arrow, axis 0 positive, handheld button 6.
constexpr PadButtons PAD_BUTTON1 = 0x010; ///< First button: Space or z, handheld button 12.
constexpr PadButtons PAD_BUTTON2 = 0x020; ///< Second button: x, handheld button 13.
constexpr PadButtons PAD_BUTTON3 = 0x040; ///< Third button: c, handheld button 14.
constexpr PadButtons PAD_BUTTON4 = 0x080; ///< Fourth button: v, handheld button 15.
constexpr PadButtons PAD_BUTTON5 = 0x100; ///< Fifth button: handheld button 10.
constexpr PadButtons PAD_BUTTON6 = 0x200; ///< Sixth button: handheld button 11.
constexpr PadButtons PAD_BUTTON7 = 0x400; ///< Seventh button: handheld button 8.
constexpr PadButtons PAD_BUTTON8 = 0x800; ///< Eighth button: handheld button 9.

constexpr int MAX_PADS = 2;            ///< Pads 0 and 1: joysticks 0 and 1; the keyboard drives pad 0.
constexpr int AXIS_THRESHOLD = 20000;  ///< An axis further from centre than this counts as a direction.

/// Opens joysticks 0 and 1, when present, as pads 0 and 1. Call after `SDL_Init` with
/// `SDL_INIT_JOYSTICK`.
SPRITEFW_API void Input_Init();
/// Closes the joysticks that Input_Init opened.
SPRITEFW_API void Input_Quit();
/// Once per logic step: keeps the current sets as the previous ones, clears the quit
/// request, then handles every pending SDL event (keys, joystick axes and buttons, quit).
SPRITEFW_API void Input_Poll();
/// Nonzero when the latest Input_Poll saw Escape, q or the window's close.
SPRITEFW_API int Input_QuitRequested();
/// The buttons held on a pad (0 or 1) after the latest poll; 0 for any other pad number.
SPRITEFW_API PadButtons Input_GetButtons(int pad);
/// The buttons newly pressed on a pad in the latest poll: held now, not held before it.
SPRITEFW_API PadButtons Input_GetPressed(int pad);
