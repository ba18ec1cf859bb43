// The pad maps shipped with the framework, written in the same text format a player's map
// file uses. Every device's A, B, X, Y, L, R, Start and Select land on the bits they have
// on the GP2X Wiz: button1 to button8 (a, b, x, y, l, r, start, select).
#include "input/pad_map_internal.h"

#include <cstring>

namespace {

// Keeps the built-in maps as a constant table of names and map texts, and serves it in two ways:
// one name looked up to its text, or the whole list of names. The texts are handed out unparsed,
// so a mistake in one shows only when it is parsed. The list of names is built from the table
// during compilation, so the two cannot disagree. Nothing here changes at run time: the calls need
// no order, and callers must not free what they get.
struct BuiltinMap {
    const char *name;
    const char *text;
};

// A new entry needs no other edit here, as the count and the name list follow from the table, in
// its order. Names must differ, because the lookup stops at the first match. Adjacent literals
// join into one string, so each line needs its own \n: without it, "key SPACE a" and "key LCTRL b"
// would become "key SPACE akey LCTRL b".
constexpr BuiltinMap BUILTIN_MAPS[] = {
    {"miyoo-mini",
     "# Miyoo Mini and Mini+: the buttons arrive as keys, the d-pad as the arrows.\n"
     "key SPACE a\n"
     "key LCTRL b\n"
     "key LSHIFT x\n"
     "key LALT y\n"
     "key e l\n"
     "key t r\n"
     "key RETURN start\n"
     "key RCTRL select\n"
     "# Menu is Escape, which quits already.\n"
     "quit key ESCAPE\n"},
    {"trimui-smart",
     "# TrimUI Smart: keys as on the Miyoo Mini, L and R on Tab and Backspace.\n"
     "key SPACE a\n"
     "key LCTRL b\n"
     "key LSHIFT x\n"
     "key LALT y\n"
     "key TAB l\n"
     "key BACKSPACE r\n"
     "key RETURN start\n"
     "key RCTRL select\n"
     "quit key ESCAPE\n"},
    {"h700-stock",
     "# H700 devices (RG35XX Plus/H/SP, RG40XX) on the stock firmware: one joystick,\n"
     "# the d-pad on buttons 13 to 16.\n"
     "button 0 a\n"
     "button 1 b\n"
     "button 3 x\n"
     "button 2 y\n"
     "button 4 l\n"
     "button 5 r\n"
     "button 7 start\n"
     "button 6 select\n"
     "button 13 up\n"
     "button 16 down\n"
     "button 14 left\n"
     "button 15 right\n"
     "quit button 8\n"},
    {"h700-muos",
     "# H700 devices under muOS and Knulli: the d-pad is hat 0.\n"
     "button 3 a\n"
     "button 4 b\n"
     "button 6 x\n"
     "button 5 y\n"
     "button 7 l\n"
     "button 8 r\n"
     "button 10 start\n"
     "button 9 select\n"
     "hat 0 up up\n"
     "hat 0 down down\n"
     "hat 0 left left\n"
     "hat 0 right right\n"
     "quit button 11\n"
     "quit combo start select\n"},
    {"trimui-brick",
     "# TrimUI Smart Pro and Brick: the d-pad is hat 0.\n"
     "button 1 a\n"
     "button 0 b\n"
     "button 3 x\n"
     "button 2 y\n"
     "button 4 l\n"
     "button 5 r\n"
     "button 7 start\n"
     "button 6 select\n"
     "hat 0 up up\n"
     "hat 0 down down\n"
     "hat 0 left left\n"
     "hat 0 right right\n"
     "quit button 8\n"},
    {"caanoo",
     "# GPH Caanoo: the stick on axes 0 and 1 (as by default), Help II is Start, Help I\n"
     "# Select, Home quits.\n"
     "button 0 a\n"
     "button 2 b\n"
     "button 1 x\n"
     "button 3 y\n"
     "button 4 l\n"
     "button 5 r\n"
     "button 9 start\n"
     "button 8 select\n"
     "quit button 6\n"},
    {"layout-a",
     "# Layout A: directions from the axes, the eight buttons on 0 to 7.\n"
     "button 0 button1\n"
     "button 1 button2\n"
     "button 2 button3\n"
     "button 3 button4\n"
     "button 4 button5\n"
     "button 5 button6\n"
     "button 6 button7\n"
     "button 7 button8\n"
     "quit combo button7 button8\n"},
    {"layout-b",
     "# Layout B: directions on buttons 6 to 9, six buttons on 0 to 5.\n"
     "button 8 up\n"
     "button 6 down\n"
     "button 7 left\n"
     "button 9 right\n"
     "button 1 button1\n"
     "button 2 button2\n"
     "button 0 button3\n"
     "button 3 button4\n"
     "button 4 button5\n"
     "button 5 button6\n"
     "# No Start or Select here: both shoulders held quit.\n"
     "quit combo button5 button6\n"},
};

constexpr std::size_t BUILTIN_COUNT = sizeof BUILTIN_MAPS / sizeof BUILTIN_MAPS[0];

// The struct is there because a function cannot return a bare array.
struct NameList {
    // One slot more than there are maps, for the closing null: 8 maps take 9 pointers.
    const char *names[BUILTIN_COUNT + 1];
};

constexpr NameList MakeNames()
{
    NameList list{};
    for (std::size_t i = 0; i < BUILTIN_COUNT; i++)
        list.names[i] = BUILTIN_MAPS[i].name;
    list.names[BUILTIN_COUNT] = nullptr;
    return list;
}

// Static storage keeps the pointer that PadMap_BuiltinNames returns valid for the whole run.
constexpr NameList NAMES = MakeNames();

} // namespace

const char *PadMap_BuiltinText(const char *name)
{
    // strcmp must not be given a null pointer.
    if (name == nullptr)
        return nullptr;
    for (const BuiltinMap &map : BUILTIN_MAPS) {
        // The whole name must match, case included: "Caanoo" does not find "caanoo".
        if (std::strcmp(map.name, name) == 0)
            return map.text;
    }
    return nullptr;
}

// Callers walk the list until the null, as no count is returned.
const char *const *PadMap_BuiltinNames()
{
    return NAMES.names;
}
