// Input: key, axis and joystick-button maps, pressed versus held, and the quit request,
// fed through SDL's own event queue.
#include <spritefw/input.h>
#include "input/input_state_internal.h"
#include "input/input_internal.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Checks how queued SDL events turn into two sets of pad bits and a quit flag, all kept in the one
// record that Input_State returns. A test usually seeds the held sets with Buttons, queues events
// with Push, calls Input_Poll and reads the result through the getters. The record and SDL's queue
// are shared by the whole process, so the fixture clears both before a test, then resets the
// record and shuts SDL down after it. Its parameterised children bring tables of keys, quit
// triggers, axes and joystick layouts; two of the layouts are called directly instead of through
// the poll.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The video subsystem brings up SDL's event queue.
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        *Input_State() = InputState{};
        // Starting the video subsystem can queue events of its own; left there, they would be
        // handled by the test's first Input_Poll.
        Drain();
    }
    void TearDown() override
    {
        *Input_State() = InputState{};
        SDL_Quit();
    }
    static void Drain()
    {
        SDL_Event ignored;
        while (SDL_PollEvent(&ignored)) {
        }
    }
    // Takes the event by value so that a temporary can be passed although SDL_PushEvent wants an
    // address; SDL copies it into the queue. A failed ASSERT leaves only this helper, not the test
    // that called it.
    static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 0); }
    // Writes the held sets directly and leaves previous alone. The next Input_Poll copies them
    // into previous, so bits seeded here do not count as pressed after it.
    static void Buttons(PadButtons pad0, PadButtons pad1)
    {
        Input_State()->buttons[0] = pad0;
        Input_State()->buttons[1] = pad1;
    }
};

// SDL_Event is a union whose members begin with the type, so e.type and e.key.type name the same
// storage. The state is derived from the type, which keeps the two in agreement for keys.
SDL_Event Key(Uint8 type, SDLKey key, SDLMod mod = KMOD_NONE)
{
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    return e;
}
SDL_Event KeyDown(SDLKey key, SDLMod mod = KMOD_NONE) { return Key(SDL_KEYDOWN, key, mod); }
SDL_Event KeyUp(SDLKey key) { return Key(SDL_KEYUP, key); }

SDL_Event Axis(Uint8 which, Uint8 axis, Sint16 value)
{
    SDL_Event e{};
    e.type = SDL_JOYAXISMOTION;
    e.jaxis.type = SDL_JOYAXISMOTION;
    e.jaxis.which = which;
    e.jaxis.axis = axis;
    e.jaxis.value = value;
    return e;
}

// Type and state are separate arguments, unlike in Key, so that a test can build an event whose
// two halves disagree.
SDL_Event JoyButton(Uint8 type, Uint8 which, Uint8 button, Uint8 state)
{
    SDL_Event e{};
    e.type = type;
    e.jbutton.type = type;
    e.jbutton.which = which;
    e.jbutton.button = button;
    e.jbutton.state = state;
    return e;
}

SDL_Event Quit()
{
    SDL_Event e{};
    e.type = SDL_QUIT;
    return e;
}

// ---- Keyboard ----

struct KeyCase {
    SDLKey key;
    // 0 stands for a key that maps to nothing; the same checks then prove that it changes nothing.
    PadButtons bit;
};

void PrintTo(const KeyCase &c, std::ostream *os) { *os << "key " << c.key; }

class InputKeys : public InputTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(InputKeys, KeyDownSetsAndKeyUpClearsItsBitOnPadZeroOnly)
{
    const KeyCase c = GetParam();
    Push(KeyDown(c.key));
    Input_Poll();
    EXPECT_EQ(Input_GetButtons(0), c.bit);
    EXPECT_EQ(Input_GetPressed(0), c.bit);
    EXPECT_EQ(Input_GetButtons(1), 0u);
    EXPECT_EQ(Input_QuitRequested(), 0);

    // Other bits survive the key's release.
    Buttons(Input_GetButtons(0) | PAD_BUTTON8, 0);
    // The set now holds the key's own bit and PAD_BUTTON8. For an unmapped key it is PAD_BUTTON8
    // alone and has to stay so.
    Push(KeyUp(c.key));
    Input_Poll();
    EXPECT_EQ(Input_GetButtons(0), PAD_BUTTON8);
    EXPECT_EQ(Input_GetButtons(1), 0u);
}

