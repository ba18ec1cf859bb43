// Pad maps: each device map's buttons, hats, axes and quit bindings pushed through SDL's
// event queue and Input_Poll, the map file format's readings and refusals, and the choice
// by SPRITEFW_PAD falling back to the default map.
#include <spritefw/input.h>
#include "input/input_internal.h"
#include "input/input_state_internal.h"
#include "input/pad_map_internal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The type byte sits at the start of each event struct in SDL's union, so e.key.type lands on
// e.type and must carry the same value. The state field has to agree with the type as well,
// because a handler may read either one.
SDL_Event Key(bool down, SDLKey key)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.type = e.type;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    return e;
}

// The pad index comes before the button number here, the reverse of Press and Release below. Both
// are plain bytes, so swapped arguments would compile without a word.
SDL_Event Button(bool down, Uint8 which, Uint8 button)
{
    SDL_Event e{};
    e.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    e.jbutton.type = e.type;
    e.jbutton.which = which;
    e.jbutton.button = button;
    e.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

// A hat event carries the whole position of the hat, not a change to it. A diagonal is two
// direction bits in one value, and a later event replaces both: on trimui-brick SDL_HAT_LEFTUP and
// then SDL_HAT_DOWN leaves PAD_DOWN alone.
SDL_Event Hat(Uint8 which, Uint8 hat, Uint8 value)
{
    SDL_Event e{};
    e.type = SDL_JOYHATMOTION;
    e.jhat.type = e.type;
    e.jhat.which = which;
    e.jhat.hat = hat;
    e.jhat.value = value;
    return e;
}

// The value is the stick's signed position, -32768 to 32767. Like a hat event it gives the new
// position outright, so letting go of the stick is an event with a value near 0.
SDL_Event Axis(Uint8 which, Uint8 axis, Sint16 value)
{
    SDL_Event e{};
    e.type = SDL_JOYAXISMOTION;
    e.jaxis.type = e.type;
    e.jaxis.which = which;
    e.jaxis.axis = axis;
    e.jaxis.value = value;
    return e;
}

SDL_Event KeyDown(SDLKey key) { return Key(true, key); }
SDL_Event KeyUp(SDLKey key) { return Key(false, key); }
// The button comes first so that the pad can default to 0: Press(16) is button 16 on pad 0 and
// Press(16, 1) is the same button on pad 1.
SDL_Event Press(Uint8 button, Uint8 which = 0) { return Button(true, which, button); }
SDL_Event Release(Uint8 button, Uint8 which = 0) { return Button(false, which, button); }

// The events of one poll and what the pads and the quit request are after it.
struct Poll {
    // Pushed in this order before a single Input_Poll. An empty list is a poll with nothing new,
    // used to see what carries over.
    std::vector<SDL_Event> events;
    // The full set of bits held on the pad after the poll, not those that changed. A button
    // pressed two polls ago and not released since must still be listed.
    PadButtons pad0;
    PadButtons pad1;
    // The quit request as this poll leaves it. It is expected to last one poll: Escape on
    // miyoo-mini gives 1, and the empty poll after it gives 0 although no key was released.
    int quit;
};

struct MapCase {
    // Handed to PadMap_Choose as it stands, so it must be the exact name of a built-in map.
    const char *map;
    const char *what;
    std::vector<Poll> polls;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MapCase. Without it a failing case would be printed as raw bytes instead of its map and
// description.
void PrintTo(const MapCase &c, std::ostream *os) { *os << c.map << ": " << c.what; }

class PadMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SDL's event queue runs with the video subsystem, which is why a test that draws nothing
        // starts it. No joystick subsystem is asked for here, since the pad events are pushed by
        // hand.
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        *Input_State() = InputState{};
        // The active map and the input state are global to the process, so both go back to their
        // defaults before each test whatever the previous one chose.
        PadMap_Reset();
        SDL_Event ignored;
        // Starting video can post events of its own. They are thrown away here so that the first
        // Input_Poll of a test sees just what the test pushed.
        while (SDL_PollEvent(&ignored)) {
        }
    }
    void TearDown() override
    {
        // Tests that don't use this fixture run in the same process, so the map and the state are
        // cleared on the way out too.
        PadMap_Reset();
        *Input_State() = InputState{};
        SDL_Quit();
    }
    // Plays the polls in order on whatever map is active. The input state isn't cleared at the
    // start or between polls, so expectations build on one another, and a caller that runs twice
    // must reset the state itself if buttons were left held. A failed push ends this function but
    // not the test that called it.
    static void Run(const std::vector<Poll> &polls)
    {
        int n = 0;
        for (const Poll &poll : polls) {
            n++;
            // Copied by value because SDL_PushEvent takes a pointer to a non-const event and the
            // table is const. It returns 0 on success in this SDL API.
            for (SDL_Event event : poll.events)
                ASSERT_EQ(SDL_PushEvent(&event), 0);
            // One call has to consume every event pushed above. If it took a single event at a
            // time, a poll such as h700-stock's Press(1), Press(3), Press(2) would show one new
            // bit instead of three.
            Input_Poll();
            EXPECT_EQ(Input_GetButtons(0), poll.pad0) << "pad 0 after poll " << n;
            EXPECT_EQ(Input_GetButtons(1), poll.pad1) << "pad 1 after poll " << n;
            EXPECT_EQ(Input_QuitRequested(), poll.quit) << "quit after poll " << n;
        }
    }
};

