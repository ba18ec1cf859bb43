// Sprite drawing, checked pixel by pixel on the screen: the trig tables, plain blits with
// their per-sprite alpha, and the rotate-and-scale renderer with its guards.
#include <spritefw/sprite_base.h>
#include "sprite/sprite_internal.h"
#include "sprite/sprite_render_internal.h"
#include "rotozoom_oracle.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

namespace {

struct AlphaCall {
    SDL_Surface *surface;
    Uint32 flags;
    Uint8 value;
};
bool recordAlphaCalls = false;
std::vector<AlphaCall> alphaCalls;

} // namespace

// Stands in for SDL's own function (which it calls) so that the tests see every call.
extern "C" int SDL_SetAlpha(SDL_Surface *surface, Uint32 flag, Uint8 alpha)
{
    using SetAlphaFn = int (*)(SDL_Surface *, Uint32, Uint8);
    static const SetAlphaFn real = reinterpret_cast<SetAlphaFn>(dlsym(RTLD_NEXT, "SDL_SetAlpha"));
    if (recordAlphaCalls)
        alphaCalls.push_back({surface, flag, alpha});
    return real(surface, flag, alpha);
}

namespace {

constexpr int SCREEN_W = 320;
constexpr int SCREEN_H = 240;
constexpr int PICTURE_SIDE = 128;
// Not a picture value (those are 1..16384) and not 0, so "left alone" can be told apart.
constexpr Uint16 UNTOUCHED = 0xffff;
constexpr Uint16 WHITE = 0xffff;
constexpr Uint16 BLUE = 0x001f;
constexpr float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
constexpr float INFINITE = std::numeric_limits<float>::infinity();

// Every pixel of the test picture is distinct and nonzero, so a wrong sample shows.
Uint16 PictureValue(int x, int y)
{
    return static_cast<Uint16>(1 + x + PICTURE_SIDE * y);
}

Uint16 PictureOrZero(std::int64_t x, std::int64_t y)
{
    if (x < 0 || x >= PICTURE_SIDE || y < 0 || y >= PICTURE_SIDE)
        return 0;
    return PictureValue(static_cast<int>(x), static_cast<int>(y));
}

using PixelFn = std::function<Uint16(int, int)>;

// Compares every pixel of a 16-bit surface with expect(x, y) and names the first differences.
::testing::AssertionResult SurfaceIs(SDL_Surface *surface, const PixelFn &expect)
{
    int differing = 0;
    std::ostringstream first;
    for (int y = 0; y < surface->h; y++) {
        for (int x = 0; x < surface->w; x++) {
            const Uint16 got = Test_GetPixel16(surface, x, y);
            const Uint16 want = expect(x, y);
            if (got == want)
                continue;
            if (differing < 6)
                first << " (" << x << "," << y << ") is 0x" << std::hex << got << " not 0x" << want << std::dec;
            differing++;
        }
    }
    if (differing == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " pixels differ:" << first.str();
}

// A square box of side n at (left, top) over a surface that is `outside` everywhere else.
PixelFn BoxAt(int left, int top, int n, PixelFn box, Uint16 outside)
{
    return [=](int x, int y) {
        const int i = x - left;
        const int j = y - top;
        if (i >= 0 && i < n && j >= 0 && j < n)
            return box(i, j);
        return outside;
    };
}

PixelFn Everywhere(Uint16 value)
{
    return [value](int, int) { return value; };
}

// The renderer's box from its closed form (Oracle_Box), sampled from the test picture's
// own values; only for sprites the renderer draws.
struct ReferenceBox {
    int side;
    int left;
    int top;
    std::vector<Uint16> pixels;
};

ReferenceBox ReferenceRotoZoom(const Sprite &s)
{
    const OracleBox b = Oracle_Box(s);
    ReferenceBox box;
    box.side = static_cast<int>(b.side);
    box.left = static_cast<int>(b.left);
    box.top = static_cast<int>(b.top);
    const std::int64_t n = b.side;
    box.pixels.resize(static_cast<size_t>(n * n));
    for (std::int64_t j = 0; j < n; j++) {
        for (std::int64_t i = 0; i < n; i++) {
            const std::int64_t u = b.u0 + j * b.dUr + i * b.dUc;
            const std::int64_t v = b.v0 + j * b.dVr + i * b.dVc;
            Uint16 value = 0;
            if (u >= 0 && u < std::int64_t{s.w} * 1024 && v >= 0 && v < std::int64_t{s.h} * 1024)
                value = PictureOrZero(s.srcX + u / 1024, s.srcY + v / 1024);
            box.pixels[static_cast<size_t>(j * n + i)] = value;
        }
    }
    return box;
}

PixelFn ReferenceOn(const ReferenceBox &box, Uint16 outside)
{
    return BoxAt(box.left, box.top, box.side,
                 [&box](int i, int j) { return box.pixels[static_cast<size_t>(j * box.side + i)]; }, outside);
}

class SpriteDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        base = SpriteBase_Create(SCREEN_W, SCREEN_H, 16);
        ASSERT_NE(base, nullptr);
        screen = base->screen;
        ASSERT_EQ(screen->format->BitsPerPixel, 16);
        picture = MakeSurface(PICTURE_SIDE, PICTURE_SIDE, 16);
        ASSERT_NE(picture, nullptr);
        for (int y = 0; y < PICTURE_SIDE; y++)
            for (int x = 0; x < PICTURE_SIDE; x++)
                Test_SetPixel16(picture, x, y, PictureValue(x, y));
        SDL_FillRect(screen, nullptr, UNTOUCHED);
    }

