// Debug text overlay: queueing, font cells, the covered-rectangle copy and failed start-up.
#include <spritefw/frame_loop.h>
#include <spritefw/sprite_base.h>
#include <spritefw/text.h>
#include "test_support.h"
#include "text/text_state_internal.h"
#include "text/text_internal.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Screen contents before a flush, standing for what the sprites drew. No cell colour uses it.
constexpr Uint16 BACKGROUND = 0x1234;
// Left on the overlay by a test to see which part of it reaches the screen.
constexpr Uint16 LEFTOVER = 0x0f0f;

// Every cell of a fixture sheet is one solid colour that names its byte value.
Uint16 CellColour(unsigned code)
{
    // The top bit keeps code 0 from becoming black, the colour key, and sets the cells apart from
    // BACKGROUND and LEFTOVER. The code fills the low eight bits: 'A' (65) gives 0x8041.
    return static_cast<Uint16>(0x8000 | code);
}

using CellPixel = std::function<Uint16(unsigned code, int x, int y)>;

Uint16 SolidCell(unsigned code, int, int)
{
    return CellColour(code);
}

// Writes ./ascii.bmp: a w x h sheet of 8 x 8 cells, 16 per row, each pixel given by pixel().
void WriteSheet(int width, int height, const CellPixel &pixel = SolidCell)
{
    // The masks describe 5-6-5 pixels without alpha.
    SDL_Surface *sheet = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 16, 0xf800, 0x07e0, 0x001f, 0);
    ASSERT_NE(sheet, nullptr);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            // Codes count 16 cells per row whatever the sheet's width. Pixel (20, 9) is in column
            // 2 of row 1, so its code is 18 and its place in the cell is (4, 1). A sheet 64 pixels
            // wide therefore holds just codes whose low hex digit is 0 to 7.
            const unsigned code = static_cast<unsigned>((y / 8) * 16 + x / 8);
            Test_SetPixel16(sheet, x, y, pixel(code, x % 8, y % 8));
        }
    // The file goes to the working directory, which the fixture's ScopedTempDir has already
    // changed. A failed ASSERT here leaves this helper, not the test that called it.
    ASSERT_EQ(SDL_SaveBMP(sheet, "ascii.bmp"), 0);
    SDL_FreeSurface(sheet);
}

// An expected screen image.
struct Picture {
    int width;
    int height;
    // Stored row by row: the pixel (x, y) is at y * width + x.
    std::vector<Uint16> pixels;

    Picture(int w, int h, Uint16 fill) : width(w), height(h), pixels(static_cast<std::size_t>(w * h), fill) {}
    void Set(int x, int y, Uint16 value)
    {
        // Points outside the picture are dropped. Rect and Line rely on this, so a test may
        // describe cells that hang over an edge and get the clipped result.
        if (x >= 0 && y >= 0 && x < width && y < height)
            pixels[static_cast<std::size_t>(y * width + x)] = value;
    }
    void Rect(int x0, int y0, int w, int h, Uint16 value)
    {
        for (int y = y0; y < y0 + h; y++)
            for (int x = x0; x < x0 + w; x++)
                Set(x, y, value);
    }
    // The line as a sheet of solid cells draws it; `shown` says which byte values have a cell.
    void Line(const std::string &text, int row, const std::function<bool(unsigned)> &shown = [](unsigned) { return true; })
    {
        for (std::size_t k = 0; k < text.size(); k++) {
            // Through unsigned char, bytes from 0x80 up stay 128 to 255 instead of turning
            // negative where char is signed.
            const unsigned code = static_cast<unsigned char>(text[k]);
            if (shown(code))
                Rect(8 * static_cast<int>(k), 8 * row, 8, 8, CellColour(code));
        }
    }
};

// Writes the pixels directly, so neither the surface's clip rectangle nor its colour key has an
// effect here.
void FillSurface(SDL_Surface *surface, Uint16 value)
{
    for (int y = 0; y < surface->h; y++)
        for (int x = 0; x < surface->w; x++)
            Test_SetPixel16(surface, x, y, value);
}