INSTANTIATE_TEST_SUITE_P(Map, InputKeys, ::testing::Values(
    KeyCase{SDLK_UP, PAD_UP}, KeyCase{SDLK_DOWN, PAD_DOWN}, KeyCase{SDLK_LEFT, PAD_LEFT},
    KeyCase{SDLK_RIGHT, PAD_RIGHT}, KeyCase{SDLK_SPACE, PAD_BUTTON1}, KeyCase{SDLK_z, PAD_BUTTON1},
    KeyCase{SDLK_x, PAD_BUTTON2}, KeyCase{SDLK_c, PAD_BUTTON3}, KeyCase{SDLK_v, PAD_BUTTON4},
    // Unmapped keys, including ones next to mapped ones and the pad's own labels.
    KeyCase{SDLK_a, 0}, KeyCase{SDLK_y, 0}, KeyCase{SDLK_b, 0}, KeyCase{SDLK_RETURN, 0},
    KeyCase{SDLK_LSHIFT, 0}, KeyCase{SDLK_KP8, 0}, KeyCase{SDLK_INSERT, 0}));

TEST_F(InputTest, ModifiersDoNotChangeTheKeyMap)
{
    // Shift and control with x must still give PAD_BUTTON2, so the map has to go by keysym.sym and
    // leave keysym.mod out.
    Push(KeyDown(SDLK_x, static_cast<SDLMod>(KMOD_LSHIFT | KMOD_LCTRL)));
    Push(KeyDown(SDLK_UP, KMOD_CAPS));
    Input_Poll();
    EXPECT_EQ(Input_GetButtons(0), PAD_BUTTON2 | PAD_UP);
}

TEST_F(InputTest, ReleasingSpaceOrZClearsButtonOneWhileTheOtherIsHeld)
{
    const SDLKey keys[][2] = {{SDLK_SPACE, SDLK_z}, {SDLK_z, SDLK_SPACE}};
    // Space and z share PAD_BUTTON1, and no count is kept of the keys holding it, so the first
    // release clears the bit. Both orders are tried, each from empty sets.
    for (const auto &pair : keys) {
        Buttons(0, 0);
        Push(KeyDown(SDLK_SPACE));
        Push(KeyDown(SDLK_z));
        Input_Poll();
        ASSERT_EQ(Input_GetButtons(0), PAD_BUTTON1);
        Push(KeyUp(pair[0]));
        Input_Poll();
        EXPECT_EQ(Input_GetButtons(0), 0u) << "released " << pair[0] << ", " << pair[1] << " still down";
    }
}

// ---- The quit request ----

struct QuitCase {
    const char *name;
    // A whole event and not a key, so that SDL_QUIT and the two key presses run through the same
    // test.
    SDL_Event event;
};

void PrintTo(const QuitCase &c, std::ostream *os) { *os << c.name; }

class InputQuit : public InputTest, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(InputQuit, StandsForOnePollOnlyAndSetsNoButton)
{
    Push(GetParam().event);
    Input_Poll();
    EXPECT_EQ(Input_QuitRequested(), 1);
    EXPECT_EQ(Input_GetButtons(0), 0u);
    // Nothing is queued, so the poll itself has to lower the flag. A caller must look at
    // Input_QuitRequested after each poll, or the next one loses the request.
    Input_Poll();
    EXPECT_EQ(Input_QuitRequested(), 0);

    // Raised again by a second request, cleared again after it.
    Push(GetParam().event);
    Input_Poll();
    EXPECT_EQ(Input_QuitRequested(), 1);
    Input_Poll();
    EXPECT_EQ(Input_QuitRequested(), 0);
}

INSTANTIATE_TEST_SUITE_P(Triggers, InputQuit, ::testing::Values(
    QuitCase{"QuitEvent", Quit()}, QuitCase{"Escape", KeyDown(SDLK_ESCAPE)}, QuitCase{"Q", KeyDown(SDLK_q)}),
    [](const ::testing::TestParamInfo<QuitCase> &info) { return std::string(info.param.name); });

TEST_F(InputTest, ReleasingEscapeOrQRequestsNothing)
{
    Buttons(PAD_UP, 0);
    Push(KeyUp(SDLK_ESCAPE));
    Push(KeyUp(SDLK_q));
    Input_Poll();
    EXPECT_EQ(Input_QuitRequested(), 0);
    EXPECT_EQ(Input_GetButtons(0), PAD_UP);
}