    void TearDown() override
    {
        if (base != nullptr)
            base->screen = screen;
        for (SDL_Surface *surface : surfaces)
            SDL_FreeSurface(surface);
        SpriteBase_Destroy(base);
        SDL_Quit();
    }

    // A software surface freed by the fixture; 16-bit ones get the screen's masks.
    SDL_Surface *MakeSurface(int w, int h, int depth)
    {
        SDL_Surface *surface = nullptr;
        if (depth == 16) {
            const SDL_PixelFormat *f = screen->format;
            surface = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, f->Rmask, f->Gmask, f->Bmask, f->Amask);
        } else {
            surface = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0x00ff0000, 0x0000ff00, 0x000000ff, 0);
        }
        if (surface != nullptr)
            surfaces.push_back(surface);
        return surface;
    }

    Sprite *Show(int slot, SDL_Surface *image, int x, int y, int w, int h, int srcX, int srcY, float scaleX = 1.0f,
                 float scaleY = 1.0f, float angle = 0.0f, Uint8 alpha = 255)
    {
        Sprite *s = base->sprites[slot];
        s->visible = 1;
        s->image = image;
        s->x = x;
        s->y = y;
        s->w = w;
        s->h = h;
        s->srcX = srcX;
        s->srcY = srcY;
        s->scaleX = scaleX;
        s->scaleY = scaleY;
        s->angle = angle;
        s->alpha = alpha;
        return s;
    }

    std::vector<Uint16> Snapshot(SDL_Surface *surface) const
    {
        std::vector<Uint16> pixels;
        for (int y = 0; y < surface->h; y++)
            for (int x = 0; x < surface->w; x++)
                pixels.push_back(Test_GetPixel16(surface, x, y));
        return pixels;
    }

    SpriteBase *base = nullptr;
    SDL_Surface *screen = nullptr;
    SDL_Surface *picture = nullptr;
    std::vector<SDL_Surface *> surfaces;
};

// ---- Trig tables ----

namespace {

// Copies parts of every width in the table and checks every pixel of the screen after each.
void ExpectEveryWidthCopied()
{
    std::mt19937 random(99);
    SDL_Surface *image = SDL_CreateRGBSurface(SDL_SWSURFACE, 300, 6, 16, 0xf800, 0x07e0, 0x001f, 0);
    SDL_Surface *screen = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 8, 16, 0xf800, 0x07e0, 0x001f, 0);
    ASSERT_TRUE(image != nullptr && screen != nullptr);
    for (int y = 0; y < image->h; y++)
        for (int x = 0; x < image->w; x++)
            Test_SetPixel16(image, x, y, static_cast<Uint16>(random() | 1u));
    Sprite sprite{};
    sprite.image = image;
    std::vector<int> widths;
    for (int w = 1; w <= 70; w++)
        widths.push_back(w);
    for (int w : {96, 97, 127, 128, 129, 130, 200, 255, 256})
        widths.push_back(w);
    for (int w : widths) {
        for (int shift = 0; shift < 4; shift++) {
            const int srcX = shift & 1 ? 3 : 2;
            const int x1 = shift & 2 ? 11 : 10;
            const int rows = 1 + w % 4;
            for (int y = 0; y < screen->h; y++)
                for (int x = 0; x < screen->w; x++)
                    Test_SetPixel16(screen, x, y, static_cast<Uint16>(0x1234 ^ (x * 31 + y)));
            // A blit whose box starts at (x1, 1), drawn from picture pixel (srcX, 1) on.
            PlainBlit blit{};
            blit.drawn = true;
            blit.exact = true;
            blit.srcX = srcX;
            blit.srcY = 1;
            blit.box = {x1, 1, x1 + w, 1 + rows};
            Plain_CopyPart(screen, &sprite, blit, blit.box);
            for (int y = 0; y < screen->h; y++)
                for (int x = 0; x < screen->w; x++) {
                    const bool inside = x >= x1 && x < x1 + w && y >= 1 && y < 1 + rows;
                    const Uint16 want = inside ? Test_GetPixel16(image, srcX + x - x1, y)
                                               : static_cast<Uint16>(0x1234 ^ (x * 31 + y));
                    ASSERT_EQ(Test_GetPixel16(screen, x, y), want)
                        << "width " << w << ", rows " << rows << ", picture x " << srcX << ", screen x " << x1
                        << ": pixel (" << x << "," << y << ")";
                }
        }
    }
    SDL_FreeSurface(image);
    SDL_FreeSurface(screen);
}

} // namespace

// The pass's straight copy of an opaque sprite's visible part, for every row width the
// inline moves take (each size class and its edges), the widths past them that go to the
// C library, and odd and even places in picture and screen, with the CPU's wide moves and
// without: the part's pixels are the picture's, pixel for pixel, and no pixel around the
// part changes.
TEST(PlainCopyPart, EveryWidthCopiesThePartsPixelsAndNothingElse)
{
    const bool hasWideMoves = Plain_AllowWideMoves(true);
    for (const bool wide : {true, false}) {
        if (wide && !hasWideMoves)
            continue;
        SCOPED_TRACE(wide ? "wide moves" : "no wide moves");
        Plain_AllowWideMoves(wide);
        ExpectEveryWidthCopied();
    }
    Plain_AllowWideMoves(true);
}
TEST(TrigTables, EveryEntryIsTheTruncatedProductComputedInDouble)
{
    for (int i = 0; i < TRIG_TABLE_SIZE; i++) {
        EXPECT_EQ(SinTable[i], Oracle_TableSin(i)) << "degree " << i;
        EXPECT_EQ(CosTable[i], Oracle_TableCos(i)) << "degree " << i;
    }
    // The approximate pi makes these differ by one from an exact-pi table.
    EXPECT_EQ(SinTable[150], 512);
    EXPECT_EQ(SinTable[210], -511);
    EXPECT_EQ(CosTable[300], 511);
    EXPECT_EQ(SinTable[360], SinTable[0]);
    EXPECT_EQ(CosTable[360], CosTable[0]);
}