::testing::AssertionResult SurfaceIs(SDL_Surface *surface, const Picture &expected)
{
    // The size is compared first because the pixel loop below indexes the expected picture with
    // the surface's coordinates.
    if (surface->w != expected.width || surface->h != expected.height)
        return ::testing::AssertionFailure() << "size " << surface->w << "x" << surface->h;
    int wrong = 0;
    std::ostringstream first;
    for (int y = 0; y < surface->h; y++)
        for (int x = 0; x < surface->w; x++) {
            const Uint16 got = Test_GetPixel16(surface, x, y);
            const Uint16 want = expected.pixels[static_cast<std::size_t>(y * expected.width + x)];
            // The counter moves on a mismatch only, as && skips it otherwise. Each wrong pixel is
            // counted, but just the first five are written out.
            if (got != want && wrong++ < 5)
                first << " (" << x << "," << y << ") is 0x" << std::hex << got << " not 0x" << want << std::dec;
        }
    if (wrong == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " pixels differ:" << first.str();
}

::testing::AssertionResult SurfaceIsAll(SDL_Surface *surface, Uint16 value)
{
    return SurfaceIs(surface, Picture(surface->w, surface->h, value));
}

class TextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        // The overlay state outlives a single test, so it is zeroed to give each one an empty
        // queue, a ready flag of 0 and null surfaces.
        std::memset(Text_State(), 0, sizeof(TextOverlay));
    }
    void TearDown() override
    {
        // The base holds the display's surface, so it is destroyed while SDL is still running.
        SpriteBase_Destroy(base);
        SDL_Quit();
    }
    // Opens the display, which starts the overlay from ./ascii.bmp.
    void Start(int width = 320, int height = 240)
    {
        // A test that wants a working overlay has to call WriteSheet before Start, because the
        // sheet is read during this call.
        base = SpriteBase_Create(width, height, 16);
        ASSERT_NE(base, nullptr);
        ASSERT_NE(base->screen, nullptr);
        // Painted after the display is open, so that a later difference from BACKGROUND comes from
        // the text module or from the test itself.
        FillSurface(base->screen, BACKGROUND);
    }
    SDL_Surface *Screen() const { return base->screen; }

    // As a member it is built before SetUp and destroyed after TearDown, so the whole test,
    // including the display's shutdown, runs inside the temporary directory.
    ScopedTempDir dir;
    SpriteBase *base = nullptr;
};

TEST_F(TextTest, StartConvertsSheetToScreenFormatAndKeysBlackOnSheetAndOverlay)
{
    WriteSheet(128, 128);
    Start();
    const TextOverlay *s = Text_State();
    ASSERT_EQ(s->ready, 1);
    EXPECT_EQ(s->lineCount, 0);
    const SDL_PixelFormat *screen = Screen()->format;
    // Font and overlay need the screen's masks and the same key, 0, for black pixels to be left
    // out at both the glyph blit and the copy to the screen.
    for (SDL_Surface *surface : {s->font, s->overlay}) {
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(surface->format->BitsPerPixel, 16);
        EXPECT_EQ(surface->format->Rmask, screen->Rmask);
        EXPECT_EQ(surface->format->Gmask, screen->Gmask);
        EXPECT_EQ(surface->format->Bmask, screen->Bmask);
        EXPECT_TRUE(surface->flags & SDL_SRCCOLORKEY);
        EXPECT_EQ(surface->format->colorkey, 0u);
    }
    EXPECT_EQ(s->font->w, 128);
    EXPECT_EQ(s->font->h, 128);
    // The cell colours survive the file and the conversion unchanged.
    EXPECT_EQ(Test_GetPixel16(s->font, 8 * ('A' % 16) + 3, 8 * ('A' / 16) + 5), CellColour('A'));
    // Code 255 sits in column 15 of row 15, so this reads (127, 127), the sheet's very last pixel.
    EXPECT_EQ(Test_GetPixel16(s->font, 8 * 15 + 7, 8 * 15 + 7), CellColour(255));
    EXPECT_EQ(s->overlay->w, 320);
    EXPECT_EQ(s->overlay->h, 240);
    EXPECT_TRUE(SurfaceIsAll(s->overlay, 0));

    // The overlay takes the size it is asked for, not the screen's.
    Text_Quit();
    // The pointer s is still good after Text_Quit, since it refers to the module's state object
    // and not to something the start allocated.
    EXPECT_EQ(s->ready, 0);
    EXPECT_EQ(s->font, nullptr);
    EXPECT_EQ(s->overlay, nullptr);
    // Starting again on the same base shows that a quit leaves the module able to start, here with
    // a size unlike the 320 x 240 screen.
    Text_Init(base, 100, 50, 16);
    ASSERT_EQ(s->ready, 1);
    EXPECT_EQ(s->overlay->w, 100);
    EXPECT_EQ(s->overlay->h, 50);
}

TEST_F(TextTest, TwentyFirstLineOfAFrameIsDropped)
{
    WriteSheet(128, 128);
    Start();
    std::vector<std::string> lines;
    // Gives "Aa", "Bb" and so on up to "Uu". All differ, so the checks can tell that it is the
    // last line that is lost and not an earlier one overwritten.
    for (int i = 0; i < 21; i++)
        lines.push_back({static_cast<char>('A' + i), static_cast<char>('a' + i)});
    for (const std::string &line : lines)
        Text_Print(line.c_str());
    ASSERT_EQ(Text_State()->lineCount, 20);
    EXPECT_STREQ(Text_State()->lines[0], "Aa");
    EXPECT_STREQ(Text_State()->lines[19], "Tt");

    Text_Flush(base);
    Picture expected(320, 240, BACKGROUND);
    // "Tt" is the last line expected, on pixel rows 152 to 159. The row below must still be
    // background, which it would not be if "Uu" had been kept.
    for (int i = 0; i < 20; i++)
        expected.Line(lines[static_cast<std::size_t>(i)], i);
    EXPECT_TRUE(SurfaceIs(Screen(), expected));
    EXPECT_EQ(Text_State()->lineCount, 0);
}

