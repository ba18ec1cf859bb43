// The sprite test scene, driven like the program drives it: SDL key events go
// through the real input module, one poll before every scene update.
#include <spritefw/frame_loop.h>
#include <spritefw/input.h>
#include <spritefw/sprite_base.h>
#include "sprite/sprite_internal.h"
#include <spritefw/text.h>
#include "input/input_state_internal.h"
#include "scene/scene.h"
#include "test_support.h"
#include "text/text_internal.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

constexpr int SCREEN_W = SCENE_SCREEN_W;
constexpr int SCREEN_H = SCENE_SCREEN_H;
// The loading layout reduces its position draws with % 192 and % 112, so these are the largest
// positions a mover can hold; 0 is the smallest on both axes.
constexpr int MAX_X = 191;
constexpr int MAX_Y = 111;

// RGB565 values of the committed check.png (see tools/gen/gen-check-png.py).
constexpr Uint16 CHECK_RED = 0xe904;    // top-left corner square
constexpr Uint16 CHECK_GREEN = 0x2644;  // top-right
constexpr Uint16 CHECK_BLUE = 0x221d;   // bottom-left
constexpr Uint16 CHECK_YELLOW = 0xeec4; // bottom-right
constexpr Uint16 CHECK_MARKER = 0xd999; // the F
constexpr Uint16 CHECK_DARK = 0x298c;
constexpr Uint16 CHECK_LIGHT = 0xa556;

// The binary open mode keeps the bytes of a PNG intact. A file that can't be opened gives an empty
// string rather than an error.
std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The event only waits in SDL's queue; the input module sees it at the next Input_Poll, which is
// the next Update. A failed assertion here leaves this helper, not the calling test, because
// ASSERT macros merely return from their own function.
void PushKey(SDLKey key, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.type = event.type;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    ASSERT_EQ(SDL_PushEvent(&event), 0);
}

// Events queued before the test's own would otherwise reach the first Input_Poll along with the
// scripted keys.
void DrainEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
}

// A font sheet whose every glyph is a solid white cell, so queued text covers
// exactly its own rectangle of the screen.
void WriteSolidFont(const ScopedTempDir &dir)
{
    // The masks give 24-bit RGB without alpha, so the white fill is stored as plain opaque pixels
    // in the BMP.
    SDL_Surface *sheet = SDL_CreateRGBSurface(SDL_SWSURFACE, 128, 128, 24, 0xff0000, 0x00ff00, 0x0000ff, 0);
    ASSERT_NE(sheet, nullptr);
    SDL_FillRect(sheet, nullptr, SDL_MapRGB(sheet->format, 255, 255, 255));
    ASSERT_EQ(SDL_SaveBMP(sheet, (dir.path() + "/ascii.bmp").c_str()), 0);
    SDL_FreeSurface(sheet);
}

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override { Start(true); }

    // The files are written before the sprite base and the scene exist, so they are in place
    // whenever either is read. A fatal failure in here makes GoogleTest skip the test body but
    // still run TearDown.
    void Start(bool withPicture)
    {
        if (withPicture)
            dir.write("check.png", ReadFile(Test_DataPath("check.png")));
        WriteSolidFont(dir);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
        DrainEvents();
        // Input_State takes no argument and is shared by all tests of the process, so a key held
        // by an earlier test must be wiped before the first poll.
        std::memset(Input_State(), 0, sizeof(InputState));
        base = SpriteBase_Create(SCREEN_W, SCREEN_H, 16);
        ASSERT_NE(base, nullptr);
        scene = Scene_Create(base);
        ASSERT_NE(scene, nullptr);
    }

    void TearDown() override
    {
        // The scene goes first because it keeps a pointer to the base and its movers point at the
        // base's sprites.
        Scene_Destroy(scene);
        SpriteBase_Destroy(base);
        std::memset(Input_State(), 0, sizeof(InputState));
        SDL_Quit();
    }

    // The loading update after the program's seeding.
    void Load()
    {
        // Seeding has to come right before the loading update, since that update draws the layout
        // from rand(). Any draw in between would shift every mover's direction, counter and
        // position.
        std::srand(SCENE_SEED);
        ASSERT_EQ(Update(), 0);
    }

    // One logic step as the frame loop runs it.
    int Update()
    {
        // The poll comes first so that a key pushed since the last step acts in this step. The
        // step number is raised before it is passed, so the loading update gets 1.
        Input_Poll();
        return Scene_Update(scene, ++stepCount);
    }

    // Key down in one step, key up in the next: one press.
    void Tap(SDLKey key)
    {
        // A tap costs two updates, so the movers travel two steps as well; tests that compare
        // positions must count them. The release needs its own poll so that the next tap is a new
        // press.
        PushKey(key, true);
        Update();
        PushKey(key, false);
        Update();
    }

    Sprite *SpriteOf(int k) { return scene->movers[k].sprite; }

    std::vector<int> VisibleSlots()
    {
        // The whole sprite table is scanned in ascending order, so a slot shown by mistake is
        // noticed too and the result can be compared directly with ShownSet.
        std::vector<int> slots;
        for (int i = 0; i < MAX_SPRITES; i++) {
            if (base->sprites[i]->visible != 0)
                slots.push_back(i);
        }
        return slots;
    }

    // Mover 0 and movers 2 .. shown: the set the scene must show for a count.
    static std::vector<int> ShownSet(int shown)
    {
        // The result has as many entries as the count. For 4 it is 0, 2, 3, 4; for 1 the loop
        // doesn't run and only 0 is left; for 63 it ends at mover 63, because mover 1 is skipped.
        std::vector<int> slots{0};
        for (int k = 2; k <= shown; k++)
            slots.push_back(k);
        return slots;
    }

    ScopedTempDir dir;
    SpriteBase *base = nullptr;
    SpriteTestScene *scene = nullptr;
    int stepCount = 0;
};

