// The test scene's layout and motion for the peer programs, which draw it with other
// libraries and so cannot link the scene itself: the same seed, the same rand() draws in
// the same order, the same bounces, and the pad script of scene-frames (one more sprite
// every other frame up to the count asked for; sprite 0 turning from the first frame).
// A unit test holds it to the scene's own records frame by frame.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace peer {

constexpr int SCREEN_W = 320;
constexpr int SCREEN_H = 240;
constexpr int MOVERS = 64;
constexpr int SPRITE_SIZE = 128;
constexpr int MAX_SHOWN = 63;
constexpr float TURN_SCALE = 1.4f;

struct Mover {
    int dx;
    int dy;
    int x;
    int y;
    bool visible;
};

struct Scene {
    Mover movers[MOVERS];
    int shownCount;   // the scene's own count: movers 0 and 2..shownCount are shown
    int onScreen;     // how many sprites the pad script has shown so far
    bool turning;
    float angle;      // of sprite 0, degrees
    int frame;
    unsigned buttons; // the pad of the last step: 0x1 up, 0x10 the first button
};

inline int RandomDirection()
{
    return (std::rand() % 2 != 0) ? 1 : -1;
}

// The loading step, after srand(seed).
inline void Scene_Start(Scene *s, unsigned seed)
{
    std::srand(seed);
    for (Mover &m : s->movers) {
        m.dx = RandomDirection();
        m.dy = RandomDirection();
        std::rand(); // the mover's counter, which moves nothing
        m.x = std::rand() % 192;
        m.y = std::rand() % 112;
        m.visible = false;
    }
    s->movers[0].visible = true;
    s->shownCount = 1;
    s->onScreen = 1;
    s->turning = false;
    s->angle = 0.0f;
    s->frame = 0;
    s->buttons = 0;
}

inline void Move(Mover &m)
{
    constexpr int MAX_X = SCREEN_W - SPRITE_SIZE - 1;
    constexpr int MAX_Y = SCREEN_H - SPRITE_SIZE - 1;
    m.y -= m.dy;
    if (m.y < 0 || m.y > MAX_Y) {
        m.dy = -m.dy;
        m.y -= m.dy;
    }
    m.x -= m.dx;
    if (m.x < 0 || m.x > MAX_X) {
        m.dx = -m.dx;
        m.x -= m.dx;
    }
}

// One logic step with the scripted pad; `shown` sprites wanted, sprite 0 turning or not.
inline void Scene_Step(Scene *s, int shown, bool turn)
{
    s->frame++;
    s->buttons = 0;
    if (s->frame % 2 == 1 && s->onScreen < shown) {
        s->buttons |= 0x1u;
        s->onScreen++;
        if (s->shownCount < MAX_SHOWN) {
            s->shownCount++;
            s->movers[s->shownCount].visible = true;
        }
    }
    if (s->frame == 1 && turn) {
        s->buttons |= 0x10u;
        s->turning = true;
    }
    for (Mover &m : s->movers)
        Move(m);
    if (s->turning) {
        s->angle += 1.0f;
        if (s->angle > 360.0f)
            s->angle -= 360.0f;
    }
}

// The four debug lines the program prints every frame, with its fixed times.
inline void Scene_Lines(const Scene *s, char lines[4][40])
{
    std::snprintf(lines[0], 40, "%d", s->frame + 1);
    std::snprintf(lines[1], 40, "Work Time : W00/D00/16");
    std::snprintf(lines[2], 40, "Frame Skip : 0");
    std::snprintf(lines[3], 40, "Key Input : %x", s->buttons);
}

// The peers' command line: [--data DIR] [--shown N] [--rotate 0|1] FRAMES.
struct Options {
    const char *dataDir;
    int shown;
    bool turn;
    int frames;
};

inline bool ParseOptions(int argc, char **argv, Options *o)
{
    *o = {".", MAX_SHOWN, false, 0};
    int i = 1;
    for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
        if (std::strcmp(argv[i], "--data") == 0)
            o->dataDir = argv[i + 1];
        else if (std::strcmp(argv[i], "--shown") == 0)
            o->shown = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--rotate") == 0)
            o->turn = std::atoi(argv[i + 1]) == 1;
        else
            return false;
    }
    if (i != argc - 1)
        return false;
    o->frames = std::atoi(argv[i]);
    return o->frames >= 1 && o->shown >= 1 && o->shown <= MAX_SHOWN;
}

} // namespace peer
