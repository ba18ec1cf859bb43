// The sound module's static record and its sound-list line reader, for the module itself
// and for tests and fuzz targets; not part of the installed headers.
#pragma once

#include <spritefw/sound.h>

#include <SDL_mixer.h>
#include <cstdint>

// The module's one static record; zero at program start.
struct SoundBank {
    char musicNames[SOUND_MUSIC_SLOTS][SOUND_NAME_SIZE];
    Mix_Music *music;
    Mix_Chunk *seChunks[SOUND_SE_SLOTS];
    std::int32_t ready;
    std::int32_t nextChannel;
};

constexpr int SOUND_LINE_READ_SIZE = 255; // fgets buffer: 254 characters and the terminator

// What one line (or piece of a long line) of the sound list names.
enum SoundEntryKind { SOUND_ENTRY_IGNORED = 0, SOUND_ENTRY_MUSIC = 1, SOUND_ENTRY_EFFECT = 2 };

struct SoundListEntry {
    SoundEntryKind kind;
    int slot;
    char name[SOUND_LINE_READ_SIZE]; // the file name, line end removed
};

// Reads one line as the sound list's grammar says; a line that names nothing,
// or a slot outside its table, gives SOUND_ENTRY_IGNORED.
SoundListEntry Sound_ParseListLine(const char *line);

// The static record itself.
SoundBank *Sound_State();
