// The sprite test scene: 64 bouncing sprites of one picture, and the screen it is made for.
#pragma once

#include <cstdint>

struct SpriteBase;
struct Sprite;

// The test program's screen (the handheld's) and the seed that fixes the scene's layout.
constexpr int SCENE_SCREEN_W = 320;
constexpr int SCENE_SCREEN_H = 240;
constexpr int SCENE_SCREEN_BPP = 16;
constexpr unsigned SCENE_SEED = 1;

constexpr int SCENE_MOVERS = 64;

struct Mover {
    std::int32_t dx;
    std::int32_t dy;
    std::int32_t counter;
    Sprite *sprite;
};

struct SpriteTestScene {
    std::int32_t updateCount;
    SpriteBase *spriteBase;
    std::int32_t state;
    Mover movers[SCENE_MOVERS];
    std::int32_t shownCount;
    std::int32_t rotateMode;
};

SpriteTestScene *Scene_Create(SpriteBase *base);
void Scene_Destroy(SpriteTestScene *scene);
int Scene_Update(SpriteTestScene *scene, int step);