TEST_F(InputTest, QuitDoesNotStopThePollFromDrainingTheQueue)
{
    // The quit goes in first: if the poll returned on it, the key and button 12 would still be
    // queued, both sets would be empty and the last SDL_PollEvent would return 1.
    Push(Quit());
    Push(KeyDown(SDLK_UP));
    Push(JoyButton(SDL_JOYBUTTONDOWN, 1, 12, SDL_PRESSED));
    Input_Poll();
    EXPECT_EQ(Input_QuitRequested(), 1);
    EXPECT_EQ(Input_GetButtons(0), PAD_UP);
    EXPECT_EQ(Input_GetButtons(1), PAD_BUTTON1);
    SDL_Event left;
    EXPECT_EQ(SDL_PollEvent(&left), 0);
}

TEST_F(InputTest, OtherEventTypesAreIgnored)
{
    Buttons(PAD_LEFT, PAD_BUTTON3);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = 1;
    Push(e);
    // Cleared between uses because the event is a union: bytes left from the mouse button would
    // otherwise be read as fields of the hat event.
    e = SDL_Event{};
    e.type = SDL_JOYHATMOTION;
    e.jhat.which = 0;
    e.jhat.value = SDL_HAT_UP;
    Push(e);
    e = SDL_Event{};
    e.type = SDL_USEREVENT;
    Push(e);
    Input_Poll();
    EXPECT_EQ(Input_GetButtons(0), PAD_LEFT);
    EXPECT_EQ(Input_GetButtons(1), PAD_BUTTON3);
    EXPECT_EQ(Input_QuitRequested(), 0);
}

// ---- Pressed versus held ----

TEST_F(InputTest, HeldButtonIsPressedOnlyInTheFirstPoll)
{
    Push(KeyDown(SDLK_UP));
    Input_Poll();
    EXPECT_EQ(Input_GetPressed(0), PAD_UP);
    EXPECT_EQ(Input_GetButtons(0), PAD_UP);

    Input_Poll();
    EXPECT_EQ(Input_GetPressed(0), 0u);
    EXPECT_EQ(Input_GetButtons(0), PAD_UP);

    // With up held since the last poll, held becomes PAD_UP | PAD_BUTTON2 while previous is
    // PAD_UP, so only PAD_BUTTON2 is new. Pad 1 is compared with its own previous set.
    Push(KeyDown(SDLK_x));
    Push(JoyButton(SDL_JOYBUTTONDOWN, 1, 13, SDL_PRESSED));
    Input_Poll();
    EXPECT_EQ(Input_GetPressed(0), PAD_BUTTON2);
    EXPECT_EQ(Input_GetButtons(0), PAD_UP | PAD_BUTTON2);
    EXPECT_EQ(Input_GetPressed(1), PAD_BUTTON2);

    Input_Poll();
    EXPECT_EQ(Input_GetPressed(1), 0u);
    EXPECT_EQ(Input_GetButtons(1), PAD_BUTTON2);

    // After this poll PAD_UP is in previous but no longer held. Pressed must not report it, so a
    // plain difference of the two sets would not do.
    Push(KeyUp(SDLK_UP));
    Input_Poll();
    EXPECT_EQ(Input_GetPressed(0), 0u);
    EXPECT_EQ(Input_GetButtons(0), PAD_BUTTON2);
}

TEST_F(InputTest, PressAndReleaseBetweenPollsIsNotSeen)
{
    Push(KeyDown(SDLK_c));
    Push(KeyUp(SDLK_c));
    Push(JoyButton(SDL_JOYBUTTONDOWN, 0, 9, SDL_PRESSED));
    Push(JoyButton(SDL_JOYBUTTONUP, 0, 9, SDL_RELEASED));
    Push(Axis(1, 0, -32768));
    Push(Axis(1, 0, 0));
    // One poll handles the whole queue and the getters see just the final sets, so a press undone
    // within it leaves no trace, held or pressed. A tap that falls between two polls is lost by
    // this rule.
    Input_Poll();
    for (int pad = 0; pad < MAX_PADS; pad++) {
        EXPECT_EQ(Input_GetButtons(pad), 0u) << "pad " << pad;
        EXPECT_EQ(Input_GetPressed(pad), 0u) << "pad " << pad;
    }
}

