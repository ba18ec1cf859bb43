// The sprite framework's test program: start-up, the paced loop over the test scene with
// the loop's four debug lines, shutdown. One frame runs this chain:
//   FrameLoop_Run (src/frame/frame_loop.cpp), one frame of it at a time:
//   Input_Poll (src/input) and Scene_Update (src/scene) per logic step -> PrintDebugLines
//   below -> SpriteBase_Render (src/sprite/sprite_base.cpp): SpriteBase_DrawSprites
//   (sprite_visibility.cpp, sprite_plain.cpp, rotozoom.cpp), Text_Flush (src/text) -> wait.
#include <spritefw/spritefw.h>
#include "scene/scene.h"

#include <cstdio>
#include <cstdlib>

namespace {

const char *caption = "Sprite base - test";

int Update(void *scene, int stepCount) { return Scene_Update(static_cast<SpriteTestScene *>(scene), stepCount); }
void PrintDebugLines(void *, const FrameLoop *loop) { FrameLoop_PrintDebugLines(loop, Input_GetButtons(0)); }

} // namespace

int main(int, char **)
{
    SpriteBase *base = SpriteBase_Start(SCENE_SCREEN_W, SCENE_SCREEN_H, SCENE_SCREEN_BPP);
    if (base == nullptr) {
        // No SDL or no display: one message, nothing left running.
        std::puts("SDL initialize error.");
        std::exit(-1);
    }
    SpriteBase_SetCaption(base, caption);

    std::srand(SCENE_SEED);
    SpriteTestScene *scene = Scene_Create(base);
    FrameLoop_Run(base, Update, PrintDebugLines, scene);

    Scene_Destroy(scene);
    SpriteBase_Stop(base);
    return 0;
}