class SceneWithoutPictureTest : public SceneTest {
protected:
    // Only the picture is left out; the font is still written, so text can be drawn in this
    // fixture.
    void SetUp() override { Start(false); }
};

TEST_F(SceneTest, CreateSetsLoadingAndTouchesNoSprite)
{
    EXPECT_EQ(scene->state, 0);
    EXPECT_EQ(scene->spriteBase, base);
    for (int k = 0; k < SCENE_MOVERS; k++) {
        // The sprites are read through the base here, not through the movers, because it is the
        // loading update that is checked for linking movers to sprites.
        const Sprite *sprite = base->sprites[k];
        EXPECT_EQ(sprite->imageId, -1);
        EXPECT_EQ(sprite->visible, 0);
        EXPECT_EQ(sprite->image, nullptr);
    }
    EXPECT_EQ(SpriteBase_GetImage(base, 0), nullptr);
}

TEST_F(SceneTest, LoadingReturnsZeroAndRunningUpdatesReturnOne)
{
    Load();
    EXPECT_EQ(scene->state, 1);
    // The loading update itself isn't counted, so updateCount stays one behind the number of
    // updates made.
    EXPECT_EQ(scene->updateCount, 0);
    for (int i = 1; i <= 5; i++) {
        EXPECT_EQ(Update(), 1);
        EXPECT_EQ(scene->updateCount, i);
    }
}

TEST_F(SceneTest, NullSceneReturnsZero)
{
    EXPECT_EQ(Scene_Update(nullptr, 1), 0);
    Scene_Destroy(nullptr);
}

TEST_F(SceneTest, UnknownStateReturnsOneAndMovesNothing)
{
    Load();
    // State 0 loads and state 1 runs; 2 is neither, so the update must leave positions, counters
    // and updateCount as they were.
    scene->state = 2;
    const int x = SpriteOf(5)->x;
    const int y = SpriteOf(5)->y;
    const int counter = scene->movers[5].counter;
    EXPECT_EQ(Update(), 1);
    EXPECT_EQ(SpriteOf(5)->x, x);
    EXPECT_EQ(SpriteOf(5)->y, y);
    EXPECT_EQ(scene->movers[5].counter, counter);
    EXPECT_EQ(scene->updateCount, 0);
}

TEST_F(SceneTest, SeedOneGivesTheKnownLayout)
{
    Load();
    struct Expected {
        int k, dx, dy, counter, x, y;
    };
    // These figures depend on the C library's rand(). With glibc, srand(1) gives 1804289383 first,
    // which is odd, hence dx +1 for mover 0; its third value is 1681692777, and 1681692777 % 128
    // is 105, the counter. Another library would need another table, while the next test derives
    // its expectations from rand() itself.
    const Expected table[] = {
        {0, +1, -1, 105, 115, 1},
        {1, +1, -1, 108, 105, 45},
        {2, -1, +1, 114, 187, 83},
    };
    for (const Expected &e : table) {
        SCOPED_TRACE(e.k);
        const Mover &mover = scene->movers[e.k];
        EXPECT_EQ(mover.dx, e.dx);
        EXPECT_EQ(mover.dy, e.dy);
        EXPECT_EQ(mover.counter, e.counter);
        EXPECT_EQ(mover.sprite->x, e.x);
        EXPECT_EQ(mover.sprite->y, e.y);
    }
    EXPECT_EQ(Update(), 1);
    // A step subtracts the direction: 115 - (+1) is 114 and 1 - (-1) is 2. So dx +1 means left and
    // dy +1 means up, which every position in the later tests relies on.
    EXPECT_EQ(SpriteOf(0)->x, 114);
    EXPECT_EQ(SpriteOf(0)->y, 2);
}