TEST_F(InputTest, PollSavesBothPadsAsPrevious)
{
    Buttons(PAD_UP | PAD_BUTTON5, PAD_RIGHT);
    // The copy into previous is made even with an empty queue. It has to come before the events
    // are handled: the other way round, a new press would already be in previous and would not
    // count as pressed.
    Input_Poll();
    EXPECT_EQ(Input_State()->previous[0], PAD_UP | PAD_BUTTON5);
    EXPECT_EQ(Input_State()->previous[1], PAD_RIGHT);
    EXPECT_EQ(Input_GetPressed(0), 0u);
    EXPECT_EQ(Input_GetPressed(1), 0u);
}

// ---- Pads out of range ----

TEST_F(InputTest, PadsOutsideZeroAndOneGiveNothing)
{
    // With all bits held and previous empty, a valid pad gives 0xFFF from both getters. An index
    // clamped or wrapped onto pad 0 or 1 would therefore show up as 0xFFF instead of 0.
    Buttons(0xFFF, 0xFFF);
    Input_State()->previous[0] = 0;
    Input_State()->previous[1] = 0;
    for (int pad : {2, 3, -1, INT_MAX, INT_MIN}) {
        EXPECT_EQ(Input_GetButtons(pad), 0u) << "pad " << pad;
        EXPECT_EQ(Input_GetPressed(pad), 0u) << "pad " << pad;
    }
    EXPECT_EQ(Input_GetButtons(1), 0xFFFu);
    EXPECT_EQ(Input_GetPressed(1), 0xFFFu);
}

// ---- Axes ----

struct AxisCase {
    Uint8 which;
    Uint8 axis;
    Sint16 value;
    PadButtons before;
    PadButtons after;
};

void PrintTo(const AxisCase &c, std::ostream *os)
{
    *os << "pad " << int(c.which) << " axis " << int(c.axis) << " value " << c.value;
}

class InputAxes : public InputTest, public ::testing::WithParamInterface<AxisCase> {};

TEST_P(InputAxes, AxisEventReplacesTheTwoBitsOfItsAxis)
{
    const AxisCase c = GetParam();
    // The other pad holds a marker that no axis event of this pad may touch.
    const PadButtons marker = PAD_UP | PAD_LEFT | PAD_BUTTON7;
    // The pad under test gets the case's starting set and the other one the marker. This, and the
    // 1 - which below, need which to be 0 or 1, as it is throughout the table.
    Buttons(c.which == 0 ? c.before : marker, c.which == 1 ? c.before : marker);
    Push(Axis(c.which, c.axis, c.value));
    Input_Poll();
    EXPECT_EQ(Input_GetButtons(c.which), c.after);
    EXPECT_EQ(Input_GetButtons(1 - c.which), marker);
}

constexpr PadButtons ALL_DIRECTIONS = PAD_UP | PAD_DOWN | PAD_LEFT | PAD_RIGHT;

// A direction needs a value beyond 20000 either way: 20001 sets PAD_RIGHT, while 20000 still
// counts as centred and clears it. Both bits of the axis are rewritten together, so -32768 turns
// PAD_RIGHT straight into PAD_LEFT with no centred event between, and the bits of the other axis
// and the buttons stay.
INSTANTIATE_TEST_SUITE_P(Rule, InputAxes, ::testing::Values(
    AxisCase{0, 0, -20001, 0, PAD_LEFT},
    AxisCase{0, 0, -20000, PAD_LEFT, 0},
    AxisCase{0, 0, 20000, PAD_RIGHT, 0},
    AxisCase{0, 0, 20001, 0, PAD_RIGHT},
    AxisCase{0, 0, -32768, PAD_RIGHT | PAD_BUTTON1, PAD_LEFT | PAD_BUTTON1},
    AxisCase{0, 0, 32767, PAD_LEFT | PAD_UP, PAD_RIGHT | PAD_UP},
    AxisCase{0, 0, 0, ALL_DIRECTIONS, PAD_UP | PAD_DOWN},
    AxisCase{0, 1, -20001, 0, PAD_UP},
    AxisCase{0, 1, -20000, PAD_UP, 0},
    AxisCase{0, 1, 20000, PAD_DOWN, 0},
    AxisCase{0, 1, 20001, 0, PAD_DOWN},
    AxisCase{0, 1, 32767, PAD_UP | PAD_RIGHT, PAD_DOWN | PAD_RIGHT},
    AxisCase{0, 1, 0, ALL_DIRECTIONS | PAD_BUTTON4, PAD_LEFT | PAD_RIGHT | PAD_BUTTON4},
    AxisCase{1, 0, 20001, 0, PAD_RIGHT},
    AxisCase{1, 0, -20001, PAD_RIGHT, PAD_LEFT},
    AxisCase{1, 1, -32768, 0, PAD_UP},
    AxisCase{1, 1, 100, PAD_DOWN, 0},
    // Axes other than 0 and 1 change nothing.
    AxisCase{0, 2, 32767, 0, 0},
    AxisCase{0, 2, 0, ALL_DIRECTIONS, ALL_DIRECTIONS},
    AxisCase{0, 3, -32768, PAD_BUTTON2, PAD_BUTTON2},
    AxisCase{1, 2, -32768, PAD_RIGHT, PAD_RIGHT},
    AxisCase{1, 255, 32767, 0, 0}));

