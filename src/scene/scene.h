// The sprite test scene: 64 bouncing sprites of one picture.
#pragma once

#include <cstdint>

struct SpriteBase;
struct Sprite;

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
