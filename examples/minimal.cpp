// The smallest game on spritefw: a picture that the pad moves, a line of text, a sound on
// the first button; Escape quits. Run it in data/.
#include <spritefw/spritefw.h>

int Step(void *sprite, int)
{
    Sprite *s = static_cast<Sprite *>(sprite);
    const PadButtons pad = Input_GetButtons(0);
    s->x += ((pad & PAD_RIGHT) != 0) - ((pad & PAD_LEFT) != 0);
    s->y += ((pad & PAD_DOWN) != 0) - ((pad & PAD_UP) != 0);
    if (Input_GetPressed(0) & PAD_BUTTON1)
        Sound_PlaySE(0);
    return 1;
}

void Draw(void *, const FrameLoop *) { Text_Print("Hello from spritefw"); }

int main()
{
    SpriteBase *base = SpriteBase_Start(320, 240, 16);
    if (base == nullptr)
        return 1;
    SpriteBase_LoadImage(base, 0, "check.png");
    Sprite *sprite = SpriteBase_GetSprite(base, 0);
    Sprite_Show(sprite, base, 0);
    FrameLoop_Run(base, Step, Draw, sprite);
    SpriteBase_Stop(base);
    return 0;
}
