// Sprite base: creation, the image bank's slots and loads, the sprite table, render and caption.
#include <spritefw/sprite_base.h>
#include <spritefw/text.h>
#include "text/text_state_internal.h"

#include "test_support.h"
#include "sprite/sprite_internal.h"
#include "sprite/sprite_render_internal.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

// Drives a sprite base through creation, image loads, drawing, reloads and destruction, and
// compares its fields, the SDL video surface and the text overlay's state with what is expected.
// Pictures are written as small one-colour BMPs into a temporary working directory, so a single
// pixel is enough to tell which file a slot holds. Most tests share a fixture that starts SDL,
// writes the font sheet, then opens a 320 x 240 x 16 base, and undoes this in reverse. The video
// surface and the overlay state are global to the process, so tests that work without the fixture
// must leave both clean for the next one.
struct Rgb {
    Uint8 r, g, b;
};

// Writes a BMP of one colour; 24 bits per pixel, or 8 with a palette.
std::string WriteBmp(const std::string &name, int bpp, Rgb colour, int w = 6, int h = 5)
{
    // The masks put red in the high byte, and with no alpha mask the picture loads as opaque. The
    // 8-bit surface passes zero masks because its colours come from the palette set below.
    SDL_Surface *s = bpp == 8 ? SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 8, 0, 0, 0, 0)
                              : SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    EXPECT_NE(s, nullptr);
    // GoogleTest's fatal ASSERT macros need a void function, so this one records the failure and
    // returns by hand. The caller still gets the name, and its own load then finds no file.
    if (s == nullptr)
        return name;
    if (bpp == 8) {
        // Index 0 is black and index 1 the wanted colour, so SDL_MapRGB below resolves to index 1
        // for a colour other than black. The palette has to be set before that lookup.
        SDL_Color palette[2] = {{0, 0, 0, 0}, {colour.r, colour.g, colour.b, 0}};
        SDL_SetColors(s, palette, 0, 2);
    }
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, colour.r, colour.g, colour.b));
    EXPECT_EQ(SDL_SaveBMP(s, name.c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(s);
    return name;
}

// Reads the slot array directly instead of going through ImageBank_Get, so the count doesn't
// depend on the getter's range checks.
int FilledSlots(const ImageBank *bank)
{
    int count = 0;
    for (SDL_Surface *slot : bank->slots)
        count += slot != nullptr;
    return count;
}

// Each test gets its own working directory with a font sheet, and a 320 x 240 x 16 display.
class SpriteBaseTest : public ::testing::Test {
protected:
    // The font sheet must exist before SpriteBase_Create, which also starts the text overlay. A
    // failed ASSERT here skips the test body, but TearDown still runs, possibly with a null base.
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        WriteBmp("ascii.bmp", 24, {255, 255, 255}, 128, 64);
        base = SpriteBase_Create(320, 240, 16);
        ASSERT_NE(base, nullptr) << SDL_GetError();
    }
    // The base goes first, while SDL is still up. A test that destroys the base itself sets the
    // pointer to null or to a new base, and null is accepted here.
    void TearDown() override
    {
        SpriteBase_Destroy(base);
        SDL_Quit();
    }
    // As a member, the directory exists before SetUp writes into it and is removed after TearDown
    // has finished.
    ScopedTempDir dir;
    SpriteBase *base = nullptr;
};

TEST_F(SpriteBaseTest, CreateOpensTheScreenAndBuildsBankAndTable)
{
    ASSERT_NE(base->screen, nullptr);
    EXPECT_EQ(base->screen, SDL_GetVideoSurface());
    EXPECT_EQ(base->screen->w, 320);
    EXPECT_EQ(base->screen->h, 240);
    EXPECT_EQ(base->screen->format->BitsPerPixel, 16);
    EXPECT_EQ(base->width, 320);
    EXPECT_EQ(base->height, 240);
    EXPECT_EQ(base->bpp, 16);

    ASSERT_NE(base->images, nullptr);
    EXPECT_EQ(base->images->lastIndex, 15);
    EXPECT_EQ(FilledSlots(base->images), 0);

    // Collecting the pointers in a set catches two slots sharing one sprite: a repeated pointer
    // would make the set smaller than MAX_SPRITES, though each slot on its own would look right.
    std::set<Sprite *> distinct;
    for (int i = 0; i < MAX_SPRITES; i++) {
        Sprite *s = base->sprites[i];
        ASSERT_NE(s, nullptr) << "slot " << i;
        distinct.insert(s);
        EXPECT_EQ(s->imageId, -1) << "slot " << i;
        EXPECT_EQ(s->visible, 0) << "slot " << i;
        EXPECT_EQ(s->image, nullptr) << "slot " << i;
    }
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(MAX_SPRITES));

    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    // The text overlay is started on the new screen.
    EXPECT_EQ(Text_State()->ready, 1);
    ASSERT_NE(Text_State()->overlay, nullptr);
    EXPECT_EQ(Text_State()->overlay->w, 320);
    EXPECT_EQ(Text_State()->overlay->h, 240);
}