class DeviceMaps : public PadMapTest, public ::testing::WithParamInterface<MapCase> {};

TEST_P(DeviceMaps, EventsGiveTheDevicesButtonsOnTheHandheldBits)
{
    const MapCase &c = GetParam();
    // An ASSERT, since a refused map would leave the polls running against the wrong bindings and
    // bury the real cause under button mismatches.
    ASSERT_TRUE(PadMap_Choose(c.map));
    // Take the quit combo case of h700-muos. Button 10 gives PAD_BUTTON7 with no quit; button 9
    // then adds PAD_BUTTON8, and with both held the quit value is 1; releasing 10 leaves
    // PAD_BUTTON8 and quit returns to 0. The next poll completes the pair on pad 1, showing that
    // either pad can ask to quit.
    Run(c.polls);
}

// Each device's A, B, X, Y, L, R, Start, Select on button1..button8, from its own numbering.
const MapCase DEVICE_CASES[] = {
    {"miyoo-mini", "face and shoulder keys, then released",
     {{{KeyDown(SDLK_SPACE)}, PAD_BUTTON1, 0, 0},
      {{KeyDown(SDLK_LCTRL)}, PAD_BUTTON1 | PAD_BUTTON2, 0, 0},
      {{KeyDown(SDLK_LSHIFT), KeyDown(SDLK_LALT)}, PAD_BUTTON1 | PAD_BUTTON2 | PAD_BUTTON3 | PAD_BUTTON4, 0, 0},
      {{KeyUp(SDLK_SPACE), KeyUp(SDLK_LCTRL), KeyUp(SDLK_LSHIFT), KeyUp(SDLK_LALT)}, 0, 0, 0},
      {{KeyDown(SDLK_e), KeyDown(SDLK_t)}, PAD_BUTTON5 | PAD_BUTTON6, 0, 0},
      {{KeyUp(SDLK_e)}, PAD_BUTTON6, 0, 0},
      {{KeyDown(SDLK_RETURN), KeyDown(SDLK_RCTRL)}, PAD_BUTTON6 | PAD_BUTTON7 | PAD_BUTTON8, 0, 0},
      {{KeyUp(SDLK_t), KeyUp(SDLK_RETURN), KeyUp(SDLK_RCTRL)}, 0, 0, 0}}},
    {"miyoo-mini", "d-pad arrows, L2/R2 unbound, Menu quits",
     {{{KeyDown(SDLK_UP), KeyDown(SDLK_LEFT)}, PAD_UP | PAD_LEFT, 0, 0},
      {{KeyDown(SDLK_TAB), KeyDown(SDLK_BACKSPACE)}, PAD_UP | PAD_LEFT, 0, 0},
      {{KeyUp(SDLK_UP), KeyUp(SDLK_LEFT), KeyDown(SDLK_ESCAPE)}, 0, 0, 1},
      {{}, 0, 0, 0}}},
    {"trimui-smart", "L and R on Tab and Backspace, e and t unbound",
     {{{KeyDown(SDLK_TAB), KeyDown(SDLK_BACKSPACE)}, PAD_BUTTON5 | PAD_BUTTON6, 0, 0},
      {{KeyDown(SDLK_e), KeyDown(SDLK_t)}, PAD_BUTTON5 | PAD_BUTTON6, 0, 0},
      {{KeyUp(SDLK_TAB), KeyDown(SDLK_LALT), KeyDown(SDLK_RETURN)}, PAD_BUTTON6 | PAD_BUTTON4 | PAD_BUTTON7, 0, 0},
      {{KeyDown(SDLK_ESCAPE)}, PAD_BUTTON6 | PAD_BUTTON4 | PAD_BUTTON7, 0, 1}}},
    {"h700-stock", "face buttons and shoulders",
     {{{Press(0)}, PAD_BUTTON1, 0, 0},
      {{Press(1), Press(3), Press(2)}, PAD_BUTTON1 | PAD_BUTTON2 | PAD_BUTTON3 | PAD_BUTTON4, 0, 0},
      {{Release(0), Release(1), Release(2), Release(3), Press(4), Press(5)}, PAD_BUTTON5 | PAD_BUTTON6, 0, 0},
      {{Release(4), Release(5), Press(7), Press(6)}, PAD_BUTTON7 | PAD_BUTTON8, 0, 0},
      {{Release(7), Release(6)}, 0, 0, 0}}},
    {"h700-stock", "d-pad buttons 13 to 16 on either pad, handheld numbers unbound, Menu quits",
     {{{Press(13), Press(16, 1)}, PAD_UP, PAD_DOWN, 0},
      {{Press(14), Press(15, 1)}, PAD_UP | PAD_LEFT, PAD_DOWN | PAD_RIGHT, 0},
      {{Release(13), Release(14), Release(16, 1), Release(15, 1)}, 0, 0, 0},
      {{Press(12), Press(9), Press(10), Press(11)}, 0, 0, 0},
      {{Press(8)}, 0, 0, 1},
      {{Release(8)}, 0, 0, 0}}},
    {"h700-muos", "face buttons, shoulders, start and select",
     {{{Press(3), Press(4)}, PAD_BUTTON1 | PAD_BUTTON2, 0, 0},
      {{Press(6), Press(5)}, PAD_BUTTON1 | PAD_BUTTON2 | PAD_BUTTON3 | PAD_BUTTON4, 0, 0},
      {{Release(3), Release(4), Release(5), Release(6), Press(7), Press(8)}, PAD_BUTTON5 | PAD_BUTTON6, 0, 0},
      {{Release(7), Release(8), Press(10)}, PAD_BUTTON7, 0, 0},
      {{Press(0), Press(2), Press(13)}, PAD_BUTTON7, 0, 0}}},
    {"h700-muos", "the d-pad is hat 0, diagonals hold two bits",
     {{{Hat(0, 0, SDL_HAT_UP)}, PAD_UP, 0, 0},
      {{Hat(0, 0, SDL_HAT_RIGHTUP)}, PAD_UP | PAD_RIGHT, 0, 0},
      {{Hat(0, 0, SDL_HAT_RIGHT)}, PAD_RIGHT, 0, 0},
      {{Hat(0, 0, SDL_HAT_RIGHTDOWN)}, PAD_RIGHT | PAD_DOWN, 0, 0},
      {{Hat(0, 0, SDL_HAT_LEFTDOWN), Hat(1, 0, SDL_HAT_LEFTUP)}, PAD_LEFT | PAD_DOWN, PAD_LEFT | PAD_UP, 0},
      {{Hat(0, 0, SDL_HAT_CENTERED)}, 0, PAD_LEFT | PAD_UP, 0},
      {{Hat(0, 1, SDL_HAT_DOWN), Hat(2, 0, SDL_HAT_DOWN)}, 0, PAD_LEFT | PAD_UP, 0}}},
    {"h700-muos", "a centred hat clears the arrow key's bit and keeps the buttons",
     {{{KeyDown(SDLK_UP), Press(3)}, PAD_UP | PAD_BUTTON1, 0, 0},
      {{Hat(0, 0, SDL_HAT_CENTERED)}, PAD_BUTTON1, 0, 0}}},
    {"h700-muos", "start and select held together quit, as does the guide button",
     {{{Press(10)}, PAD_BUTTON7, 0, 0},
      {{Press(9)}, PAD_BUTTON7 | PAD_BUTTON8, 0, 1},
      {{Release(10)}, PAD_BUTTON8, 0, 0},
      {{Press(10, 1), Press(9, 1), Release(9)}, 0, PAD_BUTTON7 | PAD_BUTTON8, 1},
      {{Release(10, 1), Press(11)}, 0, PAD_BUTTON8, 1}}},
    {"trimui-brick", "face buttons, shoulders, start and select",
     {{{Press(1), Press(0)}, PAD_BUTTON1 | PAD_BUTTON2, 0, 0},
      {{Press(3), Press(2)}, PAD_BUTTON1 | PAD_BUTTON2 | PAD_BUTTON3 | PAD_BUTTON4, 0, 0},
      {{Release(0), Release(1), Release(2), Release(3), Press(4), Press(5)}, PAD_BUTTON5 | PAD_BUTTON6, 0, 0},
      {{Release(4), Release(5), Press(7), Press(6)}, PAD_BUTTON7 | PAD_BUTTON8, 0, 0},
      {{Press(8)}, PAD_BUTTON7 | PAD_BUTTON8, 0, 1}}},
    {"trimui-brick", "hat d-pad with diagonals; the trigger axes hold nothing",
     {{{Hat(0, 0, SDL_HAT_LEFTUP)}, PAD_LEFT | PAD_UP, 0, 0},
      {{Hat(0, 0, SDL_HAT_DOWN)}, PAD_DOWN, 0, 0},
      {{Axis(0, 2, 32767), Axis(0, 5, -32768)}, PAD_DOWN, 0, 0},
      {{Hat(0, 0, SDL_HAT_CENTERED)}, 0, 0, 0}}},
    {"caanoo", "buttons in its own numbering, Home quits, Hold does nothing",
     {{{Press(0), Press(2)}, PAD_BUTTON1 | PAD_BUTTON2, 0, 0},
      {{Press(1), Press(3), Release(0), Release(2)}, PAD_BUTTON3 | PAD_BUTTON4, 0, 0},
      {{Release(1), Release(3), Press(4), Press(5), Press(9), Press(8)},
       PAD_BUTTON5 | PAD_BUTTON6 | PAD_BUTTON7 | PAD_BUTTON8, 0, 0},
      {{Release(4), Release(5), Release(8), Release(9), Press(7)}, 0, 0, 0},
      {{Press(6)}, 0, 0, 1}}},
    {"caanoo", "the stick on axes 0 and 1",
     {{{Axis(0, 0, -30000)}, PAD_LEFT, 0, 0},
      {{Axis(0, 1, 25000)}, PAD_LEFT | PAD_DOWN, 0, 0},
      {{Axis(0, 0, 0), Axis(0, 1, -20001)}, PAD_UP, 0, 0},
      {{Axis(0, 1, -20000)}, 0, 0, 0}}},
    {"layout-a", "start and select held quit; button 8 is no longer start",
     {{{Press(8), Press(9)}, 0, 0, 0},
      {{Press(6)}, PAD_BUTTON7, 0, 0},
      {{Press(7)}, PAD_BUTTON7 | PAD_BUTTON8, 0, 1}}},
    {"layout-b", "both shoulders held quit",
     {{{Press(4)}, PAD_BUTTON5, 0, 0},
      {{Press(5)}, PAD_BUTTON5 | PAD_BUTTON6, 0, 1},
      {{Release(4)}, PAD_BUTTON6, 0, 0}}},
    {"miyoo-mini", "the default keyboard keys and handheld buttons stay",
     {{{KeyDown(SDLK_x), KeyDown(SDLK_v)}, PAD_BUTTON2 | PAD_BUTTON4, 0, 0},
      {{Press(0), Press(12)}, PAD_BUTTON2 | PAD_BUTTON4 | PAD_UP | PAD_BUTTON1, 0, 0},
      {{KeyDown(SDLK_q)}, PAD_BUTTON2 | PAD_BUTTON4 | PAD_UP | PAD_BUTTON1, 0, 1}}},
};

