// Pad maps: the text format's reader, the choice by SPRITEFW_PAD, and the chosen map's
// bindings applied to the events Input_Poll drains.
//
// One binding a line; words separated by blanks; # starts a comment:
//   key NAME BIT                      a key (SDL's name without SDLK_: SPACE, LCTRL, e)
//   [joy P] button N BIT              joystick button N (of pad P only, with joy)
//   [joy P] hat H DIR BIT             hat H pointing DIR (up, down, left, right)
//   [joy P] axis A SIGN LIMIT BIT     axis A beyond LIMIT on the side SIGN (- or +)
//   quit key NAME | quit [joy P] button N | quit combo BIT BIT...
//   screen W H                        the device's screen size, for SPRITEFW_SCALE=auto
// BIT: up, down, left, right, button1 to button8, or a, b, x, y, l, r, start, select.
#include "input/pad_map_internal.h"

#include "input/input_state_internal.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

PadMap active;
bool chosen = false;

struct NamedBit {
    const char *name;
    PadButtons bit;
};

constexpr NamedBit BIT_NAMES[] = {
    {"up", PAD_UP}, {"down", PAD_DOWN}, {"left", PAD_LEFT}, {"right", PAD_RIGHT},
    {"button1", PAD_BUTTON1}, {"button2", PAD_BUTTON2}, {"button3", PAD_BUTTON3}, {"button4", PAD_BUTTON4},
    {"button5", PAD_BUTTON5}, {"button6", PAD_BUTTON6}, {"button7", PAD_BUTTON7}, {"button8", PAD_BUTTON8},
    {"a", PAD_BUTTON1}, {"b", PAD_BUTTON2}, {"x", PAD_BUTTON3}, {"y", PAD_BUTTON4},
    {"l", PAD_BUTTON5}, {"r", PAD_BUTTON6}, {"start", PAD_BUTTON7}, {"select", PAD_BUTTON8},
};

struct NamedKey {
    const char *name;
    SDLKey key;
};

// Keys by SDL's constant name without its SDLK_ prefix; letters and digits are read apart.
constexpr NamedKey KEY_NAMES[] = {
    {"BACKSPACE", SDLK_BACKSPACE}, {"TAB", SDLK_TAB}, {"RETURN", SDLK_RETURN}, {"ESCAPE", SDLK_ESCAPE},
    {"SPACE", SDLK_SPACE}, {"DELETE", SDLK_DELETE}, {"UP", SDLK_UP}, {"DOWN", SDLK_DOWN},
    {"RIGHT", SDLK_RIGHT}, {"LEFT", SDLK_LEFT}, {"INSERT", SDLK_INSERT}, {"HOME", SDLK_HOME},
    {"END", SDLK_END}, {"PAGEUP", SDLK_PAGEUP}, {"PAGEDOWN", SDLK_PAGEDOWN},
    {"F1", SDLK_F1}, {"F2", SDLK_F2}, {"F3", SDLK_F3}, {"F4", SDLK_F4}, {"F5", SDLK_F5},
    {"F6", SDLK_F6}, {"F7", SDLK_F7}, {"F8", SDLK_F8}, {"F9", SDLK_F9}, {"F10", SDLK_F10},
    {"F11", SDLK_F11}, {"F12", SDLK_F12},
    {"RSHIFT", SDLK_RSHIFT}, {"LSHIFT", SDLK_LSHIFT}, {"RCTRL", SDLK_RCTRL}, {"LCTRL", SDLK_LCTRL},
    {"RALT", SDLK_RALT}, {"LALT", SDLK_LALT}, {"RSUPER", SDLK_RSUPER}, {"LSUPER", SDLK_LSUPER},
    {"MENU", SDLK_MENU}, {"POWER", SDLK_POWER}, {"KP_ENTER", SDLK_KP_ENTER},
    {"KP0", SDLK_KP0}, {"KP1", SDLK_KP1}, {"KP2", SDLK_KP2}, {"KP3", SDLK_KP3}, {"KP4", SDLK_KP4},
    {"KP5", SDLK_KP5}, {"KP6", SDLK_KP6}, {"KP7", SDLK_KP7}, {"KP8", SDLK_KP8}, {"KP9", SDLK_KP9},
    {"MINUS", SDLK_MINUS}, {"EQUALS", SDLK_EQUALS}, {"COMMA", SDLK_COMMA}, {"PERIOD", SDLK_PERIOD},
    {"SLASH", SDLK_SLASH}, {"SEMICOLON", SDLK_SEMICOLON},
};

struct NamedHat {
    const char *name;
    std::int8_t mask;
};