// One requested display mode and the expected outcome. Sizes are signed so that negative and
// extreme values can be passed through unchanged.
struct VideoMode {
    int width, height, bpp;
    bool opens; // a base is made of it
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// VideoMode. A failing case then prints as 320x240x16, not as raw bytes.
void PrintTo(const VideoMode &m, std::ostream *os) { *os << m.width << "x" << m.height << "x" << m.bpp; }

// A sentinel in the text overlay's state that its start would reset.
void MarkTextOverlayUnstarted()
{
    // Seven is just a value that a fresh start would not leave behind. If creation starts the
    // overlay before refusing the mode, the count no longer reads 7 and ExpectNothingStarted
    // reports it.
    Text_State()->lineCount = 7;
    Text_State()->ready = 0;
}

// Counterpart of MarkTextOverlayUnstarted, to be called after the refused creation. It puts the
// line count back to 0, because the state outlives the test and 7 lines were never printed.
void ExpectNothingStarted()
{
    EXPECT_EQ(Text_State()->lineCount, 7);
    EXPECT_EQ(Text_State()->ready, 0);
    EXPECT_EQ(Text_State()->overlay, nullptr);
    Text_State()->lineCount = 0;
}

// Doesn't build on SpriteBaseTest, whose SetUp already opens a base; a second one would be refused
// for that reason and hide the mode check.
class SpriteBaseCreateMode : public ::testing::TestWithParam<VideoMode> {};

// Only 16-bit screens of 1 to 4096 pixels a side are opened, on every SDL 1.2 alike; any
// other is refused with one line before SDL sees it (sdl12-compat would open 1024 x 768 for
// 0 x 0, or a 32768-wide screen with a pitch of 0).
TEST_P(SpriteBaseCreateMode, OpensOnlySixteenBitScreensOfSidesTheDrawingHolds)
{
    const VideoMode m = GetParam();
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    MarkTextOverlayUnstarted();
    // Capture covers the creation alone and ends before any assertion, so a fatal failure below
    // can't leave stderr redirected for later tests.
    testing::internal::CaptureStderr();
    SpriteBase *base = SpriteBase_Create(m.width, m.height, m.bpp);
    const std::string err = testing::internal::GetCapturedStderr();
    if (m.opens) {
        ASSERT_NE(base, nullptr) << SDL_GetError();
        EXPECT_EQ(err.find("cannot open"), std::string::npos) << err; // the font may be missing here
        EXPECT_EQ(base->screen, SDL_GetVideoSurface());
        EXPECT_EQ(base->screen->w, m.width);
        EXPECT_EQ(base->screen->h, m.height);
        EXPECT_EQ(base->screen->format->BitsPerPixel, 16);
        EXPECT_NE(base->images, nullptr);
        EXPECT_NE(base->sprites[0], nullptr);
        SpriteBase_Render(base);
        SpriteBase_Destroy(base);
    } else {
        EXPECT_EQ(base, nullptr);
        // The longest case, INT_MIN x INT_MAX at 16 bits, needs 54 characters and the terminator,
        // so 64 bytes hold every mode in the list.
        char size[64];
        std::snprintf(size, sizeof size, "%d x %d screen at %d bits per pixel: ", m.width, m.height, m.bpp);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. For 0 x 0 at 16 bits the text must begin "spritefw: cannot open a 0 x 0 screen at
        // 16 bits per pixel: "; the reason after it is left open.
        EXPECT_EQ(err.rfind(std::string("spritefw: cannot open a ") + size, 0), 0u) << err;
        // The first newline is also the last character, hence exactly one line. With empty output
        // both sides would wrap to npos and agree, so the prefix check above is needed too.
        EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
        // Refused before SDL was asked: no screen was opened.
        EXPECT_EQ(SDL_GetVideoSurface(), nullptr);
        ExpectNothingStarted();
    }
    // The refused branch has already done this; it is repeated for the branch that opened a base,
    // so neither leaves the sentinel behind.
    Text_State()->lineCount = 0;
    SDL_Quit();
}

// The size limits are tested on both sides: 1 and 4096 open, 0 and 4097 don't, for width and
// height separately. The long modes are only two pixels in the other direction, which keeps the
// surfaces small. At 16 bits a width of 32768 needs 65536 bytes a row, one more than a 16-bit
// pitch can hold, which is how it becomes 0.
INSTANTIATE_TEST_SUITE_P(Modes, SpriteBaseCreateMode, ::testing::Values(
    VideoMode{320, 240, 7, false}, VideoMode{320, 240, 64, false}, VideoMode{320, 240, -1, false},
    VideoMode{320, 240, 0, false}, VideoMode{320, 240, 8, false}, VideoMode{320, 240, 24, false},
    VideoMode{320, 240, 32, false}, VideoMode{0, 0, 16, false}, VideoMode{0, 240, 16, false},
    VideoMode{320, 0, 16, false}, VideoMode{-320, -240, 16, false}, VideoMode{32768, 2, 16, false},
    VideoMode{4097, 1, 16, false}, VideoMode{1, 4097, 16, false}, VideoMode{INT_MIN, INT_MAX, 16, false},
    VideoMode{320, 240, 16, true}, VideoMode{1, 1, 16, true}, VideoMode{4096, 2, 16, true},
    VideoMode{2, 4096, 16, true}));

// A video mode that cannot be set on any SDL 1.2: SDL_SetVideoMode has to start the video
// subsystem itself, and no driver of that name exists.
TEST(SpriteBaseCreate, WhenNoVideoDriverStartsItGivesNullAndStartsNothing)
{
    // Sets the driver name for one scope and restores it on every way out, including a failed
    // ASSERT. The member initialiser runs before the constructor body, so the old value is copied
    // before setenv replaces it. If the variable was unset, it ends up as "dummy".
    struct DriverOverride {
        std::string saved = std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "dummy";
        DriverOverride() { setenv("SDL_VIDEODRIVER", "nosuch", 1); }
        ~DriverOverride() { setenv("SDL_VIDEODRIVER", saved.c_str(), 1); }
    };
    // The 16-bit mode passes the size and depth rules and so has to fail in SDL, while the 8-bit
    // one is refused by its depth. Both must leave the same state. The opens field isn't read
    // here.
    for (const VideoMode m : {VideoMode{320, 240, 16, true}, VideoMode{320, 240, 8, false}}) {
        DriverOverride nosuch;
        // Precondition: if video were already running, SDL_SetVideoMode would use that driver and
        // the bad name would have no effect.
        ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
        ASSERT_EQ(SDL_SetVideoMode(m.width, m.height, m.bpp, SDL_SWSURFACE), nullptr);
        // sdl12-compat 1.2.68 gives a placeholder video surface even then.
        const bool surfaceLeft = SDL_GetVideoSurface() != nullptr;
        MarkTextOverlayUnstarted();
        EXPECT_EQ(SpriteBase_Create(m.width, m.height, m.bpp), nullptr);
        // Compares with the state before the call instead of demanding null, so the test holds
        // whether or not SDL leaves a placeholder surface.
        EXPECT_EQ(SDL_GetVideoSurface() != nullptr, surfaceLeft);
        ExpectNothingStarted();
        EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
        // Runs before the override's destructor, so SDL is shut down by the time the real driver
        // name comes back.
        SDL_Quit();
    }
}

TEST_F(SpriteBaseTest, DestroyStopsTheTextOverlay)
{
    ASSERT_EQ(Text_State()->ready, 1);
    SpriteBase_Destroy(base);
    // Keeps TearDown from passing the freed base to SpriteBase_Destroy again; that case has its
    // own test further down.
    base = nullptr;
    EXPECT_EQ(Text_State()->ready, 0);
    EXPECT_EQ(Text_State()->overlay, nullptr);
    EXPECT_EQ(Text_State()->font, nullptr);
}

// ---- Sprite table ----

TEST_F(SpriteBaseTest, GetSpriteGivesTableSlotsZeroTo1023AndNullOutside)
{
    struct Case {
        int index;
        bool inTable;
    };
    // Both ends of the table and their outer neighbours, 1023 against 1024 and 0 against -1, then
    // the extreme integers, where index arithmetic done before the range check could overflow.
    const Case cases[] = {{0, true}, {1, true}, {512, true}, {1023, true},
                          {-1, false}, {1024, false}, {1025, false}, {INT_MIN, false}, {INT_MAX, false}};
    for (const Case &c : cases) {
        Sprite *s = SpriteBase_GetSprite(base, c.index);
        if (c.inTable) {
            // The table is indexed only in this branch; for the other cases the comparison itself
            // would read outside the array.
            EXPECT_EQ(s, base->sprites[c.index]) << "index " << c.index;
        } else {
            EXPECT_EQ(s, nullptr) << "index " << c.index;
        }
    }
}

// Uses no fixture: making a sprite needs neither SDL nor a base.
TEST(SpriteBaseSprite, NewSpriteHasItsDefaultsAndZeroElsewhere)
{
    // Dirty the heap first, so zeros can't come from fresh pages.
    for (int round = 0; round < 8; round++) {
        // A freed block of the same size is likely to be handed out again by the next allocation,
        // so a field that creation forgets would show 0xA5 bytes. Several rounds make such reuse
        // more likely.
        void *junk = std::malloc(sizeof(Sprite));
        ASSERT_NE(junk, nullptr);
        std::memset(junk, 0xA5, sizeof(Sprite));
        std::free(junk);

        Sprite *s = Sprite_Create();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->imageId, -1);
        EXPECT_EQ(s->visible, 0);
        EXPECT_EQ(s->scaleX, 1.0f);
        EXPECT_EQ(s->scaleY, 1.0f);
        EXPECT_EQ(s->angle, 0.0f);
        EXPECT_EQ(s->image, nullptr);
        EXPECT_EQ(s->x, 0);
        EXPECT_EQ(s->y, 0);
        EXPECT_EQ(s->w, 0);
        EXPECT_EQ(s->h, 0);
        EXPECT_EQ(s->srcX, 0);
        EXPECT_EQ(s->srcY, 0);
        EXPECT_EQ(s->alpha, 255);
        Sprite_Destroy(s);
    }
}

