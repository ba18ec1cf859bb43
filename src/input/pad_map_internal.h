// Pad maps: the bindings of one device's keys, joystick buttons, hats and axes to pad bits
// and to the quit request, read from a small text format, chosen by SPRITEFW_PAD. Internal
// to the framework; not installed.
#pragma once

#include <spritefw/input.h>

#include <SDL.h>
#include <cstddef>
#include <cstdint>

constexpr int PAD_MAP_MAX_BINDINGS = 64;   ///< Bindings one map holds; a longer map is refused.
constexpr int PAD_MAP_MAX_NAME = 32;       ///< Bytes of a map's name, with its terminator.
constexpr std::size_t PAD_MAP_MAX_FILE = 16384; ///< Bytes of a map file read; a longer file is refused.
constexpr int PAD_MAP_ANY_PAD = -1;        ///< A joystick binding that both pads take.

/// What a binding listens to and what it does.
enum class PadBindingKind : std::uint8_t {
    KEY,         ///< A key of pad 0 holds a bit while down.
    BUTTON,      ///< A joystick button holds a bit while pressed.
    HAT,         ///< A hat direction holds a bit while the hat points that way (diagonals hold two).
    AXIS,        ///< An axis beyond its threshold, on one side, holds a bit.
    QUIT_KEY,    ///< A key's press asks to quit.
    QUIT_BUTTON, ///< A joystick button's press asks to quit.
};

/// One line of a map.
struct PadBinding {
    PadBindingKind kind;
    std::int8_t pad;        ///< Joystick bindings: the pad (0 or 1), or PAD_MAP_ANY_PAD.
    std::int8_t direction;  ///< Hats: SDL_HAT_UP, _RIGHT, _DOWN or _LEFT; axes: -1 or +1.
    std::int32_t code;      ///< The key (an SDLKey), button, hat or axis number.
    std::int32_t threshold; ///< Axes: the distance from centre beyond which the bit holds.
    PadButtons bit;         ///< The pad bit held; 0 for the quit bindings.
};

/// A whole map: its bindings, an optional held-together quit combination and an optional
/// screen size for the presentation.
struct PadMap {
    char name[PAD_MAP_MAX_NAME];
    std::int32_t count;
    PadBinding bindings[PAD_MAP_MAX_BINDINGS];
    PadButtons quitCombo;        ///< Bits that, all held on one pad, ask to quit; 0 for none.
    bool ownButtons;             ///< Joystick buttons follow this map instead of the handheld numbering.
    std::int32_t screenWidth;    ///< The device's screen, 0 when the map names none.
    std::int32_t screenHeight;
};

/// Reads a map from text in the map format (one binding a line, # comments). source names
/// the text in messages. On a bad line: false, and message holds "SOURCE:LINE: what is wrong".
bool PadMap_Parse(const char *text, const char *source, PadMap *map, char *message, std::size_t messageSize);
/// Loads a map by the name of a built-in one or by a file's path. False, with a message
/// naming the value (and the file and line), for an unknown name, a missing file, a
/// directory, an unreadable or too long file, or a bad line.
bool PadMap_Load(const char *value, PadMap *map, char *message, std::size_t messageSize);
/// The text of a built-in map; null for a name that is not one.
const char *PadMap_BuiltinText(const char *name);
/// The names of the built-in maps, in the order documented, ended by a null.
const char *const *PadMap_BuiltinNames();

/// Chooses the map Input_Poll uses beside the default maps: null or an empty value keeps the
/// default alone; anything that does not load is told in one line on standard error and the
/// default alone stays. Returns true when a map was taken.
bool PadMap_Choose(const char *value);
/// Drops the chosen map: the default maps alone.
void PadMap_Reset();
/// The chosen map; null when the default maps alone are in use.
const PadMap *PadMap_Active();

/// Whether the chosen map replaces the handheld numbering of joystick buttons.
bool PadMap_OwnsButtons();
/// Applies the chosen map's bindings to one event, after the default handlers saw it.
void PadMap_HandleEvent(const SDL_Event *event);
/// Whether a pad holds the chosen map's whole quit combination.
bool PadMap_ComboHeld();