TEST_F(TextTest, LongTextIsCutTo127CharactersAndShortTextZeroPadsItsSlot)
{
    WriteSheet(128, 128);
    Start(1040, 16); // wide enough to show all 127 characters and where the 128th would be
    std::string text;
    // Cycles through codes 33 to 122, which avoids the zero byte that would end the string early.
    // The 128th character is 33 + 37 = 70, an 'F', and would show at x = 1016 if it were drawn.
    for (int k = 0; k < 130; k++)
        text += static_cast<char>(33 + k % 90);
    Text_Print(text.c_str());
    // The pointer is kept across the flush on purpose: the queue starts again at slot 0, so the
    // next Text_Print writes to this same slot.
    const char *slot = Text_State()->lines[0];
    ASSERT_EQ(std::strlen(slot), 127u);
    EXPECT_EQ(std::string(slot), text.substr(0, 127));

    Text_Flush(base);
    Picture expected(1040, 16, BACKGROUND);
    expected.Line(text.substr(0, 127), 0);
    EXPECT_TRUE(SurfaceIs(Screen(), expected));

    // A shorter text in the same slot leaves nothing of the longer one behind.
    Text_Print("ab");
    EXPECT_STREQ(slot, "ab");
    // EXPECT_STREQ stops at the first zero, so the bytes after it are checked one by one up to the
    // end of the slot.
    for (int k = 2; k < TEXT_LINE_SIZE; k++)
        ASSERT_EQ(slot[k], 0) << "byte " << k;
}

// One set of lines with the size in pixels of the rectangle that the flush should copy: 8 times
// the longest line's length by 8 times the number of lines.
struct CoverCase {
    const char *name;
    std::vector<std::string> lines;
    int width;
    int height;
};

// GoogleTest finds this overload by the argument's type and prints the case's name in failure
// messages instead of its raw bytes.
void PrintTo(const CoverCase &c, std::ostream *os) { *os << c.name; }

class TextCoverTest : public TextTest, public ::testing::WithParamInterface<CoverCase> {};

// Leftovers on the overlay show exactly which rectangle of it is copied to the screen.
TEST_P(TextCoverTest, OnlyTheCoveredRectangleIsCopiedThenTheOverlayIsCleared)
{
    const CoverCase &c = GetParam();
    WriteSheet(128, 128);
    Start();
    for (const std::string &line : c.lines)
        Text_Print(line.c_str());
    // The fill has to follow Start, which creates the overlay, and precede the flush, which draws
    // the glyphs over it.
    FillSurface(Text_State()->overlay, LEFTOVER);
    // FillSurface goes past the module, so the flag is set by hand to tell the flush that the
    // overlay holds pixels besides the queued lines. The flush then takes the path through the
    // overlay instead of drawing straight onto the screen.
    Text_State()->foreignPixels = 1;

    Text_Flush(base);
    Picture expected(320, 240, BACKGROUND);
    // Leftovers first, glyphs on top: with "abc" above ten digits, row 0 shows three cells and
    // then LEFTOVER from x = 24 to 79.
    expected.Rect(0, 0, c.width, c.height, LEFTOVER);
    for (std::size_t i = 0; i < c.lines.size(); i++)
        expected.Line(c.lines[i], static_cast<int>(i));
    EXPECT_TRUE(SurfaceIs(Screen(), expected));
    // The clear takes just the rectangle the glyphs were drawn in; leftovers that no
    // glyph touched stay (the module never puts anything there itself).
    int drawnWidth = 0;
    int drawnTop = -1;
    int drawnBottom = 0;
    for (std::size_t i = 0; i < c.lines.size(); i++) {
        // Empty lines draw no glyph, so they add to the copied height but not to the cleared
        // rectangle. For "", "ab", "" the copy is 16 x 24 from the top, while the clear is 16 x 8
        // starting at y = 8.
        if (c.lines[i].empty())
            continue;
        drawnWidth = std::max(drawnWidth, std::min(320, 8 * static_cast<int>(c.lines[i].size())));
        // The value -1 means no drawn line so far, so just the first line with text sets the top.
        if (drawnTop < 0)
            drawnTop = 8 * static_cast<int>(i);
        drawnBottom = 8 * static_cast<int>(i) + 8;
    }
    Picture overlayAfter(320, 240, LEFTOVER);
    overlayAfter.Rect(0, drawnTop, drawnWidth, drawnBottom - drawnTop, 0);
    EXPECT_TRUE(SurfaceIs(Text_State()->overlay, overlayAfter));
    EXPECT_EQ(Text_State()->lineCount, 0);
}