// A sprite borrows its picture and the bank owns it. Setting, clearing and destroying must
// therefore leave the surface's reference count at 1.
TEST_F(SpriteBaseTest, SetImageSetsBothFieldsAndDestroyLeavesTheImage)
{
    SpriteBase_LoadImage(base, 2, WriteBmp("a.bmp", 24, {10, 20, 30}).c_str());
    SDL_Surface *image = SpriteBase_GetImage(base, 2);
    ASSERT_NE(image, nullptr);

    Sprite *s = Sprite_Create();
    ASSERT_NE(s, nullptr);
    Sprite_SetImage(s, 2, image);
    EXPECT_EQ(s->image, image);
    EXPECT_EQ(s->imageId, 2);
    Sprite_SetImage(s, -1, nullptr);
    EXPECT_EQ(s->image, nullptr);
    EXPECT_EQ(s->imageId, -1);

    // The picture is set again so that the sprite still points at it when destroyed; after the
    // clearing above there would be nothing to release by mistake.
    Sprite_SetImage(s, 2, image);
    Sprite_Destroy(s);
    // The bank still owns the surface, untouched.
    EXPECT_EQ(SpriteBase_GetImage(base, 2), image);
    EXPECT_EQ(image->refcount, 1);
}

// ---- Image bank ----

