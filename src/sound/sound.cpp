// Sound: the mixer device, the sound list read at start-up (music names, decoded
// effects), music by slot and effects on a rotation of eight mixer channels.
#include <spritefw/sound.h>
#include "sound/sound_state_internal.h"

#include "report/report_internal.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace {

SoundBank bank;

const char *listPath = "sounddat.lst";
constexpr int AUDIO_RATE = 22050;
constexpr Uint16 AUDIO_SAMPLE_FORMAT = AUDIO_S16LSB;
constexpr int AUDIO_OUTPUTS = 2;
constexpr int AUDIO_BUFFER_FRAMES = 1024;
constexpr int MIN_ENTRY_LENGTH = 6;
constexpr int NAME_START = 5;

// WAV music decoded ahead (see WavMusicNeedsDecoding): the converted file the mixer plays
// from, freed with the music.
Uint8 *decodedMusic = nullptr;
int sdl3Loaded = -1; // -1 until first asked

constexpr int WAV_HEADER_SIZE = 44;

bool IsLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

void ReleaseMusic()
{
    // SDL_mixer's audio thread may still be reading it: halt before freeing.
    if (bank.music != nullptr) {
        Mix_HaltMusic();
        Mix_FreeMusic(bank.music);
        bank.music = nullptr;
    }
    std::free(decodedMusic);
    decodedMusic = nullptr;
}

// SDL 1.2 over SDL 2 over SDL 3 (sdl12-compat, sdl2-compat): there the mixer's streaming WAV
// music reads and writes past the audio buffer whenever the file must be converted to the
// device's format. Asked once, after the device opened, when the libraries are loaded.
bool WavMusicNeedsDecoding()
{
    if (sdl3Loaded < 0) {
        void *sdl3 = dlopen("libSDL3.so.0", RTLD_LAZY | RTLD_NOLOAD);
        sdl3Loaded = sdl3 != nullptr ? 1 : 0;
        if (sdl3 != nullptr)
            dlclose(sdl3);
    }
    return sdl3Loaded == 1;
}

void PutLittleEndian(Uint8 *at, Uint32 value, int bytes)
{
    for (int i = 0; i < bytes; i++)
        at[i] = static_cast<Uint8>(value >> (8 * i));
}

// The file decoded and converted the way effects are (the mixer's chunk loader, clean on
// every stack), wrapped as a WAV already in the device's format, so that the music stream
// has nothing left to convert. Null, with the one-line report, when that cannot be made.
Mix_Music *LoadDecodedWavMusic(const char *name)
{
    int rate;
    Uint16 format;
    int outputs;
    Mix_QuerySpec(&rate, &format, &outputs);
    // A WAV holds 8-bit samples unsigned and 16-bit ones signed little-endian, nothing else.
    if (format != AUDIO_U8 && format != AUDIO_S16LSB) {
        Report_LoadFailure("music", name, "the device's sample format cannot be written as WAV");
        return nullptr;
    }
    Mix_Chunk *chunk = Mix_LoadWAV_RW(SDL_RWFromFile(name, "rb"), 1);
    if (chunk == nullptr) {
        Report_LoadFailure("music", name, Mix_GetError());
        return nullptr;
    }
    const Uint32 bits = format == AUDIO_U8 ? 8 : 16;
    const Uint32 frameBytes = bits / 8 * static_cast<Uint32>(outputs);
    decodedMusic = static_cast<Uint8 *>(std::malloc(WAV_HEADER_SIZE + chunk->alen));
    if (decodedMusic == nullptr) {
        Mix_FreeChunk(chunk);
        Report_LoadFailure("music", name, "out of memory");
        return nullptr;
    }
    Uint8 *h = decodedMusic;
    std::memcpy(h, "RIFF", 4);
    PutLittleEndian(h + 4, WAV_HEADER_SIZE - 8 + chunk->alen, 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    PutLittleEndian(h + 16, 16, 4);                                  // fmt chunk size
    PutLittleEndian(h + 20, 1, 2);                                   // PCM
    PutLittleEndian(h + 22, static_cast<Uint32>(outputs), 2);
    PutLittleEndian(h + 24, static_cast<Uint32>(rate), 4);
    PutLittleEndian(h + 28, static_cast<Uint32>(rate) * frameBytes, 4); // bytes a second
    PutLittleEndian(h + 32, frameBytes, 2);
    PutLittleEndian(h + 34, bits, 2);
    std::memcpy(h + 36, "data", 4);
    PutLittleEndian(h + 40, chunk->alen, 4);
    std::memcpy(h + WAV_HEADER_SIZE, chunk->abuf, chunk->alen);
    const int size = WAV_HEADER_SIZE + static_cast<int>(chunk->alen);
    Mix_FreeChunk(chunk);
    // The mixer closes the memory stream with the music; the bytes stay until ReleaseMusic.
    Mix_Music *music = Mix_LoadMUSType_RW(SDL_RWFromConstMem(decodedMusic, size), MUS_WAV, 1);
    if (music == nullptr) {
        Report_LoadFailure("music", name, Mix_GetError());
        std::free(decodedMusic);
        decodedMusic = nullptr;
    }
    return music;
}

void HaltEffects()
{
    for (int channel = 0; channel < SOUND_CHANNELS; channel++)
        Mix_HaltChannel(channel);
}

void PlayMusic(int slot, int loops)
{
    if (!bank.ready || slot < 0 || slot >= SOUND_MUSIC_SLOTS || bank.musicNames[slot][0] == '\0')
        return;
    ReleaseMusic();
    bank.music = Mix_LoadMUS(bank.musicNames[slot]);
    if (bank.music == nullptr)
        return;
    // WAV and AIFF music (both the mixer's WAV stream) is played from a decoded copy there.
    if (Mix_GetMusicType(bank.music) == MUS_WAV && WavMusicNeedsDecoding()) {
        Mix_FreeMusic(bank.music);
        bank.music = LoadDecodedWavMusic(bank.musicNames[slot]);
        if (bank.music == nullptr)
            return;
    }
    Mix_PlayMusic(bank.music, loops);
}

void ApplyEntry(const SoundListEntry &entry)
{
    if (entry.kind == SOUND_ENTRY_MUSIC) {
        std::strncpy(bank.musicNames[entry.slot], entry.name, SOUND_NAME_SIZE - 1);
        bank.musicNames[entry.slot][SOUND_NAME_SIZE - 1] = '\0';
    } else if (entry.kind == SOUND_ENTRY_EFFECT) {
        Mix_Chunk *&slot = bank.seChunks[entry.slot];
        // A later entry replaces the earlier one; the old chunk is not playing yet.
        if (slot != nullptr)
            Mix_FreeChunk(slot);
        SDL_RWops *file = SDL_RWFromFile(entry.name, "rb");
        // The mixer replaces the reason a file did not open with its own; keep it first.
        char openError[128] = "";
        if (file == nullptr)
            std::snprintf(openError, sizeof openError, "%s", SDL_GetError());
        slot = Mix_LoadWAV_RW(file, 1);
        if (slot == nullptr)
            Report_LoadFailure("sound effect", entry.name, file == nullptr ? openError : Mix_GetError());
    }
}

} // namespace