// Whatever was drawn on the overlay since the last clear is cleared by the next flush
// that shows text, also strings drawn outside the lines and partly off the overlay.
TEST_F(TextTest, FlushClearsEverythingDrawnSinceTheLastClear)
{
    WriteSheet(128, 128);
    Start();
    // Covers x 250 to 273 and y 200 to 207, well away from the queued lines.
    Text_DrawString("far", 250, 200);
    // The 'e' ends at x = -5 and is wholly outside, the 'd' shows its right half, and the rows
    // from 240 down are cut off.
    Text_DrawString("edge", -12, 236);
    // Runs over the top and the right edge: rows 0 to 4 are visible, the 'd' is cut at x = 320 and
    // the 'e' falls outside.
    Text_DrawString("wide", 300, -3);
    // Nothing queued: no copy and no clear, so the strings stay for the next flush.
    Text_Flush(base);
    EXPECT_FALSE(SurfaceIsAll(Text_State()->overlay, 0));
    EXPECT_TRUE(SurfaceIsAll(Screen(), BACKGROUND));

    // Drawn after the flush that cleared nothing, so the next clear has to reach both the older
    // strings and this one.
    Text_DrawString("mid", 100, 100);
    Text_Print("ab");
    Text_Flush(base);
    EXPECT_TRUE(SurfaceIsAll(Text_State()->overlay, 0));
    Picture expected(320, 240, BACKGROUND);
    // Just "ab" is expected because the copied rectangle is 16 x 8, and none of the other strings
    // touches it.
    expected.Line("ab", 0);
    EXPECT_TRUE(SurfaceIs(Screen(), expected));

    // The next frame starts from a clean overlay.
    FillSurface(Screen(), BACKGROUND);
    Text_Print("a");
    Text_Flush(base);
    Picture next(320, 240, BACKGROUND);
    next.Line("a", 0);
    EXPECT_TRUE(SurfaceIs(Screen(), next));
}

// In the first two cases the longest line has 10 characters, so the width is 80 whether it comes
// first or last. In the last case one line of 40 characters gives the full 320, and 20 lines give
// 160.
INSTANTIATE_TEST_SUITE_P(Lines, TextCoverTest,
                         ::testing::Values(CoverCase{"ShortThenLong", {"abc", "0123456789"}, 80, 16},
                                           CoverCase{"LongThenShort", {"0123456789", "abc"}, 80, 16},
                                           CoverCase{"EmptyLinesCountInHeight", {"", "ab", ""}, 16, 24},
                                           CoverCase{"OneCharacter", {"x"}, 8, 8},
                                           CoverCase{"TwentyLinesFullWidth", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "1", "2", "3",
                                                      "4", "5", "6", "7", "8", "9",
                                                      "0123456789012345678901234567890123456789"},
                                                     320, 160}),
                         [](const ::testing::TestParamInfo<CoverCase> &info) { return std::string(info.param.name); });

class TextNothingShownTest : public TextTest, public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(TextNothingShownTest, CopiesNothingLeavesTheOverlayAndEmptiesTheQueue)
{
    WriteSheet(128, 128);
    Start();
    for (const std::string &line : GetParam())
        Text_Print(line.c_str());
    // The leftovers serve both checks below: they would show on the screen if anything were copied
    // and vanish from the overlay if it were cleared.
    FillSurface(Text_State()->overlay, LEFTOVER);

