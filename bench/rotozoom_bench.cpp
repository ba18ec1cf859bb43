// Rotate-and-scale drawing measured against the per-pixel reference, SDL_gfx's
// rotozoom and the bare cost of making and blitting a box of the same size; and
// whole frames of the test scene.
#include <spritefw/sprite_base.h>
#include "sprite/sprite_internal.h"
#include "bench_scene.h"
#include "rotozoom_oracle.h"

#include <SDL.h>
#include <SDL_rotozoom.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr float SCENE_SCALE = 1.4f;
// The sprite's centre on the screen's centre, as the scene's sprites roughly are.
constexpr int SPRITE_X = SCENE_SCREEN_W / 2 - BENCH_PICTURE_SIZE / 2;
constexpr int SPRITE_Y = SCENE_SCREEN_H / 2 - BENCH_PICTURE_SIZE / 2;
constexpr int ROTATED_BOX = 253; // box side at scale 1.4 for angles 1..359
constexpr int STRAIGHT_BOX = 179; // box side at scale 1.4 for angle 0

enum Renderer { FAST, REFERENCE };
enum Turn { STRAIGHT, ROTATED };

struct SpriteSetup {
    SpriteBase base;
    SDL_Surface *picture;
    Sprite sprite;
};

bool SetUpSprite(SpriteSetup &setup)
{
    setup.base = SpriteBase{};
    setup.base.screen = SDL_SetVideoMode(SCENE_SCREEN_W, SCENE_SCREEN_H, 16, SDL_SWSURFACE);
    if (setup.base.screen == nullptr)
        return false;
    setup.picture = Bench_MakePicture(setup.base.screen->format);
    if (setup.picture == nullptr)
        return false;
    setup.sprite = Sprite{};
    setup.sprite.visible = 1;
    setup.sprite.x = SPRITE_X;
    setup.sprite.y = SPRITE_Y;
    setup.sprite.w = BENCH_PICTURE_SIZE;
    setup.sprite.h = BENCH_PICTURE_SIZE;
    setup.sprite.scaleX = SCENE_SCALE;
    setup.sprite.scaleY = SCENE_SCALE;
    setup.sprite.alpha = 255;
    setup.sprite.image = setup.picture;
    return true;
}

// Angles 1..359 in turn: 360 is whole degree 0 again, which has the smaller box.
float NextAngle(Turn turn, int &angle)
{
    if (turn == STRAIGHT)
        return 0.0f;
    angle = angle % 359 + 1;
    return static_cast<float>(angle);
}

void BM_Sprite(benchmark::State &state, Renderer renderer, Turn turn)
{
    SpriteSetup setup;
    if (!SetUpSprite(setup)) {
        state.SkipWithError("no screen");
        return;
    }
    int angle = 0;
    for (auto _ : state) {
        setup.sprite.angle = NextAngle(turn, angle);
        if (renderer == FAST)
            Sprite_DrawRotoZoom(&setup.base, &setup.sprite);
        else
            Oracle_DrawRotoZoom(setup.base.screen, &setup.sprite);
        benchmark::ClobberMemory();
    }
    const int box = turn == ROTATED ? ROTATED_BOX : STRAIGHT_BOX;
    state.counters["box"] = box;
    state.counters["box_px/s"] = benchmark::Counter(static_cast<double>(box) * box,
                                                    benchmark::Counter::kIsIterationInvariantRate);
    SDL_FreeSurface(setup.picture);
}

// SDL_gfx's rotozoom of the same 16-bit sprite without smoothing. Its result is
// 32 bits deep; converting it to the screen's format and blitting it opaque makes
// it do what the renderer does.
void BM_Peer(benchmark::State &state, Turn turn)
{
    SpriteSetup setup;
    if (!SetUpSprite(setup)) {
        state.SkipWithError("no screen");
        return;
    }
    int angle = 0;
    double pixels = 0;
    for (auto _ : state) {
        const float a = NextAngle(turn, angle);
        SDL_Surface *turned = rotozoomSurface(setup.picture, turn == ROTATED ? a : 0.0, SCENE_SCALE, SMOOTHING_OFF);
        SDL_Surface *converted = SDL_ConvertSurface(turned, setup.base.screen->format, 0);
        SDL_Rect dest;
        dest.x = static_cast<Sint16>(SPRITE_X + BENCH_PICTURE_SIZE / 2 - converted->w / 2);
        dest.y = static_cast<Sint16>(SPRITE_Y + BENCH_PICTURE_SIZE / 2 - converted->h / 2);
        SDL_BlitSurface(converted, nullptr, setup.base.screen, &dest);
        pixels += static_cast<double>(converted->w) * converted->h;
        SDL_FreeSurface(converted);
        SDL_FreeSurface(turned);
        benchmark::ClobberMemory();
    }
    state.counters["box_px/s"] = benchmark::Counter(pixels, benchmark::Counter::kIsRate);
    SDL_FreeSurface(setup.picture);
}

