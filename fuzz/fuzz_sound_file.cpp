// libFuzzer target: a sound file as a game's sound list names it, loaded as an effect
// (decoded and converted to the device's format) and played, and as music loaded, played
// and halted, on the dummy audio driver. The input is the file.
#include <spritefw/sound.h>
#include "report/report_internal.h"
#include "sound/sound_state_internal.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::string WorkDirectory;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// The mixer stays open for the whole run; closed before the libraries' own teardown at exit,
// or SDL's audio thread (sdl12-compat's) can call into a callback that is already gone.
void CloseAudio()
{
    Mix_CloseAudio();
    SDL_Quit();
}

void RemoveWorkDirectory()
{
    std::error_code ignored;
    std::filesystem::remove_all(WorkDirectory, ignored);
}

// The kinds whose headers the sound module reads before the mixer does. Other files reach
// the music loader as tracker modules, whose reader (MikMod) is the mixer's affair.
bool IsCheckedKind(const std::uint8_t *data, std::size_t size)
{
    return size >= 4 && (std::memcmp(data, "RIFF", 4) == 0 || std::memcmp(data, "FORM", 4) == 0 ||
                         std::memcmp(data, "OggS", 4) == 0 ||
                         (size >= 20 && std::memcmp(data, "Creative Voice File\x1a", 20) == 0));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string pattern = (std::filesystem::temp_directory_path() / "sound-file-fuzz-XXXXXX").string();
    Check(mkdtemp(pattern.data()) != nullptr);
    WorkDirectory = pattern;
    std::atexit(RemoveWorkDirectory);
    Check(chdir(WorkDirectory.c_str()) == 0);
    std::FILE *list = std::fopen("sounddat.lst", "wb");
    Check(list != nullptr);
    std::fputs("S000 sound\nM000 sound\n", list);
    Check(std::fclose(list) == 0);
    // Opened once for the whole run; each Sound_Init adds to the mixer's open count.
    Check(SDL_Init(SDL_INIT_AUDIO) == 0);
    Check(Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 1024) == 0);
    std::atexit(CloseAudio);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::FILE *file = std::fopen("sound", "wb");
    Check(file != nullptr);
    Check(std::fwrite(data, 1, size, file) == size);
    Check(std::fclose(file) == 0);

    SoundBank *bank = Sound_State();
    std::memset(bank, 0, sizeof *bank);
    Report_Reset();
    Sound_Init();
    Check(bank->ready == 1);
    Mix_Chunk *chunk = bank->seChunks[0];
    if (chunk != nullptr) {
        // Converted to the device's 16-bit stereo: whole frames of 4 bytes, within the budget.
        Check(chunk->alen % 4 == 0);
        Check(chunk->alen <= static_cast<Uint32>(2 * SOUND_EFFECT_BYTES));
        Sound_PlaySE(0);
        Check(bank->nextChannel == 1);
    }
    if (IsCheckedKind(data, size)) {
        Sound_PlayMusicOnce(0);
        Sound_StopMusic();
    }
    Sound_StopSE();
    Sound_Quit();
    Check(bank->music == nullptr);
    Check(bank->seChunks[0] == nullptr);
    return 0;
}