constexpr NamedHat HAT_NAMES[] = {
    {"up", SDL_HAT_UP}, {"right", SDL_HAT_RIGHT}, {"down", SDL_HAT_DOWN}, {"left", SDL_HAT_LEFT},
};

constexpr int MAX_WORDS = 8;
constexpr std::size_t MAX_LINE = 256;

bool ParseBit(const char *word, PadButtons *bit)
{
    for (const NamedBit &entry : BIT_NAMES) {
        if (strcasecmp(entry.name, word) == 0) {
            *bit = entry.bit;
            return true;
        }
    }
    return false;
}

bool ParseKey(const char *word, SDLKey *key)
{
    const std::size_t length = std::strlen(word);
    if (length == 1) {
        const char c = word[0];
        if (c >= 'a' && c <= 'z') {
            *key = static_cast<SDLKey>(c);
            return true;
        }
        if (c >= 'A' && c <= 'Z') {
            *key = static_cast<SDLKey>(c - 'A' + 'a');
            return true;
        }
        if (c >= '0' && c <= '9') {
            *key = static_cast<SDLKey>(c);
            return true;
        }
    }
    for (const NamedKey &entry : KEY_NAMES) {
        if (strcasecmp(entry.name, word) == 0) {
            *key = entry.key;
            return true;
        }
    }
    return false;
}

// A whole decimal number from low to high, nothing after it.
bool ParseNumber(const char *word, long low, long high, long *value)
{
    if (*word < '0' || *word > '9')
        return false;
    errno = 0;
    char *end = nullptr;
    const long number = std::strtol(word, &end, 10);
    if (errno != 0 || *end != '\0' || number < low || number > high)
        return false;
    *value = number;
    return true;
}

bool ParseHat(const char *word, std::int8_t *mask)
{
    for (const NamedHat &entry : HAT_NAMES) {
        if (strcasecmp(entry.name, word) == 0) {
            *mask = entry.mask;
            return true;
        }
    }
    return false;
}

// Reads one line's words into a binding (or the map's combo or screen); null on success,
// else what is wrong.
const char *ParseWords(char **words, int count, PadMap *map)
{
    PadBinding binding{};
    binding.pad = PAD_MAP_ANY_PAD;
    bool quit = false;
    int at = 0;
    if (strcasecmp(words[0], "screen") == 0) {
        long w = 0;
        long h = 0;
        if (count != 3 || !ParseNumber(words[1], 1, 16384, &w) || !ParseNumber(words[2], 1, 16384, &h))
            return "give the screen as: screen WIDTH HEIGHT";
        map->screenWidth = static_cast<std::int32_t>(w);
        map->screenHeight = static_cast<std::int32_t>(h);
        return nullptr;
    }
    if (strcasecmp(words[0], "quit") == 0) {
        quit = true;
        at = 1;
        if (at < count && strcasecmp(words[at], "combo") == 0) {
            if (count - at < 3)
                return "a quit combo needs two bits or more";
            PadButtons combo = 0;
            for (int i = at + 1; i < count; i++) {
                PadButtons bit = 0;
                if (!ParseBit(words[i], &bit))
                    return "unknown pad bit in the quit combo";
                combo |= bit;
            }
            map->quitCombo = combo;
            return nullptr;
        }
    }
    if (at < count && strcasecmp(words[at], "key") == 0) {
        SDLKey key = SDLK_UNKNOWN;
        if (at + 1 >= count || !ParseKey(words[at + 1], &key))
            return "unknown key name";
        binding.code = key;
        at += 2;
        binding.kind = quit ? PadBindingKind::QUIT_KEY : PadBindingKind::KEY;
    } else {
        if (at < count && strcasecmp(words[at], "joy") == 0) {
            long pad = 0;
            if (at + 1 >= count || !ParseNumber(words[at + 1], 0, MAX_PADS - 1, &pad))
                return "joy takes a pad number, 0 or 1";
            binding.pad = static_cast<std::int8_t>(pad);
            at += 2;
        }
        if (at >= count)
            return "a binding needs key, button, hat or axis";
        long number = 0;
        if (strcasecmp(words[at], "button") == 0) {
            if (at + 1 >= count || !ParseNumber(words[at + 1], 0, 255, &number))
                return "a button number is 0 to 255";
            binding.kind = quit ? PadBindingKind::QUIT_BUTTON : PadBindingKind::BUTTON;
            at += 2;
        } else if (!quit && strcasecmp(words[at], "hat") == 0) {
            if (at + 1 >= count || !ParseNumber(words[at + 1], 0, 255, &number))
                return "a hat number is 0 to 255";
            if (at + 2 >= count || !ParseHat(words[at + 2], &binding.direction))
                return "a hat direction is up, down, left or right";
            binding.kind = PadBindingKind::HAT;
            at += 3;
        } else if (!quit && strcasecmp(words[at], "axis") == 0) {
            if (at + 1 >= count || !ParseNumber(words[at + 1], 0, 255, &number))
                return "an axis number is 0 to 255";
            if (at + 2 >= count || (std::strcmp(words[at + 2], "-") != 0 && std::strcmp(words[at + 2], "+") != 0))
                return "an axis side is - or +";
            binding.direction = words[at + 2][0] == '-' ? -1 : 1;
            long limit = 0;
            if (at + 3 >= count || !ParseNumber(words[at + 3], 0, 32766, &limit))
                return "an axis limit is 0 to 32766";
            binding.threshold = static_cast<std::int32_t>(limit);
            binding.kind = PadBindingKind::AXIS;
            at += 4;
        } else {
            return quit ? "quit takes key, button or combo" : "a binding starts with key, button, hat, axis, joy, quit or screen";
        }
        binding.code = static_cast<std::int32_t>(number);
    }
    if (quit) {
        if (at != count)
            return "words after the quit binding";
    } else {
        if (at + 1 != count)
            return at >= count ? "the binding names no pad bit" : "words after the pad bit";
        if (!ParseBit(words[at], &binding.bit))
            return "unknown pad bit";
    }
    if (map->count >= PAD_MAP_MAX_BINDINGS)
        return "more bindings than a map holds";
    if (binding.kind == PadBindingKind::BUTTON || binding.kind == PadBindingKind::QUIT_BUTTON)
        map->ownButtons = true;
    map->bindings[map->count++] = binding;
    return nullptr;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

bool OnPad(const PadBinding &binding, int which)
{
    return binding.pad == PAD_MAP_ANY_PAD || binding.pad == which;
}

} // namespace

