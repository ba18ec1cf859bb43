// Renders frames of the sprite test scene headless, to look at a frame, to compare builds
// pixel for pixel, and to count instructions:
//   scene-frames [--data DIR] [--shown N] [--rotate 0|1] [--hash] [--save OUT.bmp] [--paced] FRAMES
// --data DIR   works in DIR, which holds check.png and ascii.bmp (default: the current folder)
// --hash       prints an FNV-1a checksum of the pixels of every frame
// --save FILE  saves the last frame, text and all, as a BMP
// By default the frames are deterministic: the pad is scripted (up every other step until
// --shown sprites are on screen, 1..63, default 63; the first button at the first step
// when --rotate is 1, the default) and the debug lines carry fixed times. With --paced the
// program's own frame loop runs instead, on SDL's clock and the real input, as the program
// starts (one sprite shown); --shown and --rotate do not apply then.
#include <spritefw/frame_loop.h>
#include <spritefw/input.h>
#include <spritefw/sprite_base.h>
#include "sprite/sprite_internal.h"
#include <spritefw/text.h>
#include "input/input_state_internal.h"
#include "scene/scene.h"
#include "sprite/sprite_render_internal.h"
#include "text/text_state_internal.h"
#include "text/text_internal.h"

#include <SDL.h>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

constexpr int MAX_SHOWN = 63;
constexpr std::uint64_t FNV_OFFSET = 14695981039346656037ull;
constexpr std::uint64_t FNV_PRIME = 1099511628211ull;

struct Options {
    const char *dataDir;
    int frames;
    int shown;
    int rotate;
    bool hash;
    const char *savePath;
    bool paced;
};

struct Driver {
    Options options;
    SpriteBase *base;
    SpriteTestScene *scene;
    int framesLeft;
    std::uint64_t sum;
    bool saved;
};

// FNV-1a over the visible pixels, row by row, as little-endian 16-bit values, so
// that row padding and the host's byte order do not enter the sum.
std::uint64_t HashScreen(std::uint64_t hash, const SDL_Surface *screen)
{
    for (int y = 0; y < screen->h; y++) {
        const Uint16 *row = reinterpret_cast<const Uint16 *>(static_cast<const Uint8 *>(screen->pixels) + y * screen->pitch);
        for (int x = 0; x < screen->w; x++) {
            const Uint16 pixel = row[x];
            hash = (hash ^ (pixel & 0xff)) * FNV_PRIME;
            hash = (hash ^ (pixel >> 8)) * FNV_PRIME;
        }
    }
    return hash;
}

// SpriteBase_Render's steps, with the pixels taken before the screen is cleared.
void RenderFrame(Driver *d)
{
    SpriteBase_DrawSprites(d->base);
    Text_Flush(d->base);
    if (d->options.hash)
        d->sum = HashScreen(d->sum, d->base->screen);
    if (--d->framesLeft == 0 && d->options.savePath != nullptr)
        d->saved = SDL_SaveBMP(d->base->screen, d->options.savePath) == 0;
    SDL_UpdateRect(d->base->screen, 0, 0, SCENE_SCREEN_W, SCENE_SCREEN_H);
    SpriteBase_ClearScreen(d->base);
}

// One frame: a scripted pad, one logic step, the four debug lines with fixed times.
void RunScriptedFrames(Driver *d)
{
    Scene_Update(d->scene, 0);
    InputState *input = Input_State();
    int onScreen = 1;
    char line[TEXT_LINE_SIZE];
    for (int frame = 1; frame <= d->options.frames; frame++) {
        PadButtons buttons = 0;
        if (frame % 2 == 1 && onScreen < d->options.shown) {
            buttons |= PAD_UP;
            onScreen++;
        }
        if (frame == 1 && d->options.rotate == 1)
            buttons |= PAD_BUTTON1;
        input->previous[0] = input->buttons[0];
        input->buttons[0] = buttons;
        Scene_Update(d->scene, frame);

        std::snprintf(line, sizeof line, "%d", frame + 1);
        Text_Print(line);
        Text_Print("Work Time : W00/D00/16");
        Text_Print("Frame Skip : 0");
        std::snprintf(line, sizeof line, "Key Input : %x", static_cast<unsigned>(buttons));
        Text_Print(line);
        RenderFrame(d);
    }
}