TEST(TrigTables, TellingRows)
{
    struct Row {
        int degree;
        int sine;
        int cosine;
    };
    const Row rows[] = {
        {0, 0, 1024},     {30, 511, 886},    {45, 724, 724},     {60, 886, 512},    {90, 1024, 0},
        {120, 886, -511}, {150, 512, -886},  {180, 0, -1024},    {210, -511, -886}, {240, -886, -512},
        {270, -1024, 0},  {300, -886, 511},  {330, -512, 886},   {360, 0, 1024},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(SinTable[row.degree], row.sine) << "degree " << row.degree;
        EXPECT_EQ(CosTable[row.degree], row.cosine) << "degree " << row.degree;
    }
}

// ---- Which path draws a sprite ----

TEST_F(SpriteDrawTest, PlainOrRotatedPathIsChosenByExactFloatComparisons)
{
    enum Path { PLAIN, BOX, NOTHING };
    struct Case {
        float scaleX;
        float scaleY;
        float angle;
        Path path;
    };
    const Case cases[] = {
        {1.0f, 1.0f, 0.0f, PLAIN},
        {1.0f, 1.0f, -0.0f, PLAIN},
        {1.0f, 1.0f, 0.5f, BOX},
        // Different from 1.0 as a float, yet its zoom factor is still 1024: same box.
        {1.0000001f, 1.0f, 0.0f, BOX},
        {1.0f, 1.0000001f, 0.0f, BOX},
        {1.0f, 1.0f, NOT_A_NUMBER, NOTHING},
        {NOT_A_NUMBER, 1.0f, 0.0f, NOTHING},
    };
    // A 64 x 32 sprite: drawn plain it covers 32 rows; its 64 x 64 box adds 16 zero rows above and below.
    const int x = 100;
    const int y = 100;
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "scale " << c.scaleX << "," << c.scaleY << " angle " << c.angle);
        SDL_FillRect(screen, nullptr, UNTOUCHED);
        Show(0, picture, x, y, 64, 32, 0, 0, c.scaleX, c.scaleY, c.angle);
        SpriteBase_DrawSprites(base);
        PixelFn expect = Everywhere(UNTOUCHED);
        if (c.path == PLAIN) {
            expect = [=](int sx, int sy) {
                if (sx >= x && sx < x + 64 && sy >= y && sy < y + 32)
                    return PictureValue(sx - x, sy - y);
                return UNTOUCHED;
            };
        } else if (c.path == BOX) {
            expect = BoxAt(x, y - 16, 64,
                           [](int i, int j) { return j >= 16 && j < 48 ? PictureValue(i, j - 16) : Uint16{0}; },
                           UNTOUCHED);
        }
        EXPECT_TRUE(SurfaceIs(screen, expect));
    }
}

TEST_F(SpriteDrawTest, SkipsHiddenImagelessAndMissingSprites)
{
    struct Case {
        int visible;
        bool hasImage;
        float angle;
    };
    const Case cases[] = {
        {2, true, 0.0f}, {2, true, 45.0f}, {0, true, 0.0f}, {0, true, 45.0f},
        {1, false, 0.0f}, {1, false, 45.0f}, {-1, true, 0.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "visible " << c.visible << " image " << c.hasImage << " angle " << c.angle);
        SDL_FillRect(screen, nullptr, UNTOUCHED);
        Sprite *s = Show(9, c.hasImage ? picture : nullptr, 10, 10, 64, 64, 0, 0, 1.0f, 1.0f, c.angle);
        s->visible = c.visible;
        SpriteBase_DrawSprites(base);
        EXPECT_TRUE(SurfaceIs(screen, Everywhere(UNTOUCHED)));
    }
}

TEST_F(SpriteDrawTest, NullSpriteSlotIsSkippedAndTheRestAreDrawn)
{
    Show(4, picture, 0, 0, 16, 16, 0, 0);
    Show(6, picture, 100, 0, 16, 16, 32, 0, 1.0f, 1.0f, 0.5f);
    Sprite_Destroy(base->sprites[5]);
    base->sprites[5] = nullptr;
    SpriteBase_DrawSprites(base);
    EXPECT_TRUE(SurfaceIs(screen, [](int x, int y) {
        if (y < 16 && x < 16)
            return PictureValue(x, y);
        if (y < 16 && x >= 100 && x < 116)
            return PictureValue(32 + x - 100, y);
        return UNTOUCHED;
    }));
}

