/* mix_play: plays one file through SDL_mixer and exits when it has been heard, so that the
 * output written by SDL's disk audio driver can be compared between two builds of the library.
 *   mix_play music FILE | mix_play effect FILE
 * The device is paused until the sound is started, so the output holds silence only at its
 * ends. Exit 0 once played; 1 when the file does not load or play; 2 on bad arguments. */
#define _GNU_SOURCE
#include <SDL.h>
#include <SDL_mixer.h>
#include <stdio.h>
#include <string.h>
#include <dlfcn.h>

enum { RATE = 22050, CHUNK = 1024, LIMIT_MS = 600000 };

int main(int argc, char **argv)
{
    if (argc != 3 || (strcmp(argv[1], "music") != 0 && strcmp(argv[1], "effect") != 0)) {
        fprintf(stderr, "usage: mix_play music|effect FILE\n");
        return 2;
    }
    const int music = strcmp(argv[1], "music") == 0;
    /* Which SDL_mixer was loaded: the caller checks it is the one it meant to test. */
    Dl_info where;
    if (dladdr((void *)Mix_OpenAudio, &where) != 0 && where.dli_fname != NULL)
        fprintf(stderr, "mix_play: library %s\n", where.dli_fname);
    if (SDL_Init(SDL_INIT_AUDIO) != 0) {
        fprintf(stderr, "mix_play: SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    const int wanted = MIX_INIT_OGG | MIX_INIT_MOD;
    if ((Mix_Init(wanted) & wanted) != wanted) {
        fprintf(stderr, "mix_play: Mix_Init: %s\n", Mix_GetError());
        return 1;
    }
    if (Mix_OpenAudio(RATE, AUDIO_S16LSB, 2, CHUNK) != 0) {
        fprintf(stderr, "mix_play: Mix_OpenAudio: %s\n", Mix_GetError());
        return 1;
    }
    SDL_PauseAudio(1);
    Mix_Music *tune = NULL;
    Mix_Chunk *chunk = NULL;
    int status = 1;
    if (music) {
        tune = Mix_LoadMUS(argv[2]);
        if (tune != NULL && Mix_PlayMusic(tune, 0) == 0)
            status = 0;
    } else {
        chunk = Mix_LoadWAV(argv[2]);
        if (chunk != NULL && Mix_PlayChannel(0, chunk, 0) == 0)
            status = 0;
    }
    if (status != 0) {
        fprintf(stderr, "mix_play: %s: %s\n", argv[2], Mix_GetError());
    } else {
        SDL_PauseAudio(0);
        const Uint32 start = SDL_GetTicks();
        while ((music ? Mix_PlayingMusic() : Mix_Playing(0)) && SDL_GetTicks() - start < LIMIT_MS)
            SDL_Delay(2);
        if (SDL_GetTicks() - start >= LIMIT_MS) {
            fprintf(stderr, "mix_play: %s still playing after %d s\n", argv[2], LIMIT_MS / 1000);
            status = 1;
        }
        SDL_PauseAudio(1);
    }
    Mix_FreeMusic(tune);
    Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_Quit();
    return status;
}
