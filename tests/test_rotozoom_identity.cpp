// The fast rotate-and-scale renderer against the per-pixel reference: the screen
// must come out identical, bit for bit, for every angle, scale, size, source
// offset and screen position tried here.
#include <spritefw/sprite_base.h>
#include "sprite/sprite_internal.h"
#include "sprite/sprite_render_internal.h"
#include "rotozoom_oracle.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

const float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
const float INFINITE = std::numeric_limits<float>::infinity();

SDL_Surface *MakeSurface(int w, int h, int depth)
{
    if (depth == 16)
        return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xf800, 0x07e0, 0x001f, 0);
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xff0000, 0x00ff00, 0x0000ff, 0);
}

// Every pixel nonzero and, up to 65535 pixels, distinct, so a sample from the wrong
// place or a sample where 0 belongs cannot go unnoticed. In larger pictures pixels
// 65536 apart still differ, so an image index cut to 16 bits shows too.
SDL_Surface *MakePicture(int w, int h, int depth = 16)
{
    SDL_Surface *picture = MakeSurface(w, h, depth);
    for (int y = 0; y < h; y++) {
        Uint8 *row = static_cast<Uint8 *>(picture->pixels) + y * picture->pitch;
        for (int x = 0; x < w; x++) {
            const Uint32 index = static_cast<Uint32>(y * w + x);
            Uint32 value = ((index + 1) * 40503u + (index >> 16) * 12345u) & 0xffffu;
            if (value == 0)
                value = 1;
            if (depth == 16)
                reinterpret_cast<Uint16 *>(row)[x] = static_cast<Uint16>(value);
            else
                reinterpret_cast<Uint32 *>(row)[x] = value | 0x10000u;
        }
    }
    return picture;
}

// A screen already holding a pattern, so untouched pixels and written zeros differ.
void FillPattern(SDL_Surface *screen)
{
    for (int y = 0; y < screen->h; y++) {
        Uint16 *row = reinterpret_cast<Uint16 *>(static_cast<Uint8 *>(screen->pixels) + y * screen->pitch);
        for (int x = 0; x < screen->w; x++)
            row[x] = static_cast<Uint16>(0x5a5a ^ (x * 7 + y * 13));
    }
}

struct RotoCase {
    const char *name;
    int imageW, imageH, imageDepth;
    int w, h, srcX, srcY;
    float scaleX, scaleY;
    int x, y;
    int screenW, screenH;
};

std::string Describe(const RotoCase &c, float angle)
{
    std::ostringstream text;
    text << c.name << ": image " << c.imageW << "x" << c.imageH << "@" << c.imageDepth << ", sprite " << c.w << "x"
         << c.h << " from (" << c.srcX << "," << c.srcY << "), scale " << c.scaleX << "/" << c.scaleY << ", at ("
         << c.x << "," << c.y << ") on " << c.screenW << "x" << c.screenH << ", angle " << angle;
    return text.str();
}

Sprite MakeSprite(const RotoCase &c, SDL_Surface *image, float angle)
{
    Sprite sprite{};
    sprite.visible = 1;
    sprite.x = c.x;
    sprite.y = c.y;
    sprite.w = c.w;
    sprite.h = c.h;
    sprite.srcX = c.srcX;
    sprite.srcY = c.srcY;
    sprite.scaleX = c.scaleX;
    sprite.scaleY = c.scaleY;
    sprite.angle = angle;
    sprite.alpha = 255;
    sprite.image = image;
    return sprite;
}

// Draws one sprite with both renderers onto equal screens and compares them.
// Returns an empty string when they match, else where they first differ.
std::string Compare(const RotoCase &c, SDL_Surface *image, float angle, SDL_Surface *expected, SDL_Surface *actual)
{
    FillPattern(expected);
    FillPattern(actual);
    Sprite sprite = MakeSprite(c, image, angle);
    Oracle_DrawRotoZoom(expected, &sprite);
    SpriteBase base{};
    base.screen = actual;
    Sprite_DrawRotoZoom(&base, &sprite);

    std::string mismatch;
    for (int y = 0; y < c.screenH && mismatch.empty(); y++) {
        const Uint8 *wantRow = static_cast<const Uint8 *>(expected->pixels) + y * expected->pitch;
        const Uint8 *gotRow = static_cast<const Uint8 *>(actual->pixels) + y * actual->pitch;
        if (std::memcmp(wantRow, gotRow, static_cast<size_t>(c.screenW) * 2) == 0)
            continue;
        for (int x = 0; x < c.screenW; x++) {
            const Uint16 want = Test_GetPixel16(expected, x, y);
            const Uint16 got = Test_GetPixel16(actual, x, y);
            if (want != got) {
                std::ostringstream text;
                text << Describe(c, angle) << ": screen pixel (" << x << "," << y << ") is " << std::hex << got
                     << ", reference gives " << want;
                mismatch = text.str();
                break;
            }
        }
    }
    return mismatch;
}