bool PadMap_Parse(const char *text, const char *source, PadMap *map, char *message, std::size_t messageSize)
{
    *map = PadMap{};
    int lineNumber = 0;
    const char *at = text;
    while (*at != '\0') {
        lineNumber++;
        const char *end = std::strchr(at, '\n');
        const std::size_t length = end != nullptr ? static_cast<std::size_t>(end - at) : std::strlen(at);
        const char *problem = nullptr;
        char line[MAX_LINE];
        if (length >= MAX_LINE) {
            problem = "line too long";
        } else {
            std::memcpy(line, at, length);
            line[length] = '\0';
            if (char *hash = std::strchr(line, '#'))
                *hash = '\0';
            char *words[MAX_WORDS];
            int count = 0;
            char *cursor = line;
            while (problem == nullptr) {
                while (IsBlank(*cursor))
                    cursor++;
                if (*cursor == '\0')
                    break;
                if (count == MAX_WORDS) {
                    problem = "too many words";
                    break;
                }
                words[count++] = cursor;
                while (*cursor != '\0' && !IsBlank(*cursor))
                    cursor++;
                if (*cursor != '\0')
                    *cursor++ = '\0';
            }
            if (problem == nullptr && count > 0)
                problem = ParseWords(words, count, map);
        }
        if (problem != nullptr) {
            std::snprintf(message, messageSize, "%s:%d: %s", source, lineNumber, problem);
            *map = PadMap{};
            return false;
        }
        if (end == nullptr)
            break;
        at = end + 1;
    }
    return true;
}

bool PadMap_Load(const char *value, PadMap *map, char *message, std::size_t messageSize)
{
    *map = PadMap{};
    if (const char *text = PadMap_BuiltinText(value)) {
        if (!PadMap_Parse(text, value, map, message, messageSize))
            return false;
        std::snprintf(map->name, sizeof map->name, "%s", value);
        return true;
    }
    struct stat info;
    if (stat(value, &info) != 0) {
        std::snprintf(message, messageSize, "%s: no such map (built in: miyoo-mini, trimui-smart, h700-stock, "
                      "h700-muos, trimui-brick, caanoo, layout-a, layout-b) and no such file", value);
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        std::snprintf(message, messageSize, "%s: is a directory, not a map file", value);
        return false;
    }
    std::FILE *file = std::fopen(value, "rb");
    if (file == nullptr) {
        std::snprintf(message, messageSize, "%s: cannot be read: %s", value, std::strerror(errno));
        return false;
    }
    static char text[PAD_MAP_MAX_FILE + 1];
    const std::size_t got = std::fread(text, 1, PAD_MAP_MAX_FILE + 1, file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        std::snprintf(message, messageSize, "%s: cannot be read", value);
        return false;
    }
    if (got > PAD_MAP_MAX_FILE) {
        std::snprintf(message, messageSize, "%s: longer than %zu bytes, not a map file", value, PAD_MAP_MAX_FILE);
        return false;
    }
    if (std::memchr(text, '\0', got) != nullptr) {
        std::snprintf(message, messageSize, "%s: a NUL byte, not a map file", value);
        return false;
    }
    text[got] = '\0';
    if (!PadMap_Parse(text, value, map, message, messageSize))
        return false;
    const char *slash = std::strrchr(value, '/');
    std::snprintf(map->name, sizeof map->name, "%s", slash != nullptr ? slash + 1 : value);
    return true;
}