INSTANTIATE_TEST_SUITE_P(Builtin, DeviceMaps, ::testing::ValuesIn(DEVICE_CASES));

// Layouts A and B by name do what their own handlers do, button by button, on both pads.
struct LayoutCase {
    const char *map;
    // The layout's own press handler, called directly to produce the expected bits, so this test
    // holds no second copy of the layout's numbering.
    void (*down)(const SDL_Event *);
    void (*up)(const SDL_Event *);
};

class NamedLayouts : public PadMapTest, public ::testing::WithParamInterface<LayoutCase> {};

// Each press is taken twice: once by the layout's handler, which gives the expected bits, and once
// through the queue with the map of the same name. Changing a handler without its map, or the
// reverse, fails here with the button and pad named.
TEST_P(NamedLayouts, EveryButtonAsTheLayoutsHandlers)
{
    const LayoutCase &c = GetParam();
    for (Uint8 which = 0; which < MAX_PADS; which++) {
        // Numbers 0 to 18 are all tried, including those a layout leaves unbound. For these the
        // handler leaves 0, and the map must give 0 as well.
        for (Uint8 button = 0; button < 19; button++) {
            // Drops the map chosen in the previous round, so that the handler runs with the same
            // starting point every time.
            PadMap_Reset();
            *Input_State() = InputState{};
            const SDL_Event press = Press(button, which);
            c.down(&press);
            // Must be read before the state is cleared below, because the queue run writes to the
            // same global state.
            const PadButtons expected = Input_State()->buttons[which];

            *Input_State() = InputState{};
            ASSERT_TRUE(PadMap_Choose(c.map));
            SDL_Event event = press;
            ASSERT_EQ(SDL_PushEvent(&event), 0);
            Input_Poll();
            EXPECT_EQ(Input_GetButtons(which), expected) << c.map << " button " << int(button) << " pad " << int(which);
            // The expression 1 - which names the other pad only while there are exactly two. A
            // larger MAX_PADS would need a loop here.
            EXPECT_EQ(Input_GetButtons(1 - which), 0u);
            // The release goes through the queue with the press still held, so it shows that the
            // map clears the bit it set.
            event = Release(button, which);
            ASSERT_EQ(SDL_PushEvent(&event), 0);
            Input_Poll();
            EXPECT_EQ(Input_GetButtons(which), 0u) << c.map << " button " << int(button) << " released";
        }
    }
}