// Counts the screen pixels a draw changes, to show that a table row really draws.
int ChangedPixels(const RotoCase &c, SDL_Surface *image, float angle)
{
    SDL_Surface *before = MakeSurface(c.screenW, c.screenH, 16);
    SDL_Surface *after = MakeSurface(c.screenW, c.screenH, 16);
    FillPattern(before);
    FillPattern(after);
    Sprite sprite = MakeSprite(c, image, angle);
    SpriteBase base{};
    base.screen = after;
    Sprite_DrawRotoZoom(&base, &sprite);
    int changed = 0;
    for (int y = 0; y < c.screenH; y++)
        for (int x = 0; x < c.screenW; x++)
            changed += Test_GetPixel16(before, x, y) != Test_GetPixel16(after, x, y);
    SDL_FreeSurface(before);
    SDL_FreeSurface(after);
    return changed;
}

void ExpectIdenticalFor(const RotoCase &c, SDL_Surface *image, const std::vector<float> &angles)
{
    SDL_Surface *expected = MakeSurface(c.screenW, c.screenH, 16);
    SDL_Surface *actual = MakeSurface(c.screenW, c.screenH, 16);
    // With the vector gather where the CPU has one, and without it; with the fill's row
    // state in 32-bit fields where it fits them, and always in 64-bit ones.
    const bool canGather = RotoZoom_AllowGather(true);
    const bool narrowByDefault = RotoZoom_AllowNarrowState(true);
    for (bool narrow : {true, false}) {
        RotoZoom_AllowNarrowState(narrow);
        for (bool gather : {true, false}) {
            if (!gather && !canGather)
                break;
            RotoZoom_AllowGather(gather);
            int failures = 0;
            for (float angle : angles) {
                const std::string mismatch = Compare(c, image, angle, expected, actual);
                if (!mismatch.empty()) {
                    ADD_FAILURE() << mismatch << (gather ? " (gathered" : " (not gathered")
                                  << (narrow ? ", 32-bit state)" : ", 64-bit state)");
                    // A broken renderer fails everywhere; a handful of reports is enough.
                    if (++failures == 5)
                        break;
                }
            }
        }
    }
    RotoZoom_AllowGather(true);
    RotoZoom_AllowNarrowState(narrowByDefault);
    SDL_FreeSurface(expected);
    SDL_FreeSurface(actual);
}

void ExpectIdentical(const RotoCase &c, const std::vector<float> &angles)
{
    SDL_Surface *image = MakePicture(c.imageW, c.imageH, c.imageDepth);
    ASSERT_NE(image, nullptr);
    ExpectIdenticalFor(c, image, angles);
    SDL_FreeSurface(image);
}

std::vector<float> AllWholeDegrees()
{
    std::vector<float> angles;
    for (int a = 0; a <= 360; a++)
        angles.push_back(static_cast<float>(a));
    return angles;
}

// Quarter turns and their neighbours, fractions, negatives and several turns.
const std::vector<float> SAMPLED_ANGLES = {
    0.0f,   0.5f,   1.0f,   2.0f,   30.0f,   44.0f,   45.0f,   46.0f,   89.0f,    90.0f,   91.0f,
    134.0f, 135.0f, 179.0f, 180.0f, 181.0f,  225.0f,  269.0f,  270.0f,  271.0f,   300.0f,  314.0f,
    315.0f, 359.0f, 359.9f, 360.0f, 360.5f,  361.0f,  719.5f,  1000.25f, 36001.0f, -0.0f,  -0.5f,
    -1.0f,  -45.0f, -90.0f, -180.0f, -359.5f, -720.25f};

