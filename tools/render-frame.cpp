// Renders frames of the test program headless and saves the last one as a BMP, text and all,
// so the debug overlay can be looked at without a display.
//   usage: render-frame OUT.bmp [FRAMES]   (run in data/: it reads ascii.bmp and check.png)
#include "input/input.h"
#include "frame/frame_loop.h"
#include "scene/scene.h"
#include "sprite/sprite_base.h"
#include "sprite/sprite_draw.h"
#include "text/text.h"
#include "text/text_state.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>

namespace {

struct Renderer {
    SpriteBase *base;
    SpriteTestScene *scene;
    const char *outPath;
    int framesLeft;
    int saved;
};

Uint32 Ticks(void *) { return SDL_GetTicks(); }
void Delay(void *, Uint32 ms) { SDL_Delay(ms); }
void Poll(void *) { Input_Poll(); }
int Update(void *context, int step) { return Scene_Update(static_cast<Renderer *>(context)->scene, step); }
int QuitRequested(void *context) { return static_cast<Renderer *>(context)->framesLeft <= 0; }
PadButtons Buttons(void *) { return Input_GetButtons(0); }
void Print(void *, const char *text) { Text_Print(text); }

// SpriteBase_Render's steps, with the screen saved before it is cleared.
void Render(void *context)
{
    Renderer *r = static_cast<Renderer *>(context);
    SpriteBase_DrawSprites(r->base);
    Text_Flush(r->base);
    if (--r->framesLeft == 0)
        r->saved = SDL_SaveBMP(r->base->screen, r->outPath) == 0;
    SDL_FillRect(r->base->screen, nullptr, 0);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s OUT.bmp [FRAMES]\n", argv[0]);
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    Input_Init();
    Renderer r = {SpriteBase_Create(320, 240, 16), nullptr, argv[1], argc == 3 ? std::atoi(argv[2]) : 1, 0};
    if (r.base == nullptr || r.framesLeft < 1) {
        std::fprintf(stderr, "no display, or a bad frame count\n");
        return 1;
    }
    if (!Text_State()->ready)
        std::fprintf(stderr, "warning: ascii.bmp did not load; no text will show\n");
    std::srand(1);
    r.scene = Scene_Create(r.base);

    FrameLoop loop;
    FrameLoop_Init(&loop, SDL_GetTicks());
    const FrameLoopOps ops = {&r, Ticks, Delay, Poll, Update, QuitRequested, Buttons, Print, Render};
    while (!FrameLoop_RunFrame(&loop, &ops)) {
    }

    Scene_Destroy(r.scene);
    SpriteBase_Destroy(r.base);
    Input_Quit();
    SDL_Quit();
    if (!r.saved) {
        std::fprintf(stderr, "could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
