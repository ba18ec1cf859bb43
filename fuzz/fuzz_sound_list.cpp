// libFuzzer target: one line (or piece of a line) of the sound list, checked against
// a second, deliberately plain reading of the same rules.
#include <spritefw/sound.h>
#include "sound/sound_state_internal.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t LONGEST_PIECE = SOUND_LINE_READ_SIZE - 1;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

struct Expected {
    SoundEntryKind kind;
    int slot;
    std::string name;
};

Expected Reference(const std::string &line)
{
    Expected ignored{SOUND_ENTRY_IGNORED, -1, ""};
    if (line.size() < 6 || line.size() > LONGEST_PIECE)
        return ignored;
    if (line[0] != 'M' && line[0] != 'S')
        return ignored;
    int slot = 0;
    for (int position = 1; position <= 3; position++)
        slot = slot * 10 + (static_cast<int>(static_cast<unsigned char>(line[position])) - 48);
    const int limit = line[0] == 'M' ? SOUND_MUSIC_SLOTS : SOUND_SE_SLOTS;
    if (slot < 0 || slot >= limit)
        return ignored;
    std::string name = line.substr(5);
    const std::size_t n = name.size();
    const bool cutSecondLast = n >= 2 && (name[n - 2] == '\r' || name[n - 2] == '\n');
    if (cutSecondLast)
        name.resize(n - 2);
    else if (name[n - 1] == '\r' || name[n - 1] == '\n')
        name.resize(n - 1);
    return {line[0] == 'M' ? SOUND_ENTRY_MUSIC : SOUND_ENTRY_EFFECT, slot, name};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The list reader hands over text up to the first NUL, as strlen sees it.
    std::string line(reinterpret_cast<const char *>(data), size);
    line.resize(std::strlen(line.c_str()));

    const SoundListEntry entry = Sound_ParseListLine(line.c_str());
    const Expected expected = Reference(line);
    Check(entry.kind == expected.kind);
    if (entry.kind != SOUND_ENTRY_IGNORED) {
        Check(entry.slot == expected.slot);
        Check(std::strlen(entry.name) <= 249);
        Check(std::string(entry.name) == expected.name);
    }
    return 0;
}
