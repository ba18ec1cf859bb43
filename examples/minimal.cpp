// The smallest game on spritefw: a picture that the pad moves, a line of text, a sound on
// the first button; Escape quits. Run it in data/.
#include <spritefw/spritefw.h>

int main()
{
    SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK);
    Input_Init();
    Sound_Init();
    SpriteBase *base = SpriteBase_Create(320, 240, 16);
    SpriteBase_LoadImage(base, 0, "check.png");
    Sprite *sprite = SpriteBase_GetSprite(base, 0);
    Sprite_SetImage(sprite, 0, SpriteBase_GetImage(base, 0));
    sprite->w = sprite->h = 128;
    sprite->alpha = 255;
    sprite->visible = 1;
    while (!Input_QuitRequested()) {
        Input_Poll();
        const PadButtons pad = Input_GetButtons(0);
        sprite->x += ((pad & PAD_RIGHT) != 0) - ((pad & PAD_LEFT) != 0);
        sprite->y += ((pad & PAD_DOWN) != 0) - ((pad & PAD_UP) != 0);
        if (Input_GetPressed(0) & PAD_BUTTON1)
            Sound_PlaySE(0);
        Text_Print("Hello from spritefw");
        SpriteBase_Render(base);
        SDL_Delay(FRAME_MS);
    }
    SpriteBase_Destroy(base);
    Sound_Quit();
    Input_Quit();
    SDL_Quit();
    return 0;
}