// Every whole degree for the scene's own sprite and two shapes that stress rounding.
const RotoCase SWEPT_CASES[] = {
    {"scene sprite", 128, 128, 16, 128, 128, 0, 0, 1.4f, 1.4f, 70, 70, 270, 270},
    {"odd size", 127, 127, 16, 127, 127, 0, 0, 1.0f, 1.0f, 30, 30, 200, 200},
    {"unequal scales, sub-rectangle", 200, 150, 16, 64, 32, 30, 40, 2.0f, 0.999f, 70, 90, 200, 200},
};

const RotoCase SAMPLED_CASES[] = {
    {"one pixel", 1, 1, 16, 1, 1, 0, 0, 1.0f, 1.0f, 20, 20, 64, 64},
    {"one pixel enlarged", 1, 1, 16, 1, 1, 0, 0, 3.7f, 3.7f, 20, 20, 64, 64},
    {"3x5 enlarged", 3, 5, 16, 3, 5, 0, 0, 3.7f, 3.7f, 30, 30, 80, 80},
    {"3x5 unequal", 3, 5, 16, 3, 5, 0, 0, 2.0f, 1.4f, 30, 30, 80, 80},
    {"64x32 widened", 64, 32, 16, 64, 32, 0, 0, 2.0f, 1.0f, 100, 100, 300, 300},
    {"shrunk", 128, 128, 16, 128, 128, 0, 0, 0.3f, 0.3f, 50, 50, 200, 200},
    {"nearly one", 128, 128, 16, 128, 128, 0, 0, 0.999f, 0.999f, 100, 100, 360, 360},
    {"doubled", 128, 128, 16, 128, 128, 0, 0, 2.0f, 2.0f, 200, 200, 560, 560},
    {"large", 128, 128, 16, 128, 128, 0, 0, 3.7f, 3.7f, 300, 300, 700, 700},
    {"shrunk one way, enlarged the other", 128, 128, 16, 128, 128, 0, 0, 0.3f, 2.0f, 140, 140, 400, 400},
    {"even width, odd height", 64, 33, 16, 64, 33, 0, 0, 1.4f, 1.4f, 100, 100, 300, 300},
    {"one-pixel box", 128, 128, 16, 128, 128, 0, 0, 0.01f, 0.01f, 10, 10, 40, 40},
    {"source left of and inside the image", 100, 80, 16, 96, 96, -20, 10, 1.4f, 0.999f, 150, 150, 420, 420},
    {"source past right and bottom", 128, 96, 16, 64, 64, 90, 70, 1.4f, 1.4f, 100, 100, 300, 300},
    {"source wholly outside", 64, 64, 16, 32, 32, 500, -400, 1.4f, 1.4f, 50, 50, 150, 150},
    {"clipped top-left", 128, 128, 16, 128, 128, 0, 0, 1.4f, 1.4f, -100, -50, 320, 240},
    {"clipped bottom-right", 128, 128, 16, 128, 128, 0, 0, 1.4f, 1.4f, 250, 180, 320, 240},
    {"wholly off screen", 128, 128, 16, 128, 128, 0, 0, 1.4f, 1.4f, -300, 1000, 320, 240},
    {"deep inside a large image", 320, 240, 16, 128, 128, 150, 100, 1.4f, 1.4f, 100, 100, 360, 360},
    {"very tall image", 4, 40000, 16, 4, 64, 0, 39980, 3.7f, 1.4f, 60, 60, 200, 200},
    {"odd sub-rectangle clipped", 127, 127, 16, 63, 45, 11, 7, 1.7f, 2.3f, 290, -40, 320, 240},
    // Draw nothing in both.
    {"scale zero", 32, 32, 16, 32, 32, 0, 0, 0.0f, 1.0f, 10, 10, 64, 64},
    {"negative scale", 32, 32, 16, 32, 32, 0, 0, -1.4f, -1.4f, 10, 10, 64, 64},
    {"scale too large", 32, 32, 16, 32, 32, 0, 0, 2.0e6f, 1.0f, 10, 10, 64, 64},
    {"not-a-number scale", 32, 32, 16, 32, 32, 0, 0, NOT_A_NUMBER, 1.0f, 10, 10, 64, 64},
    {"box beyond the side limit", 128, 128, 16, 128, 128, 0, 0, 40.0f, 40.0f, 10, 10, 64, 64},
    {"32-bit image", 32, 32, 32, 32, 32, 0, 0, 1.4f, 1.4f, 10, 10, 64, 64},
    {"coordinates beyond 32 bits", 8, 8, 16, 2200000, 1, 0, 0, 1.0f / 1024.0f, 1.0f, 0, 0, 64, 64},
};