bool PadMap_Choose(const char *value)
{
    chosen = false;
    active = PadMap{};
    if (value == nullptr || *value == '\0')
        return false;
    char message[512];
    if (!PadMap_Load(value, &active, message, sizeof message)) {
        std::fprintf(stderr, "spritefw: SPRITEFW_PAD: %s; the default pad map stays\n", message);
        active = PadMap{};
        return false;
    }
    chosen = true;
    return true;
}

void PadMap_Reset()
{
    chosen = false;
    active = PadMap{};
}

const PadMap *PadMap_Active()
{
    return chosen ? &active : nullptr;
}

bool PadMap_OwnsButtons()
{
    return chosen && active.ownButtons;
}

void PadMap_HandleEvent(const SDL_Event *event)
{
    if (!chosen)
        return;
    InputState &state = *Input_State();
    switch (event->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const bool down = event->type == SDL_KEYDOWN;
        for (int i = 0; i < active.count; i++) {
            const PadBinding &b = active.bindings[i];
            if (b.code != event->key.keysym.sym)
                continue;
            if (b.kind == PadBindingKind::KEY) {
                if (down)
                    state.buttons[0] |= b.bit;
                else
                    state.buttons[0] &= ~b.bit;
            } else if (b.kind == PadBindingKind::QUIT_KEY && down) {
                state.quit = 1;
            }
        }
        break;
    }
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP: {
        const SDL_JoyButtonEvent &e = event->jbutton;
        const bool press = event->type == SDL_JOYBUTTONDOWN;
        if (e.which >= MAX_PADS || e.state != (press ? SDL_PRESSED : SDL_RELEASED))
            break;
        for (int i = 0; i < active.count; i++) {
            const PadBinding &b = active.bindings[i];
            if (b.code != e.button || !OnPad(b, e.which))
                continue;
            if (b.kind == PadBindingKind::BUTTON) {
                if (press)
                    state.buttons[e.which] |= b.bit;
                else
                    state.buttons[e.which] &= ~b.bit;
            } else if (b.kind == PadBindingKind::QUIT_BUTTON && press) {
                state.quit = 1;
            }
        }
        break;
    }
    case SDL_JOYHATMOTION: {
        const SDL_JoyHatEvent &e = event->jhat;
        if (e.which >= MAX_PADS)
            break;
        // The hat's whole position replaces its bits: first all cleared, then those it points at.
        PadButtons clear = 0;
        PadButtons set = 0;
        for (int i = 0; i < active.count; i++) {
            const PadBinding &b = active.bindings[i];
            if (b.kind != PadBindingKind::HAT || b.code != e.hat || !OnPad(b, e.which))
                continue;
            clear |= b.bit;
            if ((e.value & b.direction) != 0)
                set |= b.bit;
        }
        state.buttons[e.which] = (state.buttons[e.which] & ~clear) | set;
        break;
    }
    case SDL_JOYAXISMOTION: {
        const SDL_JoyAxisEvent &e = event->jaxis;
        if (e.which >= MAX_PADS)
            break;
        PadButtons clear = 0;
        PadButtons set = 0;
        for (int i = 0; i < active.count; i++) {
            const PadBinding &b = active.bindings[i];
            if (b.kind != PadBindingKind::AXIS || b.code != e.axis || !OnPad(b, e.which))
                continue;
            clear |= b.bit;
            if ((b.direction < 0 && e.value < -b.threshold) || (b.direction > 0 && e.value > b.threshold))
                set |= b.bit;
        }
        state.buttons[e.which] = (state.buttons[e.which] & ~clear) | set;
        break;
    }
    default:
        break;
    }
}

bool PadMap_ComboHeld()
{
    if (!chosen || active.quitCombo == 0)
        return false;
    const InputState &state = *Input_State();
    for (int pad = 0; pad < MAX_PADS; pad++) {
        if ((state.buttons[pad] & active.quitCombo) == active.quitCombo)
            return true;
    }
    return false;
}