    Text_Flush(base);
    EXPECT_TRUE(SurfaceIsAll(Screen(), BACKGROUND));
    EXPECT_TRUE(SurfaceIsAll(Text_State()->overlay, LEFTOVER));
    EXPECT_EQ(Text_State()->lineCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Frames, TextNothingShownTest,
                         ::testing::Values(std::vector<std::string>{}, std::vector<std::string>{"", "", ""}),
                         [](const ::testing::TestParamInfo<std::vector<std::string>> &info) {
                             // The test is on the list of lines, not on a line's text, so three
                             // empty strings count as OnlyEmptyLines.
                             return std::string(info.param.empty() ? "NoLines" : "OnlyEmptyLines");
                         });

// A sheet size and a text, with a flag for each character telling whether its cell lies on that
// sheet. The flags must be as many as the text's characters, since the test reads both with one
// index.
struct CellCase {
    const char *name;
    int sheetWidth;
    int sheetHeight;
    std::string text;
    std::vector<bool> shown; // per character
};

void PrintTo(const CellCase &c, std::ostream *os) { *os << c.name; }

class TextCellTest : public TextTest, public ::testing::WithParamInterface<CellCase> {};

TEST_P(TextCellTest, CellComesFromByteValueAndPenAdvancesEvenWhenClipped)
{
    const CellCase &c = GetParam();
    WriteSheet(c.sheetWidth, c.sheetHeight);
    Start();
    Text_Print(c.text.c_str());
    Text_Flush(base);
    Picture expected(320, 240, BACKGROUND);
    // The column comes from the character's index alone, so a character without a cell leaves a
    // gap of 8 background pixels and the next one keeps its place.
    for (std::size_t k = 0; k < c.text.size(); k++)
        if (c.shown[k])
            expected.Rect(8 * static_cast<int>(k), 0, 8, 8, CellColour(static_cast<unsigned char>(c.text[k])));
    EXPECT_TRUE(SurfaceIs(Screen(), expected));
}

// A sheet 64 pixels high ends after code 127, so 0x80, 0xc8 and 0xff show nothing. One 64 wide has
// columns 0 to 7: 'A' (0x41) and 0x80 are there, 'H' (0x48) and 0x88 would be in column 8. The "B"
// is a separate literal because B is a hex digit and would otherwise be taken into the escape
// before it.
INSTANTIATE_TEST_SUITE_P(
    Sheets, TextCellTest,
    ::testing::Values(CellCase{"HighRowsOfFullSheet", 128, 128, "A\x80\xc8\xff" "B", {true, true, true, true, true}},
                      CellCase{"LowHalfSheet", 128, 64, "A\x80\xc8\xff" "B", {true, false, false, false, true}},
                      CellCase{"NarrowSheet", 64, 128, "AH\x80\x88" "B", {true, false, true, false, true}},
                      CellCase{"ControlCodes", 128, 128, "\x01\x1f\x7f", {true, true, true}}),
    [](const ::testing::TestParamInfo<CellCase> &info) { return std::string(info.param.name); });

struct PathCase {
    const char *name;
    int sheetWidth;
    int sheetHeight;
    int screenWidth;
    int screenHeight;
};

void PrintTo(const PathCase &c, std::ostream *os) { *os << c.name; }

class TextPathTest : public TextTest, public ::testing::WithParamInterface<PathCase> {};

// Row by row, the order in which SetScreenPixels puts them back.
std::vector<Uint16> ScreenPixels(SDL_Surface *surface)
{
    std::vector<Uint16> pixels;
    for (int y = 0; y < surface->h; y++)
        for (int x = 0; x < surface->w; x++)
            pixels.push_back(Test_GetPixel16(surface, x, y));
    return pixels;
}

void SetScreenPixels(SDL_Surface *surface, const std::vector<Uint16> &pixels)
{
    for (int y = 0; y < surface->h; y++)
        for (int x = 0; x < surface->w; x++)
            Test_SetPixel16(surface, x, y, pixels[static_cast<std::size_t>(y * surface->w + x)]);
}

// Queued lines drawn straight onto the screen show exactly what the overlay's glyph blits
// and keyed copy show (the flush takes that path when the overlay may hold other pixels):
// sheets whose edge cells are cut, speckled glyphs, clip rectangles, screens of odd sizes.
TEST_P(TextPathTest, QueuedLinesShowAsThroughTheOverlay)
{
    const PathCase &c = GetParam();
    WriteSheet(c.sheetWidth, c.sheetHeight, [](unsigned code, int x, int y) {
        // Unsigned arithmetic wraps, so the same cell and position give the same pixel on each
        // run. The pixel depends on both, which makes a shifted or swapped cell visible.
        const unsigned h = (code * 2654435761u) ^ (static_cast<unsigned>(x * 8 + y + 1) * 40503u);
        // Whenever h divides by 3 the pixel is 0, the key colour, so holes are scattered through
        // the glyphs and the background must show there on both paths.
        return static_cast<Uint16>(h % 3 == 0 ? 0 : h >> 7);
    });
    Start(c.screenWidth, c.screenHeight);
    SDL_Surface *screen = Screen();
    // The seed depends only on the case's sizes, so a failing round comes back on the next run
    // with the same lines and clip.
    std::mt19937 random(static_cast<std::uint32_t>(c.sheetWidth * 7919 + c.screenWidth));
    for (int round = 0; round < 60; round++) {
        std::vector<Uint16> background(static_cast<std::size_t>(screen->w * screen->h));
        for (Uint16 &pixel : background)
            pixel = static_cast<Uint16>(random());
        SDL_Rect clip = {0, 0, static_cast<Uint16>(screen->w), static_cast<Uint16>(screen->h)};
        // About half the rounds clip. The corner lies on the screen, but the size may reach past
        // its edge, where SDL_SetClipRect cuts it to the surface.
        if (random() % 2 == 0) {
            clip.x = static_cast<Sint16>(random() % static_cast<unsigned>(screen->w));
            clip.y = static_cast<Sint16>(random() % static_cast<unsigned>(screen->h));
            clip.w = static_cast<Uint16>(1 + random() % 200);
            clip.h = static_cast<Uint16>(1 + random() % 160);
        }
        // From 0 to 22 lines, so some rounds queue nothing and some go beyond the 20 that are
        // kept.
        std::vector<std::string> lines(random() % 23);
        for (std::string &line : lines) {
            // Up to 49 characters, more than the 40 that fit across 320 pixels, and sometimes none
            // at all.
            line.resize(random() % 50);
            // Bytes run from 1 to 255, as a zero would cut the line short at Text_Print.
            for (char &ch : line)
                ch = static_cast<char>(1 + random() % 255);
        }
        std::vector<Uint16> shown[2];
        // Pass 0 draws straight onto the screen and pass 1 goes through the overlay. Background,
        // clip and lines are the same in both, so a difference can come only from the path.
        for (int viaOverlay = 0; viaOverlay < 2; viaOverlay++) {
            SDL_SetClipRect(screen, nullptr);
            SetScreenPixels(screen, background);
            SDL_SetClipRect(screen, &clip);
            for (const std::string &line : lines)
                Text_Print(line.c_str());
            Text_State()->foreignPixels = viaOverlay;
            Text_Flush(base);
            Text_State()->foreignPixels = 0;
            shown[viaOverlay] = ScreenPixels(screen);
            // Holds for both passes: the direct path must leave the overlay black, and the other
            // one must clear what it drew.
            ASSERT_TRUE(SurfaceIsAll(Text_State()->overlay, 0)) << "round " << round;
            ASSERT_EQ(Text_State()->lineCount, 0);
        }
        std::size_t differing = 0;
        for (std::size_t k = 0; k < shown[0].size(); k++)
            differing += shown[0][k] != shown[1][k];
        ASSERT_EQ(differing, 0u) << "round " << round << ": " << lines.size() << " lines";
    }
}

// CutCells has 12 whole columns and 4 pixels of the next, and 7 whole rows and 4 pixels of the
// eighth. The 13 x 9 sheet holds code 0 whole, 5 columns of code 1 and a single pixel row of codes
// 16 and 17. A screen 161 wide shows 20 cells and one pixel of the 21st.
INSTANTIATE_TEST_SUITE_P(Sheets, TextPathTest,
                         ::testing::Values(PathCase{"FullSheet", 128, 128, 320, 240},
                                           PathCase{"CutCells", 100, 60, 320, 240},
                                           PathCase{"TinySheetOddScreen", 13, 9, 317, 233},
                                           PathCase{"NarrowScreen", 128, 128, 161, 120}),
                         [](const ::testing::TestParamInfo<PathCase> &info) { return std::string(info.param.name); });

TEST_F(TextTest, OnlyFortyCharactersFitA320PixelScreen)
{
    WriteSheet(128, 128);
    Start();
    std::string text;
    // 45 characters would need 360 pixels, and the 41st would start at x = 320, just off the
    // screen.
    for (int k = 0; k < 45; k++)
        text += static_cast<char>('0' + k);
    Text_Print(text.c_str());
    Text_Flush(base);
    Picture expected(320, 240, BACKGROUND);
    expected.Line(text.substr(0, 40), 0);
    EXPECT_TRUE(SurfaceIs(Screen(), expected));
    // The 40th cell covers x 312 to 319, so this is its bottom right pixel, in the colour of 'W'
    // (48 + 39 = 87).
    EXPECT_EQ(Test_GetPixel16(Screen(), 319, 7), CellColour(static_cast<unsigned char>(text[39])));
}

TEST_F(TextTest, DrawStringPlacesCellsOnTheOverlayAndClipsAtItsEdge)
{
    WriteSheet(128, 128);
    Start();
    Text_DrawString("AB", 5, 3);
    Text_DrawString("CD", -4, 20);
    Picture expected(320, 240, 0);
    expected.Rect(5, 3, 8, 8, CellColour('A'));
    expected.Rect(13, 3, 8, 8, CellColour('B'));
    // The cell starts at x = -4, so Picture keeps just its right half, x 0 to 3. The 'D' then
    // begins at x = 4, which shows that the pen advances from the unclipped position.
    expected.Rect(-4, 20, 8, 8, CellColour('C'));
    expected.Rect(4, 20, 8, 8, CellColour('D'));
    EXPECT_TRUE(SurfaceIs(Text_State()->overlay, expected));
    EXPECT_TRUE(SurfaceIsAll(Screen(), BACKGROUND)); // the overlay reaches the screen only by a flush
}

TEST_F(TextTest, BlackGlyphPixelsLeaveTheSpritesUnderneath)
{
    // Left half of every cell black, right half its colour.
    WriteSheet(128, 128, [](unsigned code, int x, int) { return x < 4 ? Uint16{0} : CellColour(code); });
    Start();
    // The value changes with the position, so a copy that lands in the wrong place would be
    // noticed. The largest, at (319, 239), is 0x34dc, which stays below the cell colours that
    // start at 0x8000.
    auto sprites = [](int x, int y) { return static_cast<Uint16>(0x2000 + x * 7 + y * 13); };
    Picture expected(320, 240, 0);
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++) {
            // Has to come after Start, which fills the screen with BACKGROUND.
            Test_SetPixel16(Screen(), x, y, sprites(x, y));
            expected.Set(x, y, sprites(x, y));
        }
    Text_Print("AB");
    Text_Print("CDEF");
    Text_Flush(base);
    const char *lines[] = {"AB", "CDEF"};
    // Expects just the right half of each cell, 4 pixels in from its left edge. The left halves
    // and the rest of the rows keep the sprite pattern.
    for (int row = 0; row < 2; row++)
        for (int k = 0; lines[row][k] != 0; k++)
            expected.Rect(8 * k + 4, 8 * row, 4, 8, CellColour(static_cast<unsigned char>(lines[row][k])));
    EXPECT_TRUE(SurfaceIs(Screen(), expected));
}

