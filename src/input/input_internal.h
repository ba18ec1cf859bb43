// The input module's event handlers, one per SDL event kind that Input_Poll folds into the
// pad sets, and the alternative joystick layouts. Internal to the framework and not
// exported: the tests drive them one event at a time; a game reads the pads through
// Input_Poll.
#pragma once

#include <spritefw/input.h>

#include <SDL.h>

/// Handles an `SDL_KEYDOWN` as Input_Poll does: Escape and q request a quit, mapped keys
/// set their bit of pad 0.
void Input_OnKeyDown(const SDL_Event *event);
/// Handles an `SDL_KEYUP`: clears the key's bit of pad 0.
void Input_OnKeyUp(const SDL_Event *event);
/// Handles an `SDL_JOYAXISMOTION` of axis 0 (left and right) or 1 (up and down).
void Input_OnAxis(const SDL_Event *event);
/// Handles an `SDL_JOYBUTTONDOWN` in the handheld's numbering, the one Input_Poll uses.
void Input_OnJoyButtonDown(const SDL_Event *event);
/// Handles an `SDL_JOYBUTTONUP` in the handheld's numbering.
void Input_OnJoyButtonUp(const SDL_Event *event);
/// Handles an `SDL_JOYBUTTONDOWN` of a pad whose buttons 0 to 7 are the eight buttons
/// (directions from the axes); not used by Input_Poll, kept for the tests of its layout.
void Input_OnJoyButtonDownAltA(const SDL_Event *event);
/// Handles an `SDL_JOYBUTTONUP` in the layout of Input_OnJoyButtonDownAltA.
void Input_OnJoyButtonUpAltA(const SDL_Event *event);
/// Handles an `SDL_JOYBUTTONDOWN` of a pad with its directions on buttons 6 to 9 and six
/// buttons on 0 to 5; not used by Input_Poll, kept for the tests of its layout.
void Input_OnJoyButtonDownAltB(const SDL_Event *event);
/// Handles an `SDL_JOYBUTTONUP` in the layout of Input_OnJoyButtonDownAltB.
void Input_OnJoyButtonUpAltB(const SDL_Event *event);
