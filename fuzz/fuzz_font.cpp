// libFuzzer target: the input is the font sheet (ascii.bmp) the text overlay starts with;
// lines holding every byte value from 1 to 255 are printed and flushed over two frames, and
// the overlay must be clear after each flush.
#include <spritefw/sprite_base.h>
#include <spritefw/text.h>
#include "text/text_internal.h"
#include "text/text_state.h"

#include <SDL.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr int SCREEN_WIDTH = 320;
constexpr int SCREEN_HEIGHT = 240;
constexpr int SCREEN_BPP = 16;

SpriteBase *Base = nullptr;
std::string WorkDirectory;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void Finish()
{
    SpriteBase_Destroy(Base);
    SDL_Quit();
    std::error_code ignored;
    std::filesystem::remove_all(WorkDirectory, ignored);
}

bool IsClear(const SDL_Surface *surface)
{
    // memcmp against a zero row: a byte loop here would cost more than the frame.
    static const std::uint8_t zeros[4 * 1024] = {};
    const std::size_t rowBytes = static_cast<std::size_t>(surface->w) * surface->format->BytesPerPixel;
    Check(rowBytes <= sizeof zeros);
    for (int y = 0; y < surface->h; y++) {
        if (std::memcmp(static_cast<const std::uint8_t *>(surface->pixels) + y * surface->pitch, zeros, rowBytes) != 0)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string pattern = (std::filesystem::temp_directory_path() / "font-fuzz-XXXXXX").string();
    Check(mkdtemp(pattern.data()) != nullptr);
    WorkDirectory = pattern;
    Check(chdir(WorkDirectory.c_str()) == 0);
    Check(SDL_Init(SDL_INIT_VIDEO) == 0);
    // One display for the run; each input restarts only the overlay, as SpriteBase_Create does.
    Base = SpriteBase_Create(SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_BPP);
    Check(Base != nullptr);
    std::atexit(Finish);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::FILE *file = std::fopen("ascii.bmp", "wb");
    Check(file != nullptr);
    Check(std::fwrite(data, 1, size, file) == size);
    Check(std::fclose(file) == 0);

    Text_Quit();
    Text_Init(Base, SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_BPP);
    // Every byte value but the terminator, in lines of at most 127: 1-127, 128-254, 255.
    char lines[3][TEXT_LINE_SIZE] = {};
    for (int c = 1; c <= 255; c++)
        lines[(c - 1) / (TEXT_LINE_SIZE - 1)][(c - 1) % (TEXT_LINE_SIZE - 1)] = static_cast<char>(c);
    for (int frame = 0; frame < 2; frame++) {
        // The second frame prints fewer, shorter lines over what the first one left.
        for (int i = frame; i < 3; i++)
            Text_Print(lines[i]);
        Text_DrawString(lines[frame], SCREEN_WIDTH - 20, SCREEN_HEIGHT - 4);
        SpriteBase_Render(Base);
        const TextOverlay *overlay = Text_State();
        // A module without a font keeps its queue; one that draws empties it and its overlay.
        if (overlay->ready) {
            Check(overlay->lineCount == 0);
            Check(IsClear(overlay->overlay));
        }
        Check(IsClear(Base->screen));
    }
    return 0;
}
