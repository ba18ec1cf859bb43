// The floor of a frame of the test scene: what no renderer can skip. It clears the screen,
// writes each pixel the shown sprites cover exactly once (row runs of the sprites' union,
// worked out before the timed frames; each run copied from a picture row of the same
// word alignment, the best case of the C library's copy), and writes the debug lines'
// set glyph pixels. The clear is the C library's fill, or on 32-bit ARM the eight-register
// store loop, whichever the CPU does best.
//   peer-floor [--data DIR] [--shown N] [--plan FRAMES] FRAMES
// --plan works out that many frames' runs (at least FRAMES), so that runs of different
// lengths do the same work before their frames.
#include "peer_scene.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int GLYPH = 8;

struct Run {
    std::uint32_t offset; // first pixel on the screen
    std::uint32_t length; // pixels
};

void Clear(void *block, std::size_t bytes)
{
#if defined(__arm__) && (!defined(__thumb__) || defined(__thumb2__))
    unsigned char *at = static_cast<unsigned char *>(block);
    unsigned char *const end = at + bytes / 128 * 128;
    __asm__ volatile("mov r4, #0\n\tmov r5, #0\n\tmov r6, #0\n\tmov r8, #0\n\t"
                     "mov r9, #0\n\tmov r10, #0\n\tmov ip, #0\n\tmov lr, #0\n"
                     "1:\tstmia %0!, {r4-r6, r8-r10, ip, lr}\n\tstmia %0!, {r4-r6, r8-r10, ip, lr}\n\t"
                     "stmia %0!, {r4-r6, r8-r10, ip, lr}\n\tstmia %0!, {r4-r6, r8-r10, ip, lr}\n\t"
                     "cmp %0, %1\n\tblo 1b"
                     : "+r"(at)
                     : "r"(end)
                     : "r4", "r5", "r6", "r8", "r9", "r10", "ip", "lr", "cc", "memory");
    std::memset(at, 0, bytes % 128);
#else
    std::memset(block, 0, bytes);
#endif
}

// The union of the shown sprites' rectangles, row by row, as runs.
void PlanFrame(const peer::Scene &scene, std::vector<Run> *runs)
{
    for (int y = 0; y < peer::SCREEN_H; y++) {
        std::vector<std::pair<int, int>> spans;
        for (const peer::Mover &m : scene.movers)
            if (m.visible && y >= m.y && y < m.y + peer::SPRITE_SIZE)
                spans.push_back({std::max(m.x, 0), std::min(m.x + peer::SPRITE_SIZE, peer::SCREEN_W)});
        std::sort(spans.begin(), spans.end());
        for (std::size_t k = 0; k < spans.size();) {
            int x1 = spans[k].first;
            int x2 = spans[k].second;
            for (k++; k < spans.size() && spans[k].first <= x2; k++)
                x2 = std::max(x2, spans[k].second);
            runs->push_back({static_cast<std::uint32_t>(y * peer::SCREEN_W + x1), static_cast<std::uint32_t>(x2 - x1)});
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    // --plan comes first and is taken off before the common options.
    int plan = 0;
    if (argc > 2 && std::strcmp(argv[1], "--plan") == 0) {
        plan = std::atoi(argv[2]);
        argv[2] = argv[0];
        argv += 2;
        argc -= 2;
    }
    peer::Options options;
    if (!peer::ParseOptions(argc, argv, &options)) {
        std::fprintf(stderr, "usage: peer-floor [--plan FRAMES] [--data DIR] [--shown N] FRAMES\n");
        return 2;
    }
    plan = std::max(plan, options.frames);
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_Surface *screen = SDL_SetVideoMode(peer::SCREEN_W, peer::SCREEN_H, 16, SDL_SWSURFACE);
    SDL_Surface *fontFile = SDL_LoadBMP((std::string(options.dataDir) + "/ascii.bmp").c_str());
    if (screen == nullptr || fontFile == nullptr || screen->pitch != 2 * peer::SCREEN_W) {
        std::fprintf(stderr, "peer-floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Surface *font = SDL_DisplayFormat(fontFile);
    // A picture row of each alignment: the runs copy from the one that matches their start.
    std::vector<Uint16> picture(2 * peer::SCREEN_W + 8, 0x1234);
    // The glyphs' set pixels as bits, one byte a glyph row.
    std::vector<Uint8> glyphBits(256 * GLYPH, 0);
    for (int c = 0; c < 256; c++)
        for (int r = 0; r < GLYPH; r++)
            for (int b = 0; b < GLYPH; b++) {
                const Uint8 *row = static_cast<const Uint8 *>(font->pixels) + (GLYPH * (c / 16) + r) * font->pitch;
                if (reinterpret_cast<const Uint16 *>(row)[GLYPH * (c % 16) + b] != 0)
                    glyphBits[static_cast<std::size_t>(c * GLYPH + r)] |= static_cast<Uint8>(1u << b);
            }

    peer::Scene scene;
    peer::Scene_Start(&scene, 1);
    std::vector<std::vector<Run>> frames(static_cast<std::size_t>(plan));
    for (std::vector<Run> &runs : frames) {
        peer::Scene_Step(&scene, options.shown, false);
        PlanFrame(scene, &runs);
    }
    peer::Scene_Start(&scene, 1);
    char lines[4][40];
    Uint16 *const pixels = static_cast<Uint16 *>(screen->pixels);
    for (int frame = 0; frame < options.frames; frame++) {
        peer::Scene_Step(&scene, options.shown, false);
        Clear(pixels, sizeof(Uint16) * peer::SCREEN_W * peer::SCREEN_H);
        for (const Run &run : frames[static_cast<std::size_t>(frame)]) {
            const Uint16 *from = picture.data() + (run.offset & 1u);
            std::memcpy(pixels + run.offset, from, sizeof(Uint16) * run.length);
        }
        peer::Scene_Lines(&scene, lines);
        for (int line = 0; line < 4; line++) {
            for (int column = 0; lines[line][column] != '\0'; column++) {
                const Uint8 *bits = &glyphBits[static_cast<unsigned char>(lines[line][column]) * GLYPH];
                Uint16 *cell = pixels + GLYPH * line * peer::SCREEN_W + GLYPH * column;
                // Only the set pixels are visited: the lowest set bit, then the next.
                for (int r = 0; r < GLYPH; r++, cell += peer::SCREEN_W)
                    for (unsigned b = bits[r]; b != 0; b &= b - 1)
                        cell[__builtin_ctz(b)] = 0xffff;
            }
        }
        SDL_UpdateRect(screen, 0, 0, 0, 0);
    }
    SDL_FreeSurface(font);
    SDL_FreeSurface(fontFile);
    SDL_Quit();
    return 0;
}