// The pass reads the table a few slots at a time: a sprite alone at either end of the
// table or of such a group, with empty slots beside it, is found and drawn.
TEST_F(SpriteDrawTest, ASpriteAloneInAnySlotIsDrawn)
{
    for (const int slot : {0, 1, 2, 3, 4, 5, 6, 7, 8, 510, 511, 512, 1016, 1020, 1021, 1022, 1023}) {
        SCOPED_TRACE(::testing::Message() << "slot " << slot);
        SDL_FillRect(screen, nullptr, UNTOUCHED);
        for (Sprite *s : base->sprites)
            if (s != nullptr)
                s->visible = 0;
        if (slot > 0) {
            Sprite_Destroy(base->sprites[slot - 1]);
            base->sprites[slot - 1] = nullptr;
        }
        Show(slot, picture, 3, 2, 16, 16, 0, 0);
        SpriteBase_DrawSprites(base);
        EXPECT_TRUE(SurfaceIs(screen, [](int x, int y) {
            return x >= 3 && x < 19 && y >= 2 && y < 18 ? PictureValue(x - 3, y - 2) : UNTOUCHED;
        }));
        if (slot > 0)
            base->sprites[slot - 1] = Sprite_Create();
    }
}

TEST_F(SpriteDrawTest, HigherSlotCoversLowerSlot)
{
    struct Case {
        float angle3;
        float angle7;
    };
    // Angle 0.5 at scale 1 draws the same pixels through the rotating path.
    const Case cases[] = {{0.0f, 0.0f}, {0.5f, 0.0f}, {0.0f, 0.5f}, {0.5f, 0.5f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "angles " << c.angle3 << ", " << c.angle7);
        SDL_FillRect(screen, nullptr, UNTOUCHED);
        Show(3, picture, 50, 50, 64, 64, 0, 0, 1.0f, 1.0f, c.angle3);
        Show(7, picture, 80, 70, 64, 64, 40, 30, 1.0f, 1.0f, c.angle7);
        SpriteBase_DrawSprites(base);
        EXPECT_TRUE(SurfaceIs(screen, [](int x, int y) {
            if (x >= 80 && x < 144 && y >= 70 && y < 134)
                return PictureValue(40 + x - 80, 30 + y - 70);
            if (x >= 50 && x < 114 && y >= 50 && y < 114)
                return PictureValue(x - 50, y - 50);
            return UNTOUCHED;
        }));
    }
}

// ---- Plain drawing ----

TEST_F(SpriteDrawTest, PlainDrawingIsClippedAtTheScreenEdges)
{
    struct Case {
        int x, y, srcX, srcY, w, h;
    };
    const Case cases[] = {
        {-10, -20, 0, 0, 128, 128},  // off the top-left
        {250, 180, 0, 0, 128, 128},  // past the right and bottom
        {-30, 200, 16, 8, 64, 64},   // left and bottom, from inside the picture
        {300, -5, 3, 4, 100, 100},   // right and top
        {-200, 10, 0, 0, 128, 128},  // wholly off to the left
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "at " << c.x << "," << c.y);
        SDL_FillRect(screen, nullptr, UNTOUCHED);
        Show(0, picture, c.x, c.y, c.w, c.h, c.srcX, c.srcY);
        SpriteBase_DrawSprites(base);
        EXPECT_TRUE(SurfaceIs(screen, [&c](int x, int y) {
            if (x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h)
                return PictureValue(c.srcX + x - c.x, c.srcY + y - c.y);
            return UNTOUCHED;
        }));
    }
}

TEST_F(SpriteDrawTest, PlainAlphaIsAppliedOnlyAroundTheBlit)
{
    struct Case {
        bool imageBlends;  // the image already has per-surface alpha
        Uint8 imageAlpha;
        Uint8 spriteAlpha;
        Uint16 drawn;
        bool blendsAfter;
        Uint8 alphaAfter;
        std::vector<std::pair<Uint32, Uint8>> calls;  // flags and value of each SDL_SetAlpha
    };
    const Case cases[] = {
        // Same alpha as the image: no call at all.
        {false, 255, 255, WHITE, false, 255, {}},
        {true, 128, 128, 0x7bff, true, 128, {}},
        // Half alpha for the blit, then per-surface alpha is put back with SRCALPHA.
        {false, 255, 128, 0x7bff, true, 255, {{SDL_SRCALPHA, 128}, {SDL_SRCALPHA, 255}}},
        {false, 255, 0, BLUE, true, 255, {{SDL_SRCALPHA, 0}, {SDL_SRCALPHA, 255}}},
        // Opaque sprite from a blending image: alpha off for the blit, the old value back after.
        {true, 128, 255, WHITE, true, 128, {{0, 0}, {SDL_SRCALPHA, 128}}},
    };
    SDL_Surface *white = MakeSurface(8, 8, 16);
    ASSERT_NE(white, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "image alpha " << int{c.imageAlpha} << (c.imageBlends ? " on" : " off")
                                          << ", sprite alpha " << int{c.spriteAlpha});
        SDL_SetAlpha(white, 0, 0);
        if (c.imageBlends)
            SDL_SetAlpha(white, SDL_SRCALPHA, c.imageAlpha);
        ASSERT_EQ((white->flags & SDL_SRCALPHA) != 0, c.imageBlends);
        ASSERT_EQ(white->format->alpha, c.imageAlpha);
        SDL_FillRect(white, nullptr, WHITE);
        SDL_FillRect(screen, nullptr, BLUE);

        Show(0, white, 10, 20, 8, 8, 0, 0, 1.0f, 1.0f, 0.0f, c.spriteAlpha);
        alphaCalls.clear();
        recordAlphaCalls = true;
        SpriteBase_DrawSprites(base);
        recordAlphaCalls = false;
        ASSERT_EQ(alphaCalls.size(), c.calls.size());
        for (size_t k = 0; k < c.calls.size(); k++) {
            EXPECT_EQ(alphaCalls[k].surface, white) << "call " << k;
            EXPECT_EQ(alphaCalls[k].flags, c.calls[k].first) << "call " << k;
            EXPECT_EQ(alphaCalls[k].value, c.calls[k].second) << "call " << k;
        }
        EXPECT_TRUE(SurfaceIs(screen, [&c](int x, int y) {
            return x >= 10 && x < 18 && y >= 20 && y < 28 ? c.drawn : BLUE;
        }));
        EXPECT_EQ((white->flags & SDL_SRCALPHA) != 0, c.blendsAfter);
        EXPECT_EQ(white->format->alpha, c.alphaAfter);
    }
}

