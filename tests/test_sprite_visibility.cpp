// The culling sprite pass against the frame drawn in plain slot order: random sprite
// tables over all slots, every kind of picture and every guard of the renderer, the
// frame that reaches the display compared pixel for pixel.
#include <spritefw/sprite_base.h>
#include "sprite/sprite_internal.h"
#include "sprite/sprite_render_internal.h"
#include <spritefw/text.h>
#include "painter_oracle.h"
#include "test_support.h"
#include "text/text_state_internal.h"
#include "text/text_internal.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

SDL_Surface *updatedScreen = nullptr;
std::vector<Uint16> shownFrame;

std::vector<Uint16> Pixels(SDL_Surface *surface)
{
    std::vector<Uint16> pixels;
    pixels.reserve(static_cast<std::size_t>(surface->w * surface->h));
    for (int y = 0; y < surface->h; y++)
        for (int x = 0; x < surface->w; x++)
            pixels.push_back(Test_GetPixel16(surface, x, y));
    return pixels;
}

void SetPixels(SDL_Surface *surface, const std::vector<Uint16> &pixels)
{
    for (int y = 0; y < surface->h; y++)
        for (int x = 0; x < surface->w; x++)
            Test_SetPixel16(surface, x, y, pixels[static_cast<std::size_t>(y * surface->w + x)]);
}

} // namespace

// Stands in for SDL's own function (which it calls) to keep the frame that reaches the
// display: the render clears the screen right after.
extern "C" void SDL_UpdateRect(SDL_Surface *screen, Sint32 x, Sint32 y, Uint32 w, Uint32 h)
{
    using UpdateRectFn = void (*)(SDL_Surface *, Sint32, Sint32, Uint32, Uint32);
    static const UpdateRectFn real = reinterpret_cast<UpdateRectFn>(dlsym(RTLD_NEXT, "SDL_UpdateRect"));
    if (screen == updatedScreen)
        shownFrame = Pixels(screen);
    real(screen, x, y, w, h);
}