TEST_F(SpriteBaseTest, LoadImageFillsOnlySlotsZeroToFifteen)
{
    // In the 16-bit 5-6-5 format (200, 100, 50) becomes 25, 25, 6, which packs to 0xcb26; the
    // marker's pure blue becomes 0x001f. These two values tell a loaded slot from an untouched
    // one.
    const std::string path = WriteBmp("pic.bmp", 24, {200, 100, 50});
    const std::string marker = WriteBmp("marker.bmp", 24, {0, 0, 255});
    struct Case {
        int index;
        bool fills;
    };
    const Case cases[] = {{0, true}, {7, true}, {15, true}, {16, false}, {-1, false}, {17, false},
                          {INT_MIN, false}, {INT_MAX, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE("index " + std::to_string(c.index));
        // Every slot holds a marker image; only the loaded slot may change.
        SDL_Surface *before[MAX_IMAGES];
        // Refilled for each case, because an earlier in-range case has replaced one marker.
        for (int i = 0; i < MAX_IMAGES; i++) {
            SpriteBase_LoadImage(base, i, marker.c_str());
            before[i] = SpriteBase_GetImage(base, i);
            ASSERT_NE(before[i], nullptr);
        }
        SpriteBase_LoadImage(base, c.index, path.c_str());
        for (int i = 0; i < MAX_IMAGES; i++) {
            SDL_Surface *now = SpriteBase_GetImage(base, i);
            ASSERT_NE(now, nullptr);
            const bool isTarget = c.fills && i == c.index;
            EXPECT_EQ(Test_GetPixel16(now, 0, 0), isTarget ? 0xcb26 : 0x001f) << "slot " << i;
            if (!isTarget) {
                // Pointer equality goes further than the colour check: a slot reloaded with the
                // same marker picture would pass by colour alone.
                EXPECT_EQ(now, before[i]) << "slot " << i;
            }
        }
        // The slot array is read only for indices that fill; the others are expected to give null
        // without touching it.
        EXPECT_EQ(SpriteBase_GetImage(base, c.index), c.fills ? base->images->slots[c.index] : nullptr);
    }
}

TEST_F(SpriteBaseTest, GetImageOutsideTheBankIsNull)
{
    // With the whole bank filled, a null result can come only from the index check, not from an
    // empty slot.
    const std::string path = WriteBmp("pic.bmp", 24, {1, 2, 3});
    for (int i = 0; i < MAX_IMAGES; i++)
        SpriteBase_LoadImage(base, i, path.c_str());
    for (int index : {-1, 16, 17, INT_MIN, INT_MAX})
        EXPECT_EQ(SpriteBase_GetImage(base, index), nullptr) << "index " << index;
    EXPECT_EQ(SpriteBase_GetImage(base, 15), base->images->slots[15]);
    EXPECT_NE(SpriteBase_GetImage(base, 15), nullptr);
}

// Which load keeps the loader's pixel format and which converts to the screen's.
struct FormatCase {
    const char *name;
    int fileBpp;
    // Not a plain boolean: the cases with 2 and -1 expect the file's own format to be kept, just
    // as with 0.
    int convert;  // passed to ImageBank_Load; 1 converts
    int expectedBpp;
};

void PrintTo(const FormatCase &c, std::ostream *os) { *os << c.name; }

class SpriteBaseFormats : public SpriteBaseTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(SpriteBaseFormats, OnlyConvertOneGivesTheScreenFormat)
{
    const FormatCase c = GetParam();
    const std::string path = WriteBmp("pic.bmp", c.fileBpp, {200, 100, 50});
    // Calls the bank directly, since the two SpriteBase loaders give no way to pass a convert
    // value such as 2 or -1.
    ImageBank_Load(base->images, 4, path.c_str(), base->screen, c.convert);
    SDL_Surface *image = SpriteBase_GetImage(base, 4);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->format->BitsPerPixel, c.expectedBpp);
    EXPECT_EQ(image->w, 6);
    EXPECT_EQ(image->h, 5);
    Uint8 r, g, b;
    Uint32 pixel = 0;
    // Copies just the bytes one pixel has, 1 to 3 here, into a zeroed integer. On a little-endian
    // machine that gives the pixel value without picking up bytes of the next pixel.
    std::memcpy(&pixel, image->pixels, image->format->BytesPerPixel);
    SDL_GetRGB(pixel, image->format, &r, &g, &b);
    // Converting to 16 bits drops low colour bits, so (200, 100, 50) needn't come back exactly.
    // This branch compares the packed value instead, at the last pixel of the 6 x 5 picture, and
    // the masks with the screen's.
    if (c.expectedBpp == 16) {
        EXPECT_EQ(image->format->Rmask, base->screen->format->Rmask);
        EXPECT_EQ(image->format->Gmask, base->screen->format->Gmask);
        EXPECT_EQ(image->format->Bmask, base->screen->format->Bmask);
        EXPECT_EQ(Test_GetPixel16(image, 5, 4), 0xcb26);
    } else {
        EXPECT_EQ(r, 200);
        EXPECT_EQ(g, 100);
        EXPECT_EQ(b, 50);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SpriteBaseFormats, ::testing::Values(
    FormatCase{"Rgb24Converted", 24, 1, 16}, FormatCase{"Rgb24Raw", 24, 0, 24},
    FormatCase{"Rgb24ConvertTwo", 24, 2, 24}, FormatCase{"Rgb24ConvertMinusOne", 24, -1, 24},
    FormatCase{"Paletted8Converted", 8, 1, 16}, FormatCase{"Paletted8Raw", 8, 0, 8}),
    [](const ::testing::TestParamInfo<FormatCase> &info) { return std::string(info.param.name); });

// Grey 127 becomes 15, 31, 15 in 5-6-5, packed as 0x7bef. The raw load of the same file has to
// stay at 24 bits, and the two loads must fill two separate slots.
TEST_F(SpriteBaseTest, LoadImageAndLoadImageRawDifferOnlyInConversion)
{
    const std::string path = WriteBmp("pic.bmp", 24, {127, 127, 127});
    SpriteBase_LoadImage(base, 0, path.c_str());
    SpriteBase_LoadImageRaw(base, 1, path.c_str());
    ASSERT_NE(SpriteBase_GetImage(base, 0), nullptr);
    ASSERT_NE(SpriteBase_GetImage(base, 1), nullptr);
    EXPECT_EQ(SpriteBase_GetImage(base, 0)->format->BitsPerPixel, 16);
    EXPECT_EQ(Test_GetPixel16(SpriteBase_GetImage(base, 0), 0, 0), 0x7bef);
    EXPECT_EQ(SpriteBase_GetImage(base, 1)->format->BitsPerPixel, 24);
    EXPECT_EQ(FilledSlots(base->images), 2);
}

// Loads into an occupied slot, with a reference held on the old surface to see it released.
struct ReloadCase {
    const char *name;
    const char *second;  // file of the second load
    bool raw;
    // A failed second load is expected to empty the slot, not to keep the first picture.
    bool filled;  // whether the slot holds an image afterwards
};

void PrintTo(const ReloadCase &c, std::ostream *os) { *os << c.name; }

class SpriteBaseReload : public SpriteBaseTest, public ::testing::WithParamInterface<ReloadCase> {};

TEST_P(SpriteBaseReload, ASecondLoadReleasesTheFirstImage)
{
    const ReloadCase c = GetParam();
    WriteBmp("red.bmp", 24, {255, 0, 0});
    WriteBmp("blue.bmp", 24, {0, 0, 255});
    dir.write("broken.png", "this is not a picture");
    auto load = [&](const char *path) {
        if (c.raw)
            SpriteBase_LoadImageRaw(base, 9, path);
        else
            SpriteBase_LoadImage(base, 9, path);
    };

    load("red.bmp");
    SDL_Surface *old = SpriteBase_GetImage(base, 9);
    ASSERT_NE(old, nullptr);
    // The extra reference raises the count to 2. SDL_FreeSurface lowers it and frees the surface
    // only at zero, so after the bank lets go the test can still read the count, now 1. Because
    // the memory stays in use, the new surface can't get the same address either, which makes the
    // later pointer comparison meaningful.
    old->refcount++;

    load(c.second);
    SDL_Surface *now = SpriteBase_GetImage(base, 9);
    EXPECT_EQ(old->refcount, 1) << "the first image was not released";
    if (c.filled) {
        ASSERT_NE(now, nullptr);
        EXPECT_NE(now, old);
        Uint32 pixel = 0;
        std::memcpy(&pixel, now->pixels, now->format->BytesPerPixel);
        Uint8 r, g, b;
        SDL_GetRGB(pixel, now->format, &r, &g, &b);
        const bool blue = std::strcmp(c.second, "blue.bmp") == 0;
        // Pure red and pure blue survive the trip through 16 bits as exactly 255 and 0, so the
        // same checks serve the converted and the raw cases.
        EXPECT_EQ(r, blue ? 0 : 255);
        EXPECT_EQ(b, blue ? 255 : 0);
        EXPECT_EQ(FilledSlots(base->images), 1);
    } else {
        EXPECT_EQ(now, nullptr);
        EXPECT_EQ(FilledSlots(base->images), 0);
    }
    // Drops the reference taken above; it is the last one, so the surface is freed here.
    SDL_FreeSurface(old);
}

INSTANTIATE_TEST_SUITE_P(Cases, SpriteBaseReload, ::testing::Values(
    ReloadCase{"SameFileTwice", "red.bmp", false, true},
    ReloadCase{"SameFileTwiceRaw", "red.bmp", true, true},
    ReloadCase{"OtherFile", "blue.bmp", false, true},
    ReloadCase{"MissingFileEmptiesTheSlot", "missing.png", false, false},
    ReloadCase{"MissingFileEmptiesTheSlotRaw", "missing.png", true, false},
    ReloadCase{"UnreadableFileEmptiesTheSlot", "broken.png", false, false}),
    [](const ::testing::TestParamInfo<ReloadCase> &info) { return std::string(info.param.name); });

// Filling the slot first shows that a conversion with no target format still removes the old
// picture; starting from an empty slot couldn't tell that from a load that was ignored.
TEST_F(SpriteBaseTest, ConvertingLoadWithoutAScreenLeavesTheSlotEmpty)
{
    const std::string path = WriteBmp("pic.bmp", 24, {1, 2, 3});
    SpriteBase_LoadImage(base, 3, path.c_str());
    ASSERT_NE(SpriteBase_GetImage(base, 3), nullptr);
    ImageBank_Load(base->images, 3, path.c_str(), nullptr, 1);
    EXPECT_EQ(SpriteBase_GetImage(base, 3), nullptr);
}

// Uses a bank of its own so that it can be destroyed while the fixture's base stays intact. The
// first and last slots are filled, so a release loop that misses either end shows up.
TEST_F(SpriteBaseTest, ImageBankCreateStartsEmptyAndDestroyReleasesItsImages)
{
    ImageBank *bank = ImageBank_Create();
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->lastIndex, 15);
    EXPECT_EQ(FilledSlots(bank), 0);
    const std::string path = WriteBmp("pic.bmp", 24, {1, 2, 3});
    ImageBank_Load(bank, 0, path.c_str(), base->screen, 1);
    ImageBank_Load(bank, 15, path.c_str(), base->screen, 0);
    SDL_Surface *first = ImageBank_Get(bank, 0);
    SDL_Surface *last = ImageBank_Get(bank, 15);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    // Held across ImageBank_Destroy so the counts can be read afterwards: 2 before, 1 once the
    // bank has released its own reference.
    first->refcount++;
    last->refcount++;
    ImageBank_Destroy(bank);
    EXPECT_EQ(first->refcount, 1);
    EXPECT_EQ(last->refcount, 1);
    SDL_FreeSurface(first);
    SDL_FreeSurface(last);
}

