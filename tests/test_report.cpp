// Load failures on standard error: one line per file naming it, the working directory and
// SDL's reason, said once however often the load is retried.
#include <spritefw/sound.h>
#include <spritefw/sprite_base.h>
#include "report/report_internal.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <string>
#include <vector>

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

int Count(const std::string &text, const std::string &part)
{
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        n++;
    return n;
}

class ReportTest : public testing::Test {
protected:
    void SetUp() override
    {
        Report_Reset();
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO), 0) << SDL_GetError();
    }
    void TearDown() override { SDL_Quit(); }
    ScopedTempDir dir;
};

// SDL's own reason for a file that does not open; SDLs word it differently.
std::string OpenFailure(const char *name)
{
    SDL_ClearError();
    SDL_RWops *file = SDL_RWFromFile(name, "rb");
    EXPECT_EQ(file, nullptr) << name;
    if (file != nullptr)
        SDL_RWclose(file);
    return SDL_GetError();
}

TEST_F(ReportTest, MissingPictureIsToldOnceWithFolderAndReason)
{
    const std::string noPicture = OpenFailure("missing.png");
    const std::string noFont = OpenFailure("ascii.bmp");
    ASSERT_NE(noPicture.find("missing.png"), std::string::npos) << noPicture;
    CaptureStderr();
    SpriteBase *base = SpriteBase_Create(320, 240, 16); // no ascii.bmp here either
    ASSERT_NE(base, nullptr);
    for (int i = 0; i < 3; i++)
        SpriteBase_LoadImage(base, 0, "missing.png");
    SpriteBase_LoadImageRaw(base, 1, "missing.png");
    SpriteBase_Destroy(base);
    const std::string err = GetCapturedStderr();
    EXPECT_EQ(Count(err, "\n"), 2) << err;
    EXPECT_EQ(Count(err, "spritefw: cannot load picture \"missing.png\" (working directory " + dir.path() +
                             "): " + noPicture + "\n"), 1) << err;
    EXPECT_EQ(Count(err, "spritefw: cannot load font sheet \"ascii.bmp\" (working directory " + dir.path() +
                             "): " + noFont + "\n"), 1) << err;
}

TEST_F(ReportTest, EachFailingFileHasItsOwnLineAndResetForgetsThem)
{
    dir.write("bad.png", "not a picture");
    SpriteBase *base = SpriteBase_Create(320, 240, 16);
    ASSERT_NE(base, nullptr);
    CaptureStderr();
    SpriteBase_LoadImage(base, 0, "bad.png");
    SpriteBase_LoadImage(base, 1, "other.png");
    SpriteBase_LoadImage(base, 2, "bad.png");
    Report_Reset();
    SpriteBase_LoadImage(base, 3, "bad.png");
    const std::string err = GetCapturedStderr();
    SpriteBase_Destroy(base);
    EXPECT_EQ(Count(err, "\"bad.png\""), 2) << err;
    EXPECT_EQ(Count(err, "\"other.png\""), 1) << err;
    EXPECT_EQ(Count(err, "): Unsupported image format\n"), 2) << err;
}

TEST_F(ReportTest, PictureThatLoadsSaysNothing)
{
    // A picture, and a font sheet (any BMP will do), both loadable.
    SDL_Surface *picture = SDL_CreateRGBSurface(SDL_SWSURFACE, 8, 8, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    ASSERT_NE(picture, nullptr);
    const bool saved = SDL_SaveBMP(picture, "good.bmp") == 0 && SDL_SaveBMP(picture, "ascii.bmp") == 0;
    SDL_FreeSurface(picture);
    ASSERT_TRUE(saved);
    CaptureStderr();
    SpriteBase *base = SpriteBase_Create(320, 240, 16);
    ASSERT_NE(base, nullptr);
    SpriteBase_LoadImage(base, 0, "good.bmp");
    EXPECT_NE(SpriteBase_GetImage(base, 0), nullptr);
    SpriteBase_Destroy(base);
    EXPECT_EQ(GetCapturedStderr(), "");
}

// Effects the list names are reported when they cannot be decoded; the list itself is optional.
TEST_F(ReportTest, SoundListEffectsThatDoNotDecode)
{
    struct Case {
        const char *list;                  // null: no sounddat.lst at all
        std::vector<std::string> expected; // the report lines, working directory left out
    };
    const std::vector<Case> cases = {
        {nullptr, {}},
        {"S000 nothing.wav\nS001 nothing.wav\n", {"sound effect \"nothing.wav\"", "Couldn't open nothing.wav"}},
        {"S000 noise.wav\nM000 also-missing.ogg\n", {"sound effect \"noise.wav\"", "Unrecognized sound file type"}},
    };
    dir.write("noise.wav", "not a sound at all");
    for (const Case &c : cases) {
        Report_Reset();
        std::remove("sounddat.lst");
        if (c.list != nullptr)
            dir.write("sounddat.lst", c.list);
        CaptureStderr();
        Sound_Init();
        Sound_Quit();
        const std::string err = GetCapturedStderr();
        SCOPED_TRACE(c.list != nullptr ? c.list : "(no list)");
        if (c.expected.empty()) {
            EXPECT_EQ(err, "");
            continue;
        }
        EXPECT_EQ(Count(err, "\n"), 1) << err; // one line, once, and music is not opened
        for (const std::string &part : c.expected)
            EXPECT_EQ(Count(err, part), 1) << err;
        EXPECT_EQ(Count(err, "(working directory " + dir.path() + ")"), 1) << err;
    }
}

} // namespace