TEST_F(SceneTest, LayoutTakesFiveDrawsPerMoverInOrder)
{
    std::srand(SCENE_SEED);
    // Five draws for each of 64 movers make 320, and one more is recorded to check where loading
    // stopped. Load seeds again with the same value and so replays this sequence.
    std::vector<int> draws(321);
    for (int &draw : draws)
        draw = std::rand();

    Load();
    for (int k = 0; k < SCENE_MOVERS; k++) {
        SCOPED_TRACE(k);
        // The order within a mover's five draws is dx, dy, counter, x, y; mover 2, for example,
        // uses draws 10 to 14. An odd draw gives direction +1, an even one -1.
        const int *d = &draws[5 * k];
        const Mover &mover = scene->movers[k];
        EXPECT_EQ(mover.sprite, base->sprites[k]);
        EXPECT_EQ(mover.dx, d[0] % 2 != 0 ? 1 : -1);
        EXPECT_EQ(mover.dy, d[1] % 2 != 0 ? 1 : -1);
        EXPECT_EQ(mover.counter, d[2] % 128);
        EXPECT_EQ(mover.sprite->x, d[3] % 192);
        EXPECT_EQ(mover.sprite->y, d[4] % 112);
    }
    // Exactly 320 draws: the next one is the 321st of the sequence.
    EXPECT_EQ(std::rand(), draws[320]);
}

TEST_F(SceneTest, LoadingSetsEverySpriteUpAndShowsOnlySpriteZero)
{
    // Leftovers the loading update must overwrite, and scales it must leave alone.
    base->sprites[3]->angle = 45.0f;
    base->sprites[7]->visible = 1;
    base->sprites[9]->alpha = 12;
    base->sprites[5]->scaleX = 2.0f;
    base->sprites[5]->scaleY = 3.0f;
    Load();

    SDL_Surface *image = SpriteBase_GetImage(base, 0);
    ASSERT_NE(image, nullptr);
    for (int k = 0; k < SCENE_MOVERS; k++) {
        SCOPED_TRACE(k);
        const Sprite *sprite = base->sprites[k];
        EXPECT_EQ(sprite->w, 128);
        EXPECT_EQ(sprite->h, 128);
        EXPECT_EQ(sprite->srcX, 0);
        EXPECT_EQ(sprite->srcY, 0);
        EXPECT_EQ(sprite->imageId, 0);
        EXPECT_EQ(sprite->image, image);
        EXPECT_EQ(sprite->alpha, 255);
        EXPECT_EQ(sprite->angle, 0.0f);
    }
    // The scales set above survive loading, unlike angle, alpha and visibility, so a scale other
    // than 1 has to be reset by whoever set it.
    EXPECT_EQ(base->sprites[5]->scaleX, 2.0f);
    EXPECT_EQ(base->sprites[5]->scaleY, 3.0f);
    EXPECT_EQ(VisibleSlots(), std::vector<int>{0});
    EXPECT_EQ(scene->shownCount, 1);
    EXPECT_EQ(scene->rotateMode, 0);
}

TEST_F(SceneTest, RealPictureLoadsAs16BitWithItsColours)
{
    Load();
    SDL_Surface *image = SpriteBase_GetImage(base, 0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->format->BitsPerPixel, 16);
    // The size is asserted before the probes, which read pixels up to 127 on both axes.
    ASSERT_GE(image->w, 128);
    ASSERT_GE(image->h, 128);
    struct Probe {
        int x, y;
        Uint16 value;
    };
    // Several probes sit in pairs on either side of an edge: red still holds at 15,15 while 16,0
    // is already light, and the marker's bar ends at 71,31 with light beginning at 72,31. A
    // picture shifted by one pixel would fail.
    const Probe probes[] = {
        {0, 0, CHECK_RED},       {15, 15, CHECK_RED},     {127, 0, CHECK_GREEN},
        {0, 127, CHECK_BLUE},    {127, 127, CHECK_YELLOW}, {24, 24, CHECK_MARKER},
        {71, 31, CHECK_MARKER},  {31, 87, CHECK_MARKER},   {72, 31, CHECK_LIGHT},
        {16, 0, CHECK_LIGHT},    {32, 0, CHECK_DARK},
    };
    for (const Probe &p : probes)
        EXPECT_EQ(Test_GetPixel16(image, p.x, p.y), p.value) << p.x << "," << p.y;
    // Never black (the cleared screen) nor white (the font).
    for (int y = 0; y < 128; y++) {
        for (int x = 0; x < 128; x++) {
            const Uint16 value = Test_GetPixel16(image, x, y);
            ASSERT_NE(value, 0x0000) << x << "," << y;
            ASSERT_NE(value, 0xffff) << x << "," << y;
        }
    }
}