// ---- Null pointers ----

TEST_F(SpriteBaseTest, NullPointersAreAcceptedWhereAllowed)
{
    const std::string path = WriteBmp("pic.bmp", 24, {1, 2, 3});
    SpriteBase_LoadImage(base, 0, path.c_str());
    SDL_Surface *image = SpriteBase_GetImage(base, 0);
    ASSERT_NE(image, nullptr);

    SpriteBase_Destroy(nullptr);
    // A null base stops nothing: the live base's text overlay is still up.
    EXPECT_EQ(Text_State()->ready, 1);
    EXPECT_NE(Text_State()->overlay, nullptr);

    ImageBank_Destroy(nullptr);
    Sprite_Destroy(nullptr);
    // There is no sprite to take the picture, so the real image must come through unchanged.
    Sprite_SetImage(nullptr, 0, image);
    EXPECT_EQ(image->refcount, 1);
    EXPECT_EQ(ImageBank_Get(nullptr, 0), nullptr);
    ImageBank_Load(nullptr, 0, path.c_str(), base->screen, 1);
    EXPECT_EQ(SpriteBase_GetImage(base, 0), image);
}

TEST_F(SpriteBaseTest, ABaseWithoutABankIgnoresLoadsAndHasNoImages)
{
    const std::string path = WriteBmp("pic.bmp", 24, {1, 2, 3});
    ImageBank *bank = base->images;
    // The bank is only unhooked, not destroyed. It has to be put back before the test ends, or
    // TearDown would not find it to release.
    base->images = nullptr;
    SpriteBase_LoadImage(base, 0, path.c_str());
    SpriteBase_LoadImageRaw(base, 1, path.c_str());
    for (int i = 0; i < MAX_IMAGES; i++)
        EXPECT_EQ(SpriteBase_GetImage(base, i), nullptr) << "slot " << i;
    base->images = bank;
    // Checked on the reattached bank: the two loads must not have reached it by another way.
    EXPECT_EQ(FilledSlots(bank), 0);
}