// ---- Rotated and scaled drawing: the worked cases ----

TEST_F(SpriteDrawTest, ScaleOnePointFourAtAngleZeroFillsTheBoxWithNearestSamples)
{
    const int x = 100;
    const int y = 40;
    Show(0, picture, x, y, 128, 128, 0, 0, 1.4f, 1.4f, 0.0f);
    SpriteBase_DrawSprites(base);
    // N = 179, start 112, step 731, box at (x - 25, y - 25).
    const auto sample = [](int k) { return (112 + 731 * k) / 1024; };
    EXPECT_TRUE(SurfaceIs(
        screen, BoxAt(x - 25, y - 25, 179, [&](int i, int j) { return PictureValue(sample(i), sample(j)); }, UNTOUCHED)));
    EXPECT_EQ(Test_GetPixel16(screen, x - 25, y - 25), PictureValue(0, 0));
    EXPECT_EQ(Test_GetPixel16(screen, x - 25 + 89, y - 25 + 89), PictureValue(63, 63));
    EXPECT_EQ(Test_GetPixel16(screen, x - 25 + 178, y - 25 + 178), PictureValue(127, 127));
}

TEST_F(SpriteDrawTest, QuarterTurnIsCounterClockwiseWithAZeroBorder)
{
    const int x = 100;
    const int y = 40;
    Show(0, picture, x, y, 128, 128, 0, 0, 1.0f, 1.0f, 90.0f);
    SpriteBase_DrawSprites(base);
    // N = 181 at (x - 26, y - 26); the picture's top row becomes box column 27.
    EXPECT_TRUE(SurfaceIs(screen, BoxAt(x - 26, y - 26, 181, [](int i, int j) {
        if (i >= 27 && i <= 154 && j >= 27 && j <= 154)
            return PictureValue(154 - j, i - 27);
        return Uint16{0};
    }, UNTOUCHED)));
}

TEST_F(SpriteDrawTest, HalfDegreeAtScaleOneIsAnExactOpaqueCopy)
{
    const int x = 60;
    const int y = 50;
    // Full alpha off the sprite: the rotating path ignores it.
    Show(0, picture, x, y, 128, 128, 0, 0, 1.0f, 1.0f, 0.5f, 0);
    SpriteBase_DrawSprites(base);
    EXPECT_TRUE(SurfaceIs(screen, BoxAt(x, y, 128, PictureValue, UNTOUCHED)));
}

TEST_F(SpriteDrawTest, HalfDegreeOfOddSizeShiftsByOnePixel)
{
    const int x = 60;
    const int y = 50;
    Show(0, picture, x, y, 127, 127, 0, 0, 1.0f, 1.0f, 0.5f);
    SpriteBase_DrawSprites(base);
    // N = 127 and the start is half a pixel before the source: first row and column are 0.
    EXPECT_TRUE(SurfaceIs(screen, BoxAt(x, y, 127, [](int i, int j) {
        return i >= 1 && j >= 1 ? PictureValue(i - 1, j - 1) : Uint16{0};
    }, UNTOUCHED)));
}

TEST_F(SpriteDrawTest, NonSquareScaleCentresTheStretchedPictureInASquareBox)
{
    const int x = 100;
    const int y = 100;
    Show(0, picture, x, y, 64, 32, 0, 0, 2.0f, 1.0f, 0.0f);
    SpriteBase_DrawSprites(base);
    // N = 128 at (x - 32, y - 48); rows 48..79 show the picture twice as wide.
    EXPECT_TRUE(SurfaceIs(screen, BoxAt(x - 32, y - 48, 128, [](int i, int j) {
        return j >= 48 && j < 80 ? PictureValue(i / 2, j - 48) : Uint16{0};
    }, UNTOUCHED)));
}

TEST_F(SpriteDrawTest, AnglesReduceToTheSameWholeDegree)
{
    struct Case {
        float angle;
        float same;
    };
    const Case cases[] = {
        {360.0f, 0.0f},  {-725.5f, 355.0f}, {-1.0f, 359.0f}, {-0.5f, 0.0f},
        {-360.0f, 0.0f}, {720.75f, 0.0f},   {361.9f, 1.0f},  {1.0e30f, static_cast<float>(Oracle_WholeDegree(1.0e30f))},
        {-1.0e30f, static_cast<float>(Oracle_WholeDegree(-1.0e30f))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "angle " << c.angle << " like " << c.same);
        SDL_FillRect(screen, nullptr, UNTOUCHED);
        Show(0, picture, 120, 80, 64, 64, 10, 20, 1.4f, 1.4f, c.same);
        SpriteBase_DrawSprites(base);
        const std::vector<Uint16> expected = Snapshot(screen);
        int written = 0;
        for (Uint16 p : expected)
            written += p != UNTOUCHED;
        EXPECT_GT(written, 64 * 64);

        SDL_FillRect(screen, nullptr, UNTOUCHED);
        Show(0, picture, 120, 80, 64, 64, 10, 20, 1.4f, 1.4f, c.angle);
        SpriteBase_DrawSprites(base);
        EXPECT_TRUE(Snapshot(screen) == expected);
    }
}