SoundBank *Sound_State()
{
    return &bank;
}

SoundListEntry Sound_ParseListLine(const char *line)
{
    SoundListEntry entry;
    entry.kind = SOUND_ENTRY_IGNORED;
    entry.slot = -1;
    entry.name[0] = '\0';

    const std::size_t length = std::strlen(line);
    if (length < MIN_ENTRY_LENGTH || length >= sizeof entry.name)
        return entry;
    const char kind = line[0];
    if (kind != 'M' && kind != 'S')
        return entry;
    // The digits are not validated: each character counts by its code minus '0'.
    // Codes are taken unsigned so that a byte above 127 means the same on every platform.
    const auto code = [line](int position) { return static_cast<unsigned char>(line[position]) - '0'; };
    const int slot = 100 * code(1) + 10 * code(2) + code(3);
    const int slots = kind == 'M' ? SOUND_MUSIC_SLOTS : SOUND_SE_SLOTS;
    if (slot < 0 || slot >= slots)
        return entry;

    std::memcpy(entry.name, line + NAME_START, length - NAME_START + 1);
    const std::size_t n = length - NAME_START;
    // Both tests look at the name as read, so CR LF and a lone LF both end it.
    const bool lastIsEnd = IsLineEnd(entry.name[n - 1]);
    const bool secondLastIsEnd = n >= 2 && IsLineEnd(entry.name[n - 2]);
    if (lastIsEnd)
        entry.name[n - 1] = '\0';
    if (secondLastIsEnd)
        entry.name[n - 2] = '\0';

    entry.kind = kind == 'M' ? SOUND_ENTRY_MUSIC : SOUND_ENTRY_EFFECT;
    entry.slot = slot;
    return entry;
}

void Sound_Init()
{
    bank.ready = 1;
    bank.nextChannel = 0;
    if (Mix_OpenAudio(AUDIO_RATE, AUDIO_SAMPLE_FORMAT, AUDIO_OUTPUTS, AUDIO_BUFFER_FRAMES) != 0) {
        bank.ready = 0;
        std::puts("SDL mixer open failed.");
        return;
    }
    for (char *name : bank.musicNames)
        name[0] = '\0';
    for (Mix_Chunk *&chunk : bank.seChunks)
        chunk = nullptr;

    std::FILE *list = std::fopen(listPath, "r");
    if (list == nullptr) {
        // The device stays open; SDL_Quit closes it.
        bank.ready = 0;
        return;
    }
    char line[SOUND_LINE_READ_SIZE];
    while (std::fgets(line, sizeof line, list) != nullptr)
        ApplyEntry(Sound_ParseListLine(line));
    std::fclose(list);
}

void Sound_Quit()
{
    if (!bank.ready)
        return;
    ReleaseMusic();
    HaltEffects();
    for (Mix_Chunk *&chunk : bank.seChunks) {
        if (chunk != nullptr) {
            Mix_FreeChunk(chunk);
            chunk = nullptr;
        }
    }
    Mix_CloseAudio();
    // Nothing is left to play or free: later calls, a second quit included, do nothing.
    bank.ready = 0;
}

void Sound_PlayMusic(int slot)
{
    PlayMusic(slot, -1);
}

void Sound_PlayMusicOnce(int slot)
{
    PlayMusic(slot, 1);
}

void Sound_PlaySE(int slot)
{
    if (!bank.ready || slot < 0 || slot >= SOUND_SE_SLOTS || bank.seChunks[slot] == nullptr)
        return;
    Mix_PlayChannelTimed(bank.nextChannel, bank.seChunks[slot], 0, -1);
    bank.nextChannel = (bank.nextChannel + 1) % SOUND_CHANNELS;
}

void Sound_StopMusic()
{
    if (bank.ready)
        Mix_HaltMusic();
}

void Sound_StopSE()
{
    if (bank.ready)
        HaltEffects();
}