// ---- Render and caption ----

TEST_F(SpriteBaseTest, ScreenIsAllBlackAfterEveryRender)
{
    const std::string path = WriteBmp("pic.bmp", 24, {255, 255, 255}, 16, 16);
    SpriteBase_LoadImage(base, 0, path.c_str());
    Sprite *s = SpriteBase_GetSprite(base, 0);
    ASSERT_NE(s, nullptr);
    s->x = 10;
    s->y = 20;
    s->w = 16;
    s->h = 16;
    s->srcX = 0;
    s->srcY = 0;
    s->alpha = 255;
    // The fields are filled by hand instead of through Sprite_SetImage. The sprite only borrows
    // the picture, which stays in bank slot 0 throughout.
    s->imageId = 0;
    s->image = SpriteBase_GetImage(base, 0);
    s->visible = 1;

    SDL_Surface *screen = base->screen;
    for (int frame = 0; frame < 3; frame++) {
        // The fill values run from 0x1234 to 0x1234 + 319 + 239, so no pixel starts out as 0 and a
        // black one afterwards must have been cleared by the render.
        SCOPED_TRACE("frame " + std::to_string(frame));
        // Leftovers all over the surface, a sprite and a text line to draw.
        for (int y = 0; y < screen->h; y++)
            for (int x = 0; x < screen->w; x++)
                Test_SetPixel16(screen, x, y, static_cast<Uint16>(0x1234 + x + y));
        Text_Print("frame");
        SpriteBase_Render(base);
        int nonBlack = 0;
        for (int y = 0; y < screen->h; y++)
            for (int x = 0; x < screen->w; x++)
                nonBlack += Test_GetPixel16(screen, x, y) != 0;
        EXPECT_EQ(nonBlack, 0);
        // Gives three different frames: the sprite is shown in frame 0, hidden in frame 1 and
        // shown again in frame 2.
        s->visible = frame == 0 ? 0 : 1;
    }
}

