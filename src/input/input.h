// Input: keyboard and joystick events folded into one PadButtons set per pad.
#pragma once

#include <SDL.h>
#include <cstdint>

using PadButtons = std::uint32_t;

constexpr PadButtons PAD_UP = 0x001;
constexpr PadButtons PAD_DOWN = 0x002;
constexpr PadButtons PAD_LEFT = 0x004;
constexpr PadButtons PAD_RIGHT = 0x008;
constexpr PadButtons PAD_BUTTON1 = 0x010;
constexpr PadButtons PAD_BUTTON2 = 0x020;
constexpr PadButtons PAD_BUTTON3 = 0x040;
constexpr PadButtons PAD_BUTTON4 = 0x080;
constexpr PadButtons PAD_BUTTON5 = 0x100;
constexpr PadButtons PAD_BUTTON6 = 0x200;
constexpr PadButtons PAD_BUTTON7 = 0x400;
constexpr PadButtons PAD_BUTTON8 = 0x800;

constexpr int MAX_PADS = 2;
constexpr int AXIS_THRESHOLD = 20000;

void Input_Init();
void Input_Quit();
void Input_Poll();
int Input_QuitRequested();
PadButtons Input_GetButtons(int pad);
PadButtons Input_GetPressed(int pad);

void Input_OnKeyDown(const SDL_Event *event);
void Input_OnKeyUp(const SDL_Event *event);
void Input_OnAxis(const SDL_Event *event);
// Handheld layout: the one the event pump uses.
void Input_OnJoyButtonDown(const SDL_Event *event);
void Input_OnJoyButtonUp(const SDL_Event *event);
// Alternative layouts for other pads; not wired into the pump.
void Input_OnJoyButtonDownAltA(const SDL_Event *event);
void Input_OnJoyButtonUpAltA(const SDL_Event *event);
void Input_OnJoyButtonDownAltB(const SDL_Event *event);
void Input_OnJoyButtonUpAltB(const SDL_Event *event);
