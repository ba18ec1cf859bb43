// pad_game: a small game on the spritefw framework, to start your own from.
// A piece of the test picture moves with the pad (the arrow keys on a desktop), a second
// sprite turns in the middle of the screen, the first button (Space or z) plays a sound
// effect, the second (x) plays the tracker tune once, and Escape, q or closing the window quits. The paced frame loop runs the logic
// at 60 steps a second and prints its debug lines in the top-left corner.
// Run it in data/ (of the sources, or /usr/share/spritefw/examples/data): it reads
// check.png, ascii.bmp (the font), sounddat.lst and the effects that list names.
// For tests it takes key events as arguments: "FRAME:KEY" presses a key at that frame,
// "FRAME:-KEY" releases it (KEY: up, down, left, right, space, x, escape), "FRAME:quit"
// closes the window. With SDL_VIDEODRIVER=dummy it then runs without a display.
// pad_game_test.sh beside it tests the game headless through the frame loop's variables
// instead (fixed steps, a pad script, a quit after N frames, frame hashes).
#include <spritefw/spritefw.h>

#include <SDL.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int SCREEN_W = 320;
constexpr int SCREEN_H = 240;
constexpr int PICTURE_SLOT = 0;   // image slot of check.png
constexpr int PLAYER_SLOT = 0;    // sprite slots: drawn in this order
constexpr int SPINNER_SLOT = 1;
constexpr int PLAYER_SIZE = 48;   // the player shows the picture's top-left 48 x 48 pixels
constexpr int SPEED = 2;          // pixels per logic step
constexpr int JUMP_EFFECT = 0;    // effect slot 0 of sounddat.lst: jump.wav
constexpr int TUNE_MUSIC = 1;     // music slot 1 of sounddat.lst: tune.mod

struct ScriptEvent {
    int frame;
    SDL_Event event;
};

struct Game {
    SpriteBase *base;
    Sprite *player;
    Sprite *spinner;
    int frame;        // frames rendered so far
    int jumps;        // effects played
    ScriptEvent *script;
    int scriptLength;
};

// --- the game itself ---------------------------------------------------------------

void Game_Load(Game *game)
{
    SpriteBase_LoadImage(game->base, PICTURE_SLOT, "check.png");

    Sprite *player = SpriteBase_GetSprite(game->base, PLAYER_SLOT);
    Sprite_Show(player, game->base, PICTURE_SLOT);
    player->w = player->h = PLAYER_SIZE; // only the picture's top-left part
    player->x = 20;
    player->y = SCREEN_H / 2;

    Sprite *spinner = SpriteBase_GetSprite(game->base, SPINNER_SLOT);
    Sprite_Show(spinner, game->base, PICTURE_SLOT); // the whole picture, 128 x 128
    spinner->x = (SCREEN_W - spinner->w) / 2;
    spinner->y = (SCREEN_H - spinner->h) / 2;
    spinner->scaleX = 0.75f; // scaled or turned: drawn by the rotate-and-scale renderer
    spinner->scaleY = 0.75f;

    game->player = player;
    game->spinner = spinner;
}

// One logic step; the frame loop runs one or more per frame.
int Game_Update(void *context, int /*step*/)
{
    Game *game = static_cast<Game *>(context);
    const PadButtons held = Input_GetButtons(0);
    Sprite *player = game->player;
    if (held & PAD_LEFT)
        player->x -= SPEED;
    if (held & PAD_RIGHT)
        player->x += SPEED;
    if (held & PAD_UP)
        player->y -= SPEED;
    if (held & PAD_DOWN)
        player->y += SPEED;
    player->x = SDL_max(0, SDL_min(player->x, SCREEN_W - PLAYER_SIZE)); // stay on screen
    player->y = SDL_max(0, SDL_min(player->y, SCREEN_H - PLAYER_SIZE));

    // Newly pressed this step, not held since the last one.
    if (Input_GetPressed(0) & PAD_BUTTON1) {
        Sound_PlaySE(JUMP_EFFECT);
        game->jumps++;
    }
    if (Input_GetPressed(0) & PAD_BUTTON2)
        Sound_PlayMusicOnce(TUNE_MUSIC);

    game->spinner->angle = std::fmod(game->spinner->angle + 2.0f, 360.0f);
    return 1; // nonzero: an ordinary step (0 would mean a loading step)
}

// --- scripted key events, for running without a keyboard ------------------------------

void Script_Push(Game *game)
{
    for (int i = 0; i < game->scriptLength; i++) {
        if (game->script[i].frame == game->frame)
            SDL_PushEvent(&game->script[i].event);
    }
}

bool Script_Parse(const char *arg, ScriptEvent *out)
{
    static const struct { const char *name; SDLKey key; } KEYS[] = {
        {"up", SDLK_UP}, {"down", SDLK_DOWN}, {"left", SDLK_LEFT}, {"right", SDLK_RIGHT},
        {"space", SDLK_SPACE}, {"x", SDLK_x}, {"escape", SDLK_ESCAPE}};
    char name[16];
    if (std::sscanf(arg, "%d:%15s", &out->frame, name) != 2)
        return false;
    std::memset(&out->event, 0, sizeof out->event);
    if (std::strcmp(name, "quit") == 0) {
        out->event.type = SDL_QUIT;
        return true;
    }
    const bool release = name[0] == '-';
    for (const auto &k : KEYS) {
        if (std::strcmp(name + (release ? 1 : 0), k.name) == 0) {
            out->event.type = release ? SDL_KEYUP : SDL_KEYDOWN;
            out->event.key.keysym.sym = k.key;
            return true;
        }
    }
    return false;
}

// Before each render: the loop's debug lines and the game's own, then the script.
void Game_BeforeRender(void *context, const FrameLoop *loop)
{
    Game *game = static_cast<Game *>(context);
    FrameLoop_PrintDebugLines(loop, Input_GetButtons(0));
    char line[TEXT_LINE_SIZE];
    std::snprintf(line, sizeof line, "Jumps : %d", game->jumps);
    Text_Print(line);
    game->frame++;
    Script_Push(game); // the next frame's first poll sees them
}

} // namespace

int main(int argc, char **argv)
{
    Game game = {};
    game.script = static_cast<ScriptEvent *>(std::calloc(argc, sizeof(ScriptEvent)));
    for (int i = 1; i < argc; i++) {
        if (game.script == nullptr || !Script_Parse(argv[i], &game.script[game.scriptLength++])) {
            std::fprintf(stderr, "usage: %s [FRAME:KEY | FRAME:-KEY | FRAME:quit]...\n", argv[0]);
            return 2;
        }
    }

    game.base = SpriteBase_Start(SCREEN_W, SCREEN_H, 16); // SDL, input, sound, screen, text overlay
    if (game.base == nullptr) {
        std::fprintf(stderr, "pad_game: no screen: %s\n", SDL_GetError());
        std::free(game.script);
        return 1;
    }
    SpriteBase_SetCaption(game.base, "pad_game");
    Game_Load(&game);
    FrameLoop_Run(game.base, Game_Update, Game_BeforeRender, &game);

    std::printf("pad_game: %d frames, player at %d,%d, %d jumps\n", game.frame, game.player->x, game.player->y,
                game.jumps);
    SpriteBase_Stop(game.base);
    std::free(game.script);
    return 0;
}
