// Renders frames of the sprite test scene headless and deterministically, and prints a
// checksum of the rendered pixels, so that builds for different machines can be
// compared pixel for pixel; with --no-hash it only renders (for instruction counts).
//   frame_checksum [--no-hash] DATA_DIR FRAMES [SHOWN [ROTATE]]
// DATA_DIR holds check.png and ascii.bmp. The pad is scripted: up is pressed every
// other step until SHOWN sprites are on screen (1..63, default 63), and when ROTATE
// is 1 (the default) the first button is pressed at the first step.
#include "input/input.h"
#include "input/input_state.h"
#include "scene/scene.h"
#include "sprite/sprite_base.h"
#include "sprite/sprite_draw.h"
#include "text/text.h"
#include "text/text_state.h"

#include <SDL.h>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

constexpr int SCREEN_WIDTH = 320;
constexpr int SCREEN_HEIGHT = 240;
constexpr int SCREEN_BPP = 16;
constexpr unsigned RANDOM_SEED = 1;
constexpr int MAX_SHOWN = 63;
constexpr std::uint64_t FNV_OFFSET = 14695981039346656037ull;
constexpr std::uint64_t FNV_PRIME = 1099511628211ull;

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

int Usage()
{
    std::fprintf(stderr, "usage: frame_checksum [--no-hash] DATA_DIR FRAMES [SHOWN [ROTATE]]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    int arg = 1;
    bool hash = true;
    if (arg < argc && std::strcmp(argv[arg], "--no-hash") == 0) {
        hash = false;
        arg++;
    }
    if (argc - arg < 2 || argc - arg > 4)
        return Usage();
    const char *dataDir = argv[arg];
    const int frames = std::atoi(argv[arg + 1]);
    const int shown = argc - arg > 2 ? std::atoi(argv[arg + 2]) : MAX_SHOWN;
    const int rotate = argc - arg > 3 ? std::atoi(argv[arg + 3]) : 1;
    if (frames < 1 || shown < 1 || shown > MAX_SHOWN || (rotate != 0 && rotate != 1))
        return Usage();

    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (chdir(dataDir) != 0) {
        std::perror(dataDir);
        return 1;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "frame_checksum: SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SpriteBase *base = SpriteBase_Create(SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_BPP);
    if (base == nullptr) {
        std::fprintf(stderr, "frame_checksum: no screen: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    std::srand(RANDOM_SEED);
    SpriteTestScene *scene = Scene_Create(base);
    Scene_Update(scene, 0);
    // A missing picture would leave every frame black and every build "identical".
    if (SpriteBase_GetImage(base, 0) == nullptr || Text_State()->ready == 0) {
        std::fprintf(stderr, "frame_checksum: check.png or ascii.bmp did not load from %s\n", dataDir);
        Scene_Destroy(scene);
        SpriteBase_Destroy(base);
        SDL_Quit();
        return 1;
    }

    InputState *input = Input_State();
    std::uint64_t sum = FNV_OFFSET;
    int onScreen = 1;
    char line[TEXT_LINE_SIZE];
    for (int frame = 1; frame <= frames; frame++) {
        PadButtons buttons = 0;
        if (frame % 2 == 1 && onScreen < shown) {
            buttons |= PAD_UP;
            onScreen++;
        }
        if (frame == 1 && rotate == 1)
            buttons |= PAD_BUTTON1;
        input->previous[0] = input->buttons[0];
        input->buttons[0] = buttons;
        Scene_Update(scene, frame);

        std::snprintf(line, sizeof line, "%d", frame + 1);
        Text_Print(line);
        Text_Print("Work Time : W00/D00/16");
        Text_Print("Frame Skip : 0");
        std::snprintf(line, sizeof line, "Key Input : %x", static_cast<unsigned>(buttons));
        Text_Print(line);

        // SpriteBase_Render's steps, with the pixels taken before the screen is cleared.
        SpriteBase_DrawSprites(base);
        Text_Flush(base);
        if (hash)
            sum = HashScreen(sum, base->screen);
        SDL_UpdateRect(base->screen, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
        SDL_FillRect(base->screen, nullptr, 0);
    }
    if (hash)
        std::printf("%016" PRIx64 "\n", sum);

    Scene_Destroy(scene);
    SpriteBase_Destroy(base);
    SDL_Quit();
    return 0;
}