// An update that would leave the range holds the position and only reverses the direction, so an
// edge value appears twice. From 2 with d +1 the values are 1, then 0; the next would be -1, so 0
// stays and d becomes -1, and then come 1 and 2. At the far edge, 110 with d -1 gives 111, 111,
// 110, 109.
TEST_F(SceneTest, SpritesBounceAtTheFourEdges)
{
    Load();
    struct Case {
        const char *name;
        bool alongY;
        int start, d;
        std::vector<int> positions; // after each update
        int finalD;
    };
    const Case cases[] = {
        {"top", true, 2, +1, {1, 0, 0, 1, 2}, -1},
        {"bottom", true, 110, -1, {111, 111, 110, 109}, +1},
        {"left", false, 2, +1, {1, 0, 0, 1, 2}, -1},
        {"right", false, 190, -1, {191, 191, 190, 189}, +1},
    };
    // A shown and a hidden mover behave alike.
    for (int k : {0, 40}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " mover " + std::to_string(k));
            Mover &mover = scene->movers[k];
            // The other axis runs freely in mid-screen and must not notice the bounce.
            const int otherStart = 50;
            if (c.alongY) {
                mover.sprite->y = c.start;
                mover.dy = c.d;
                mover.sprite->x = otherStart;
                mover.dx = +1;
            } else {
                mover.sprite->x = c.start;
                mover.dx = c.d;
                mover.sprite->y = otherStart;
                mover.dy = +1;
            }
            for (std::size_t i = 0; i < c.positions.size(); i++) {
                Update();
                const int moved = c.alongY ? mover.sprite->y : mover.sprite->x;
                const int other = c.alongY ? mover.sprite->x : mover.sprite->y;
                EXPECT_EQ(moved, c.positions[i]) << "update " << i;
                // The other axis starts at 50 with d +1 and loses one per update: 49 after the
                // first and 45 after the fifth, far from both edges.
                EXPECT_EQ(other, otherStart - 1 - static_cast<int>(i)) << "update " << i;
            }
            EXPECT_EQ(c.alongY ? mover.dy : mover.dx, c.finalD);
            EXPECT_EQ(c.alongY ? mover.dx : mover.dy, +1);
        }
    }
}