namespace {

constexpr int SCREEN_W = 320;
constexpr int SCREEN_H = 240;
constexpr float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
constexpr float INFINITE = std::numeric_limits<float>::infinity();

// What a blit takes from a picture besides its pixels.
struct PictureState {
    Uint32 flags;
    Uint8 alpha;
    Uint32 colorKey;
    bool operator==(const PictureState &o) const
    {
        return flags == o.flags && alpha == o.alpha && colorKey == o.colorKey;
    }
};

PictureState StateOf(const SDL_Surface *s)
{
    return {s->flags & (SDL_SRCALPHA | SDL_SRCCOLORKEY), s->format->alpha, s->format->colorkey};
}

class SpriteVisibilityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::ifstream font(Test_DataPath("ascii.bmp"), std::ios::binary);
        std::ostringstream sheet;
        sheet << font.rdbuf();
        dir.write("ascii.bmp", sheet.str());
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        base = SpriteBase_Create(screenW, screenH, 16);
        ASSERT_NE(base, nullptr);
        ASSERT_NE(Text_State()->ready, 0);
        screen = base->screen;
        updatedScreen = screen;
        const SDL_PixelFormat *f = screen->format;
        reference.font = Text_State()->font;
        reference.overlay = SDL_CreateRGBSurface(SDL_SWSURFACE, screenW, screenH, 16, f->Rmask, f->Gmask, f->Bmask,
                                                 f->Amask);
        ASSERT_NE(reference.overlay, nullptr);
        SDL_SetColorKey(reference.overlay, SDL_SRCCOLORKEY, 0);
    }

    void TearDown() override
    {
        updatedScreen = nullptr;
        for (SDL_Surface *s : surfaces)
            SDL_FreeSurface(s);
        SDL_FreeSurface(reference.overlay);
        SpriteBase_Destroy(base);
        SDL_Quit();
    }

    // Two equal pictures, one for the pass and one for the reference, so that each
    // renderer changes the alpha of its own.
    void AddPicture(int w, int h, int depth, Uint32 amask, const std::function<void(SDL_Surface *)> &prepare,
                    std::mt19937 &random, int pitch = 0)
    {
        const SDL_PixelFormat *f = screen->format;
        const Uint32 r = depth == 16 ? f->Rmask : 0x00ff0000u;
        const Uint32 g = depth == 16 ? f->Gmask : 0x0000ff00u;
        const Uint32 b = depth == 16 ? f->Bmask : 0x000000ffu;
        const std::uint32_t seed = random();
        SDL_Surface *pair[2];
        for (SDL_Surface *&s : pair) {
            if (pitch == 0) {
                s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, depth, r, g, b, amask);
            } else {
                // The game's own pixels, rows packed at a pitch SDL would not choose.
                pixelBuffers.emplace_back(static_cast<std::size_t>(pitch * h));
                s = SDL_CreateRGBSurfaceFrom(pixelBuffers.back().data(), w, h, depth, pitch, r, g, b, amask);
            }
            ASSERT_NE(s, nullptr);
            std::mt19937 pixels(seed);
            for (int y = 0; y < h; y++) {
                Uint8 *row = static_cast<Uint8 *>(s->pixels) + y * s->pitch;
                for (int x = 0; x < w * s->format->BytesPerPixel; x++)
                    row[x] = static_cast<Uint8>(pixels() % 4 == 0 ? 0 : pixels());
            }
            prepare(s);
            surfaces.push_back(s);
        }
        pictures.push_back(pair[0]);
        referencePictures.push_back(pair[1]);
    }

    void AddPictures(std::mt19937 &random)
    {
        auto none = [](SDL_Surface *) {};
        // Bytes 0 are common in the pixels, so the key 0 skips many of them.
        auto keyed = [](SDL_Surface *s) { SDL_SetColorKey(s, SDL_SRCCOLORKEY, 0); };
        auto rleKeyed = [this](SDL_Surface *s) {
            SDL_SetColorKey(s, SDL_SRCCOLORKEY | SDL_RLEACCEL, 0);
            SDL_BlitSurface(s, nullptr, screen, nullptr);
        };
        auto translucent = [](SDL_Surface *s) { SDL_SetAlpha(s, SDL_SRCALPHA, 100); };
        auto keyedTranslucent = [](SDL_Surface *s) {
            SDL_SetColorKey(s, SDL_SRCCOLORKEY, 0);
            SDL_SetAlpha(s, SDL_SRCALPHA, 200);
        };
        auto opaqueAlphaOn = [](SDL_Surface *s) { SDL_SetAlpha(s, SDL_SRCALPHA, 255); };
        auto perPixel = [](SDL_Surface *s) { SDL_SetAlpha(s, SDL_SRCALPHA, 255); };
        AddPicture(128, 128, 16, 0, none, random);
        AddPicture(37, 23, 16, 0, none, random);
        AddPicture(64, 80, 16, 0, opaqueAlphaOn, random);
        AddPicture(128, 128, 16, 0, keyed, random);
        AddPicture(96, 64, 16, 0, rleKeyed, random);
        AddPicture(128, 128, 16, 0, translucent, random);
        AddPicture(50, 70, 16, 0, keyedTranslucent, random);
        AddPicture(64, 64, 32, 0, none, random);
        AddPicture(64, 64, 32, 0xff000000u, perPixel, random);
        // Rows 90 bytes apart: every other one lies two bytes off a word.
        AddPicture(45, 90, 16, 0, none, random, 90);
        SDL_FillRect(screen, nullptr, 0);
    }

    // One random sprite: mostly ordinary ones, with every unusual value now and then.
    Sprite RandomSprite(std::mt19937 &random, int picture, bool useReference)
    {
        auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        auto chance = [&pick](int percent) { return pick(100) < percent; };
        auto between = [&random](int low, int high) {
            return low + static_cast<int>(random() % static_cast<unsigned>(high - low + 1));
        };
        const std::vector<SDL_Surface *> &set = useReference ? referencePictures : pictures;
        Sprite s = {};
        s.imageId = picture;
        s.image = chance(3) ? nullptr : set[static_cast<std::size_t>(picture)];
        s.visible = chance(90) ? 1 : (chance(50) ? 0 : 2);
        const SDL_Surface *p = set[static_cast<std::size_t>(picture)];
        static const int farPositions[] = {32700, 32767, -32768, 32800, 65536 + 100, -65536 + 40, 1 << 30,
                                           std::numeric_limits<std::int32_t>::min()};
        s.x = chance(6) ? farPositions[pick(8)] : between(-150, 350);
        s.y = chance(6) ? farPositions[pick(8)] : between(-150, 300);
        static const int oddSizes[] = {0, -1, -5, -65536 + 50, 65535, 70000, 1 << 20, 5000};
        s.w = chance(6) ? oddSizes[pick(8)] : between(1, p->w + 20);
        s.h = chance(6) ? oddSizes[pick(8)] : between(1, p->h + 20);
        static const int oddSources[] = {-1, -40, -32768, 32767, 70000, -70000};
        s.srcX = chance(12) ? oddSources[pick(6)] : between(0, p->w / 2);
        s.srcY = chance(12) ? oddSources[pick(6)] : between(0, p->h / 2);
        s.alpha = chance(70) ? 255 : static_cast<Uint8>(random());
        s.scaleX = 1.0f;
        s.scaleY = 1.0f;
        s.angle = chance(5) ? -0.0f : 0.0f;
        if (chance(15)) {
            static const float scales[] = {1.0f, 1.4f, 0.5f, 2.0f, 0.75f, 1.9f};
            s.scaleX = scales[pick(6)];
            s.scaleY = chance(70) ? s.scaleX : scales[pick(6)];
            s.angle = chance(20) ? 0.0f : static_cast<float>(random() % 72000) / 100.0f;
            if (chance(10))
                s.angle = -s.angle;
            if (chance(15)) {
                static const float unusable[] = {NOT_A_NUMBER, INFINITE, -INFINITE, 1e-4f, 1e7f, -1.4f, 0.0f};
                const float value = unusable[pick(7)];
                switch (pick(3)) {
                case 0: s.scaleX = value; break;
                case 1: s.scaleY = value; break;
                default: s.angle = value; break;
                }
            }
        }
        return s;
    }

    // Returns how many pictures the frames copied shifted.
    int CheckRandomFrames(std::uint32_t seed, int frames);

    int screenW = SCREEN_W;
    int screenH = SCREEN_H;
    SpriteBase *base = nullptr;
    SDL_Surface *screen = nullptr;
    ScopedTempDir dir;
    PainterText reference = {};
    std::vector<SDL_Surface *> surfaces;
    std::vector<std::vector<Uint8>> pixelBuffers;
    std::vector<SDL_Surface *> pictures;
    std::vector<SDL_Surface *> referencePictures;
};