enum class SheetFault { Missing, NotABitmap, Truncated, Directory };

std::string SheetFaultName(const ::testing::TestParamInfo<SheetFault> &info)
{
    // Indexed by the enum's value, so the names must stay in the order in which SheetFault
    // declares them.
    static const char *const names[] = {"Missing", "NotABitmap", "Truncated", "Directory"};
    return names[static_cast<int>(info.param)];
}

void PrintTo(SheetFault fault, std::ostream *os) { *os << static_cast<int>(fault); }

class TextFailedStartTest : public TextTest, public ::testing::WithParamInterface<SheetFault> {};

TEST_P(TextFailedStartTest, LeavesModuleNotReadyScreenUntouchedAndQueueFull)
{
    switch (GetParam()) {
    case SheetFault::Missing:
        break;
    case SheetFault::NotABitmap:
        dir.write("ascii.bmp", "this is not a bitmap\n");
        break;
    case SheetFault::Truncated: {
        WriteSheet(128, 128);
        std::ifstream in("ascii.bmp", std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Makes sure that the cut below really shortens the file.
        ASSERT_GT(whole.size(), 200u);
        // Replaces the good sheet with its first 200 bytes, far too few for the pixels of a 128 x
        // 128 bitmap.
        dir.write("ascii.bmp", whole.substr(0, 200));
        break;
    }
    case SheetFault::Directory:
        std::filesystem::create_directory("ascii.bmp");
        break;
    }
    // Start still requires a base and a screen, so a bad sheet may cost the text but must not keep
    // the display from opening.
    Start();
    const TextOverlay *s = Text_State();
    EXPECT_EQ(s->ready, 0);
    EXPECT_EQ(s->font, nullptr);
    EXPECT_EQ(s->overlay, nullptr);

    // Text_Print queues even when the module is not ready. The lines are "0" to "20", and the last
    // one finds the queue full.
    for (int i = 0; i < 21; i++)
        Text_Print(std::to_string(i).c_str());
    ASSERT_EQ(s->lineCount, 20);
    // Neither this nor the flush may fail or draw although there is no font and no overlay.
    Text_DrawString("AB", 0, 0);
    Text_Flush(base);
    EXPECT_TRUE(SurfaceIsAll(Screen(), BACKGROUND));
    // Only a flush that runs empties the queue, so the next frame's lines are dropped.
    EXPECT_EQ(s->lineCount, 20);
    Text_Print("next frame");
    EXPECT_EQ(s->lineCount, 20);
    EXPECT_STREQ(s->lines[0], "0");
    EXPECT_STREQ(s->lines[19], "19");
}

INSTANTIATE_TEST_SUITE_P(Sheets, TextFailedStartTest,
                         ::testing::Values(SheetFault::Missing, SheetFault::NotABitmap, SheetFault::Truncated,
                                           SheetFault::Directory),
                         SheetFaultName);

// The hex text is that of the value's 32 bits, so negative numbers appear in two's complement: -42
// ends in d6, as 256 - 42 = 214.
struct FormatCase {
    int value;
    const char *decimal;
    const char *hex;
};

void PrintTo(const FormatCase &c, std::ostream *os) { *os << c.value; }

class TextFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(TextFormatTest, WritesDecimalAndLowerCaseHexAndReturnsTheLength)
{
    const FormatCase &c = GetParam();
    char buffer[128];
    // Filled with '#' so that a missing terminator shows up as extra characters in the comparison;
    // after zeroes it would go unnoticed.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(Text_FormatInt(c.value, buffer), static_cast<int>(std::strlen(c.decimal)));
    EXPECT_STREQ(buffer, c.decimal);
    // Text_FormatHex must give the same text whatever its second argument is, so zero, a small, a
    // negative and the largest value are tried.
    for (int ignored : {0, 7, -1, INT_MAX}) {
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(Text_FormatHex(c.value, ignored, buffer), static_cast<int>(std::strlen(c.hex)));
        EXPECT_STREQ(buffer, c.hex) << "ignored argument " << ignored;
    }
}

// The names are built from the hex text because GoogleTest accepts only letters, digits and
// underscores there, and the decimal text may hold a minus sign.
INSTANTIATE_TEST_SUITE_P(Values, TextFormatTest,
                         ::testing::Values(FormatCase{0, "0", "0"}, FormatCase{255, "255", "ff"},
                                           FormatCase{-1, "-1", "ffffffff"}, FormatCase{-42, "-42", "ffffffd6"},
                                           FormatCase{0x1abcdef, "28036591", "1abcdef"},
                                           FormatCase{INT_MAX, "2147483647", "7fffffff"},
                                           FormatCase{INT_MIN, "-2147483648", "80000000"}),
                         [](const ::testing::TestParamInfo<FormatCase> &info) { return "Hex_" + std::string(info.param.hex); });

// --- The real font sheet and the program's debug lines -------------------------------------

void CopyRealSheet()
{
    // copy_file throws when it fails, which ends the test there. It must run before Start, which
    // reads the copy.
    std::filesystem::copy_file(Test_DataPath("ascii.bmp"), "ascii.bmp");
}

// The real sheet in the screen's format.
SDL_Surface *LoadRealSheet(SDL_Surface *screen)
{
    // Read from the data directory, so this works without a copy in the working directory. The
    // caller frees the result, which is null when loading or converting fails.
    SDL_Surface *loaded = SDL_LoadBMP(Test_DataPath("ascii.bmp").c_str());
    if (loaded == nullptr)
        return nullptr;
    SDL_Surface *sheet = SDL_ConvertSurface(loaded, screen->format, 0);
    SDL_FreeSurface(loaded);
    return sheet;
}

// Returns the cell's 64 pixels row by row, so entry i is at (i % 8, i / 8) inside it. For 'A' (65)
// the cell's corner on the sheet is (8, 32).
std::vector<Uint16> SheetCell(SDL_Surface *sheet, unsigned code)
{
    std::vector<Uint16> cell;
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
            cell.push_back(Test_GetPixel16(sheet, 8 * static_cast<int>(code % 16) + x, 8 * static_cast<int>(code / 16) + y));
    return cell;
}

TEST_F(TextTest, RealSheetHasWhiteGlyphsForPrintableAsciiOnly)
{
    // No sheet has been written, so the overlay does not start. The display is opened just for its
    // pixel format, to which the sheet is converted.
    Start();
    SDL_Surface *sheet = LoadRealSheet(Screen());
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->w, 128);
    ASSERT_EQ(sheet->h, 128);
    std::set<std::vector<Uint16>> distinct;
    for (unsigned code = 0; code < 256; code++) {
        const std::vector<Uint16> cell = SheetCell(sheet, code);
        int lit = 0;
        for (Uint16 p : cell) {
            ASSERT_TRUE(p == 0 || p == 0xffff) << "cell " << code << " has pixel 0x" << std::hex << p;
            lit += p != 0;
        }
        // Codes 33 to 126 must have lit pixels. The space, the control codes, 127 and everything
        // above must be blank.
        const bool drawn = code > 32 && code < 127;
        EXPECT_EQ(lit > 0, drawn) << "cell " << code << " has " << lit << " lit pixels";
        if (drawn) {
            // insert reports false when an equal cell is already in the set, so two characters
            // that look the same fail here.
            EXPECT_TRUE(distinct.insert(cell).second) << "cell " << code << " repeats another glyph";
        }
    }
    SDL_FreeSurface(sheet);
}

