// Plays one file as music with SDL_mixer alone, no framework, the way the framework opens
// the device (22,050 Hz, 16-bit, stereo), until it ends or 2 s pass; then halts, frees and
// closes. Shows whether the SDL stack itself plays and ends that music cleanly.
#include <SDL.h>
#include <SDL_mixer.h>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s MUSIC-FILE\n", argv[0]);
        return 2;
    }
    if (SDL_Init(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 1024) != 0) {
        std::fprintf(stderr, "audio did not open: %s\n", SDL_GetError());
        return 2;
    }
    Mix_Music *music = Mix_LoadMUS(argv[1]);
    if (music == nullptr) {
        std::fprintf(stderr, "music did not load: %s\n", Mix_GetError());
        return 2;
    }
    Mix_PlayMusic(music, 0);
    for (int waited = 0; waited < 2000 && Mix_PlayingMusic(); waited += 10)
        SDL_Delay(10);
    Mix_HaltMusic();
    Mix_FreeMusic(music);
    Mix_CloseAudio();
    SDL_Quit();
    return 0;
}