TEST_F(InputTest, EventsFromJoystickTwoOrHigherAreIgnored)
{
    for (Uint8 which : {Uint8{2}, Uint8{3}, Uint8{255}}) {
        Buttons(PAD_UP | PAD_LEFT, PAD_DOWN | PAD_RIGHT);
        // These events would show if their joystick number were folded onto 0 or 1: axis 0 at 0
        // clears left and right, axis 1 at 32767 replaces up with down, and button 12 sets
        // PAD_BUTTON1.
        Push(Axis(which, 0, 0));
        Push(Axis(which, 1, 32767));
        Push(JoyButton(SDL_JOYBUTTONDOWN, which, 12, SDL_PRESSED));
        Push(JoyButton(SDL_JOYBUTTONUP, which, 0, SDL_RELEASED));
        Input_Poll();
        EXPECT_EQ(Input_GetButtons(0), PAD_UP | PAD_LEFT) << "which " << int(which);
        EXPECT_EQ(Input_GetButtons(1), PAD_DOWN | PAD_RIGHT) << "which " << int(which);
        // Nor does anything else in the record change: no write lands beside the two sets.
        const InputState &s = *Input_State();
        for (int pad = 0; pad < MAX_PADS; pad++) {
            EXPECT_EQ(s.joysticks[pad], nullptr) << "which " << int(which);
            // The poll still copies the seeded sets into previous, so previous equals held here
            // and is not empty.
            EXPECT_EQ(s.previous[pad], Input_GetButtons(pad)) << "which " << int(which);
            EXPECT_EQ(s.axisCount[pad], 0) << "which " << int(which);
            EXPECT_EQ(s.buttonCount[pad], 0) << "which " << int(which);
        }
        EXPECT_EQ(s.quit, 0);

        // The alternative layouts ignore them the same way.
        SDL_Event down = JoyButton(SDL_JOYBUTTONDOWN, which, 1, SDL_PRESSED);
        SDL_Event up = JoyButton(SDL_JOYBUTTONUP, which, 8, SDL_RELEASED);
        // Called without the poll, so each of these handlers has to check the joystick number
        // itself before using it as an index.
        Input_OnJoyButtonDownAltA(&down);
        Input_OnJoyButtonDownAltB(&down);
        Input_OnJoyButtonUpAltB(&up);
        EXPECT_EQ(Input_GetButtons(0), PAD_UP | PAD_LEFT) << "which " << int(which);
        EXPECT_EQ(Input_GetButtons(1), PAD_DOWN | PAD_RIGHT) << "which " << int(which);
    }
}

TEST_F(InputTest, JoystickEventOfPadZeroClearsABitTheKeyboardHolds)
{
    Push(KeyDown(SDLK_UP));
    Push(KeyDown(SDLK_LEFT));
    Push(KeyDown(SDLK_SPACE));
    Input_Poll();
    ASSERT_EQ(Input_GetButtons(0), PAD_UP | PAD_LEFT | PAD_BUTTON1);

    // Keyboard and joystick 0 write the same set, and nothing records which of them set a bit, so
    // the last event wins. Axis 1 at 0 clears up and down and leaves PAD_LEFT | PAD_BUTTON1,
    // though the up key was not released.
    Push(Axis(0, 1, 0));  // centred axis 1
    Input_Poll();
    EXPECT_EQ(Input_GetButtons(0), PAD_LEFT | PAD_BUTTON1);

    Push(JoyButton(SDL_JOYBUTTONUP, 0, 12, SDL_RELEASED));
    Input_Poll();
    EXPECT_EQ(Input_GetButtons(0), PAD_LEFT);

    // An axis of pad 1 leaves the keyboard's pad alone.
    Push(Axis(1, 0, 0));
    Input_Poll();
    EXPECT_EQ(Input_GetButtons(0), PAD_LEFT);
}

