// The enlarged frame: the scaler against a reference that samples each output pixel back
// from the frame, each fast doubling this CPU runs against the plain loop on seeded random
// frames, and the sprite base opened for a larger screen (dummy video): factor, centring,
// black borders.
#include <spritefw/sprite_base.h>
#include "input/pad_map_internal.h"
#include "sprite/present_internal.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#if defined(__arm__)
#include <sys/auxv.h>
#endif

namespace {

constexpr std::uint16_t GUARD = 0xA5C3;

// Where an output pixel comes from: the frame pixel whose block covers it.
std::uint16_t ReferenceAt(const std::vector<std::uint16_t> &frame, int frameStride, int factor, int outX, int outY)
{
    return frame[static_cast<std::size_t>(outY / factor) * frameStride + outX / factor];
}

struct ScaleCase {
    int width;
    int height;
    int factor;
    int srcPadding; // pixels after each frame row
    int dstPadding; // pixels after each output row
    int dstOffset;  // pixels before the picture in the output buffer
};

void PrintTo(const ScaleCase &c, std::ostream *os)
{
    *os << c.width << "x" << c.height << " x" << c.factor << " pads " << c.srcPadding << "/" << c.dstPadding
        << " at +" << c.dstOffset;
}

class Scale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(Scale, EveryOutputPixelIsItsBlocksFramePixelAndNothingElseIsWritten)
{
    const ScaleCase c = GetParam();
    std::mt19937 random(2024u + static_cast<unsigned>(c.width * 7 + c.factor));
    const int srcStride = c.width + c.srcPadding;
    std::vector<std::uint16_t> frame(static_cast<std::size_t>(srcStride) * c.height);
    for (std::uint16_t &p : frame)
        p = static_cast<std::uint16_t>(random());
    const int outW = c.width * c.factor;
    const int outH = c.height * c.factor;
    const int dstStride = c.dstOffset + outW + c.dstPadding;
    for (bool plain : {false, true}) {
        std::vector<std::uint16_t> out(static_cast<std::size_t>(dstStride) * outH + 8, GUARD);
        (plain ? Present_Scale16Plain : Present_Scale16)(frame.data(), srcStride * 2, c.width, c.height,
                                                        out.data() + c.dstOffset, dstStride * 2, c.factor);
        int wrong = 0;
        for (int y = 0; y < outH; y++) {
            for (int x = 0; x < dstStride; x++) {
                const int inX = x - c.dstOffset;
                const std::uint16_t want = inX >= 0 && inX < outW ? ReferenceAt(frame, srcStride, c.factor, inX, y) : GUARD;
                wrong += out[static_cast<std::size_t>(y) * dstStride + x] != want;
            }
        }
        for (std::size_t i = static_cast<std::size_t>(dstStride) * outH; i < out.size(); i++)
            wrong += out[i] != GUARD;
        EXPECT_EQ(wrong, 0) << (plain ? "plain loop" : "fast path");
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Scale, ::testing::Values(
    ScaleCase{320, 240, 2, 0, 0, 0},   // the handheld's frame on 640 x 480
    ScaleCase{320, 240, 2, 0, 56, 56}, // centred on 752 x 560
    ScaleCase{320, 240, 3, 0, 80, 160},
    ScaleCase{320, 240, 1, 0, 0, 0},
    ScaleCase{320, 240, 4, 2, 0, 0},
    ScaleCase{16, 3, 2, 0, 0, 0},
    ScaleCase{128, 4, 2, 0, 0, 0},     // whole passes of 64 pixels, not the usual width
    ScaleCase{320, 8, 2, 0, 2, 0},     // output rows not a multiple of 32 bytes apart
    ScaleCase{32, 5, 2, 2, 2, 2},      // padded rows, still word-aligned
    ScaleCase{32, 5, 2, 0, 0, 1},      // an output that starts off a word boundary
    ScaleCase{17, 4, 2, 1, 0, 0},      // a width the fast path does not take
    ScaleCase{8, 2, 2, 0, 0, 0},
    ScaleCase{5, 3, 5, 1, 3, 1},
    ScaleCase{1, 1, 8, 0, 0, 0}));

// ---- each fast doubling of this CPU against the plain loop ----

struct DoublingCase {
    int width;
    int height;
    int srcOffset;  // pixels before the frame in its buffer (even: rows stay word-aligned)
    int srcPadding; // pixels after each frame row
    int dstOffset;  // pixels before the picture in the output buffer
    int dstPadding; // pixels after each output row
};

void PrintTo(const DoublingCase &c, std::ostream *os)
{
    *os << c.width << "x" << c.height << " at +" << c.srcOffset << "/+" << c.dstOffset << " pads " << c.srcPadding
        << "/" << c.dstPadding;
}

class Doubling : public ::testing::TestWithParam<DoublingCase> {};

TEST_P(Doubling, EachFastDoublingWritesWhatThePlainLoopWritesBitForBit)
{
    const DoublingCase c = GetParam();
    int count = 0;
    const PresentDoubling *doublings = Present_Doublings(&count);
    if (count == 0)
        GTEST_SKIP() << "no fast doubling on this CPU";
    std::mt19937 random(4049u + static_cast<unsigned>(c.width * 31 + c.height));
    const int srcStride = c.width + c.srcPadding;
    std::vector<std::uint16_t> frame(static_cast<std::size_t>(c.srcOffset) + static_cast<std::size_t>(srcStride) * c.height);
    for (std::uint16_t &p : frame)
        p = static_cast<std::uint16_t>(random());
    const int dstStride = c.dstOffset + 2 * c.width + c.dstPadding;
    const std::size_t outSize = static_cast<std::size_t>(dstStride) * 2 * c.height + 40;
    std::vector<std::uint16_t> want(outSize, GUARD);
    Present_Scale16Plain(frame.data() + c.srcOffset, srcStride * 2, c.width, c.height, want.data() + c.dstOffset,
                         dstStride * 2, 2);
    for (int i = 0; i < count; i++) {
        std::vector<std::uint16_t> out(outSize, GUARD);
        doublings[i].run(frame.data() + c.srcOffset, srcStride * 2, c.width, c.height, out.data() + c.dstOffset,
                         dstStride * 2);
        std::size_t first = 0;
        while (first < outSize && out[first] == want[first])
            first++;
        EXPECT_EQ(first, outSize) << doublings[i].name << ": first difference at pixel " << first << " (row "
                                  << first / dstStride << ", column " << first % dstStride << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Doubling, ::testing::Values(
    DoublingCase{320, 240, 0, 0, 0, 0},    // the handheld's frame on 640 x 480
    DoublingCase{320, 240, 0, 0, 56, 56},  // centred on 752 x 560
    DoublingCase{16, 3, 0, 0, 0, 0},       // one step a row
    DoublingCase{48, 4, 0, 0, 0, 0},       // a half pass left at the end of each row
    DoublingCase{336, 3, 0, 0, 0, 0},
    DoublingCase{128, 4, 0, 0, 0, 0},      // whole passes of 64 pixels, not the usual width
    DoublingCase{320, 6, 2, 0, 0, 2},      // rows off vector boundaries, output rows 4 bytes over
    DoublingCase{32, 5, 2, 2, 2, 2},       // padded rows, still word-aligned
    DoublingCase{64, 3, 6, 10, 4, 6}));

TEST(DoublingList, TheCpuKindsOwnDoublingIsBuiltIn)
{
    int count = 0;
    const PresentDoubling *doublings = Present_Doublings(&count);
    std::string names;
    for (int i = 0; i < count; i++)
        names += std::string(doublings[i].name) + " ";
#if defined(__x86_64__)
    // Every x86-64 CPU has SSE2.
    EXPECT_NE(names.find("sse2 "), std::string::npos) << names;
#elif defined(__aarch64__)
    EXPECT_EQ(names, "neon ");
#elif defined(__arm__) && defined(__ARM_PCS_VFP)
    // Hard-float builds carry the NEON doubling whatever their compiler, for CPUs that have NEON.
    if ((getauxval(AT_HWCAP) & HWCAP_ARM_NEON) == 0)
        GTEST_SKIP() << "this CPU has no NEON";
    EXPECT_EQ(names, "neon ");
#else
    GTEST_SKIP() << "the doublings of this CPU depend on what it reports at run time";
#endif
}

TEST(ScaleFit, LargestWholeFactorThatFits)
{
    const struct {
        int w, h, factor;
    } screens[] = {{640, 480, 2}, {720, 720, 2}, {752, 560, 2}, {1024, 768, 3}, {1280, 720, 3},
                   {320, 240, 1}, {319, 240, 1}, {0, 0, 1},      {1920, 1080, 4}, {960, 2000, 3}};
    for (const auto &s : screens)
        EXPECT_EQ(Present_FitFactor(320, 240, s.w, s.h), s.factor) << s.w << "x" << s.h;
}

// ---- the sprite base on a larger display ----

struct ScreenCase {
    int width;
    int height;
    int request; // a factor, or PRESENT_AUTO
    int factor;
    int lines;   // said on standard error
};

void PrintTo(const ScreenCase &c, std::ostream *os)
{
    *os << c.width << "x" << c.height << " asked " << c.request;
}

class Screens : public ::testing::TestWithParam<ScreenCase> {
protected:
    void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
    void TearDown() override
    {
        PadMap_Reset();
        Present_Request(0);
        SDL_Quit();
    }
};

// Lines about the scale (a missing font sheet in the test's directory says its own).
int Lines(const std::string &text)
{
    int n = 0;
    for (std::size_t at = text.find("SPRITEFW_SCALE"); at != std::string::npos; at = text.find("SPRITEFW_SCALE", at + 1))
        n++;
    return n;
}

TEST_P(Screens, TheGameKeepsItsScreenAndTheFrameShowsEnlargedAndCentredInBlack)
{
    const ScreenCase c = GetParam();
    ScopedTempDir dir;
    const std::string map = dir.write("screen.map", "screen " + std::to_string(c.width) + " " + std::to_string(c.height) + "\n");
    ASSERT_TRUE(PadMap_Choose(map.c_str()));
    Present_Request(c.request);
    ::testing::internal::CaptureStderr();
    SpriteBase *base = SpriteBase_Create(320, 240, 16);
    const std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(Lines(said), c.lines) << said;
    SDL_Surface *screen = base->screen;
    EXPECT_EQ(screen->w, 320);
    EXPECT_EQ(screen->h, 240);
    EXPECT_EQ(screen->format->BitsPerPixel, 16);
    EXPECT_EQ(Present_Factor(), c.factor);
    SDL_Surface *display = Present_Display();
    ASSERT_NE(display, nullptr);
    const int displayW = c.request == PRESENT_AUTO ? c.width : 320 * c.factor;
    const int displayH = c.request == PRESENT_AUTO ? c.height : 240 * c.factor;
    ASSERT_EQ(display->w, displayW);
    ASSERT_EQ(display->h, displayH);

    // Junk on the display first: the borders must come out black all the same.
    SDL_FillRect(display, nullptr, 0xFFFF);
    std::mt19937 random(77);
    std::vector<Uint16> frame(320 * 240);
    for (int y = 0; y < 240; y++) {
        for (int x = 0; x < 320; x++) {
            frame[y * 320 + x] = static_cast<Uint16>(random());
            Test_SetPixel16(screen, x, y, frame[y * 320 + x]);
        }
    }
    SpriteBase_Render(base);
    const int left = (displayW - 320 * c.factor) / 2;
    const int top = (displayH - 240 * c.factor) / 2;
    int wrong = 0;
    for (int y = 0; y < displayH; y++) {
        for (int x = 0; x < displayW; x++) {
            const int fx = x - left;
            const int fy = y - top;
            const bool inside = fx >= 0 && fy >= 0 && fx < 320 * c.factor && fy < 240 * c.factor;
            const Uint16 want = inside ? frame[(fy / c.factor) * 320 + fx / c.factor] : 0;
            wrong += Test_GetPixel16(display, x, y) != want;
        }
    }
    EXPECT_EQ(wrong, 0);
    // The game's screen is cleared for the next frame as always.
    EXPECT_EQ(Test_GetPixel16(screen, 100, 100), 0);
    SpriteBase_Destroy(base);
}

INSTANTIATE_TEST_SUITE_P(Table, Screens, ::testing::Values(
    ScreenCase{640, 480, PRESENT_AUTO, 2, 0}, ScreenCase{720, 720, PRESENT_AUTO, 2, 0},
    ScreenCase{752, 560, PRESENT_AUTO, 2, 0}, ScreenCase{1024, 768, PRESENT_AUTO, 3, 0},
    ScreenCase{1280, 720, PRESENT_AUTO, 3, 0}, ScreenCase{400, 300, PRESENT_AUTO, 1, 0},
    // A factor asked for: a window of that size, or the largest that fits, said in one line.
    ScreenCase{1280, 1024, 3, 3, 0}, ScreenCase{1280, 1024, 2, 2, 0}, ScreenCase{640, 480, 3, 2, 1},
    ScreenCase{1024, 768, 8, 3, 1}));

class PlainScreens : public Screens {};

TEST_F(PlainScreens, NoRequestOrNoRoomKeepsThePlainScreen)
{
    ScopedTempDir dir;
    const struct {
        const char *map; // null: no map
        int request;
        int lines;
    } cases[] = {{nullptr, 0, 0}, {nullptr, 1, 0}, {"screen 320 240\n", PRESENT_AUTO, 0},
                 {"screen 300 200\n", PRESENT_AUTO, 0}, {"screen 300 200\n", 2, 1}};
    for (const auto &c : cases) {
        PadMap_Reset();
        if (c.map != nullptr) {
            ASSERT_TRUE(PadMap_Choose(dir.write("s.map", c.map).c_str()));
        }
        Present_Request(c.request);
        ::testing::internal::CaptureStderr();
        SpriteBase *base = SpriteBase_Create(320, 240, 16);
        const std::string said = ::testing::internal::GetCapturedStderr();
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(Lines(said), c.lines) << said;
        EXPECT_EQ(Present_Factor(), 1);
        EXPECT_EQ(Present_Display(), nullptr);
        EXPECT_EQ(base->screen, SDL_GetVideoSurface());
        EXPECT_EQ(base->screen->w, 320);
        SpriteBase_Destroy(base);
    }
}

TEST_F(PlainScreens, ARequestServesOneScreenOnly)
{
    Present_Request(2);
    SpriteBase *first = SpriteBase_Create(320, 240, 16);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Present_Factor(), 2);
    SpriteBase_Destroy(first);
    SpriteBase *second = SpriteBase_Create(320, 240, 16);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Present_Factor(), 1);
    EXPECT_EQ(second->screen, SDL_GetVideoSurface());
    SpriteBase_Destroy(second);
}

} // namespace