// The last argument names the instances A and B, because GoogleTest accepts only letters, digits
// and underscores there and the map names contain a hyphen. Building a std::string makes the
// comparison one of text rather than of pointers.
INSTANTIATE_TEST_SUITE_P(AB, NamedLayouts, ::testing::Values(
    LayoutCase{"layout-a", Input_OnJoyButtonDownAltA, Input_OnJoyButtonUpAltA},
    LayoutCase{"layout-b", Input_OnJoyButtonDownAltB, Input_OnJoyButtonUpAltB}),
    [](const ::testing::TestParamInfo<LayoutCase> &info) { return std::string(info.param.map == std::string("layout-a") ? "A" : "B"); });

TEST(PadMapBuiltins, EveryNameReadsAndHasAQuitBinding)
{
    int count = 0;
    // The list of names ends with a null pointer, so it is walked without a length.
    for (const char *const *name = PadMap_BuiltinNames(); *name != nullptr; name++) {
        count++;
        PadMap map;
        char message[256] = "";
        ASSERT_TRUE(PadMap_Load(*name, &map, message, sizeof message)) << *name << ": " << message;
        EXPECT_STREQ(map.name, *name);
        // A map can offer quitting through a combo, kept apart from the bindings as a mask of pad
        // bits, or through a binding of its own. Either will do: layout-b quits on both shoulders
        // held, miyoo-mini on a key.
        bool quits = map.quitCombo != 0;
        // Only the first count entries of bindings hold anything, so the loop must stop there.
        for (int i = 0; i < map.count; i++)
            quits = quits || map.bindings[i].kind == PadBindingKind::QUIT_KEY ||
                    map.bindings[i].kind == PadBindingKind::QUIT_BUTTON;
        EXPECT_TRUE(quits) << *name;
    }
    // Adding a built-in map means changing this number and also the list of names in the "no such
    // map" messages expected further down.
    EXPECT_EQ(count, 8);
}