// What any renderer that keeps a temporary box must pay: make it, fill it, blit it.
void BM_Limit(benchmark::State &state)
{
    SpriteSetup setup;
    if (!SetUpSprite(setup)) {
        state.SkipWithError("no screen");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    const SDL_PixelFormat *format = setup.base.screen->format;
    for (auto _ : state) {
        SDL_Surface *box = SDL_CreateRGBSurface(SDL_SWSURFACE, n, n, 16, format->Rmask, format->Gmask, format->Bmask,
                                                format->Amask);
        std::memset(box->pixels, 0, static_cast<size_t>(n) * n * 2);
        SDL_Rect source = {0, 0, static_cast<Uint16>(n), static_cast<Uint16>(n)};
        SDL_Rect dest;
        dest.x = static_cast<Sint16>(SPRITE_X + BENCH_PICTURE_SIZE / 2 - n / 2);
        dest.y = static_cast<Sint16>(SPRITE_Y + BENCH_PICTURE_SIZE / 2 - n / 2);
        dest.w = source.w;
        dest.h = source.h;
        SDL_BlitSurface(box, &source, setup.base.screen, &dest);
        SDL_FreeSurface(box);
        benchmark::ClobberMemory();
    }
    state.counters["box"] = n;
    state.counters["box_px/s"] =
        benchmark::Counter(static_cast<double>(n) * n, benchmark::Counter::kIsIterationInvariantRate);
    SDL_FreeSurface(setup.picture);
}

// Whole frames of the test scene: arguments are the sprites shown and rotation on/off.
// The painter's order draws every sprite whole in slot order, as the sprite base does
// without its visibility state.
void RunFrames(benchmark::State &state, bool paintersOrder)
{
    const int shown = static_cast<int>(state.range(0));
    BenchScene *bench = BenchScene_Create(shown, static_cast<int>(state.range(1)));
    if (bench == nullptr) {
        state.SkipWithError("no scene");
        return;
    }
    SpriteVisibility *visibility = bench->base->visibility;
    if (paintersOrder)
        bench->base->visibility = nullptr;
    for (auto _ : state) {
        BenchScene_Frame(bench);
        benchmark::ClobberMemory();
    }
    bench->base->visibility = visibility;
    state.counters["shown"] = shown;
    BenchScene_Destroy(bench);
}

void BM_Frame(benchmark::State &state)
{
    RunFrames(state, false);
}

void BM_PainterFrame(benchmark::State &state)
{
    RunFrames(state, true);
}

BENCHMARK_CAPTURE(BM_Sprite, fast_rotated, FAST, ROTATED);
BENCHMARK_CAPTURE(BM_Sprite, fast_straight, FAST, STRAIGHT);
BENCHMARK_CAPTURE(BM_Sprite, reference_rotated, REFERENCE, ROTATED);
BENCHMARK_CAPTURE(BM_Sprite, reference_straight, REFERENCE, STRAIGHT);
BENCHMARK_CAPTURE(BM_Peer, rotated, ROTATED);
BENCHMARK_CAPTURE(BM_Peer, straight, STRAIGHT);
BENCHMARK(BM_Limit)->Arg(ROTATED_BOX)->Arg(STRAIGHT_BOX);
BENCHMARK(BM_Frame)->ArgNames({"shown", "rotate"})->ArgsProduct({{1, 16, 32, 63}, {0, 1}});
BENCHMARK(BM_PainterFrame)->ArgNames({"shown", "rotate"})->ArgsProduct({{63}, {0, 1}});

} // namespace

int main(int argc, char **argv)
{
    if (!Bench_Start()) {
        std::fprintf(stderr, "rotozoom_bench: cannot start SDL video\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Bench_Stop();
    return 0;
}