TEST_F(SceneTest, BothAxesBounceInTheSameUpdateIndependently)
{
    Load();
    struct Case {
        int x, y, dx, dy;
        int afterX, afterY, afterDx, afterDy;
    };
    // The first four cases are the corners, where both axes hold and reverse. In the last two only
    // one axis bounces: from 0,60 with d +1,-1 x would become -1 and holds, while y moves on to 61
    // with dy unchanged.
    const Case cases[] = {
        {0, 0, +1, +1, 0, 0, -1, -1},
        {191, 111, -1, -1, 191, 111, +1, +1},
        {0, 111, +1, -1, 0, 111, -1, +1},
        {191, 0, -1, +1, 191, 0, +1, -1},
        {0, 60, +1, -1, 0, 61, -1, -1},
        {100, 0, -1, +1, 101, 0, -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        Mover &mover = scene->movers[7];
        mover.sprite->x = c.x;
        mover.sprite->y = c.y;
        mover.dx = c.dx;
        mover.dy = c.dy;
        Update();
        EXPECT_EQ(mover.sprite->x, c.afterX);
        EXPECT_EQ(mover.sprite->y, c.afterY);
        EXPECT_EQ(mover.dx, c.afterDx);
        EXPECT_EQ(mover.dy, c.afterDy);
    }
}

TEST_F(SceneTest, EveryMoverStepsInEveryUpdateAndStaysOnScreen)
{
    Load();
    // An alpha spoiled once after loading must be back at 255 after the next update, as the loop
    // below checks for each mover; alpha is thus rewritten while running, not just at loading.
    base->sprites[9]->alpha = 3;
    const int updates = 400; // long enough for every mover to bounce on both axes
    for (int n = 0; n < updates; n++) {
        // Directions and positions are copied before the update because movers and sprites change
        // in place.
        Mover before[SCENE_MOVERS];
        int beforeX[SCENE_MOVERS], beforeY[SCENE_MOVERS];
        for (int k = 0; k < SCENE_MOVERS; k++) {
            before[k] = scene->movers[k];
            beforeX[k] = SpriteOf(k)->x;
            beforeY[k] = SpriteOf(k)->y;
        }
        Update();
        for (int k = 0; k < SCENE_MOVERS; k++) {
            const Mover &m = scene->movers[k];
            const Sprite *s = m.sprite;
            ASSERT_EQ(m.counter, before[k].counter + 1) << k;
            ASSERT_EQ(s->alpha, 255) << k;
            ASSERT_TRUE(s->x >= 0 && s->x <= MAX_X && s->y >= 0 && s->y <= MAX_Y) << k;
            // Either one step against d, or a bounce: same place, d reversed.
            const bool xStep = s->x == beforeX[k] - before[k].dx && m.dx == before[k].dx;
            // Holding still counts as a bounce only if the step would have left the range, so a
            // mover that stalls or turns in mid-screen fails. As the directions are +1 or -1, a
            // step and a bounce can't both hold.
            const bool xBounce = s->x == beforeX[k] && m.dx == -before[k].dx &&
                                 (beforeX[k] - before[k].dx < 0 || beforeX[k] - before[k].dx > MAX_X);
            const bool yStep = s->y == beforeY[k] - before[k].dy && m.dy == before[k].dy;
            const bool yBounce = s->y == beforeY[k] && m.dy == -before[k].dy &&
                                 (beforeY[k] - before[k].dy < 0 || beforeY[k] - before[k].dy > MAX_Y);
            ASSERT_TRUE(xStep || xBounce) << "mover " << k << " update " << n;
            ASSERT_TRUE(yStep || yBounce) << "mover " << k << " update " << n;
        }
    }
}

TEST_F(SceneTest, CountsWrapInsteadOfOverflowing)
{
    Load();
    // Adding 1 to a signed INT_MAX is undefined in C++, so the wrap to INT_MIN expected here can't
    // rest on a plain signed increment.
    scene->updateCount = INT_MAX;
    scene->movers[4].counter = INT_MAX;
    Update();
    EXPECT_EQ(scene->updateCount, INT_MIN);
    EXPECT_EQ(scene->movers[4].counter, INT_MIN);
}

TEST_F(SceneTest, UpPressesShowMoversUpTo63AndNeverMoverOne)
{
    Load();
    Tap(SDLK_UP);
    EXPECT_EQ(scene->shownCount, 2);
    EXPECT_EQ(VisibleSlots(), (std::vector<int>{0, 2}));
    // From a count of 1, press n leads to n + 1, so press 62 reaches 63. The three presses after
    // that must change neither the count nor the visible slots.
    for (int presses = 2; presses <= 62; presses++) {
        Tap(SDLK_UP);
        ASSERT_EQ(scene->shownCount, presses + 1);
        ASSERT_EQ(VisibleSlots(), ShownSet(presses + 1));
    }
    for (int i = 0; i < 3; i++) {
        Tap(SDLK_UP);
        EXPECT_EQ(scene->shownCount, 63);
        EXPECT_EQ(VisibleSlots(), ShownSet(63));
    }
    EXPECT_EQ(VisibleSlots().size(), 63u);
    EXPECT_EQ(base->sprites[1]->visible, 0);
}

TEST_F(SceneTest, DownPressesHideTheLastShownButNeverSpriteZero)
{
    Load();
    Tap(SDLK_DOWN);
    EXPECT_EQ(scene->shownCount, 1);
    EXPECT_EQ(VisibleSlots(), std::vector<int>{0});
    // Four presses raise the count from 1 to 5, and one down hides mover 5. Of the five downs that
    // follow, three bring 4 down to 1 and the last two are refused.
    for (int i = 0; i < 4; i++)
        Tap(SDLK_UP);
    Tap(SDLK_DOWN);
    EXPECT_EQ(scene->shownCount, 4);
    EXPECT_EQ(VisibleSlots(), ShownSet(4));
    for (int i = 0; i < 5; i++)
        Tap(SDLK_DOWN);
    EXPECT_EQ(scene->shownCount, 1);
    EXPECT_EQ(VisibleSlots(), std::vector<int>{0});
}

TEST_F(SceneTest, UpAndDownInTheSameUpdate)
{
    Load();
    struct Case {
        int shownBefore, shownAfter;
    };
    // Up acts first and down hides what it showed; at 63 up is refused and down hides mover 63.
    for (const Case &c : {Case{1, 1}, Case{5, 5}, Case{62, 62}, Case{63, 62}}) {
        SCOPED_TRACE(c.shownBefore);
        // The cases are in ascending order because this loop can only raise the count; each case
        // starts from where the one before ended.
        while (scene->shownCount < c.shownBefore)
            Tap(SDLK_UP);
        ASSERT_EQ(scene->shownCount, c.shownBefore);
        PushKey(SDLK_UP, true);
        PushKey(SDLK_DOWN, true);
        Update();
        EXPECT_EQ(scene->shownCount, c.shownAfter);
        EXPECT_EQ(VisibleSlots(), ShownSet(c.shownAfter));
        // Both keys are released and polled before the next case, since a key still held wouldn't
        // count as a new press.
        PushKey(SDLK_UP, false);
        PushKey(SDLK_DOWN, false);
        Update();
    }
}

TEST_F(SceneTest, HeldButtonsActOnce)
{
    Load();
    PushKey(SDLK_UP, true);
    PushKey(SDLK_SPACE, true);
    for (int i = 0; i < 10; i++)
        Update();
    EXPECT_EQ(scene->shownCount, 2);
    EXPECT_EQ(scene->rotateMode, 1);
    // The single press turned rotation on in the first of the ten updates, and that update already
    // added a degree, so ten updates give 10. Had the held key toggled again, the angle would have
    // been reset.
    EXPECT_EQ(SpriteOf(0)->angle, 10.0f);
}

TEST_F(SceneTest, HiddenMoversKeepMovingAndReappearWhereTheyTravelled)
{
    Load();
    ASSERT_EQ(SpriteOf(2)->x, 187);
    ASSERT_EQ(SpriteOf(2)->y, 83);
    for (int i = 0; i < 10; i++)
        Update();
    EXPECT_EQ(SpriteOf(2)->visible, 0);
    Tap(SDLK_UP); // two more updates
    EXPECT_EQ(SpriteOf(2)->visible, 1);
    // dx -1, dy +1: right and up. x reaches 191 in 4 updates, holds once, then comes back 7.
    EXPECT_EQ(SpriteOf(2)->x, 184);
    EXPECT_EQ(SpriteOf(2)->y, 83 - 12);
    EXPECT_EQ(SpriteOf(1)->visible, 0);
}

TEST_F(SceneTest, RotationModeTurnsSpriteZeroByOneDegreePerUpdate)
{
    Load();
    PushKey(SDLK_SPACE, true);
    const int x0 = SpriteOf(0)->x;
    // Space stays down throughout, so the mode toggles once. 725 updates pass the wrap twice: 360
    // is followed by 1 at updates 361 and 721, and the run ends at 5.
    for (int n = 1; n <= 725; n++) {
        Update();
        ASSERT_EQ(scene->rotateMode, 1);
        // 1, 2, ..., 360, then 1 again: 360 itself does not wrap.
        ASSERT_EQ(SpriteOf(0)->angle, static_cast<float>((n - 1) % 360 + 1)) << n;
        ASSERT_EQ(SpriteOf(0)->scaleX, 1.4f);
        ASSERT_EQ(SpriteOf(0)->scaleY, 1.4f);
    }
    // Rotation doesn't stop the movement. An axis of 192 positions with a hold at each end repeats
    // after 384 updates, so 725 updates are no whole number of cycles and x can't be back by
    // period alone; from 115 moving left it ends at 158.
    EXPECT_NE(SpriteOf(0)->x, x0);
    for (int k = 1; k < SCENE_MOVERS; k++) {
        EXPECT_EQ(SpriteOf(k)->angle, 0.0f) << k;
        EXPECT_EQ(SpriteOf(k)->scaleX, 1.0f) << k;
        EXPECT_EQ(SpriteOf(k)->scaleY, 1.0f) << k;
    }
}

TEST_F(SceneTest, RotationModeOffRestoresAndOnAgainRestartsAtOne)
{
    Load();
    Update();
    EXPECT_EQ(SpriteOf(0)->angle, 0.0f);
    EXPECT_EQ(SpriteOf(0)->scaleX, 1.0f);

    PushKey(SDLK_SPACE, true);
    Update();
    EXPECT_EQ(SpriteOf(0)->angle, 1.0f);
    EXPECT_EQ(SpriteOf(0)->scaleX, 1.4f);
    Update();
    PushKey(SDLK_SPACE, false);
    Update();
    // Releasing space doesn't end the mode, so this update turns the sprite too: 1, 2, then 3.
    // Only the next press switches it off.
    EXPECT_EQ(SpriteOf(0)->angle, 3.0f);

    PushKey(SDLK_SPACE, true);
    Update();
    EXPECT_EQ(scene->rotateMode, 0);
    EXPECT_EQ(SpriteOf(0)->angle, 0.0f);
    EXPECT_EQ(SpriteOf(0)->scaleX, 1.0f);
    EXPECT_EQ(SpriteOf(0)->scaleY, 1.0f);
    PushKey(SDLK_SPACE, false);
    Update();

    PushKey(SDLK_SPACE, true);
    Update();
    EXPECT_EQ(scene->rotateMode, 1);
    // Switching off put the angle back to 0, so the first update after switching on again gives 1
    // instead of continuing from 3.
    EXPECT_EQ(SpriteOf(0)->angle, 1.0f);
    EXPECT_EQ(SpriteOf(0)->scaleY, 1.4f);
}

// All pixels of the screen outside [0, w) x [0, h) that are not 0.
int LitPixelsOutside(SDL_Surface *screen, int w, int h)
{
    int lit = 0;
    for (int y = 0; y < screen->h; y++) {
        for (int x = 0; x < screen->w; x++) {
            // With w and h of 0 every pixel counts as outside, which turns this into a check for
            // an entirely black screen.
            if ((x >= w || y >= h) && Test_GetPixel16(screen, x, y) != 0)
                lit++;
        }
    }
    return lit;
}

TEST_F(SceneWithoutPictureTest, MissingPictureDrawsOnlyTextAndTheSceneRunsOn)
{
    Load();
    // A picture that can't be loaded leaves image 0 empty, yet loading still finishes: each sprite
    // gets imageId 0 with a null image, and drawing has to cope with that.
    EXPECT_EQ(SpriteBase_GetImage(base, 0), nullptr);
    for (int k = 0; k < SCENE_MOVERS; k++) {
        EXPECT_EQ(SpriteOf(k)->image, nullptr) << k;
        EXPECT_EQ(SpriteOf(k)->imageId, 0) << k;
    }
    for (int i = 0; i < 5; i++)
        Tap(SDLK_UP);
    PushKey(SDLK_SPACE, true);
    int x[SCENE_MOVERS], y[SCENE_MOVERS];
    for (int k = 0; k < SCENE_MOVERS; k++) {
        x[k] = SpriteOf(k)->x;
        y[k] = SpriteOf(k)->y;
    }
    // Two updates always move a sprite on both axes, bounce or not.
    Update();
    Update();
    EXPECT_EQ(scene->shownCount, 6);
    EXPECT_EQ(scene->rotateMode, 1);
    EXPECT_EQ(SpriteOf(0)->angle, 2.0f);
    for (int k = 0; k < SCENE_MOVERS; k++)
        EXPECT_TRUE(SpriteOf(k)->x != x[k] && SpriteOf(k)->y != y[k]) << k;

    // The steps of a render before the screen is shown: sprites, then text.
    SDL_Surface *screen = base->screen;
    SpriteBase_DrawSprites(base);
    Text_Flush(base);
    EXPECT_EQ(LitPixelsOutside(screen, 0, 0), 0);

    Text_Print("HELLO");
    SpriteBase_DrawSprites(base);
    Text_Flush(base);
    // Five glyphs of 8 by 8 pixels cover 40 by 8, and the solid font fills them completely.
    // Nothing may be lit outside, and the opposite corners 0,0 and 39,7 must be lit.
    EXPECT_EQ(LitPixelsOutside(screen, 5 * 8, 8), 0);
    EXPECT_NE(Test_GetPixel16(screen, 0, 0), 0);
    EXPECT_NE(Test_GetPixel16(screen, 39, 7), 0);
}

// The whole program's frame loop with the real modules and a scripted clock.
struct ProgramRun {
    SpriteBase *base;
    SpriteTestScene *scene;
    // Scripted milliseconds. Only RunDelay and the end of RunRender advance them, so the number of
    // steps per frame doesn't depend on the speed of the machine.
    Uint32 ticks;
    int frame;
    int checkedFrames;
    int seenCorners; // shown sprites whose red corner pixel lies uncovered and was seen
};

// These functions adapt the modules to the frame loop's operation table; the context pointer is
// the ProgramRun handed over in the ops. A delay merely moves the scripted clock and never sleeps.
Uint32 RunTicks(void *context) { return static_cast<ProgramRun *>(context)->ticks; }
void RunDelay(void *context, Uint32 ms) { static_cast<ProgramRun *>(context)->ticks += ms; }
void RunPoll(void *) { Input_Poll(); }
int RunUpdate(void *context, int stepCount) { return Scene_Update(static_cast<ProgramRun *>(context)->scene, stepCount); }
int RunQuitRequested(void *) { return Input_QuitRequested(); }
PadButtons RunButtons(void *) { return Input_GetButtons(0); }
void RunPrint(void *, const char *text) { Text_Print(text); }

// What the screen must hold after the sprites are drawn: every visible sprite's
// picture copied in slot order, black elsewhere.
std::vector<Uint16> ExpectedScreen(SpriteBase *base)
{
    std::vector<Uint16> expected(SCREEN_W * SCREEN_H, 0);
    // Later slots overwrite earlier ones in the buffer, so the highest visible slot ends on top
    // where sprites overlap.
    for (const Sprite *s : base->sprites) {
        if (s->visible != 1 || s->image == nullptr)
            continue;
        for (int j = 0; j < s->h; j++) {
            for (int i = 0; i < s->w; i++) {
                const int sx = s->x + i;
                const int sy = s->y + j;
                // Pixels beyond the screen are dropped, which also keeps the index into the buffer
                // in range.
                if (sx >= 0 && sx < SCREEN_W && sy >= 0 && sy < SCREEN_H)
                    expected[sy * SCREEN_W + sx] = Test_GetPixel16(s->image, s->srcX + i, s->srcY + j);
            }
        }
    }
    return expected;
}

void RunRender(void *context)
{
    ProgramRun *run = static_cast<ProgramRun *>(context);
    SpriteBase *base = run->base;
    SpriteTestScene *scene = run->scene;

    // Every frame after the first renders a running scene with plain sprites only.
    int visible = 0;
    for (int i = 0; i < MAX_SPRITES; i++) {
        const Sprite *s = base->sprites[i];
        if (s->visible == 1) {
            visible++;
            EXPECT_TRUE(i == 0 || (i >= 2 && i <= scene->shownCount)) << "slot " << i;
            // ExpectedScreen copies pixels one to one, so the comparison below holds only for
            // sprites without scaling or rotation; this run never presses space.
            EXPECT_TRUE(s->scaleX == 1.0f && s->scaleY == 1.0f && s->angle == 0.0f) << "slot " << i;
        }
    }
    EXPECT_EQ(visible, scene->shownCount) << "frame " << run->frame;

    // The sprites are drawn once here for the comparison, before SpriteBase_Render, because text
    // drawn over them would differ from the expected picture.
    SpriteBase_DrawSprites(base);
    const std::vector<Uint16> expected = ExpectedScreen(base);
    int wrong = 0;
    for (int y = 0; y < SCREEN_H; y++) {
        for (int x = 0; x < SCREEN_W; x++) {
            if (Test_GetPixel16(base->screen, x, y) != expected[y * SCREEN_W + x])
                wrong++;
        }
    }
    EXPECT_EQ(wrong, 0) << "frame " << run->frame;

    // Each shown sprite's top-left corner is red on screen unless a higher slot covers it.
    int wrongCorners = 0;
    for (int i = 0; i < SCENE_MOVERS; i++) {
        const Sprite *s = base->sprites[i];
        if (s->visible != 1)
            continue;
        // Only higher slots can hide the corner, as they are drawn later. The right and bottom
        // ends are exclusive: a sprite at x 10 with width 128 covers 10 to 137.
        bool covered = false;
        for (int j = i + 1; j < SCENE_MOVERS; j++) {
            const Sprite *t = base->sprites[j];
            if (t->visible == 1 && s->x >= t->x && s->x < t->x + t->w && s->y >= t->y && s->y < t->y + t->h)
                covered = true;
        }
        if (!covered) {
            if (Test_GetPixel16(base->screen, s->x, s->y) != CHECK_RED)
                wrongCorners++;
            run->seenCorners++;
        }
    }
    EXPECT_EQ(wrongCorners, 0) << "frame " << run->frame;
    run->checkedFrames++;
    SpriteBase_Render(base);
    // A frame that started late: the scripted render takes 40 ms, so the next frame runs 3 steps.
    run->ticks += (run->frame % 7 == 3) ? 40 : 2;
}

TEST_F(SceneTest, EveryRenderedFrameShowsExactlyTheShownSprites)
{
    ProgramRun run{base, scene, 1000, 0, 0, 0};
    const FrameLoopOps ops = {&run, RunTicks, RunDelay, RunPoll, RunUpdate, RunQuitRequested, RunButtons, RunPrint, RunRender};
    FrameLoop loop;
    // The loop starts from the same scripted time that RunTicks will report, so no time has passed
    // before the first frame.
    FrameLoop_Init(&loop, run.ticks);
    std::srand(SCENE_SEED);

    const int frames = 150;
    int presses = 0;
    // The frame number lives in the run so that RunRender can use it in its messages and for
    // choosing the late frames.
    for (run.frame = 0; run.frame < frames; run.frame++) {
        // Key down on even frames, up on odd ones, from frame 2: one press per two frames.
        if (run.frame >= 2) {
            const bool down = run.frame % 2 == 0;
            PushKey(SDLK_UP, down);
            if (down)
                presses++;
        }
        ASSERT_EQ(FrameLoop_RunFrame(&loop, &ops), 0);
        ASSERT_EQ(scene->state, 1);
        // The first step loaded the scene; every later one was a running update.
        ASSERT_EQ(scene->updateCount, loop.stepCount - 1);
        // This holds only if each frame runs at least one step, so that every key change is polled
        // before the next. Press 62 falls on frame 124 and reaches 63; later presses change
        // nothing.
        ASSERT_EQ(scene->shownCount, std::min(1 + presses, 63)) << "frame " << run.frame;
    }
    EXPECT_EQ(run.checkedFrames, frames);
    EXPECT_GT(loop.stepCount, frames); // the late frames ran extra steps
    // The highest visible slot can't be covered, so each frame adds at least one corner. This
    // shows that the corner check really looked at pixels in the run.
    EXPECT_GE(run.seenCorners, frames);
    EXPECT_EQ(VisibleSlots(), ShownSet(63));
}

} // namespace