// A box of almost a thousand pixels whose coordinates come close to the 32-bit limits.
const RotoCase NEAR_LIMIT_CASE = {"coordinates near 32 bits", 8, 8, 16, 1000000, 1, 0, 0, 1.0f / 1024.0f, 1.0f,
                                  -499500, 0, 320, 240};

TEST(RotoZoomIdentity, EveryWholeDegreeMatchesTheReference)
{
    for (const RotoCase &c : SWEPT_CASES) {
        SCOPED_TRACE(c.name);
        ExpectIdentical(c, AllWholeDegrees());
    }
}

TEST(RotoZoomIdentity, SampledAnglesMatchTheReferenceForEveryShape)
{
    for (const RotoCase &c : SAMPLED_CASES) {
        SCOPED_TRACE(c.name);
        ExpectIdentical(c, SAMPLED_ANGLES);
    }
}

TEST(RotoZoomIdentity, NonFiniteAnglesMatchTheReference)
{
    const RotoCase c = {"non-finite angle", 32, 32, 16, 32, 32, 0, 0, 1.4f, 1.4f, 10, 10, 64, 64};
    ExpectIdentical(c, {NOT_A_NUMBER, INFINITE, -INFINITE});
}

TEST(RotoZoomIdentity, CoordinatesNearThe32BitLimitMatchTheReference)
{
    ExpectIdentical(NEAR_LIMIT_CASE, {0.0f, 30.0f, 90.0f, 181.0f});
}