// ---- Rotated and scaled drawing against the worked-out box ----

TEST_F(SpriteDrawTest, BoxMatchesTheFixedPointDefinition)
{
    struct Case {
        float angle, scaleX, scaleY;
        int w, h, srcX, srcY;
        int side;  // worked out by hand from the box-size rule
    };
    const Case cases[] = {
        {1.0f, 1.4f, 1.4f, 128, 128, 0, 0, 253},
        {45.0f, 1.0f, 1.0f, 128, 128, 0, 0, 181},
        {90.0f, 1.4f, 1.4f, 128, 128, 0, 0, 253},
        {135.0f, 0.7f, 0.7f, 128, 128, 0, 0, 126},
        {180.0f, 1.0f, 1.0f, 128, 128, 0, 0, 181},
        {270.0f, 1.0f, 1.0f, 128, 128, 0, 0, 181},
        {300.0f, 2.0f, 0.5f, 64, 32, 10, 20, 181},
        {355.0f, 1.4f, 1.4f, 128, 128, 0, 0, 253},
        {30.0f, 1.0f, 1.0f, 127, 127, 0, 0, 179},
        {45.0f, 1.0f, 1.0f, 64, 64, 100, 100, 90},  // partly outside the picture
        {200.0f, 0.25f, 3.0f, 100, 40, 5, 7, 169},
        {0.25f, 1.5f, 0.75f, 100, 60, 3, 4, 150},
    };
    // A larger 16-bit surface stands in for the screen so that every box fits whole.
    SDL_Surface *large = MakeSurface(400, 400, 16);
    ASSERT_NE(large, nullptr);
    base->screen = large;
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "angle " << c.angle << " scale " << c.scaleX << "," << c.scaleY << " size "
                                          << c.w << "x" << c.h);
        SDL_FillRect(large, nullptr, UNTOUCHED);
        Sprite *s = Show(0, picture, 200 - c.w / 2, 200 - c.h / 2, c.w, c.h, c.srcX, c.srcY, c.scaleX, c.scaleY,
                         c.angle);
        const ReferenceBox box = ReferenceRotoZoom(*s);
        ASSERT_EQ(box.side, c.side);
        SpriteBase_DrawSprites(base);
        EXPECT_TRUE(SurfaceIs(large, ReferenceOn(box, UNTOUCHED)));
    }
}

TEST_F(SpriteDrawTest, DiagonalBoxSizeUsesASinglePrecisionProduct)
{
    // Find a scale whose product with 1448 rounds up to a multiple of 8 in float, though it lies
    // below it in double: for w = 128 the two give boxes one pixel apart.
    float scale = 0.0f;
    int product = 0;
    for (int k = 1448; k <= 2896 && scale == 0.0f; k += 8) {
        float s = std::nextafter(static_cast<float>(k) / 1448.0f, 0.0f);
        for (int tries = 0; tries < 4 && scale == 0.0f; tries++, s = std::nextafter(s, 0.0f)) {
            if (s * 1448.0f == static_cast<float>(k) && static_cast<double>(s) * 1448.0 < k) {
                scale = s;
                product = k;
            }
        }
    }
    ASSERT_NE(scale, 0.0f);
    SCOPED_TRACE(::testing::Message() << "scale " << scale << " times 1448 gives " << product);
    SDL_Surface *large = MakeSurface(400, 400, 16);
    ASSERT_NE(large, nullptr);
    base->screen = large;
    SDL_FillRect(large, nullptr, UNTOUCHED);
    Sprite *s = Show(0, picture, 136, 136, 128, 128, 0, 0, scale, scale, 45.0f);
    const ReferenceBox box = ReferenceRotoZoom(*s);
    ASSERT_EQ(box.side, product / 8);
    SpriteBase_DrawSprites(base);
    EXPECT_TRUE(SurfaceIs(large, ReferenceOn(box, UNTOUCHED)));
}

TEST_F(SpriteDrawTest, OneDegreeAtScaleOnePointFourNeedsTheDiagonalBox)
{
    SDL_Surface *large = MakeSurface(400, 400, 16);
    ASSERT_NE(large, nullptr);
    base->screen = large;
    SDL_FillRect(large, nullptr, UNTOUCHED);
    const int x = 140;
    const int y = 130;
    Show(0, picture, x, y, 128, 128, 0, 0, 1.4f, 1.4f, 1.0f);
    SpriteBase_DrawSprites(base);
    // N = 253 at (x - 62, y - 62): the box's corners are 0, just outside is untouched.
    for (int offset : {0, 252}) {
        EXPECT_EQ(Test_GetPixel16(large, x - 62 + offset, y - 62), 0) << offset;
        EXPECT_EQ(Test_GetPixel16(large, x - 62, y - 62 + offset), 0) << offset;
    }
    EXPECT_EQ(Test_GetPixel16(large, x - 63, y - 62), UNTOUCHED);
    EXPECT_EQ(Test_GetPixel16(large, x - 62, y - 63), UNTOUCHED);
    EXPECT_EQ(Test_GetPixel16(large, x + 191, y + 190), UNTOUCHED);
    EXPECT_EQ(Test_GetPixel16(large, x + 190, y + 191), UNTOUCHED);
    // The centre of the box is the centre of the picture.
    EXPECT_EQ(Test_GetPixel16(large, x - 62 + 126, y - 62 + 126), PictureValue(63, 63));
}

