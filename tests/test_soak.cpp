// A long run of the test scene: seeded random key presses through SDL's event queue, one input
// poll, scene update and render per step, with the scene's invariants checked after every step.
#include <spritefw/input.h>
#include <spritefw/sprite_base.h>
#include "sprite/sprite_internal.h"
#include <spritefw/text.h>
#include "input/input_state_internal.h"
#include "scene/scene.h"
#include "test_support.h"
#include "text/text_state_internal.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

namespace {

constexpr int SOAK_STEPS = 100000;
constexpr int PHASE_STEPS = 10000;
constexpr int PHASE_COUNT = 10;
// Per phase of 10,000 steps: the shown count to steer towards, and the turning sprite held off,
// held on, or toggled at random.
constexpr int PHASE_SHOWN[PHASE_COUNT] = {63, 1, 6, 2, 10, 63, 1, 4, 8, 1};
enum { TURN_OFF, TURN_ON, TURN_FREE };
constexpr int PHASE_TURN[PHASE_COUNT] = {TURN_FREE, TURN_OFF, TURN_OFF, TURN_ON, TURN_OFF,
                                         TURN_FREE, TURN_OFF, TURN_OFF, TURN_OFF, TURN_OFF};
constexpr int MAX_X = SCENE_SCREEN_W - 128 - 1;
constexpr int MAX_Y = SCENE_SCREEN_H - 128 - 1;
constexpr int FRAME_CHECK_PERIOD = 997;

struct SoakKey {
    SDLKey sym;
    PadButtons bit;
};

// Space and z share one pad button, as on the real keyboard map.
const SoakKey SOAK_KEYS[] = {
    {SDLK_UP, PAD_UP},       {SDLK_DOWN, PAD_DOWN},   {SDLK_SPACE, PAD_BUTTON1},
    {SDLK_z, PAD_BUTTON1},   {SDLK_LEFT, PAD_LEFT},   {SDLK_x, PAD_BUTTON2},
};
constexpr int KEY_COUNT = sizeof SOAK_KEYS / sizeof SOAK_KEYS[0];
constexpr int KEY_UP = 0;
constexpr int KEY_DOWN = 1;
constexpr int KEY_SPACE = 2;
constexpr int KEY_Z = 3;
// The keys drawn at random when the turning sprite is steered: all but Space and z.
const int STEADY_KEYS[] = {KEY_UP, KEY_DOWN, 4, 5};

void PushKey(SDLKey sym, bool down)
{
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = sym;
    ASSERT_EQ(SDL_PushEvent(&event), 0);
}

// What the scene must show, worked out from the keys alone.
struct Expected {
    PadButtons buttons = 0;
    int shown = 1;
    int rotate = 0;
    float angle = 0.0f;
};

struct MoverSnapshot {
    int x, y, dx, dy;
};

class SceneSoak : public ::testing::Test {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        for (const char *name : {"check.png", "ascii.bmp"})
            fs::copy_file(Test_DataPath(name), fs::path(dir.path()) / name);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER), 0) << SDL_GetError();
        *Input_State() = InputState{};
        Input_Init();
        base = SpriteBase_Create(320, 240, 16);
        ASSERT_NE(base, nullptr);
        std::srand(SCENE_SEED);
        scene = Scene_Create(base);
        ASSERT_NE(scene, nullptr);
    }

    void TearDown() override
    {
        Scene_Destroy(scene);
        SpriteBase_Destroy(base);
        Input_Quit();
        SDL_Quit();
    }

    ScopedTempDir dir;
    SpriteBase *base = nullptr;
    SpriteTestScene *scene = nullptr;
};

void ApplyKey(Expected &want, PadButtons bit, bool down)
{
    if (down)
        want.buttons |= bit;
    else
        want.buttons &= ~bit;
}

