// What the picture and font-sheet fuzz targets share: a hard check that libFuzzer reports as
// a crash, one dummy-driver display in a private working directory for the whole run, and a
// test that a surface is all zero.
#pragma once

#include <spritefw/sprite_base.h>

#include <SDL.h>
#include <cstdint>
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

void Fuzz_Finish()
{
    SpriteBase_Destroy(Base);
    SDL_Quit();
    std::error_code ignored;
    std::filesystem::remove_all(WorkDirectory, ignored);
}

// Makes the display in a fresh temporary directory named after PREFIX, which becomes the
// working directory: the targets write their input there as the file a game would read.
void Fuzz_Start(const char *prefix)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    Check(mkdtemp(pattern.data()) != nullptr);
    WorkDirectory = pattern;
    Check(chdir(WorkDirectory.c_str()) == 0);
    Check(SDL_Init(SDL_INIT_VIDEO) == 0);
    Base = SpriteBase_Create(SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_BPP);
    Check(Base != nullptr);
    std::atexit(Fuzz_Finish);
}

bool Fuzz_IsClear(const SDL_Surface *surface)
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