std::string RandomText(std::mt19937 &random)
{
    std::string text(random() % 45, ' ');
    // Now and then every byte value but the terminator: the sheet's upper rows too.
    const bool anyByte = random() % 6 == 0;
    for (char &c : text)
        c = static_cast<char>(anyByte ? 1 + random() % 255 : 32 + random() % 95);
    return text;
}

// What a game might draw on the screen itself between two renders: a few rectangles of
// random pixels anywhere on it, inside or outside the clip rectangle.
void DrawAsTheGame(SDL_Surface *screen, std::mt19937 &random)
{
    const int rectangles = 1 + static_cast<int>(random() % 3);
    for (int k = 0; k < rectangles; k++) {
        const int x0 = static_cast<int>(random() % static_cast<unsigned>(screen->w));
        const int y0 = static_cast<int>(random() % static_cast<unsigned>(screen->h));
        const int x1 = std::min(screen->w, x0 + 1 + static_cast<int>(random() % 120));
        const int y1 = std::min(screen->h, y0 + 1 + static_cast<int>(random() % 90));
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++)
                Test_SetPixel16(screen, x, y, static_cast<Uint16>(random()));
    }
}

// 3,000 seeded frames in six parts of their own seeds, so that ctest -j runs them side by
// side; under AddressSanitizer, some ten times slower, each part runs its first 250 frames.
#if defined(__SANITIZE_ADDRESS__)
constexpr int FRAMES_PER_PART = 250;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int FRAMES_PER_PART = 250;
#else
constexpr int FRAMES_PER_PART = 500;
#endif
#else
constexpr int FRAMES_PER_PART = 500;
#endif

