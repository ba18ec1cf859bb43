// Set-up shared by the benchmarks and the instruction counter: a headless
// display and the test scene as the program runs it, on the files in data/.
#pragma once

#include "scene/scene.h"

#include <SDL.h>

struct SpriteBase;
struct SpriteTestScene;

constexpr int BENCH_PICTURE_SIZE = 128;

struct BenchScene {
    SpriteBase *base;
    SpriteTestScene *scene;
    int step;
};

// Starts SDL video with the dummy driver (unless a driver is chosen) in data/,
// where the text overlay and the scene find their files. Returns 0 on failure.
int Bench_Start();
void Bench_Stop();

// A 128 x 128 picture in the given 16-bit format, every pixel nonzero.
SDL_Surface *Bench_MakePicture(const SDL_PixelFormat *format);

// The scene after its loading update, with the given number of sprites shown
// (1 to 63) and sprite 0 rotating or not. Null on failure.
BenchScene *BenchScene_Create(int shown, int rotate);
void BenchScene_Destroy(BenchScene *bench);
// One frame as the program draws it: a logic step, the four debug lines, the render.
void BenchScene_Frame(BenchScene *bench);