// ---- Joystick buttons: three layouts ----

struct Layout {
    const char *name;
    void (*down)(const SDL_Event *);
    void (*up)(const SDL_Event *);
    // Button number per bit, PAD_UP first; -1 = the layout gives that bit no button.
    int buttonOf[12];
    bool throughPump;  // the handheld layout is the one Input_Poll uses
};

// A row's index is the bit and its value the button. AltA starts with four -1 entries, so its
// button 0 is bit 4; in AltB button 0 is bit 6, and the last two bits have no button.
const Layout LAYOUTS[] = {
    {"Handheld", Input_OnJoyButtonDown, Input_OnJoyButtonUp,
     {0, 4, 2, 6, 12, 13, 14, 15, 10, 11, 8, 9}, true},
    {"AltA", Input_OnJoyButtonDownAltA, Input_OnJoyButtonUpAltA,
     {-1, -1, -1, -1, 0, 1, 2, 3, 4, 5, 6, 7}, false},
    {"AltB", Input_OnJoyButtonDownAltB, Input_OnJoyButtonUpAltB,
     {8, 6, 7, 9, 1, 2, 0, 3, 4, 5, -1, -1}, false},
};

// Searches the row the other way, from button to bit: handheld button 12 is at index 4 and gives 1
// << 4 = 0x10. An unlisted button gives 0, which the tests use as "changes nothing".
PadButtons BitOf(const Layout &layout, int button)
{
    for (int bit = 0; bit < 12; bit++) {
        if (layout.buttonOf[bit] == button)
            return PadButtons{1} << bit;
    }
    return 0;
}

void PrintTo(const Layout &layout, std::ostream *os) { *os << layout.name; }

class InputButtons : public InputTest, public ::testing::WithParamInterface<Layout> {
protected:
    void Deliver(const Layout &layout, Uint8 type, Uint8 which, Uint8 button, Uint8 state)
    {
        SDL_Event e = JoyButton(type, which, button, state);
        // The alternative layouts are not reached through Input_Poll, so their events go straight
        // to a handler. It is picked by the event's type and not its state, which lets a
        // mismatched pair arrive at the handler under test.
        if (layout.throughPump) {
            Push(e);
            Input_Poll();
        } else if (type == SDL_JOYBUTTONDOWN) {
            layout.down(&e);
        } else {
            layout.up(&e);
        }
    }
};

TEST_P(InputButtons, PressSetsAndReleaseClearsTheMappedBitOfItsPad)
{
    const Layout &layout = GetParam();
    for (Uint8 pad = 0; pad < MAX_PADS; pad++) {
        // The numbers run past 15, the highest in any row, so unmapped buttons are covered too:
        // bit is then 0, and the empty and the full set must both come through unchanged.
        for (int button = 0; button < 32; button++) {
            SCOPED_TRACE(std::string(layout.name) + " pad " + std::to_string(pad) + " button " + std::to_string(button));
            const PadButtons bit = BitOf(layout, button);
            // Mixed bits let a stray write show in one half of the loop or the other: bit 0 is set
            // and would be lost by a release, bit 1 is clear and would be gained by a press.
            const PadButtons other = 0x5A5u;  // the other pad's set stays as it is

            Buttons(pad == 0 ? 0 : other, pad == 1 ? 0 : other);
            Deliver(layout, SDL_JOYBUTTONDOWN, pad, static_cast<Uint8>(button), SDL_PRESSED);
            EXPECT_EQ(Input_GetButtons(pad), bit);
            EXPECT_EQ(Input_GetButtons(1 - pad), other);

            // Starting from a full set makes the cleared bit visible: releasing handheld button 12
            // leaves 0xFFF & ~0x10 = 0xFEF.
            Buttons(pad == 0 ? 0xFFF : other, pad == 1 ? 0xFFF : other);
            Deliver(layout, SDL_JOYBUTTONUP, pad, static_cast<Uint8>(button), SDL_RELEASED);
            EXPECT_EQ(Input_GetButtons(pad), 0xFFFu & ~bit);
            EXPECT_EQ(Input_GetButtons(1 - pad), other);
        }
    }
}