// Sets when the pass copies pictures shifted, for one test.
struct ShiftedCopiesFor {
    explicit ShiftedCopiesFor(ShiftedCopies when) : kept(SpriteVisibility_SetShiftedCopies(when)) {}
    ~ShiftedCopiesFor() { SpriteVisibility_SetShiftedCopies(kept); }
    ShiftedCopies kept;
};

class SpriteVisibilityPartTest : public SpriteVisibilityTest, public ::testing::WithParamInterface<int> {};

TEST_P(SpriteVisibilityPartTest, RandomFramesEqualThePaintersFrame)
{
    const int part = GetParam();
    // The later parts copy a picture shifted wherever one row of it would be read off the
    // screen's alignment; the others keep this CPU's own choice.
    const ShiftedCopiesFor when(SHIFTED_ALWAYS);
    if (part < 3)
        SpriteVisibility_SetShiftedCopies(when.kept);
    const int shifted = CheckRandomFrames(static_cast<std::uint32_t>(20261216 + 7919 * part), FRAMES_PER_PART);
    if (part >= 3) {
        EXPECT_GT(shifted, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, SpriteVisibilityPartTest, ::testing::Range(0, 6),
                         [](const ::testing::TestParamInfo<int> &info) { return "Part" + std::to_string(info.param); });

// Every frame: a random sprite table, sometimes a clip rectangle, queued lines and strings
// drawn anywhere on the overlay, sometimes the game's own drawing on the screen; the frame
// shown must be the painter's, and the screen after the render SDL's fill of that frame.
int SpriteVisibilityTest::CheckRandomFrames(std::uint32_t seed, int frames)
{
    int shiftedPictures = 0;
    std::mt19937 random(seed);
    AddPictures(random);
    const int pictureCount = static_cast<int>(pictures.size());
    const int FRAMES = frames;
    static const int densities[] = {0, 1, 2, 3, 5, 8, 12, 20, 40, 63, 100, 200};
    std::vector<Sprite> table(MAX_SPRITES);
    int differingFrames = 0;
    for (int frame = 0; frame < FRAMES && differingFrames < 3; frame++) {
        // A new table: a few sprites on fresh slots, the rest hidden.
        for (Sprite &s : table) {
            s = {};
            s.visible = 0;
        }
        for (int i = 0; i < MAX_SPRITES; i++)
            *base->sprites[i] = table[static_cast<std::size_t>(i)];
        const int count = densities[random() % 12];
        for (int k = 0; k < count; k++) {
            const int slot = static_cast<int>(random() % MAX_SPRITES);
            const int picture = static_cast<int>(random() % static_cast<unsigned>(pictureCount));
            const std::uint32_t seed = random();
            std::mt19937 same(seed);
            *base->sprites[slot] = RandomSprite(same, picture, false);
            same.seed(seed);
            table[static_cast<std::size_t>(slot)] = RandomSprite(same, picture, true);
        }
        // Now and then a clip rectangle on the screen; it must be left as it was.
        SDL_Rect clip = {0, 0, static_cast<Uint16>(screenW), static_cast<Uint16>(screenH)};
        if (random() % 5 == 0) {
            clip.x = static_cast<Sint16>(random() % 200);
            clip.y = static_cast<Sint16>(random() % 150);
            clip.w = static_cast<Uint16>(1 + random() % 200);
            clip.h = static_cast<Uint16>(1 + random() % 150);
        }
        SDL_SetClipRect(screen, &clip);
        const SDL_Rect clipSet = screen->clip_rect;
        std::vector<std::string> lines(random() % 8 == 0 ? random() % 25 : random() % 5);
        for (std::string &line : lines)
            line = RandomText(random);
        const std::vector<std::string> kept(lines.begin(), lines.begin() + std::min<std::ptrdiff_t>(
                                                                           static_cast<std::ptrdiff_t>(lines.size()),
                                                                           TEXT_MAX_LINES));
        struct Drawn {
            std::string text;
            int x;
            int y;
        };
        std::vector<Drawn> strings(random() % 3);
        for (Drawn &d : strings)
            d = {RandomText(random), static_cast<int>(random() % 400) - 40, static_cast<int>(random() % 300) - 30};

        if (random() % 4 == 0)
            DrawAsTheGame(screen, random);
        const std::vector<Uint16> before = Pixels(screen);
        for (const Drawn &d : strings)
            Text_DrawString(d.text.c_str(), d.x, d.y);
        for (const std::string &line : lines)
            Text_Print(line.c_str());
        shownFrame.clear();
        SpriteBase_Render(base);
        shiftedPictures += SpriteVisibility_ShiftedPictures(base->visibility);
        const std::vector<Uint16> shown = shownFrame;
        EXPECT_EQ(shown.size(), static_cast<std::size_t>(screenW * screenH));
        if (shown.size() != static_cast<std::size_t>(screenW * screenH))
            return shiftedPictures;
        const SDL_Rect clipAfter = screen->clip_rect;
        EXPECT_TRUE(clipAfter.x == clipSet.x && clipAfter.y == clipSet.y && clipAfter.w == clipSet.w &&
                    clipAfter.h == clipSet.h)
            << "frame " << frame << ": the clip rectangle changed";
        const std::vector<Uint16> cleared = Pixels(screen);

        SetPixels(screen, before);
        Painter_DrawSprites(screen, table);
        for (const Drawn &d : strings)
            PainterText_DrawString(reference, d.text, d.x, d.y);
        PainterText_Flush(reference, screen, kept);
        const std::vector<Uint16> expected = Pixels(screen);
        SDL_FillRect(screen, nullptr, 0);
        EXPECT_TRUE(cleared == Pixels(screen)) << "frame " << frame << ": the screen is not cleared as SDL clears it";
        // The next frame starts from the screen the render left.
        SDL_SetClipRect(screen, nullptr);
        SetPixels(screen, cleared);

        int differing = 0;
        int firstX = 0;
        int firstY = 0;
        for (std::size_t k = 0; k < expected.size(); k++) {
            if (shown[k] != expected[k]) {
                if (differing == 0) {
                    firstX = static_cast<int>(k) % screenW;
                    firstY = static_cast<int>(k) / screenW;
                }
                differing++;
            }
        }
        if (differing != 0) {
            differingFrames++;
            ADD_FAILURE() << "frame " << frame << " (" << count << " sprites): " << differing
                          << " pixels differ, the first at (" << firstX << "," << firstY << ")";
        }
        for (int p = 0; p < pictureCount; p++) {
            const std::size_t i = static_cast<std::size_t>(p);
            EXPECT_TRUE(StateOf(pictures[i]) == StateOf(referencePictures[i]))
                << "frame " << frame << ": picture " << p << " has alpha or key unlike the reference's";
        }
    }
    return shiftedPictures;
}

// Screens whose rows are padded (odd widths) or not a multiple of the glyph size, so the
// clear and the text meet rows wider than the picture and cells cut at the edge.
struct ScreenSize {
    int w;
    int h;
};

class SpriteVisibilityScreenTest : public SpriteVisibilityTest, public ::testing::WithParamInterface<ScreenSize> {
protected:
    SpriteVisibilityScreenTest()
    {
        screenW = GetParam().w;
        screenH = GetParam().h;
    }
};

TEST_P(SpriteVisibilityScreenTest, RandomFramesEqualThePaintersFrame)
{
    const ShiftedCopiesFor when(SHIFTED_ALWAYS);
    CheckRandomFrames(static_cast<std::uint32_t>(20261217 + screenW * 1000 + screenH), 800);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SpriteVisibilityScreenTest,
                         ::testing::Values(ScreenSize{317, 233}, ScreenSize{161, 120}, ScreenSize{250, 97}),
                         [](const ::testing::TestParamInfo<ScreenSize> &info) {
                             return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

} // namespace

namespace {

// Translucent screen-sized sprites under a lattice of opaque single pixels see their
// visible part cut into thousands of pieces, more than a frame has room for.
TEST_F(SpriteVisibilityTest, SpritesWithMorePiecesThanRoomStillDrawAsPainted)
{
    std::mt19937 random(7);
    AddPictures(random);
    std::vector<Sprite> table(MAX_SPRITES);
    auto place = [&](int slot, int picture, int x, int y, int w, int h, Uint8 alpha) {
        for (int copy = 0; copy < 2; copy++) {
            Sprite s = {};
            s.visible = 1;
            s.image = (copy == 0 ? pictures : referencePictures)[static_cast<std::size_t>(picture)];
            s.x = x;
            s.y = y;
            s.w = w;
            s.h = h;
            s.scaleX = 1.0f;
            s.scaleY = 1.0f;
            s.alpha = alpha;
            if (copy == 0)
                *base->sprites[slot] = s;
            else
                table[static_cast<std::size_t>(slot)] = s;
        }
    };
    // Pictures 5 and 0, 128 x 128 each: layers of six half-alpha sprites over the whole
    // screen, then the lattice with a few points on every row.
    constexpr int LAYERS = 24;
    for (int slot = 0; slot < LAYERS; slot++)
        place(slot, 5, (slot % 3) * 100 + slot / 6 * 7, (slot / 3 % 2) * 110 + slot / 6 * 5, 128, 128, 128);
    for (int slot = LAYERS; slot < MAX_SPRITES; slot++) {
        const int k = slot - LAYERS;
        place(slot, 0, (k * 37) % SCREEN_W, k % SCREEN_H, 1, 1, 255);
    }
    Text_Print("pieces");
    shownFrame.clear();
    SpriteBase_Render(base);
    const std::vector<Uint16> shown = shownFrame;

    Painter_DrawSprites(screen, table);
    PainterText_Flush(reference, screen, {"pieces"});
    EXPECT_TRUE(shown == Pixels(screen));
    for (std::size_t p = 0; p < pictures.size(); p++)
        EXPECT_TRUE(StateOf(pictures[p]) == StateOf(referencePictures[p])) << "picture " << p;
}

// Opaque sprites of one picture at odd columns, the copy worth making: a picture written
// between two frames shows as it is now in the second, and a sprite of a few rows is
// copied from the picture itself.
TEST_F(SpriteVisibilityTest, PicturesWrittenBetweenFramesShowAsTheyAreNow)
{
    const ShiftedCopiesFor when(SHIFTED_WHERE_CHEAPER);
    std::mt19937 random(11);
    AddPictures(random);
    struct Frame {
        int sprites; // stacked 128 x 128 at odd columns; 0: one sprite of 90 x 3 pixels
        int copiesMade;
    };
    const Frame frames[] = {{12, 1}, {12, 1}, {0, 0}, {5, 1}};
    std::mt19937 newPixels(12);
    for (const Frame &f : frames) {
        std::vector<Sprite> table(MAX_SPRITES);
        for (int i = 0; i < MAX_SPRITES; i++) {
            *base->sprites[i] = {};
            base->sprites[i]->visible = 0;
        }
        const int count = f.sprites == 0 ? 1 : f.sprites;
        for (int slot = 0; slot < count; slot++) {
            for (int copy = 0; copy < 2; copy++) {
                Sprite s = {};
                s.visible = 1;
                s.image = (copy == 0 ? pictures : referencePictures)[0];
                s.x = f.sprites == 0 ? 77 : 1 + 16 * slot;
                s.y = f.sprites == 0 ? 50 : 9 * slot;
                s.w = f.sprites == 0 ? 90 : 128;
                s.h = f.sprites == 0 ? 3 : 128;
                s.srcY = f.sprites == 0 ? 60 : 0;
                s.scaleX = 1.0f;
                s.scaleY = 1.0f;
                s.alpha = 255;
                if (copy == 0)
                    *base->sprites[slot] = s;
                else
                    table[static_cast<std::size_t>(slot)] = s;
            }
        }
        shownFrame.clear();
        SpriteBase_Render(base);
        EXPECT_EQ(SpriteVisibility_ShiftedPictures(base->visibility), f.copiesMade) << f.sprites << " sprites";
        const std::vector<Uint16> shown = shownFrame;
        Painter_DrawSprites(screen, table);
        PainterText_Flush(reference, screen, {});
        EXPECT_TRUE(shown == Pixels(screen)) << f.sprites << " sprites";
        SDL_FillRect(screen, nullptr, 0);

        // The game draws into its picture, both copies of it alike.
        const std::uint32_t seed = newPixels();
        for (SDL_Surface *picture : {pictures[0], referencePictures[0]}) {
            std::mt19937 same(seed);
            for (int y = 0; y < picture->h; y++)
                for (int x = 0; x < picture->w; x++)
                    Test_SetPixel16(picture, x, y, static_cast<Uint16>(same()));
        }
    }
}

} // namespace
