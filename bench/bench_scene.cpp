// The benchmarks' shared set-up: a headless 320 x 240 display working in data/, and the
// test scene loaded as the program loads it, stepped and rendered one frame at a time.
#include "bench_scene.h"

#include <spritefw/sprite_base.h>
#include <spritefw/text.h>
#include "scene/scene.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int Bench_Start()
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 0;
    // The scene and the text overlay read their data from the working directory.
    return chdir(SPRITEFW_DATA_DIR) == 0;
}

void Bench_Stop()
{
    SDL_Quit();
}

SDL_Surface *Bench_MakePicture(const SDL_PixelFormat *format)
{
    SDL_Surface *picture = SDL_CreateRGBSurface(SDL_SWSURFACE, BENCH_PICTURE_SIZE, BENCH_PICTURE_SIZE, 16,
                                                format->Rmask, format->Gmask, format->Bmask, format->Amask);
    if (picture == nullptr)
        return nullptr;
    for (int y = 0; y < BENCH_PICTURE_SIZE; y++) {
        Uint16 *row = reinterpret_cast<Uint16 *>(static_cast<Uint8 *>(picture->pixels) + y * picture->pitch);
        for (int x = 0; x < BENCH_PICTURE_SIZE; x++) {
            const bool light = ((x / 16) + (y / 16)) % 2 == 0;
            row[x] = static_cast<Uint16>(light ? 0xffff - x - y : 0x0821 + x * 32 + y);
        }
    }
    return picture;
}

BenchScene *BenchScene_Create(int shown, int rotate)
{
    BenchScene *bench = static_cast<BenchScene *>(std::malloc(sizeof(BenchScene)));
    if (bench == nullptr)
        return nullptr;
    bench->step = 0;
    bench->base = SpriteBase_Create(SCENE_SCREEN_W, SCENE_SCREEN_H, SCENE_SCREEN_BPP);
    if (bench->base == nullptr) {
        std::free(bench);
        return nullptr;
    }
    std::srand(SCENE_SEED);
    bench->scene = Scene_Create(bench->base);
    Scene_Update(bench->scene, 0);

    // Measuring a scene without its picture would time nothing but the text.
    if (SpriteBase_GetImage(bench->base, 0) == nullptr) {
        std::fprintf(stderr, "bench: check.png did not load from %s\n", SPRITEFW_DATA_DIR);
        BenchScene_Destroy(bench);
        return nullptr;
    }

    // The same fields the scene's up button and first button change.
    SpriteTestScene *scene = bench->scene;
    while (scene->shownCount < shown && scene->shownCount < 63) {
        scene->shownCount++;
        scene->movers[scene->shownCount].sprite->visible = 1;
    }
    scene->rotateMode = rotate ? 1 : 0;
    return bench;
}

void BenchScene_Destroy(BenchScene *bench)
{
    if (bench == nullptr)
        return;
    Scene_Destroy(bench->scene);
    SpriteBase_Destroy(bench->base);
    std::free(bench);
}

void BenchScene_Frame(BenchScene *bench)
{
    bench->step++;
    Scene_Update(bench->scene, bench->step);
    char line[128];
    std::snprintf(line, sizeof line, "%d", bench->step);
    Text_Print(line);
    std::snprintf(line, sizeof line, "Work Time : W%02d/D%02d/%d", 3, 5, 16);
    Text_Print(line);
    std::snprintf(line, sizeof line, "Frame Skip : %d", 0);
    Text_Print(line);
    std::snprintf(line, sizeof line, "Key Input : %x", 0u);
    Text_Print(line);
    SpriteBase_Render(bench->base);
}
