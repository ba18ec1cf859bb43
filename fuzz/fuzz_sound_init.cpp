// libFuzzer target: Sound_Init over an arbitrary sound list, then every playback call.
// The input becomes sounddat.lst in a private directory that also holds small sound
// files named a to e, so that entries can load real effects and music.
#include <spritefw/sound.h>
#include "sound/sound_state_internal.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::string WorkDirectory;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

int MixerOpenCount()
{
    int rate;
    Uint16 format;
    int outputs;
    return Mix_QuerySpec(&rate, &format, &outputs);
}

void RemoveWorkDirectory()
{
    std::error_code ignored;
    std::filesystem::remove_all(WorkDirectory, ignored);
}

bool IsFixture(const char *name)
{
    return name[0] >= 'a' && name[0] <= 'e' && name[1] == '\0';
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const char *data = std::getenv("SOUND_FUZZ_DATA");
    if (data == nullptr) {
        std::fprintf(stderr, "set SOUND_FUZZ_DATA to the data directory\n");
        std::exit(1);
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "sound-fuzz-XXXXXX").string();
    Check(mkdtemp(pattern.data()) != nullptr);
    WorkDirectory = pattern;
    std::atexit(RemoveWorkDirectory);
    const char *fixtures[][2] = {{"jump.wav", "a"}, {"hit.voc", "b"}, {"coin.aiff", "c"},
                                 {"explosion.8svx", "d"}, {"select.ogg", "e"}};
    for (const auto &fixture : fixtures)
        std::filesystem::copy_file(std::string(data) + "/" + fixture[0], WorkDirectory + "/" + fixture[1]);
    Check(chdir(WorkDirectory.c_str()) == 0);

    // Opened once for the whole run: each Sound_Init then only adds to the mixer's open
    // count and each Sound_Quit takes it back, without closing the device.
    Check(SDL_Init(SDL_INIT_AUDIO) == 0);
    Check(Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 1024) == 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    {
        std::ofstream list("sounddat.lst", std::ios::binary | std::ios::trunc);
        list.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    }
    SoundBank *bank = Sound_State();
    std::memset(bank, 0, sizeof *bank);

    Sound_Init();
    Check(bank->ready == 1);
    Check(MixerOpenCount() == 2);
    for (int slot = 0; slot < SOUND_MUSIC_SLOTS; slot++)
        Check(std::strlen(bank->musicNames[slot]) <= 249);

    for (int slot = -1; slot <= SOUND_SE_SLOTS; slot++) {
        const int before = bank->nextChannel;
        Sound_PlaySE(slot);
        const bool plays = slot >= 0 && slot < SOUND_SE_SLOTS && bank->seChunks[slot] != nullptr;
        Check(bank->nextChannel == (plays ? (before + 1) % SOUND_CHANNELS : before));
    }
    // Music is played only from the fixtures and from names that do not exist, so that the
    // run exercises this module rather than the mixer's decoders on arbitrary files.
    for (int slot = -1; slot <= SOUND_MUSIC_SLOTS; slot++) {
        const bool inTable = slot >= 0 && slot < SOUND_MUSIC_SLOTS;
        if (inTable && bank->musicNames[slot][0] != '\0' && !IsFixture(bank->musicNames[slot]) &&
            access(bank->musicNames[slot], F_OK) == 0)
            continue;
        Mix_Music *before = bank->music;
        if (slot % 2 == 0)
            Sound_PlayMusic(slot);
        else
            Sound_PlayMusicOnce(slot);
        if (!inTable || bank->musicNames[slot][0] == '\0')
            Check(bank->music == before);
    }
    Sound_StopMusic();
    Sound_StopSE();
    for (int channel = 0; channel < SOUND_CHANNELS; channel++)
        Check(!Mix_Playing(channel));

    Sound_Quit();
    Check(bank->music == nullptr);
    for (Mix_Chunk *chunk : bank->seChunks)
        Check(chunk == nullptr);
    Check(MixerOpenCount() == 1);
    return 0;
}
