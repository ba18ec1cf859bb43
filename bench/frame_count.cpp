// Renders a given number of frames of the test scene, for instruction counting:
//   frame_count FRAMES ROTATE [SHOWN]
// Running it for K and 2K frames and subtracting cancels the start-up cost.
#include "bench_scene.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: frame_count FRAMES ROTATE [SHOWN]\n");
        return 2;
    }
    const int frames = std::atoi(argv[1]);
    const int rotate = std::atoi(argv[2]);
    const int shown = argc > 3 ? std::atoi(argv[3]) : 63;
    if (!Bench_Start()) {
        std::fprintf(stderr, "frame_count: cannot start SDL video\n");
        return 1;
    }
    BenchScene *bench = BenchScene_Create(shown, rotate);
    if (bench == nullptr) {
        std::fprintf(stderr, "frame_count: cannot create the scene\n");
        Bench_Stop();
        return 1;
    }
    for (int i = 0; i < frames; i++)
        BenchScene_Frame(bench);
    BenchScene_Destroy(bench);
    Bench_Stop();
    return 0;
}