// A picture whose pixels end where an unreadable page begins: a renderer that reads even
// one byte past the last pixel stops the test. Every whole degree, at scales that sample
// the last pixel, the picture's rows without padding.
TEST(RotoZoomIdentity, NoReadPassesThePicturesLastPixel)
{
    const long page = sysconf(_SC_PAGESIZE);
    ASSERT_GT(page, 0);
    struct Shape {
        int w, h;
        float scale;
    };
    const Shape shapes[] = {{64, 32, 1.4f}, {30, 7, 2.5f}, {16, 16, 1.0f}, {8, 1, 2.0f}};
    for (const Shape &shape : shapes) {
        const std::size_t bytes = static_cast<std::size_t>(shape.w * shape.h * 2);
        const std::size_t before = (bytes + static_cast<std::size_t>(page) - 1) / static_cast<std::size_t>(page) *
                                   static_cast<std::size_t>(page);
        void *area = mmap(nullptr, before + static_cast<std::size_t>(page), PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(area, MAP_FAILED);
        ASSERT_EQ(mprotect(static_cast<Uint8 *>(area) + before, static_cast<std::size_t>(page), PROT_NONE), 0);
        Uint8 *pixels = static_cast<Uint8 *>(area) + (before - bytes);
        SDL_Surface *filled = MakePicture(shape.w, shape.h);
        for (int y = 0; y < shape.h; y++)
            std::memcpy(pixels + y * shape.w * 2, static_cast<Uint8 *>(filled->pixels) + y * filled->pitch,
                        static_cast<std::size_t>(shape.w * 2));
        SDL_FreeSurface(filled);
        SDL_Surface *image =
            SDL_CreateRGBSurfaceFrom(pixels, shape.w, shape.h, 16, shape.w * 2, 0xf800, 0x07e0, 0x001f, 0);
        ASSERT_NE(image, nullptr);
        const RotoCase c = {"picture against an unreadable page", shape.w, shape.h, 16, shape.w, shape.h, 0, 0,
                            shape.scale, shape.scale, 60, 60, 300, 300};
        SCOPED_TRACE(shape.w);
        ExpectIdenticalFor(c, image, AllWholeDegrees());
        SDL_FreeSurface(image);
        munmap(area, before + static_cast<std::size_t>(page));
    }
}

// The comparisons above mean something only if the drawing cases do draw.
TEST(RotoZoomIdentity, DrawingCasesChangeTheScreen)
{
    const RotoCase drawing[] = {SWEPT_CASES[0], SWEPT_CASES[1], SWEPT_CASES[2], SAMPLED_CASES[4],
                                SAMPLED_CASES[12], SAMPLED_CASES[15], NEAR_LIMIT_CASE};
    for (const RotoCase &c : drawing) {
        SDL_Surface *image = MakePicture(c.imageW, c.imageH, c.imageDepth);
        EXPECT_GT(ChangedPixels(c, image, 30.0f), 100) << c.name;
        SDL_FreeSurface(image);
    }
}

// The visibility pass draws a turned sprite over some parts of its box only: cut into a
// random grid of parts, drawn together, the box must come out as the reference draws it
// whole, every part's columns and rows held to the same samples.
TEST(RotoZoomIdentity, TheBoxDrawnInPartsMatchesTheReference)
{
    const RotoCase cases[] = {SWEPT_CASES[0], SWEPT_CASES[2], SAMPLED_CASES[9], SAMPLED_CASES[12],
                              SAMPLED_CASES[16], SAMPLED_CASES[20]};
    std::mt19937 random(2024);
    const bool canGather = RotoZoom_AllowGather(true);
    for (const RotoCase &c : cases) {
        SDL_Surface *image = MakePicture(c.imageW, c.imageH, c.imageDepth);
        SDL_Surface *expected = MakeSurface(c.screenW, c.screenH, 16);
        SDL_Surface *actual = MakeSurface(c.screenW, c.screenH, 16);
        int failures = 0;
        for (int angle = 0; angle < 360 && failures < 5; angle += 7) {
            Sprite sprite = MakeSprite(c, image, static_cast<float>(angle));
            RotoZoomPlan plan;
            if (!RotoZoom_Plan(actual, &sprite, &plan))
                continue;
            // Cuts at random columns and rows, some parts left out and some one pixel wide.
            auto cuts = [&random](int from, int to) {
                std::vector<int> at = {from, to};
                for (int k = 0; k < 4 && to - from > 1; k++)
                    at.push_back(from + static_cast<int>(random() % static_cast<unsigned>(to - from)));
                at.push_back(std::min(to, from + 1));
                std::sort(at.begin(), at.end());
                at.erase(std::unique(at.begin(), at.end()), at.end());
                return at;
            };
            const std::vector<int> xs = cuts(plan.box.x1, plan.box.x2);
            const std::vector<int> ys = cuts(plan.box.y1, plan.box.y2);
            std::vector<ScreenBox> parts;
            for (std::size_t b = 0; b + 1 < ys.size(); b++)
                for (std::size_t a = 0; a + 1 < xs.size(); a++)
                    if (random() % 5 != 0)
                        parts.push_back({xs[a], ys[b], xs[a + 1], ys[b + 1]});
            for (bool gather : {true, false}) {
                if (!gather && !canGather)
                    break;
                RotoZoom_AllowGather(gather);
                FillPattern(expected);
                FillPattern(actual);
                Oracle_DrawRotoZoom(expected, &sprite);
                ASSERT_TRUE(RotoZoom_DrawParts(actual, &sprite, &plan, parts.data(), static_cast<int>(parts.size())));
                // Where no part lies the screen keeps its pattern; elsewhere the reference's pixel.
                SDL_Surface *pattern = MakeSurface(c.screenW, c.screenH, 16);
                FillPattern(pattern);
                for (int y = 0; y < c.screenH && failures < 5; y++)
                    for (int x = 0; x < c.screenW; x++) {
                        bool inPart = false;
                        for (const ScreenBox &p : parts)
                            inPart = inPart || (x >= p.x1 && x < p.x2 && y >= p.y1 && y < p.y2);
                        const Uint16 want = Test_GetPixel16(inPart ? expected : pattern, x, y);
                        const Uint16 got = Test_GetPixel16(actual, x, y);
                        if (want != got) {
                            ADD_FAILURE() << Describe(c, static_cast<float>(angle)) << (gather ? " (gathered)" : "")
                                          << ": pixel (" << x << "," << y << ") is " << std::hex << got
                                          << ", want " << want;
                            failures++;
                            break;
                        }
                    }
                SDL_FreeSurface(pattern);
            }
        }
        RotoZoom_AllowGather(true);
        SDL_FreeSurface(expected);
        SDL_FreeSurface(actual);
        SDL_FreeSurface(image);
    }
}

} // namespace
