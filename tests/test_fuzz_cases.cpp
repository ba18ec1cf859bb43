// The inputs the picture and font-sheet fuzz targets found faults with (fuzz/cases/), and
// files cut the same way: each is refused like a file that does not load, with its one
// report line, and the display goes on drawing.
#include <spritefw/sprite_base.h>
#include <spritefw/text.h>
#include "report/report_internal.h"
#include "text/text_state_internal.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A kept picture-target input without its sprite records: one count byte (1 + byte % 4
// records of 40 bytes) and then the picture file.
std::string PictureOfInput(const std::string &input)
{
    const std::size_t header = 1 + (1 + static_cast<unsigned char>(input.at(0)) % 4) * 40;
    return input.substr(header);
}

// A black 24-bit BMP of the given header sides (negative height: top-down rows).
std::string Bmp24(std::int32_t width, std::int32_t height)
{
    const std::uint32_t stride = (static_cast<std::uint32_t>(width < 0 ? 0 : width) * 3 + 3) / 4 * 4;
    const std::uint32_t rows = static_cast<std::uint32_t>(height < 0 ? -height : height);
    std::string file = "BM";
    const auto put = [&file](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; i++)
            file += static_cast<char>((value >> (8 * i)) & 0xff);
    };
    put(54 + stride * rows, 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(static_cast<std::uint32_t>(width), 4);
    put(static_cast<std::uint32_t>(height), 4);
    put(1, 2);
    put(24, 2);
    put(0, 4);
    put(stride * rows, 4);
    put(2835, 4);
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    return file + std::string(stride * rows, '\0');
}

class FuzzCaseTest : public testing::Test {
protected:
    void SetUp() override
    {
        Report_Reset();
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    void TearDown() override { SDL_Quit(); }
    ScopedTempDir dir;
};

struct PictureCase {
    const char *name;
    std::string file;   // the picture file's bytes
    const char *reason; // the report's reason, "" when the SDL at hand words it; null: it loads
};

TEST_F(FuzzCaseTest, BrokenPicturesLeaveBothSlotsEmptyWithOneLine)
{
    const std::string png = ReadFile(Test_DataPath("check.png"));
    ASSERT_GT(png.size(), 100u);
    const PictureCase cases[] = {
        {"bmp-12289-bits-no-palette",
         PictureOfInput(ReadFile(Test_DataPath("../fuzz/cases/picture/bmp-12289-bits-no-palette"))), ""},
        {"png-truncated-in-trns-loops",
         PictureOfInput(ReadFile(Test_DataPath("../fuzz/cases/picture/png-truncated-in-trns-loops"))),
         "truncated PNG"},
        {"signature only", png.substr(0, 8), "truncated PNG"},
        {"header cut", png.substr(0, 20), "truncated PNG"},
        {"data cut", png.substr(0, png.size() / 2), "truncated PNG"},
        {"without IEND", png.substr(0, png.size() - 12), "truncated PNG"},
        {"bmp-256-by-minus-2-to-the-28",
         PictureOfInput(ReadFile(Test_DataPath("../fuzz/cases/picture/bmp-256-by-minus-2-to-the-28"))),
         "BMP wider or higher than 8192 pixels"},
        {"BMP 8193 wide", Bmp24(8193, 1), "BMP wider or higher than 8192 pixels"},
        {"BMP 8193 high, top-down", Bmp24(1, -8193), "BMP wider or higher than 8192 pixels"},
        {"BMP of negative width", Bmp24(-4, 4), "BMP wider or higher than 8192 pixels"},
        {"BMP 8192 wide", Bmp24(8192, 1), nullptr},
        {"BMP 8192 high, top-down", Bmp24(1, -8192), nullptr},
        {"whole", png, nullptr},
        {"with bytes after IEND", png + "trailing", nullptr},
    };
    for (const PictureCase &c : cases) {
        SCOPED_TRACE(c.name);
        Report_Reset();
        dir.write("picture", c.file);
        SpriteBase *base = SpriteBase_Create(320, 240, 16);
        ASSERT_NE(base, nullptr);
        CaptureStderr();
        SpriteBase_LoadImage(base, 0, "picture");
        SpriteBase_LoadImageRaw(base, 1, "picture");
        for (int slot = 0; slot < 2; slot++) {
            Sprite *sprite = SpriteBase_GetSprite(base, slot);
            Sprite_SetImage(sprite, slot, SpriteBase_GetImage(base, slot));
            sprite->visible = 1;
            sprite->w = 64;
            sprite->h = 64;
            sprite->angle = 30.0f * static_cast<float>(slot);
        }
        SpriteBase_Render(base);
        const std::string err = GetCapturedStderr();
        const bool loaded = c.reason == nullptr;
        EXPECT_EQ(SpriteBase_GetImage(base, 0) != nullptr, loaded);
        EXPECT_EQ(SpriteBase_GetImage(base, 1) != nullptr, loaded);
        SpriteBase_Destroy(base);
        if (loaded) {
            EXPECT_EQ(err, "");
            continue;
        }
        // The converting and the raw load fail alike; the second says nothing more.
        const std::string line = "spritefw: cannot load picture \"picture\" (working directory " + dir.path() + "): ";
        EXPECT_EQ(err.rfind(line, 0), 0u) << err;
        EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
        if (c.reason[0] != '\0') {
            EXPECT_EQ(err, line + c.reason + "\n");
        }
    }
}

struct FontCase {
    const char *file;   // in fuzz/cases/font/
    const char *reason; // the report's reason; "" when the SDL at hand words it
};

TEST_F(FuzzCaseTest, BrokenFontSheetsLeaveTheOverlayOffWithOneLine)
{
    // Classic SDL 1.2 gives a sheet without a palette for the first, which is refused; SDL 2's
    // loader refuses the file itself, in its own words. The second never reaches a loader.
    const FontCase cases[] = {
        {"bmp-6148-bits-no-palette", ""},
        {"bmp-256-by-minus-2-to-the-28", "BMP wider or higher than 8192 pixels"},
    };
    for (const FontCase &c : cases) {
        SCOPED_TRACE(c.file);
        Report_Reset();
        dir.write("ascii.bmp", ReadFile(Test_DataPath(std::string("../fuzz/cases/font/") + c.file)));
        CaptureStderr();
        SpriteBase *base = SpriteBase_Create(320, 240, 16);
        ASSERT_NE(base, nullptr);
        Text_Print("ABC");
        SpriteBase_Render(base);
        const std::string err = GetCapturedStderr();
        EXPECT_EQ(Text_State()->ready, 0);
        EXPECT_EQ(Text_State()->font, nullptr);
        SpriteBase_Destroy(base);
        const std::string line =
            "spritefw: cannot load font sheet \"ascii.bmp\" (working directory " + dir.path() + "): ";
        EXPECT_EQ(err.rfind(line, 0), 0u) << err;
        EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
        if (c.reason[0] != '\0') {
            EXPECT_EQ(err, line + c.reason + "\n");
        }
    }
}

} // namespace