// The clear zeroes every pixel of the clip rectangle and nothing else, whatever the
// screen's size: blocks that are whole turns of the fast fill, a turn and a tail, less
// than a turn, padded rows, a clip rectangle. Bytes around the pixels stay as they were.
TEST(SpriteBaseClear, ZeroesTheClipRectangleOnly)
{
    struct ClearCase {
        int w, h, pitch;
        SDL_Rect clip; // w 0: the whole screen
    };
    // A 20-pixel row with a pitch of 44 has 40 bytes of pixels and 4 of padding that must stay.
    // The 161 x 9 case clips at full width but from row 1, so row 0 has to survive.
    const ClearCase cases[] = {
        {320, 240, 640, {0, 0, 0, 0}}, {160, 1, 320, {0, 0, 0, 0}},   {170, 3, 340, {0, 0, 0, 0}},
        {8, 8, 16, {0, 0, 0, 0}},      {1, 1, 2, {0, 0, 0, 0}},       {321, 5, 642, {0, 0, 0, 0}},
        {20, 6, 44, {0, 0, 0, 0}},     {320, 240, 640, {3, 5, 100, 7}}, {161, 9, 322, {0, 1, 161, 8}},
    };
    constexpr int GUARD = 64;
    for (const ClearCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " pitch " + std::to_string(c.pitch));
        const std::size_t bytes = static_cast<std::size_t>(c.pitch * c.h);
        std::vector<Uint8> memory(bytes + 2 * GUARD);
        for (std::size_t k = 0; k < memory.size(); k++)
            memory[k] = static_cast<Uint8>(k * 7 + 1);
        const std::vector<Uint8> before = memory;
        // SDL doesn't take ownership of memory passed this way: the vector must outlive the
        // surface, and SDL_FreeSurface leaves the bytes alone. The pixels start 64 bytes in, with
        // a guard area before and after.
        SDL_Surface *screen = SDL_CreateRGBSurfaceFrom(memory.data() + GUARD, c.w, c.h, 16, c.pitch, 0xf800, 0x07e0,
                                                       0x001f, 0);
        ASSERT_NE(screen, nullptr);
        if (c.clip.w != 0) {
            SDL_Rect clip = c.clip;
            SDL_SetClipRect(screen, &clip);
        }
        // A zeroed base on the stack with just its screen set is enough for the clear. It is not
        // registered as the open base, so there is nothing to destroy.
        SpriteBase base{};
        base.screen = screen;
        SpriteBase_ClearScreen(&base);
        const SDL_Rect clip = c.clip.w != 0 ? c.clip : SDL_Rect{0, 0, static_cast<Uint16>(c.w), static_cast<Uint16>(c.h)};
        int wrong = 0;
        for (std::size_t k = 0; k < memory.size(); k++) {
            // Position relative to the first pixel, negative in the front guard. Integer division
            // rounds towards zero, so -1 / 640 would give row 0; such bytes get -1 instead.
            const long offset = static_cast<long>(k) - GUARD;
            const long y = offset >= 0 ? offset / c.pitch : -1;
            const long x = offset >= 0 ? offset % c.pitch / 2 : -1;
            // For the clip {3, 5, 100, 7} at pitch 640 the first cleared byte is at offset 5 * 640
            // + 3 * 2 = 3206. Bytes 3206 and 3207 both map to column 3, and padding maps to
            // columns past the width, so it counts as outside.
            const bool inside = offset >= 0 && offset < static_cast<long>(bytes) && x >= clip.x &&
                                x < clip.x + clip.w && y >= clip.y && y < clip.y + clip.h;
            wrong += memory[k] != (inside ? 0 : before[k]);
        }
        EXPECT_EQ(wrong, 0);
        SDL_FreeSurface(screen);
    }
}

TEST_F(SpriteBaseTest, SetCaptionSetsTitleAndIconName)
{
    // The empty string is a real caption and must replace the previous one, which is why it comes
    // after a non-empty caption.
    for (const char *caption : {"Sprite base - test", "another caption", ""}) {
        SpriteBase_SetCaption(base, caption);
        char *title = nullptr;
        char *icon = nullptr;
        SDL_WM_GetCaption(&title, &icon);
        ASSERT_NE(title, nullptr);
        ASSERT_NE(icon, nullptr);
        EXPECT_STREQ(title, caption);
        EXPECT_STREQ(icon, caption);
    }
    // The base is not looked at.
    SpriteBase_SetCaption(nullptr, "no base");
    char *title = nullptr;
    char *icon = nullptr;
    SDL_WM_GetCaption(&title, &icon);
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title, "no base");
}

} // namespace

// ---- The base's life: reloads under shown sprites, a second base, a second destroy ----

struct SpriteReloadCase {
    const char *name;
    const char *second; // the file loaded over the first picture
    bool raw;
    // Zero stands for a second load that fails, so it decides both the expected visibility and
    // whether sizes are checked.
    int expectW, expectH; // what a sprite that showed the whole picture shows; 0: hidden
};

void PrintTo(const SpriteReloadCase &c, std::ostream *os) { *os << c.name; }

class SpriteBaseReloadUnderSprites : public SpriteBaseTest, public ::testing::WithParamInterface<SpriteReloadCase> {};

