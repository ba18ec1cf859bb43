// SPRITEFW_VERBOSE: what is ignored silently by default is told once each when it is 1,
// nothing is told otherwise, and a value other than 0 or 1 is off and told in one line.
#include <spritefw/game.h>
#include <spritefw/sound.h>
#include <spritefw/text.h>
#include "report/report_internal.h"
#include "report/verbose_internal.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// The situations, each in a fresh working directory with the font and the picture.
void NoSoundList(SpriteBase *) {}
void MistypedLines(SpriteBase *)
{
    // Read again by a second start: each line is told once all the same.
    Sound_Quit();
    Sound_Init();
}
void MusicThatDoesNotLoad(SpriteBase *)
{
    Sound_PlayMusic(0);
    Sound_PlayMusic(0);
    Sound_PlayMusic(5);
    Sound_PlaySE(9);
}
void TextWithoutFont(SpriteBase *)
{
    Text_Print("a");
    Text_DrawString("b", 10, 10);
}
void TwentyOneLines(SpriteBase *)
{
    for (int i = 0; i < 22; i++)
        Text_Print("x");
}

int OffStep(void *data, int)
{
    SpriteBase *base = static_cast<SpriteBase *>(data);
    Sprite *gone = SpriteBase_GetSprite(base, 3);
    gone->x = 400; // right of the screen from the first step
    Sprite *turned = SpriteBase_GetSprite(base, 4);
    turned->x = -60; // its rectangle is off, the turned box still reaches the screen
    turned->angle = 45.0f;
    return 1;
}
void SpritesOffTheScreen(SpriteBase *base)
{
    SpriteBase_LoadImage(base, 0, "check.png");
    for (int slot : {3, 4, 5})
        Sprite_Show(SpriteBase_GetSprite(base, slot), base, 0); // 5 stays on the screen
    setenv("SPRITEFW_FIXED_STEP", "1", 1);
    setenv("SPRITEFW_QUIT_AFTER", "300", 1);
    FrameLoop_Run(base, OffStep, nullptr, base);
    unsetenv("SPRITEFW_FIXED_STEP");
    unsetenv("SPRITEFW_QUIT_AFTER");
}

struct VerboseCase {
    const char *name;
    const char *value;  // SPRITEFW_VERBOSE; null: unset
    bool font;
    const char *soundList; // null: none
    std::function<void(SpriteBase *)> action;
    std::vector<std::string> lines; // told, in order, each a piece of its line
};

void PrintTo(const VerboseCase &c, std::ostream *os) { *os << c.name; }

class VerboseTest : public testing::TestWithParam<VerboseCase> {};

TEST_P(VerboseTest, TellsWhatIsIgnoredOnceEachOnlyWhenAsked)
{
    const VerboseCase &c = GetParam();
    ScopedTempDir dir;
    std::filesystem::copy_file(Test_DataPath("check.png"), "check.png");
    std::filesystem::copy_file(Test_DataPath("jump.wav"), "jump.wav");
    if (c.font)
        std::filesystem::copy_file(Test_DataPath("ascii.bmp"), "ascii.bmp");
    if (c.soundList != nullptr)
        dir.write("sounddat.lst", c.soundList);
    if (c.value != nullptr)
        setenv("SPRITEFW_VERBOSE", c.value, 1);
    else
        unsetenv("SPRITEFW_VERBOSE");
    Report_ResetVerbose();
    Report_Reset();
    testing::internal::CaptureStderr();
    SpriteBase *base = SpriteBase_Start(320, 240, 16);
    if (base != nullptr)
        c.action(base);
    SpriteBase_Stop(base);
    const std::string err = testing::internal::GetCapturedStderr();
    unsetenv("SPRITEFW_VERBOSE");
    Report_ResetVerbose();
    ASSERT_NE(base, nullptr);

    std::vector<std::string> told;
    std::size_t start = 0;
    while (start < err.size()) {
        const std::size_t end = err.find('\n', start);
        const std::string line = err.substr(start, end - start);
        // What is told by default (a font that does not load) is not this variable's.
        if (line.find("cannot load font sheet") == std::string::npos)
            told.push_back(line);
        start = end == std::string::npos ? err.size() : end + 1;
    }
    ASSERT_EQ(told.size(), c.lines.size()) << err;
    for (std::size_t i = 0; i < told.size(); i++) {
        EXPECT_EQ(told[i].rfind("spritefw: ", 0), 0u) << told[i];
        EXPECT_NE(told[i].find(c.lines[i]), std::string::npos) << "line " << i << ": " << told[i];
    }
}

const char *MISTYPED = "# effects\n\nS000 jump.wav\nM0 music.ogg\nX001 a.wav\nS099 b.wav\nS00: jump.wav\nS01\n"
                       "M031 tune.mod\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, VerboseTest,
    testing::Values(
        VerboseCase{"NoSoundListTold", "1", true, nullptr, NoSoundList, {"no sound list \"sounddat.lst\""}},
        VerboseCase{"NoSoundListSilentByDefault", nullptr, true, nullptr, NoSoundList, {}},
        VerboseCase{"NoSoundListSilentWithZero", "0", true, nullptr, NoSoundList, {}},
        VerboseCase{"UnknownValueIsOffInOneLine", "yes", true, nullptr, NoSoundList, {"SPRITEFW_VERBOSE=yes ignored"}},
        VerboseCase{"MistypedLinesTold",
                    "1",
                    true,
                    MISTYPED,
                    MistypedLines,
                    {"sounddat.lst:4: \"M0 music.ogg\" skipped: slot \"0 m\" is not one of 000 to 031",
                     "sounddat.lst:5: \"X001 a.wav\" skipped: it starts with 'X'",
                     "sounddat.lst:6: \"S099 b.wav\" skipped: slot \"099\" is not one of 000 to 063",
                     "sounddat.lst:7: \"S00: jump.wav\": slot \"00:\" is not three digits; read as slot 10",
                     "sounddat.lst:8: \"S01\" skipped: too short"}},
        VerboseCase{"MistypedLinesSilentByDefault", nullptr, true, MISTYPED, MistypedLines, {}},
        VerboseCase{"MusicThatDoesNotLoad",
                    "1",
                    true,
                    "M000 gone.ogg\nS000 jump.wav\n",
                    MusicThatDoesNotLoad,
                    {"cannot load music \"gone.ogg\"", "music slot 5 played: the sound list names no music there",
                     "sound effect slot 9 played: no effect loaded there"}},
        // Music that does not load is told by default; the empty slots are not.
        VerboseCase{"EmptySlotsSilentByDefault", nullptr, true, "M000 gone.ogg\n", MusicThatDoesNotLoad, {"cannot load music \"gone.ogg\""}},
        VerboseCase{"TextWithoutFont", "1", false, "", TextWithoutFont, {"text is not shown: the font sheet \"ascii.bmp\""}},
        VerboseCase{"TwentyOneLines", "1", true, "", TwentyOneLines, {"more than 20 text lines"}},
        VerboseCase{"SpriteOffTheScreen", "1", true, "", SpritesOffTheScreen,
                    {"sprite 3 is shown but has been wholly off the screen for 120 frames"}},
        VerboseCase{"SpriteOffTheScreenSilentByDefault", nullptr, true, "", SpritesOffTheScreen, {}}),
    [](const testing::TestParamInfo<VerboseCase> &info) { return std::string(info.param.name); });

} // namespace
