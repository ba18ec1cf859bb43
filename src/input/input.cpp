// Pad input: SDL keyboard and joystick events folded into one PadButtons set per pad,
// the sets of the step before (for new presses) and the quit request.
#include <spritefw/input.h>
#include "input/input_state_internal.h"
#include "input/input_internal.h"

#include <array>

namespace {

InputState state;

struct ButtonBit {
    int button;
    PadButtons bit;
};

// Handheld: the pad and its buttons arrive as one joystick with buttons 0..18.
constexpr std::array<ButtonBit, 12> HANDHELD_LAYOUT = {{
    {0, PAD_UP}, {4, PAD_DOWN}, {2, PAD_LEFT}, {6, PAD_RIGHT},
    {12, PAD_BUTTON1}, {13, PAD_BUTTON2}, {14, PAD_BUTTON3}, {15, PAD_BUTTON4},
    {10, PAD_BUTTON5}, {11, PAD_BUTTON6}, {8, PAD_BUTTON7}, {9, PAD_BUTTON8},
}};

// Layout A: directions come from the axes, buttons 0..7 in order.
constexpr std::array<ButtonBit, 8> LAYOUT_A = {{
    {0, PAD_BUTTON1}, {1, PAD_BUTTON2}, {2, PAD_BUTTON3}, {3, PAD_BUTTON4},
    {4, PAD_BUTTON5}, {5, PAD_BUTTON6}, {6, PAD_BUTTON7}, {7, PAD_BUTTON8},
}};

// Layout B: directions on buttons 6..9.
constexpr std::array<ButtonBit, 10> LAYOUT_B = {{
    {8, PAD_UP}, {6, PAD_DOWN}, {7, PAD_LEFT}, {9, PAD_RIGHT},
    {1, PAD_BUTTON1}, {2, PAD_BUTTON2}, {0, PAD_BUTTON3}, {3, PAD_BUTTON4},
    {4, PAD_BUTTON5}, {5, PAD_BUTTON6},
}};

struct KeyBit {
    SDLKey key;
    PadButtons bit;
};

constexpr std::array<KeyBit, 9> KEY_MAP = {{
    {SDLK_UP, PAD_UP}, {SDLK_DOWN, PAD_DOWN}, {SDLK_LEFT, PAD_LEFT}, {SDLK_RIGHT, PAD_RIGHT},
    {SDLK_SPACE, PAD_BUTTON1}, {SDLK_z, PAD_BUTTON1}, {SDLK_x, PAD_BUTTON2},
    {SDLK_c, PAD_BUTTON3}, {SDLK_v, PAD_BUTTON4},
}};

PadButtons KeyBitOf(SDLKey key)
{
    for (const KeyBit &entry : KEY_MAP) {
        if (entry.key == key)
            return entry.bit;
    }
    return 0;
}

template <std::size_t N>
void ApplyButton(const SDL_Event *event, const std::array<ButtonBit, N> &layout, bool press)
{
    const SDL_JoyButtonEvent &jbutton = event->jbutton;
    if (jbutton.which >= MAX_PADS)
        return;
    if (jbutton.state != (press ? SDL_PRESSED : SDL_RELEASED))
        return;
    for (const ButtonBit &entry : layout) {
        if (entry.button == jbutton.button) {
            if (press)
                state.buttons[jbutton.which] |= entry.bit;
            else
                state.buttons[jbutton.which] &= ~entry.bit;
            return;
        }
    }
}

bool ValidPad(int pad)
{
    return pad >= 0 && pad < MAX_PADS;
}

} // namespace

InputState *Input_State()
{
    return &state;
}

