// Plays one piece of music through SDL_mixer (22050 Hz, 16-bit, stereo, blocks of 1024 frames,
// as the framework opens the mixer) and writes the mixer's output, raw, to a file, so that the
// web build's music can be compared with the desktop's sample for sample. Nothing is played:
// the tool pulls the mixer's callback block by block, as a sound card would, the same way on
// both sides. On the desktop the callback is taken where the mixer opens the audio (this
// program's SDL_OpenAudio stands in for SDL's and opens no device); in the web build the kit's
// audio driver opens (under node on tests/web/node_audio.js's stand-in) and the tool pulls it
// through the driver's own pull function, as the page does.
//   music_samples OUT.raw MUSIC SECONDS [--volume V] [--skip-block N]
// --volume sets the music's volume (128 by default); --skip-block N drops the Nth block pulled:
// both are faults a comparison must notice. Prints the number of frames written.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
constexpr int RATE = 22050;
constexpr int CHANNELS = 2;
constexpr int BLOCK_FRAMES = 1024;
constexpr int BLOCK_BYTES = BLOCK_FRAMES * CHANNELS * 2;
}  // namespace

#ifdef __EMSCRIPTEN__
// The kit's audio driver: one block of the mixer's output, as the page pulls it.
extern "C" Uint8 *WEBAUD_Pull(void);

namespace {
bool pullBlock(Uint8 *out)
{
    const Uint8 *buf = WEBAUD_Pull();
    if (buf == nullptr)
        return false;
    std::memcpy(out, buf, BLOCK_BYTES);
    return true;
}
}  // namespace
#else
namespace {
SDL_AudioSpec openedAudio;
bool opened = false;

bool pullBlock(Uint8 *out)
{
    if (!opened)
        return false;
    std::memset(out, openedAudio.silence, BLOCK_BYTES);
    openedAudio.callback(openedAudio.userdata, out, BLOCK_BYTES);
    return true;
}
}  // namespace

// The mixer opens its audio through this: it keeps the callback and gives the format asked.
extern "C" int SDL_OpenAudio(SDL_AudioSpec *desired, SDL_AudioSpec *obtained)
{
    if (opened || desired->format != AUDIO_S16SYS || desired->channels != CHANNELS ||
        desired->samples != BLOCK_FRAMES)
        return -1;
    openedAudio = *desired;
    openedAudio.silence = 0;
    openedAudio.size = BLOCK_BYTES;
    if (obtained != nullptr)
        *obtained = openedAudio;
    opened = true;
    return 0;
}

extern "C" void SDL_CloseAudio(void)
{
    opened = false;
}
#endif

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: music_samples OUT.raw MUSIC SECONDS [--volume V] [--skip-block N]\n");
        return 2;
    }
    const char *outPath = argv[1];
    const char *musicPath = argv[2];
    const long seconds = std::strtol(argv[3], nullptr, 10);
    int volume = MIX_MAX_VOLUME;
    long skipBlock = -1;
    for (int i = 4; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--volume") == 0)
            volume = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--skip-block") == 0)
            skipBlock = std::strtol(argv[i + 1], nullptr, 10);
        else {
            std::fprintf(stderr, "music_samples: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    if (seconds <= 0 || (argc - 4) % 2 != 0) {
        std::fprintf(stderr, "music_samples: SECONDS must be positive, options take a value\n");
        return 2;
    }
#ifdef __EMSCRIPTEN__
    if (SDL_Init(SDL_INIT_AUDIO) != 0) {
        std::printf("no audio: %s\n", SDL_GetError());
        return 1;
    }
#endif
    if (Mix_OpenAudio(RATE, AUDIO_S16SYS, CHANNELS, BLOCK_FRAMES) != 0) {
        std::printf("no mixer: %s\n", Mix_GetError());
        return 1;
    }
    int freq = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&freq, &format, &channels) == 0 || freq != RATE || format != AUDIO_S16SYS ||
        channels != CHANNELS) {
        std::printf("the mixer opened at %d Hz, format %#x, %d channels\n", freq, format, channels);
        return 1;
    }
    Mix_Music *music = Mix_LoadMUS(musicPath);
    if (music == nullptr) {
        std::printf("%s: %s\n", musicPath, Mix_GetError());
        return 1;
    }
    Mix_VolumeMusic(volume);
    if (Mix_PlayMusic(music, 1) != 0) {
        std::printf("%s: %s\n", musicPath, Mix_GetError());
        return 1;
    }
    std::FILE *out = std::fopen(outPath, "wb");
    if (out == nullptr) {
        std::printf("cannot write %s\n", outPath);
        return 1;
    }
    // Until the music ends or the time is up; the block that ends it is kept whole.
    const long blocks = (seconds * RATE + BLOCK_FRAMES - 1) / BLOCK_FRAMES;
    std::vector<Uint8> block(BLOCK_BYTES);
    long written = 0;
    int status = 0;
    for (long b = 0; b < blocks && Mix_PlayingMusic(); b++) {
        if (!pullBlock(block.data())) {
            std::printf("the audio was not opened for pulling\n");
            status = 1;
            break;
        }
        if (b == skipBlock)
            continue;
        if (std::fwrite(block.data(), 1, block.size(), out) != block.size()) {
            std::printf("cannot write %s\n", outPath);
            status = 1;
            break;
        }
        written += BLOCK_FRAMES;
    }
    if (std::fclose(out) != 0)
        status = 1;
    std::printf("%s %ld frames\n", musicPath, written);
    Mix_FreeMusic(music);
    Mix_CloseAudio();
    SDL_Quit();
    return status;
}
