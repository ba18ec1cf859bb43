// Sound: the sound list, music by slot and effects on a rotation of mixer channels.
#pragma once

#include <SDL_mixer.h>
#include <cstdint>

constexpr int SOUND_MUSIC_SLOTS = 32;
constexpr int SOUND_NAME_SIZE = 256;
constexpr int SOUND_SE_SLOTS = 64;
constexpr int SOUND_CHANNELS = 8;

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

void Sound_Init();
void Sound_Quit();
void Sound_PlayMusic(int slot);
void Sound_PlayMusicOnce(int slot);
void Sound_PlaySE(int slot);
void Sound_StopMusic();
void Sound_StopSE();

// The static record itself, for tests that inspect or reset it.
SoundBank *Sound_State();