void Input_Init()
{
    for (int pad = 0; pad < MAX_PADS; pad++) {
        state.joysticks[pad] = nullptr;
        state.axisCount[pad] = 0;
        state.buttonCount[pad] = 0;
    }
    int count = SDL_NumJoysticks();
    if (count > MAX_PADS)
        count = MAX_PADS;
    for (int i = 0; i < count; i++) {
        state.joysticks[i] = SDL_JoystickOpen(i);
        if (state.joysticks[i] != nullptr) {
            state.axisCount[i] = SDL_JoystickNumAxes(state.joysticks[i]);
            state.buttonCount[i] = SDL_JoystickNumButtons(state.joysticks[i]);
        }
    }
}

void Input_Quit()
{
    for (SDL_Joystick *&joystick : state.joysticks) {
        if (joystick != nullptr) {
            SDL_JoystickClose(joystick);
            joystick = nullptr;
        }
    }
}

void Input_Poll()
{
    state.previous[0] = state.buttons[0];
    state.previous[1] = state.buttons[1];
    state.quit = 0;
    // The whole queue is drained every poll; a quit event does not stop it early.
    while (SDL_PollEvent(&state.event)) {
        switch (state.event.type) {
        case SDL_KEYDOWN:
            Input_OnKeyDown(&state.event);
            break;
        case SDL_KEYUP:
            Input_OnKeyUp(&state.event);
            break;
        case SDL_JOYAXISMOTION:
            Input_OnAxis(&state.event);
            break;
        case SDL_JOYBUTTONDOWN:
            Input_OnJoyButtonDown(&state.event);
            break;
        case SDL_JOYBUTTONUP:
            Input_OnJoyButtonUp(&state.event);
            break;
        case SDL_QUIT:
            state.quit = 1;
            break;
        default:
            break;
        }
    }
}

int Input_QuitRequested()
{
    return state.quit;
}

PadButtons Input_GetButtons(int pad)
{
    return ValidPad(pad) ? state.buttons[pad] : 0;
}

PadButtons Input_GetPressed(int pad)
{
    return ValidPad(pad) ? (state.buttons[pad] & ~state.previous[pad]) : 0;
}

void Input_OnKeyDown(const SDL_Event *event)
{
    const SDLKey key = event->key.keysym.sym;
    if (key == SDLK_ESCAPE || key == SDLK_q) {
        state.quit = 1;
        return;
    }
    state.buttons[0] |= KeyBitOf(key);
}

void Input_OnKeyUp(const SDL_Event *event)
{
    state.buttons[0] &= ~KeyBitOf(event->key.keysym.sym);
}

void Input_OnAxis(const SDL_Event *event)
{
    const SDL_JoyAxisEvent &jaxis = event->jaxis;
    if (jaxis.which >= MAX_PADS)
        return;
    PadButtons negative;
    PadButtons positive;
    if (jaxis.axis == 0) {
        negative = PAD_LEFT;
        positive = PAD_RIGHT;
    } else if (jaxis.axis == 1) {
        negative = PAD_UP;
        positive = PAD_DOWN;
    } else {
        return;
    }
    PadButtons &buttons = state.buttons[jaxis.which];
    buttons &= ~(negative | positive);
    if (jaxis.value < -AXIS_THRESHOLD)
        buttons |= negative;
    if (jaxis.value > AXIS_THRESHOLD)
        buttons |= positive;
}

void Input_OnJoyButtonDown(const SDL_Event *event) { ApplyButton(event, HANDHELD_LAYOUT, true); }
void Input_OnJoyButtonUp(const SDL_Event *event) { ApplyButton(event, HANDHELD_LAYOUT, false); }
void Input_OnJoyButtonDownAltA(const SDL_Event *event) { ApplyButton(event, LAYOUT_A, true); }
void Input_OnJoyButtonUpAltA(const SDL_Event *event) { ApplyButton(event, LAYOUT_A, false); }
void Input_OnJoyButtonDownAltB(const SDL_Event *event) { ApplyButton(event, LAYOUT_B, true); }
void Input_OnJoyButtonUpAltB(const SDL_Event *event) { ApplyButton(event, LAYOUT_B, false); }