Uint32 Ticks(void *) { return SDL_GetTicks(); }
void Delay(void *, Uint32 ms) { SDL_Delay(ms); }
void Poll(void *) { Input_Poll(); }
int Update(void *context, int step) { return Scene_Update(static_cast<Driver *>(context)->scene, step); }
int QuitRequested(void *context) { return static_cast<Driver *>(context)->framesLeft <= 0; }
PadButtons Buttons(void *) { return Input_GetButtons(0); }
void Print(void *, const char *text) { Text_Print(text); }
void Render(void *context) { RenderFrame(static_cast<Driver *>(context)); }

void RunPacedFrames(Driver *d)
{
    FrameLoop loop;
    FrameLoop_Init(&loop, SDL_GetTicks());
    const FrameLoopOps ops = {d, Ticks, Delay, Poll, Update, QuitRequested, Buttons, Print, Render};
    while (!FrameLoop_RunFrame(&loop, &ops)) {
    }
}

int Usage()
{
    std::fprintf(stderr, "usage: scene-frames [--data DIR] [--shown N] [--rotate 0|1] [--hash] [--save OUT.bmp] "
                         "[--paced] FRAMES\n");
    return 2;
}

bool ParseOptions(int argc, char **argv, Options *o)
{
    *o = {nullptr, 0, MAX_SHOWN, 1, false, nullptr, false};
    int i = 1;
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; i++) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--hash") == 0)
            o->hash = true;
        else if (std::strcmp(argv[i], "--paced") == 0)
            o->paced = true;
        else if (std::strcmp(argv[i], "--data") == 0 && hasValue)
            o->dataDir = argv[++i];
        else if (std::strcmp(argv[i], "--save") == 0 && hasValue)
            o->savePath = argv[++i];
        else if (std::strcmp(argv[i], "--shown") == 0 && hasValue)
            o->shown = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--rotate") == 0 && hasValue)
            o->rotate = std::atoi(argv[++i]);
        else
            return false;
    }
    if (i != argc - 1)
        return false;
    o->frames = std::atoi(argv[i]);
    return o->frames >= 1 && o->shown >= 1 && o->shown <= MAX_SHOWN && (o->rotate == 0 || o->rotate == 1);
}

} // namespace

int main(int argc, char **argv)
{
    Driver d = {};
    if (!ParseOptions(argc, argv, &d.options))
        return Usage();
    d.framesLeft = d.options.frames;
    d.sum = FNV_OFFSET;

    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (d.options.dataDir != nullptr && chdir(d.options.dataDir) != 0) {
        std::perror(d.options.dataDir);
        return 1;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "scene-frames: SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    Input_Init();
    d.base = SpriteBase_Create(SCENE_SCREEN_W, SCENE_SCREEN_H, SCENE_SCREEN_BPP);
    if (d.base == nullptr) {
        std::fprintf(stderr, "scene-frames: no screen: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    std::srand(SCENE_SEED);
    d.scene = Scene_Create(d.base);
    if (d.options.paced)
        RunPacedFrames(&d);
    else
        RunScriptedFrames(&d);

    // A missing picture would leave every frame black and every build "identical".
    const bool loaded = SpriteBase_GetImage(d.base, 0) != nullptr && Text_State()->ready != 0;
    Scene_Destroy(d.scene);
    SpriteBase_Destroy(d.base);
    Input_Quit();
    SDL_Quit();
    if (!loaded) {
        std::fprintf(stderr, "scene-frames: check.png or ascii.bmp did not load\n");
        return 1;
    }
    if (d.options.savePath != nullptr && !d.saved) {
        std::fprintf(stderr, "scene-frames: could not write %s\n", d.options.savePath);
        return 1;
    }
    if (d.options.hash)
        std::printf("%016" PRIx64 "\n", d.sum);
    return 0;
}