TEST_P(InputButtons, EventWhoseStateDoesNotFitChangesNothing)
{
    const Layout &layout = GetParam();
    for (int button = 0; button < 19; button++) {
        SCOPED_TRACE(std::string(layout.name) + " button " + std::to_string(button));
        // A press handler given a released state, a release handler given a pressed state.
        Buttons(0, 0);
        Deliver(layout, SDL_JOYBUTTONDOWN, 0, static_cast<Uint8>(button), SDL_RELEASED);
        EXPECT_EQ(Input_GetButtons(0), 0u);
        Buttons(0xFFF, 0xFFF);
        Deliver(layout, SDL_JOYBUTTONUP, 1, static_cast<Uint8>(button), SDL_PRESSED);
        EXPECT_EQ(Input_GetButtons(1), 0xFFFu);
        // A state that is neither pressed nor released.
        Deliver(layout, SDL_JOYBUTTONUP, 1, static_cast<Uint8>(button), 2);
        // Still the full set seeded before the previous event. A release handler that asked only
        // for "not pressed" would have cleared a mapped bit at state 2.
        EXPECT_EQ(Input_GetButtons(1), 0xFFFu);
    }
}

INSTANTIATE_TEST_SUITE_P(AllLayouts, InputButtons, ::testing::ValuesIn(LAYOUTS),
                         [](const ::testing::TestParamInfo<Layout> &info) { return std::string(info.param.name); });

TEST_F(InputTest, HandheldButtonsWithoutABitChangeNothing)
{
    // The numbers below 19 that are absent from the handheld row. Presses start from an empty set
    // and releases from a full one, so a change either way would show.
    for (Uint8 button : {1, 3, 5, 7, 16, 17, 18}) {
        Buttons(0, 0);
        Push(JoyButton(SDL_JOYBUTTONDOWN, 0, button, SDL_PRESSED));
        Input_Poll();
        EXPECT_EQ(Input_GetButtons(0), 0u) << "button " << int(button);
        Buttons(0xFFF, 0);
        Push(JoyButton(SDL_JOYBUTTONUP, 0, button, SDL_RELEASED));
        Input_Poll();
        EXPECT_EQ(Input_GetButtons(0), 0xFFFu) << "button " << int(button);
    }
}

// ---- Start and stop ----

TEST(InputInit, WithoutJoysticksClearsTheSlotsAndLeavesTheSetsAlone)
{
    // The fixture starts video only, and SDL_NumJoysticks needs the joystick subsystem, so this is
    // a plain TEST that sets up and clears the record by hand.
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    if (SDL_NumJoysticks() != 0) {
        // GTEST_SKIP leaves the test at once, so SDL has to be shut down before it.
        SDL_Quit();
        GTEST_SKIP() << "a joystick is attached";
    }
    InputState &s = *Input_State();
    s = InputState{};
    // The counts are nonzero so that clearing them shows; the sets, previous and quit are nonzero
    // so that an unwanted reset of them would show.
    s.axisCount[0] = 7;
    s.axisCount[1] = 8;
    s.buttonCount[0] = 19;
    s.buttonCount[1] = 4;
    s.buttons[0] = PAD_UP;
    s.buttons[1] = PAD_DOWN;
    s.previous[0] = PAD_LEFT;
    s.quit = 1;
    Input_Init();
    for (int pad = 0; pad < MAX_PADS; pad++) {
        EXPECT_EQ(s.joysticks[pad], nullptr);
        EXPECT_EQ(s.axisCount[pad], 0);
        EXPECT_EQ(s.buttonCount[pad], 0);
    }
    EXPECT_EQ(s.buttons[0], PAD_UP);
    EXPECT_EQ(s.buttons[1], PAD_DOWN);
    EXPECT_EQ(s.previous[0], PAD_LEFT);
    EXPECT_EQ(s.quit, 1);
    // No joystick was opened, so both slots are null; Input_Quit has to accept that and leave them
    // null.
    Input_Quit();
    EXPECT_EQ(s.joysticks[0], nullptr);
    EXPECT_EQ(s.joysticks[1], nullptr);
    // The record outlives this test, and the pad bits and quit are still set in it.
    s = InputState{};
    SDL_Quit();
}

} // namespace