// ---- Guards ----

TEST_F(SpriteDrawTest, SourceOutsideThePictureSamplesZero)
{
    struct Case {
        int srcX, srcY, w, h;
    };
    const Case cases[] = {
        {100, 90, 64, 64},    // reaches past the right and bottom
        {-10, -5, 64, 64},    // starts before the left and top
        {500, 0, 32, 32},     // wholly to the right
        {0, 200, 32, 32},     // wholly below
        {-100, -100, 32, 32}, // wholly before
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "source " << c.srcX << "," << c.srcY);
        SDL_FillRect(screen, nullptr, UNTOUCHED);
        Show(0, picture, 30, 40, c.w, c.h, c.srcX, c.srcY, 1.0f, 1.0f, 0.5f);
        SpriteBase_DrawSprites(base);
        EXPECT_TRUE(SurfaceIs(screen, BoxAt(30, 40, c.w, [&c](int i, int j) {
            return PictureOrZero(c.srcX + i, c.srcY + j);
        }, UNTOUCHED)));
    }
}

TEST_F(SpriteDrawTest, OddWidthImageRowsAreReadWithTheirPadding)
{
    // 75 pixels a row, padded to 76 in memory; the sprite reads the last rows too.
    constexpr int IMAGE_W = 75;
    constexpr int IMAGE_H = 41;
    SDL_Surface *odd = MakeSurface(IMAGE_W, IMAGE_H, 16);
    ASSERT_NE(odd, nullptr);
    ASSERT_EQ(odd->pitch, 2 * (IMAGE_W + 1));
    const auto value = [](int x, int y) { return static_cast<Uint16>(1 + x + IMAGE_W * y); };
    for (int y = 0; y < IMAGE_H; y++)
        for (int x = 0; x < IMAGE_W; x++)
            Test_SetPixel16(odd, x, y, value(x, y));
    struct Case {
        int srcX, srcY;
        float angle;
    };
    const Case cases[] = {{20, 0, 0.5f}, {40, 1, 0.5f}, {20, 1, 90.0f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "source " << c.srcX << "," << c.srcY << " angle " << c.angle);
        SDL_FillRect(screen, nullptr, UNTOUCHED);
        Show(0, odd, 50, 60, 40, 40, c.srcX, c.srcY, 1.0f, 1.0f, c.angle);
        SpriteBase_DrawSprites(base);
        const auto sample = [&](int x, int y) {
            return c.srcX + x < IMAGE_W ? value(c.srcX + x, c.srcY + y) : Uint16{0};
        };
        if (c.angle == 0.5f) {
            EXPECT_TRUE(SurfaceIs(screen, BoxAt(50, 60, 40, sample, UNTOUCHED)));
        } else {
            // N = 56 at (x - 8, y - 8), U0 = 48 * 1024, V0 = -8 * 1024: a quarter turn.
            EXPECT_TRUE(SurfaceIs(screen, BoxAt(42, 52, 56, [&](int i, int j) {
                if (i >= 8 && i <= 47 && j >= 9 && j <= 48)
                    return sample(48 - j, i - 8);
                return Uint16{0};
            }, UNTOUCHED)));
        }
    }
}

TEST_F(SpriteDrawTest, UnusableAnglesScalesAndSizesDrawNothing)
{
    struct Case {
        float angle, scaleX, scaleY;
        int w, h;
    };
    const Case cases[] = {
        {NOT_A_NUMBER, 1.0f, 1.0f, 64, 64},
        {INFINITE, 1.0f, 1.0f, 64, 64},
        {-INFINITE, 1.0f, 1.0f, 64, 64},
        {0.0f, 1.0f / 2048.0f, 1.0f, 64, 64},
        {0.0f, 1.0f, 1.0f / 2048.0f, 64, 64},
        {30.0f, 0.0f, 1.0f, 64, 64},
        {30.0f, -1.4f, -1.4f, 64, 64},
        {30.0f, 1.0f, -1.0f, 64, 64},
        {0.0f, NOT_A_NUMBER, 1.0f, 64, 64},
        {0.0f, 1.0f, INFINITE, 64, 64},
        {0.0f, -INFINITE, 1.0f, 64, 64},
        {0.0f, 1.0e30f, 1.0f, 64, 64},
        {45.0f, 1.0e30f, 1.0e30f, 1, 1},
        {45.0f, 1.4f, 1.4f, 1000000000, 1000000000},
        {0.5f, 1.0f, 1.0f, 4097, 1},
        {0.5f, 1.0f, 1.0f, 1, 4097},
        {10.0f, 1.0f, 1.0f, INT32_MAX, INT32_MAX},
        {10.0f, 1.0e6f, 1.0e6f, INT32_MAX, INT32_MAX},
        {10.0f, 1.0f, 1.0f, INT32_MIN, INT32_MIN},
        {0.5f, 1.0f, 1.0f, -64, -64},
        {0.5f, 1.0f, 1.0f, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "angle " << c.angle << " scale " << c.scaleX << "," << c.scaleY << " size "
                                          << c.w << "x" << c.h);
        SDL_FillRect(screen, nullptr, UNTOUCHED);
        Show(0, picture, 100, 100, c.w, c.h, 0, 0, c.scaleX, c.scaleY, c.angle);
        Sprite_DrawRotoZoom(base, base->sprites[0]);
        EXPECT_TRUE(SurfaceIs(screen, Everywhere(UNTOUCHED)));
    }
}

