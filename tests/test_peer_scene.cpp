// The peer programs' copy of the test scene's layout and motion against the scene itself,
// stepped with the pad script of scene-frames: the same sprites shown at the same places
// and sprite 0 at the same angle, frame after frame.
#include <spritefw/input.h>
#include <spritefw/sprite_base.h>
#include "input/input_state_internal.h"
#include "scene/scene.h"

#include "../bench/peers/peer_scene.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <cstdlib>
#include <cstring>

namespace {

// Drives the scene through the global pad state while the copy works out its own buttons from
// shown and turn, then compares both after each step.
void ExpectSameFrames(int shown, bool turn, int frames)
{
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
    std::memset(Input_State(), 0, sizeof(InputState));
    SpriteBase *base = SpriteBase_Create(SCENE_SCREEN_W, SCENE_SCREEN_H, 16);
    ASSERT_NE(base, nullptr);
    SpriteTestScene *scene = Scene_Create(base);
    ASSERT_NE(scene, nullptr);
    // Seeded after Scene_Create, so random numbers drawn from here on start from the seed the copy
    // gets.
    std::srand(SCENE_SEED);
    Scene_Update(scene, 0);
    peer::Scene copy;
    peer::Scene_Start(&copy, SCENE_SEED);
    InputState *input = Input_State();
    int onScreen = 1;
    for (int frame = 1; frame <= frames; frame++) {
        PadButtons buttons = 0;
        // Pressing on odd frames only leaves a released frame between presses, so each one is a
        // fresh press. Counting from one sprite, shown = 5 takes four presses, on frames 1, 3, 5
        // and 7.
        if (frame % 2 == 1 && onScreen < shown) {
            buttons |= PAD_UP;
            onScreen++;
        }
        if (frame == 1 && turn)
            buttons |= PAD_BUTTON1;
        // Must run before buttons is overwritten, or the press edge is lost.
        input->previous[0] = input->buttons[0];
        input->buttons[0] = buttons;
        Scene_Update(scene, frame);
        peer::Scene_Step(&copy, shown, turn);
        ASSERT_EQ(copy.buttons, static_cast<unsigned>(buttons)) << "frame " << frame;
        for (int i = 0; i < peer::MOVERS; i++) {
            const Sprite *sprite = SpriteBase_GetSprite(base, i);
            const peer::Mover &m = copy.movers[i];
            ASSERT_EQ(m.x, sprite->x) << "frame " << frame << " sprite " << i;
            ASSERT_EQ(m.y, sprite->y) << "frame " << frame << " sprite " << i;
            ASSERT_EQ(m.visible, sprite->visible == 1) << "frame " << frame << " sprite " << i;
        }
        const Sprite *first = SpriteBase_GetSprite(base, 0);
        // Without turning, the copy's angle is ignored and the scene must hold exactly 0.
        ASSERT_EQ(copy.turning ? copy.angle : 0.0f, first->angle) << "frame " << frame;
        ASSERT_EQ(copy.turning ? peer::TURN_SCALE : 1.0f, first->scaleX) << "frame " << frame;
    }
    Scene_Destroy(scene);
    SpriteBase_Destroy(base);
    std::memset(Input_State(), 0, sizeof(InputState));
    SDL_Quit();
}

TEST(PeerScene, MovesAsTheSceneWithAllSpritesShown)
{
    // The 62nd and last press falls on frame 123, leaving 677 frames with the full count.
    ExpectSameFrames(63, false, 800);
}

TEST(PeerScene, MovesAsTheSceneWithSpriteZeroTurning)
{
    ExpectSameFrames(63, true, 800);
}

TEST(PeerScene, ShowsNoMoreThanAsked)
{
    ExpectSameFrames(5, true, 100);
}

} // namespace