// A reload frees the old picture; every sprite that drew it draws the new one, or is hidden.
// Under the address sanitizer a sprite left on the freed picture fails the render.
TEST_P(SpriteBaseReloadUnderSprites, EverySpriteOfTheSlotDrawsTheNewPictureOrIsHidden)
{
    const SpriteReloadCase c = GetParam();
    WriteBmp("red.bmp", 24, {255, 0, 0}, 6, 5);
    WriteBmp("wide-blue.bmp", 24, {0, 0, 255}, 20, 3);
    dir.write("broken.png", "this is not a picture");
    auto load = [&](int slot, const char *path) {
        if (c.raw)
            SpriteBase_LoadImageRaw(base, slot, path);
        else
            SpriteBase_LoadImage(base, slot, path);
    };
    // The same file goes into two slots as two separate surfaces, so a reload that matched sprites
    // by file instead of by picture would wrongly change the sprite on slot 5.
    load(4, "red.bmp");
    load(5, "red.bmp");
    SDL_Surface *other = SpriteBase_GetImage(base, 5);
    // Sprite 0 shows the whole picture, sprite 1 a part of it, sprite 2 (turned) the whole,
    // sprite 3 the same file from another slot.
    Sprite *whole = SpriteBase_GetSprite(base, 0);
    Sprite *part = SpriteBase_GetSprite(base, 1);
    Sprite *turned = SpriteBase_GetSprite(base, 2);
    Sprite *elsewhere = SpriteBase_GetSprite(base, 3);
    for (Sprite *s : {whole, part, turned}) {
        Sprite_SetImage(s, 4, SpriteBase_GetImage(base, 4));
        s->visible = 1;
        s->w = 6;
        s->h = 5;
    }
    // Columns 1 and 2 and rows 0 and 1 of the 6 x 5 picture: a rectangle that still fits inside
    // the 20 x 3 replacement.
    part->srcX = 1;
    part->w = 2;
    part->h = 2;
    turned->angle = 30.0f;
    turned->x = 100;
    Sprite_SetImage(elsewhere, 5, other);
    elsewhere->x = 200;
    elsewhere->visible = 1;
    elsewhere->w = 6;
    elsewhere->h = 5;
    // Draws from the old picture once, so anything the drawing keeps from it already exists when
    // the reload frees it.
    SpriteBase_Render(base);

    load(4, c.second);
    SDL_Surface *now = SpriteBase_GetImage(base, 4);
    EXPECT_EQ(now != nullptr, c.expectW != 0);
    for (Sprite *s : {whole, part, turned}) {
        // Covers both outcomes: after a failed load the picture is null, and the sprite must hold
        // null, be hidden and have its id back at -1.
        EXPECT_EQ(s->image, now);
        EXPECT_EQ(s->visible, now != nullptr ? 1 : 0);
        EXPECT_EQ(s->imageId, now != nullptr ? 4 : -1);
    }
    if (now != nullptr) {
        // A sprite that showed the whole 6 x 5 picture must follow the new size, for example to 20
        // x 3, or it would show a part or read past the edge. The turned one follows the same
        // rule.
        EXPECT_EQ(whole->w, c.expectW);
        EXPECT_EQ(whole->h, c.expectH);
        EXPECT_EQ(turned->w, c.expectW);
        // A part keeps its rectangle.
        EXPECT_EQ(part->srcX, 1);
        EXPECT_EQ(part->w, 2);
        EXPECT_EQ(part->h, 2);
    }
    // Another slot's sprite is left alone.
    EXPECT_EQ(elsewhere->image, other);
    EXPECT_EQ(elsewhere->visible, 1);
    EXPECT_EQ(elsewhere->w, 6);
    // Drawn twice: the new picture shows where the sprite stands, and nothing dangles.
    SpriteBase_DrawSprites(base);
    if (now != nullptr) {
        Uint8 r, g, b;
        SDL_GetRGB(Test_GetPixel16(base->screen, 0, 0), base->screen->format, &r, &g, &b);
        const bool blue = std::strcmp(c.second, "wide-blue.bmp") == 0;
        EXPECT_EQ(r, blue ? 0 : 255);
        EXPECT_EQ(b, blue ? 255 : 0);
    }
    SpriteBase_Render(base);
    SpriteBase_Render(base);
}

INSTANTIATE_TEST_SUITE_P(Cases, SpriteBaseReloadUnderSprites, ::testing::Values(
    SpriteReloadCase{"SameFile", "red.bmp", false, 6, 5},
    SpriteReloadCase{"SameFileRaw", "red.bmp", true, 6, 5},
    SpriteReloadCase{"OtherSize", "wide-blue.bmp", false, 20, 3},
    SpriteReloadCase{"OtherSizeRaw", "wide-blue.bmp", true, 20, 3},
    SpriteReloadCase{"Missing", "missing.png", false, 0, 0},
    SpriteReloadCase{"MissingRaw", "missing.png", true, 0, 0},
    SpriteReloadCase{"Unreadable", "broken.png", false, 0, 0}),
    [](const ::testing::TestParamInfo<SpriteReloadCase> &info) { return std::string(info.param.name); });

// SDL has a single video surface, and setting another mode could invalidate the first base's
// screen. The refusal must therefore come before SDL is asked, for the same size as well as for a
// smaller one.
TEST_F(SpriteBaseTest, ASecondBaseIsRefusedWithOneLineAndTheFirstKeepsItsScreen)
{
    SDL_Surface *screen = base->screen;
    testing::internal::CaptureStderr();
    EXPECT_EQ(SpriteBase_Create(320, 240, 16), nullptr);
    EXPECT_EQ(SpriteBase_Create(160, 120, 16), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "spritefw: a sprite base is already open; destroy it before making another\n"
                   "spritefw: a sprite base is already open; destroy it before making another\n");
    // Same pointer and same width: neither attempt replaced or resized the display, and the render
    // at the end shows the first base still draws.
    EXPECT_EQ(SDL_GetVideoSurface(), screen);
    EXPECT_EQ(base->screen->w, 320);
    EXPECT_EQ(Text_State()->ready, 1);
    SpriteBase_Render(base);
}

TEST_F(SpriteBaseTest, ASecondDestroyDoesNothingAndANewBaseCanFollow)
{
    SpriteBase_Destroy(base);
    SpriteBase_Destroy(base); // freed already: ignored, not freed twice
    // Shows that destruction also gives up the place of the one open base, or this call would be
    // refused. Storing the result in the fixture's pointer lets TearDown release it.
    base = SpriteBase_Create(320, 240, 16);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(Text_State()->ready, 1);
    SpriteBase_Render(base);
}

// SDL is running and the picture file exists, so a call that does nothing does so because of the
// null base. The missing video surface at the end shows that no call opened a screen on its own.
TEST(SpriteBaseNull, EveryCallOnANullBaseDoesNothing)
{
    ScopedTempDir dir;
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    WriteBmp("pic.bmp", 24, {1, 2, 3});
    SpriteBase_LoadImage(nullptr, 0, "pic.bmp");
    SpriteBase_LoadImageRaw(nullptr, 0, "pic.bmp");
    EXPECT_EQ(SpriteBase_GetSprite(nullptr, 0), nullptr);
    EXPECT_EQ(SpriteBase_GetImage(nullptr, 0), nullptr);
    SpriteBase_Render(nullptr);
    SpriteBase_SetCaption(nullptr, "caption");
    SpriteBase_Destroy(nullptr);
    EXPECT_EQ(SDL_GetVideoSurface(), nullptr);
    SDL_Quit();
}
