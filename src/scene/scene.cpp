// The test program's scene: a loading step lays out 64 movers from rand(); every later
// step bounces them, shows or hides one per Up or Down press and turns sprite 0 on Space.
#include "scene/scene.h"

#include <spritefw/input.h>
#include <spritefw/sprite_base.h>

#include <cstdint>
#include <cstdlib>

namespace {

// A new scene starts in the loading state. The first Scene_Update fills it in and switches it to
// running without moving anything, and each later one runs a single step.
constexpr int STATE_LOADING = 0;
constexpr int STATE_RUNNING = 1;

constexpr int PICTURE_SLOT = 0;
constexpr const char *PICTURE_PATH = "check.png";
constexpr int SPRITE_SIZE = 128;
// A 128 x 128 sprite stays wholly on the screen within these bounds.
constexpr int MAX_X = SCENE_SCREEN_W - SPRITE_SIZE - 1;
constexpr int MAX_Y = SCENE_SCREEN_H - SPRITE_SIZE - 1;
// The start ranges are the bounds plus one: MAX_X is 320 - 128 - 1 = 191, and rand() % 192 gives 0
// to 191, so no mover starts out of bounds. Change them together.
constexpr int START_X_RANGE = 192;
constexpr int START_Y_RANGE = 112;
constexpr int COUNTER_RANGE = 128;
// Also the highest index RunScene uses in movers, so it must stay below SCENE_MOVERS.
constexpr int MAX_SHOWN = 63;
constexpr float ROTATE_SCALE = 1.4f;
constexpr float ROTATE_STEP = 1.0f;
constexpr float FULL_TURN = 360.0f;

// Counts wrap instead of overflowing after 2^31 updates.
std::int32_t WrappingIncrement(std::int32_t value)
{
    // The sum is unsigned because signed overflow is undefined: 2147483647 becomes -2147483648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) + 1u);
}

// Never 0, so every mover travels on both axes; MoveSprite only flips the sign.
int RandomDirection()
{
    return (std::rand() % 2 != 0) ? 1 : -1;
}

void LoadScene(SpriteTestScene *scene)
{
    SpriteBase *base = scene->spriteBase;
    // Loaded before the loop, since each sprite takes its image from this slot.
    SpriteBase_LoadImage(base, PICTURE_SLOT, PICTURE_PATH);
    // Five draws per mover in this order, so a seeded run always lays out the same.
    for (int k = 0; k < SCENE_MOVERS; k++) {
        Mover &mover = scene->movers[k];
        mover.dx = RandomDirection();
        mover.dy = RandomDirection();
        mover.counter = std::rand() % COUNTER_RANGE;
        Sprite *sprite = SpriteBase_GetSprite(base, k);
        // The pointer is kept and written through on every running step, so the sprite must
        // outlive the scene's updates.
        mover.sprite = sprite;
        sprite->visible = 0;
        sprite->x = std::rand() % START_X_RANGE;
        sprite->y = std::rand() % START_Y_RANGE;
        sprite->w = SPRITE_SIZE;
        sprite->h = SPRITE_SIZE;
        sprite->srcX = 0;
        sprite->srcY = 0;
        sprite->imageId = PICTURE_SLOT;
        sprite->image = SpriteBase_GetImage(base, PICTURE_SLOT);
        sprite->alpha = 255;
        sprite->angle = 0.0f;
    }
    scene->movers[0].sprite->visible = 1;
    scene->state = STATE_RUNNING;
    scene->updateCount = 0;
    scene->shownCount = 1;
    scene->rotateMode = 0;
}

// The direction is subtracted, so a dx of 1 moves left. A step that leaves the bounds is undone
// after the flip: y 0 with dy 1 goes to -1, dy becomes -1 and y returns to 0, then 1 on the next
// step.
void MoveSprite(Mover &mover)
{
    Sprite *sprite = mover.sprite;
    sprite->y -= mover.dy;
    if (sprite->y < 0 || sprite->y > MAX_Y) {
        mover.dy = -mover.dy;
        sprite->y -= mover.dy;
    }
    sprite->x -= mover.dx;
    if (sprite->x < 0 || sprite->x > MAX_X) {
        mover.dx = -mover.dx;
        sprite->x -= mover.dx;
    }
}

void RunScene(SpriteTestScene *scene)
{
    scene->updateCount = WrappingIncrement(scene->updateCount);
    const PadButtons pressed = Input_GetPressed(0);
    if ((pressed & PAD_UP) && scene->shownCount < MAX_SHOWN) {
        // Up raises the count before indexing and Down lowers it after, so both touch the same
        // mover and a Down undoes the last Up.
        scene->shownCount++;
        scene->movers[scene->shownCount].sprite->visible = 1;
    }
    if ((pressed & PAD_DOWN) && scene->shownCount > 1) {
        scene->movers[scene->shownCount].sprite->visible = 0;
        scene->shownCount--;
    }
    if (pressed & PAD_BUTTON1)
        scene->rotateMode = scene->rotateMode == 1 ? 0 : 1;

    for (int k = 0; k < SCENE_MOVERS; k++) {
        Mover &mover = scene->movers[k];
        mover.counter = WrappingIncrement(mover.counter);
        mover.sprite->alpha = 255;
        MoveSprite(mover);
        Sprite *sprite = mover.sprite;
        if (k == 0 && scene->rotateMode == 1) {
            sprite->angle += ROTATE_STEP;
            sprite->scaleX = ROTATE_SCALE;
            sprite->scaleY = ROTATE_SCALE;
            // The angle reaches 360 itself; 361 becomes 1.
            if (sprite->angle > FULL_TURN)
                sprite->angle -= FULL_TURN;
        } else {
            // Leaving rotate mode also resets the angle, so the next turn starts from 0.
            sprite->scaleX = 1.0f;
            sprite->scaleY = 1.0f;
            sprite->angle = 0.0f;
        }
    }
}

} // namespace

SpriteTestScene *Scene_Create(SpriteBase *base)
{
    // malloc leaves the other fields unset; LoadScene must fill them before RunScene reads them.
    SpriteTestScene *scene = static_cast<SpriteTestScene *>(std::malloc(sizeof(SpriteTestScene)));
    if (scene == nullptr)
        return nullptr;
    scene->state = STATE_LOADING;
    scene->spriteBase = base;
    return scene;
}

void Scene_Destroy(SpriteTestScene *scene)
{
    // Only the record is released; the sprite base and its sprites are left alone.
    std::free(scene);
}

int Scene_Update(SpriteTestScene *scene, int /*step*/)
{
    if (scene == nullptr)
        return 0;
    if (scene->state == STATE_LOADING) {
        LoadScene(scene);
        return 0;
    }
    // Only the running state moves anything; any other value is left alone.
    if (scene->state == STATE_RUNNING)
        RunScene(scene);
    return 1;
}