// The context handed to the frame loop's callbacks. FlushLines uses it to reach the base and to
// record what was queued.
struct FrameFakes {
    SpriteBase *base;
    std::vector<std::string> queuedAtRender;
};

// The clock stands still at the value that FrameLoop_Init gets, so no time passes during the frame
// and the times in the debug line do not vary between runs.
Uint32 FakeTicks(void *) { return 1000; }
void FakeDelay(void *, Uint32) {}
void FakePoll(void *) {}
int FakeUpdate(void *, int) { return 1; }
int FakeQuit(void *) { return 0; }
PadButtons FakeButtons(void *) { return 0; }
void QueueLine(void *, const char *text) { Text_Print(text); }
void FlushLines(void *context)
{
    FrameFakes *fakes = static_cast<FrameFakes *>(context);
    const TextOverlay *s = Text_State();
    // The lines are copied before the flush, because it sets lineCount back to 0 and there would
    // be nothing left to record.
    for (int i = 0; i < s->lineCount; i++)
        fakes->queuedAtRender.push_back(s->lines[i]);
    Text_Flush(fakes->base);
}

TEST_F(TextTest, FirstFrameShowsItsFourDebugLinesInTheRealFont)
{
    CopyRealSheet();
    Start();
    ASSERT_EQ(Text_State()->ready, 1);
    FrameFakes fakes{base, {}};
    // The initialisers go by position, so their order must follow the members of FrameLoopOps.
    const FrameLoopOps ops = {&fakes, FakeTicks, FakeDelay, FakePoll, FakeUpdate, FakeQuit, FakeButtons, QueueLine, FlushLines};
    FrameLoop loop;
    FrameLoop_Init(&loop, 1000);
    ASSERT_EQ(FrameLoop_RunFrame(&loop, &ops), 0);

    const std::vector<std::string> lines = {"1", "Work Time : W00/D00/16", "Frame Skip : 0", "Key Input : 0"};
    EXPECT_EQ(fakes.queuedAtRender, lines);
    EXPECT_EQ(Text_State()->lineCount, 0);

    SDL_Surface *sheet = LoadRealSheet(Screen());
    ASSERT_NE(sheet, nullptr);
    // Guards the comparison that follows: if the glyphs were blank, a screen of plain background
    // would pass it.
    int litInOne = 0;
    for (Uint16 p : SheetCell(sheet, '1'))
        litInOne += p == 0xffff;
    EXPECT_GT(litInOne, 4);
    // Each glyph's white pixels land on the screen; its black pixels let the background through.
    Picture expected(320, 240, BACKGROUND);
    for (std::size_t row = 0; row < lines.size(); row++)
        for (std::size_t k = 0; k < lines[row].size(); k++) {
            const std::vector<Uint16> cell = SheetCell(sheet, static_cast<unsigned char>(lines[row][k]));
            // Entry 10, for example, is the pixel at (2, 1) of the cell. Black entries are
            // skipped, so BACKGROUND stays in the picture there.
            for (int i = 0; i < 64; i++)
                if (cell[static_cast<std::size_t>(i)] != 0)
                    expected.Set(8 * static_cast<int>(k) + i % 8, 8 * static_cast<int>(row) + i / 8, cell[static_cast<std::size_t>(i)]);
        }
    SDL_FreeSurface(sheet);
    EXPECT_TRUE(SurfaceIs(Screen(), expected));
}

} // namespace
