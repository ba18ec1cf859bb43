// Prints, for each sound file named, the length and an FNV-1a checksum of the samples SDL_mixer
// decodes it to (22050 Hz, 16-bit, stereo, as the framework opens the mixer), so that the web
// build's decoders can be compared with the desktop's sample for sample (under node the web
// audio driver opens on tests/web/node_audio.js's stand-in).
//   sound_samples FILE...
#include <SDL.h>
#include <SDL_mixer.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
#ifndef __EMSCRIPTEN__
    setenv("SDL_AUDIODRIVER", "dummy", 1);
#endif
    if (SDL_Init(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(22050, AUDIO_S16SYS, 2, 1024) != 0) {
        std::printf("no mixer: %s\n", SDL_GetError());
        return 1;
    }
    int status = 0;
    for (int i = 1; i < argc; i++) {
        Mix_Chunk *chunk = Mix_LoadWAV(argv[i]);
        if (chunk == nullptr) {
            std::printf("%s: %s\n", argv[i], Mix_GetError());
            status = 1;
            continue;
        }
        std::uint64_t hash = 14695981039346656037ull;
        for (Uint32 b = 0; b < chunk->alen; b++)
            hash = (hash ^ chunk->abuf[b]) * 1099511628211ull;
        std::printf("%s %u %016" PRIx64 "\n", argv[i], static_cast<unsigned>(chunk->alen), hash);
        Mix_FreeChunk(chunk);
    }
    Mix_CloseAudio();
    SDL_Quit();
    return status;
}