TEST_F(SceneSoak, RandomPadInputKeepsTheSceneConsistentForAHundredThousandSteps)
{
    ASSERT_EQ(Scene_Update(scene, 1), 0);
    ASSERT_NE(SpriteBase_GetImage(base, 0), nullptr) << "check.png did not load";
    ASSERT_EQ(Text_State()->ready, 1) << "ascii.bmp did not load";

    std::mt19937 rng(20240601);
    Expected want;
    bool held[KEY_COUNT] = {};
    bool reachedTop = false;
    bool reachedBottom = false;
    int rotatedSteps = 0;
    long shownSum = 0;
    bool angleWrapped = false;
    SDL_Surface *screen = base->screen;
    const std::vector<Uint8> black(static_cast<std::size_t>(screen->pitch) * screen->h, 0);
    char line[128];

    for (int step = 2; step <= SOAK_STEPS + 1; step++) {
        // Each phase steers the shown count towards its target, so that both ends of the range
        // are reached while most steps draw a handful of sprites, and the turning sprite runs
        // for whole phases (its angle wraps) as well as being toggled at random.
        const int phase = (step / PHASE_STEPS) % PHASE_COUNT;
        const int target = PHASE_SHOWN[phase];
        const int turn = PHASE_TURN[phase];
        const unsigned roll = rng() % 16;
        const int events = roll < 12 ? 0 : (roll < 15 ? 1 : 2);
        for (int e = 0; e < events; e++) {
            int k = turn == TURN_FREE ? static_cast<int>(rng() % KEY_COUNT) : STEADY_KEYS[rng() % 4];
            if (turn != TURN_FREE && want.rotate != turn && rng() % 2 == 0)
                k = held[KEY_Z] ? KEY_Z : KEY_SPACE;
            else if (k <= KEY_DOWN && want.shown != target && rng() % 2 == 0)
                k = want.shown < target ? KEY_UP : KEY_DOWN;
            held[k] = !held[k];
            PushKey(SOAK_KEYS[k].sym, held[k]);
            ApplyKey(want, SOAK_KEYS[k].bit, held[k]);
        }

        const PadButtons before = Input_GetButtons(0);
        MoverSnapshot last[SCENE_MOVERS];
        for (int k = 0; k < SCENE_MOVERS; k++) {
            const Mover &m = scene->movers[k];
            last[k] = {m.sprite->x, m.sprite->y, m.dx, m.dy};
        }

        Input_Poll();
        ASSERT_EQ(Scene_Update(scene, step), 1);

        ASSERT_EQ(Input_GetButtons(0), want.buttons) << "step " << step;
        const PadButtons pressed = want.buttons & ~before;
        if ((pressed & PAD_UP) && want.shown <= 62)
            want.shown++;
        if ((pressed & PAD_DOWN) && want.shown > 1)
            want.shown--;
        if (pressed & PAD_BUTTON1) {
            want.rotate ^= 1;
            want.angle = 0.0f;
        }
        if (want.rotate) {
            angleWrapped = angleWrapped || want.angle == 360.0f;
            want.angle += 1.0f;
            if (want.angle > 360.0f)
                want.angle -= 360.0f;
            rotatedSteps++;
        }
        reachedTop = reachedTop || want.shown == 63;
        reachedBottom = reachedBottom || (reachedTop && want.shown == 1);
        shownSum += want.shown;

        ASSERT_EQ(scene->shownCount, want.shown) << "step " << step;
        ASSERT_GE(scene->shownCount, 1);
        ASSERT_LE(scene->shownCount, 63);
        ASSERT_EQ(scene->rotateMode, want.rotate) << "step " << step;
        // Plain comparisons in the per-slot loops; one assertion names the first slot that is off.
        int visible = 0;
        int wrongSlot = -1;
        for (int k = 0; k < MAX_SPRITES; k++) {
            const Sprite *sprite = SpriteBase_GetSprite(base, k);
            const int shouldShow = (k == 0 || (k >= 2 && k <= want.shown)) ? 1 : 0;
            if (sprite->visible != shouldShow && wrongSlot < 0)
                wrongSlot = k;
            visible += sprite->visible;
        }
        ASSERT_EQ(wrongSlot, -1) << "slot shown or hidden wrongly at step " << step;
        ASSERT_EQ(visible, scene->shownCount);

        int wrongMover = -1;
        for (int k = 0; k < SCENE_MOVERS && wrongMover < 0; k++) {
            const Mover &m = scene->movers[k];
            const Sprite *s = m.sprite;
            // One pixel along each axis; a mover turns, standing still for that step, exactly
            // when the pixel would take it out of bounds.
            const int nextX = last[k].x - last[k].dx;
            const int nextY = last[k].y - last[k].dy;
            const bool xBounced = nextX < 0 || nextX > MAX_X;
            const bool yBounced = nextY < 0 || nextY > MAX_Y;
            const bool turned = m.dx == (xBounced ? -last[k].dx : last[k].dx) &&
                                m.dy == (yBounced ? -last[k].dy : last[k].dy);
            const bool inBounds = s->x >= 0 && s->x <= MAX_X && s->y >= 0 && s->y <= MAX_Y;
            const bool stepped = s->x == (xBounced ? last[k].x : nextX) && s->y == (yBounced ? last[k].y : nextY);
            if (!inBounds || !stepped || !turned)
                wrongMover = k;
        }
        ASSERT_EQ(wrongMover, -1) << "mover off bounds or off its path at step " << step;
        const Sprite *first = SpriteBase_GetSprite(base, 0);
        ASSERT_EQ(first->angle, want.angle) << "step " << step;
        ASSERT_EQ(first->scaleX, want.rotate ? 1.4f : 1.0f);
        ASSERT_EQ(first->scaleY, want.rotate ? 1.4f : 1.0f);

        // Now and then look at a drawn frame: the topmost plain sprite's centre is the picture's.
        if (step % FRAME_CHECK_PERIOD == 0 && (want.shown > 1 || !want.rotate)) {
            SpriteBase_DrawSprites(base);
            const Sprite *top = SpriteBase_GetSprite(base, want.shown > 1 ? want.shown : 0);
            ASSERT_EQ(Test_GetPixel16(screen, top->x + 64, top->y + 64), Test_GetPixel16(top->image, 64, 64));
            SDL_FillRect(screen, nullptr, 0);
        }

        std::snprintf(line, 127, "%d", step);
        Text_Print(line);
        std::snprintf(line, 127, "Key Input : %x", Input_GetButtons(0));
        Text_Print(line);
        SpriteBase_Render(base);
        ASSERT_EQ(Text_State()->lineCount, 0);
        ASSERT_EQ(std::memcmp(screen->pixels, black.data(), black.size()), 0) << "screen not black after step " << step;
    }

    EXPECT_TRUE(reachedTop) << "the run never showed 63 sprites";
    EXPECT_TRUE(reachedBottom) << "the run never came back down to 1 sprite";
    EXPECT_GT(rotatedSteps, SOAK_STEPS / 10) << "the turning sprite was hardly drawn";
    EXPECT_TRUE(angleWrapped) << "the turning sprite never went full circle";
    std::printf("%d steps: on average %.1f sprites shown, turning sprite in %d steps\n", SOAK_STEPS,
                static_cast<double>(shownSum) / SOAK_STEPS, rotatedSteps);
}

} // namespace