TEST_F(SpriteDrawTest, LargestBoxIsDrawnWhole)
{
    // A 4096 x 1 source at scale 1 gives the largest box allowed; one more pixel gives none.
    const int x = -100;
    const int y = 100;
    Show(0, picture, x, y, 4096, 1, 0, 0, 1.0f, 1.0f, 0.5f);
    SpriteBase_DrawSprites(base);
    // The box spans (x, y - 2048) to (x + 4095, y + 2047); only its row 2048 samples the picture.
    EXPECT_TRUE(SurfaceIs(screen, [=](int sx, int sy) {
        return sy == y ? PictureOrZero(sx - x, 0) : Uint16{0};
    }));
}

TEST_F(SpriteDrawTest, NegativeWidthDrawsAnEmptyBox)
{
    // The height alone sizes the box; no sample lies inside a negative width.
    Show(0, picture, 100, 100, -64, 64, 0, 0, 1.0f, 1.0f, 0.5f);
    SpriteBase_DrawSprites(base);
    EXPECT_TRUE(SurfaceIs(screen, BoxAt(100 - 32 - 32, 100, 64, [](int, int) { return Uint16{0}; }, UNTOUCHED)));
}

TEST_F(SpriteDrawTest, ThirtyTwoBitImageIsDrawnOnlyPlain)
{
    SDL_Surface *deep = MakeSurface(16, 16, 32);
    ASSERT_NE(deep, nullptr);
    SDL_FillRect(deep, nullptr, 0x00ffffff);
    Show(0, deep, 10, 10, 16, 16, 0, 0, 1.0f, 1.0f, 30.0f);
    SpriteBase_DrawSprites(base);
    EXPECT_TRUE(SurfaceIs(screen, Everywhere(UNTOUCHED)));

    // The plain blit converts it, as SDL does.
    SDL_FillRect(screen, nullptr, BLUE);
    Show(0, deep, 10, 10, 16, 16, 0, 0);
    SpriteBase_DrawSprites(base);
    EXPECT_TRUE(SurfaceIs(screen, [](int x, int y) {
        return x >= 10 && x < 26 && y >= 10 && y < 26 ? WHITE : BLUE;
    }));
}

TEST_F(SpriteDrawTest, ThirtyTwoBitScreenGetsNoRotatedSprite)
{
    SDL_Surface *deep = MakeSurface(SCREEN_W, SCREEN_H, 32);
    ASSERT_NE(deep, nullptr);
    SDL_FillRect(deep, nullptr, 0x00123456);
    base->screen = deep;
    Show(0, picture, 10, 10, 64, 64, 0, 0, 1.4f, 1.4f, 30.0f);
    SpriteBase_DrawSprites(base);
    int changed = 0;
    for (int y = 0; y < SCREEN_H; y++) {
        const Uint32 *row = reinterpret_cast<const Uint32 *>(static_cast<const Uint8 *>(deep->pixels) + y * deep->pitch);
        for (int x = 0; x < SCREEN_W; x++)
            changed += row[x] != 0x00123456;
    }
    EXPECT_EQ(changed, 0);
}

} // namespace

TEST_F(SpriteDrawTest, RleAcceleratedImageIsReadThroughALock)
{
    // The same picture twice: one plain, one RLE-encoded by a first colour-keyed blit.
    SDL_Surface *rle = MakeSurface(PICTURE_SIDE, PICTURE_SIDE, 16);
    ASSERT_NE(rle, nullptr);
    ASSERT_EQ(SDL_BlitSurface(picture, nullptr, rle, nullptr), 0);
    ASSERT_EQ(SDL_SetColorKey(rle, SDL_SRCCOLORKEY | SDL_RLEACCEL, 0), 0);
    ASSERT_EQ(SDL_BlitSurface(rle, nullptr, screen, nullptr), 0);
    if (!SDL_MUSTLOCK(rle)) {
        // sdl12-compat (1.2.50 on) keeps any RLE encoding inside SDL 2 and lets no 1.2 surface
        // need a lock; classic SDL 1.2 encodes here, so there it is a fault.
        const SDL_version *v = SDL_Linked_Version();
        if (v->major == 1 && v->minor == 2 && v->patch >= 50)
            GTEST_SKIP() << "SDL " << int(v->major) << "." << int(v->minor) << "." << int(v->patch)
                         << " (sdl12-compat) makes no surface that must be locked";
        FAIL() << "the colour-keyed RLE picture does not have to be locked";
    }

    SDL_FillRect(screen, nullptr, UNTOUCHED);
    Show(0, picture, 100, 60, 128, 128, 0, 0, 1.4f, 1.4f, 33.0f);
    SpriteBase_DrawSprites(base);
    const std::vector<Uint16> expected = Snapshot(screen);

    SDL_FillRect(screen, nullptr, UNTOUCHED);
    Show(0, rle, 100, 60, 128, 128, 0, 0, 1.4f, 1.4f, 33.0f);
    SpriteBase_DrawSprites(base);
    EXPECT_TRUE(Snapshot(screen) == expected);
    // The lock is released again: the image still blits as before.
    EXPECT_EQ(rle->locked, 0);
}
