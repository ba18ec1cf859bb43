#include "bench_scene.h"

#include "scene/scene.h"
#include "sprite/sprite_base.h"
#include "text/text.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

constexpr int FONT_CELLS = 16;
constexpr int GLYPH = 8;

std::string tempDir;

bool FileExists(const std::string &path)
{
    std::error_code ignored;
    return std::filesystem::is_regular_file(path, ignored);
}

// A font sheet of 16 x 16 cells, each glyph a different pattern of set pixels,
// so the overlay blits as much as it would with real glyphs.
bool WriteFontSheet(const std::string &path)
{
    SDL_Surface *sheet = SDL_CreateRGBSurface(SDL_SWSURFACE, FONT_CELLS * GLYPH, FONT_CELLS * GLYPH, 24, 0xff0000,
                                              0x00ff00, 0x0000ff, 0);
    if (sheet == nullptr)
        return false;
    for (int y = 0; y < sheet->h; y++) {
        Uint8 *row = static_cast<Uint8 *>(sheet->pixels) + y * sheet->pitch;
        for (int x = 0; x < sheet->w; x++) {
            const unsigned glyph = static_cast<unsigned>((y / GLYPH) * FONT_CELLS + x / GLYPH);
            const unsigned bit = static_cast<unsigned>((y % GLYPH) * GLYPH + x % GLYPH);
            const bool on = ((glyph * 2654435761u) >> (bit % 29)) & 1u;
            const Uint8 value = on ? 255 : 0;
            row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = value;
        }
    }
    const bool saved = SDL_SaveBMP(sheet, path.c_str()) == 0;
    SDL_FreeSurface(sheet);
    return saved;
}

} // namespace

int Bench_Start()
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 0;

    // The program reads its data from the working directory.
    const std::string dataDir = SPRITEFW_DATA_DIR;
    if (FileExists(dataDir + "/ascii.bmp"))
        return chdir(dataDir.c_str()) == 0;
    std::string pattern = (std::filesystem::temp_directory_path() / "spritefw-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        return 0;
    tempDir = pattern;
    if (FileExists(dataDir + "/check.png")) {
        std::error_code ignored;
        std::filesystem::copy_file(dataDir + "/check.png", tempDir + "/check.png", ignored);
    }
    return WriteFontSheet(tempDir + "/ascii.bmp") && chdir(tempDir.c_str()) == 0;
}

void Bench_Stop()
{
    if (!tempDir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(tempDir, ignored);
    }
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
    bench->base = SpriteBase_Create(BENCH_SCREEN_W, BENCH_SCREEN_H, 16);
    if (bench->base == nullptr) {
        std::free(bench);
        return nullptr;
    }
    std::srand(1);
    bench->scene = Scene_Create(bench->base);
    Scene_Update(bench->scene, 0);

    // Without the real picture, a generated one of the same size takes slot 0.
    SDL_Surface *picture = SpriteBase_GetImage(bench->base, 0);
    if (picture == nullptr && bench->base->images != nullptr) {
        picture = Bench_MakePicture(bench->base->screen->format);
        bench->base->images->slots[0] = picture;
        for (Mover &mover : bench->scene->movers)
            mover.sprite->image = picture;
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