// ---- A player's map file ----

class MapFiles : public PadMapTest {
protected:
    // The base fixture goes first and its parts are undone last, so SDL and the input state are
    // ready for the whole life of the directory.
    void SetUp() override
    {
        PadMapTest::SetUp();
        // A writable array, because mkdtemp replaces the X characters in place with the name it
        // created.
        char pattern[] = "/tmp/spritefw-padmap-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        std::system(("rm -rf '" + dir + "'").c_str());
        PadMapTest::TearDown();
    }
    // Writing the same name twice in one test replaces the first file. The returned path is
    // absolute, so it can't be mistaken for a built-in name.
    std::string Write(const std::string &name, const std::string &text)
    {
        const std::string path = dir + "/" + name;
        // Binary mode keeps carriage returns and NUL bytes exactly as given, which some tests
        // depend on. The temporary stream is closed at the end of the statement, so the file is
        // complete before its path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::string dir;
};

TEST_F(MapFiles, EveryKindOfLineWorksThroughTheEventQueue)
{
    // Besides one line of each kind, the text mixes in what an editor may leave behind: comments,
    // blank lines, a line of blanks, a CRLF ending, capitals in keywords, and a last line without
    // a newline.
    const std::string path = Write("mine.map",
                                   "# my pad\n"
                                   "key a button1   # a comment after a binding\n"
                                   "\n"
                                   "   \t\n"
                                   "joy 0 button 3 button2\n"
                                   "hat 0 up up\n"
                                   "axis 1 - 16384 up\n"
                                   "joy 1 axis 3 + 100 button6\n"
                                   "quit key RETURN\n"
                                   "quit combo start select\n"
                                   "button 20 start\r\n"
                                   "BUTTON 21 Select\n"
                                   "screen 752 560");
    ASSERT_TRUE(PadMap_Choose(path.c_str()));
    // The map takes the last part of the path as its name, not the whole path.
    EXPECT_STREQ(PadMap_Active()->name, "mine.map");
    EXPECT_EQ(PadMap_Active()->screenWidth, 752);
    EXPECT_EQ(PadMap_Active()->screenHeight, 560);
    // Lines without "joy" apply to both pads, so hat 0 works on pad 1, while button 3 on pad 1
    // does nothing because it is bound for pad 0. An axis has to go past its limit: -16385 holds
    // up and -16384 lets go, just as 101 holds button 6 on pad 1 and 100 doesn't. The last poll
    // presses start and select, which completes the combo.
    Run({
        {{KeyDown(SDLK_a), Press(3, 1)}, PAD_BUTTON1, 0, 0},
        {{KeyUp(SDLK_a), Press(3)}, PAD_BUTTON2, 0, 0},
        {{Release(3), Hat(1, 0, SDL_HAT_UP)}, 0, PAD_UP, 0},
        // Past the map's own limit but not the default's 20000.
        {{Axis(0, 1, -16385)}, PAD_UP, PAD_UP, 0},
        {{Axis(0, 1, -16384)}, 0, PAD_UP, 0},
        {{Axis(1, 3, 101), Axis(0, 3, 30000)}, 0, PAD_UP | PAD_BUTTON6, 0},
        {{Axis(1, 3, 100)}, 0, PAD_UP, 0},
        {{KeyDown(SDLK_RETURN)}, 0, PAD_UP, 1},
        {{KeyUp(SDLK_RETURN)}, 0, PAD_UP, 0},
        {{Press(20, 1), Press(21, 1)}, 0, PAD_UP | PAD_BUTTON7 | PAD_BUTTON8, 1},
    });
}

TEST_F(MapFiles, ButtonsFollowTheMapAloneOnceItBindsAny)
{
    // A map of keys only leaves the handheld numbering; one button line replaces it.
    ASSERT_TRUE(PadMap_Choose(Write("keys", "key b button2\n").c_str()));
    // Button 12 gives PAD_BUTTON1 from the default numbering, although a map is active. It is left
    // held, which is why the state is cleared before the second run.
    Run({{{Press(12)}, PAD_BUTTON1, 0, 0}});
    ASSERT_TRUE(PadMap_Choose(Write("buttons", "button 1 button2\n").c_str()));
    *Input_State() = InputState{};
    // The same button 12 now gives nothing, and button 1 gives the bit from the map. The default
    // numbers are replaced as a whole, not merged with the map's.
    Run({{{Press(12), Press(1)}, PAD_BUTTON2, 0, 0}});
}

struct BadLine {
    // The whole content of the file, which can be several lines. The message then starts with the
    // number of the refused line.
    const char *text;
    const char *message; // after "FILE:"
};

void PrintTo(const BadLine &c, std::ostream *os) { *os << '"' << c.text << '"'; }

class BadMapLines : public MapFiles, public ::testing::WithParamInterface<BadLine> {};

TEST_P(BadMapLines, AreRefusedWithTheFileAndLine)
{
    const BadLine &c = GetParam();
    const std::string path = Write("bad.map", c.text);
    // Nothing is set here before the call, so the count checked at the end has to be written by
    // PadMap_Load even when it refuses the file.
    PadMap map;
    char message[512] = "";
    EXPECT_FALSE(PadMap_Load(path.c_str(), &map, message, sizeof message));
    EXPECT_EQ(std::string(message), path + ":" + c.message);
    // A refusal leaves no partial map. In the 65-line case 64 good bindings come before the
    // refused one, and the count must still be 0.
    EXPECT_EQ(map.count, 0);
}

// The numbers run from 0 to n - 1, so n must stay at 256 or less; beyond that the button range
// would be refused before the number of bindings.
std::string ManyBindings(int n)
{
    std::string text;
    for (int i = 0; i < n; i++)
        text += "button " + std::to_string(i) + " a\n";
    return text;
}

// BadLine stores bare pointers, so the strings behind c_str() must outlive the tests. Constants at
// namespace scope do; temporaries in the table would not.
const std::string SIXTY_FIVE = ManyBindings(65);
// The binding itself is valid and short; the comment brings the line to 315 characters. The
// refusal shows that the length limit counts the comment too.
const std::string LONG_LINE = "key a button1 #" + std::string(300, 'x') + "\n";

INSTANTIATE_TEST_SUITE_P(Table, BadMapLines, ::testing::Values(
    BadLine{"kee SPACE a\n", "1: a binding starts with key, button, hat, axis, joy, quit or screen"},
    BadLine{"key NOPE a\n", "1: unknown key name"},
    BadLine{"key\n", "1: unknown key name"},
    BadLine{"# fine\n\nkey SPACE nine\n", "3: unknown pad bit"},
    BadLine{"key SPACE\n", "1: the binding names no pad bit"},
    BadLine{"key SPACE a b\n", "1: words after the pad bit"},
    BadLine{"button 256 a\n", "1: a button number is 0 to 255"},
    BadLine{"button -1 a\n", "1: a button number is 0 to 255"},
    BadLine{"button 1x a\n", "1: a button number is 0 to 255"},
    BadLine{"button 3\n", "1: the binding names no pad bit"},
    BadLine{"hat 0 north up\n", "1: a hat direction is up, down, left or right"},
    BadLine{"hat up up\n", "1: a hat number is 0 to 255"},
    BadLine{"axis 1 * 100 up\n", "1: an axis side is - or +"},
    BadLine{"axis 1 - 40000 up\n", "1: an axis limit is 0 to 32766"},
    BadLine{"axis 1 - up\n", "1: an axis limit is 0 to 32766"},
    BadLine{"joy 2 button 1 a\n", "1: joy takes a pad number, 0 or 1"},
    BadLine{"joy 0\n", "1: a binding needs key, button, hat or axis"},
    BadLine{"quit combo start\n", "1: a quit combo needs two bits or more"},
    BadLine{"quit combo start menu\n", "1: unknown pad bit in the quit combo"},
    BadLine{"quit hat 0 up\n", "1: quit takes key, button or combo"},
    BadLine{"quit button 8 a\n", "1: words after the quit binding"},
    BadLine{"screen 0 480\n", "1: give the screen as: screen WIDTH HEIGHT"},
    BadLine{"screen 640\n", "1: give the screen as: screen WIDTH HEIGHT"},
    BadLine{"a b c d e f g h i\n", "1: too many words"},
    BadLine{SIXTY_FIVE.c_str(), "65: more bindings than a map holds"},
    BadLine{LONG_LINE.c_str(), "1: line too long"}));

TEST_F(MapFiles, UnusableFilesAndNamesAreRefused)
{
    const std::string empty = Write("empty", "");
    PadMap map;
    char message[512] = "";
    // An empty file is a valid map with no bindings, not an error.
    EXPECT_TRUE(PadMap_Load(empty.c_str(), &map, message, sizeof message));
    EXPECT_EQ(map.count, 0);

    struct Case {
        std::string value;
        std::string message;
    };
    // The length is given because the constructor would otherwise stop at the NUL: 8 bytes, the
    // NUL and 8 more make 17.
    const std::string nul = Write("nul", std::string("key a a\n\0key b b\n", 17));
    // One byte over the limit is refused and the next file, exactly at it, is accepted. Newlines
    // fill both so that no line is too long and no binding is read.
    const std::string big = Write("big", std::string(PAD_MAP_MAX_FILE + 1, '\n'));
    const std::string exact = Write("exact", std::string(PAD_MAP_MAX_FILE, '\n'));
    EXPECT_TRUE(PadMap_Load(exact.c_str(), &map, message, sizeof message)) << message;
    // "miyoo" is the start of a built-in name, so it shows that names must match in full. It is
    // also tried as a relative path, so a file of that name in the working directory would upset
    // this case.
    const Case cases[] = {
        {"miyoo", "miyoo: no such map (built in: miyoo-mini, trimui-smart, h700-stock, h700-muos, trimui-brick, "
                  "caanoo, layout-a, layout-b) and no such file"},
        {dir + "/missing.map", dir + "/missing.map: no such map (built in: miyoo-mini, trimui-smart, h700-stock, "
                               "h700-muos, trimui-brick, caanoo, layout-a, layout-b) and no such file"},
        {dir, dir + ": is a directory, not a map file"},
        {nul, nul + ": a NUL byte, not a map file"},
        {big, big + ": longer than 16384 bytes, not a map file"},
    };
    for (const Case &c : cases) {
        EXPECT_FALSE(PadMap_Load(c.value.c_str(), &map, message, sizeof message)) << c.value;
        EXPECT_EQ(std::string(message), c.message);
    }
}

// The map isn't reset between cases. The first leaves h700-stock active even after Input_Quit, so
// the null expected in the second shows that Input_Init drops an earlier choice when the new one
// fails.
TEST_F(MapFiles, SpritefwPadChoosesAtInitAndABadOneSaysOneLineAndKeepsTheDefault)
{
    struct Case {
        std::string value;
        const char *map; // null: the default alone
        int lines;
    };
    // The first line is good and the second is not, so keeping what was read before the error
    // would leave a map active and fail the case.
    const std::string bad = Write("bad", "key SPACE a\nbutton x a\n");
    const Case cases[] = {
        {"h700-stock", "h700-stock", 0},
        {bad, nullptr, 1},
        {"no-such-pad", nullptr, 1},
        {dir, nullptr, 1},
        {"", nullptr, 0},
    };
    for (const Case &c : cases) {
        // The variable has to be set before Input_Init, which is where the choice is made.
        setenv("SPRITEFW_PAD", c.value.c_str(), 1);
        ::testing::internal::CaptureStderr();
        Input_Init();
        // Captured before Input_Quit, so that the count covers what initialization prints and
        // nothing later.
        const std::string said = ::testing::internal::GetCapturedStderr();
        Input_Quit();
        // Removed before any check, because a failed ASSERT returns from the test and would leave
        // the variable set for the tests after it.
        unsetenv("SPRITEFW_PAD");
        int lines = 0;
        for (char ch : said)
            lines += ch == '\n';
        EXPECT_EQ(lines, c.lines) << c.value << ": " << said;
        if (c.lines == 1) {
            // The one line must name both the variable and its value, so that a player can tell
            // which setting was turned down.
            EXPECT_NE(said.find("SPRITEFW_PAD"), std::string::npos) << said;
            EXPECT_NE(said.find(c.value), std::string::npos) << said;
        }
        if (c.map == nullptr) {
            EXPECT_EQ(PadMap_Active(), nullptr) << c.value;
            // The default's handheld numbering: button 0 is up.
            *Input_State() = InputState{};
            // Button 0 gives PAD_UP, and the hat event adds nothing because the default has no hat
            // binding. A leftover h700-stock map would give PAD_BUTTON1 for the same button.
            Run({{{Press(0), Hat(0, 0, SDL_HAT_DOWN)}, PAD_UP, 0, 0}});
        } else {
            // An ASSERT, because the next line reads through the pointer.
            ASSERT_NE(PadMap_Active(), nullptr) << c.value;
            EXPECT_STREQ(PadMap_Active()->name, c.map);
        }
    }
    EXPECT_NE(bad.size(), 0u);
    PadMap map;
    char message[512] = "";
    EXPECT_FALSE(PadMap_Load(bad.c_str(), &map, message, sizeof message));
    EXPECT_EQ(std::string(message), bad + ":2: a button number is 0 to 255");
}

} // namespace
