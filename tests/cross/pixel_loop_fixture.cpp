// Small loops for testing the pixel-loop check: one clean, one per kind of helper
// call that the check must catch. Kept out of line and called through volatile
// pointers so that each stays a function of its own.
#include <cstdint>
#include <cstdio>

__attribute__((noinline)) void Fixture_IntegerLoop(std::uint16_t *out, const std::uint16_t *in, int n, std::int32_t step)
{
    std::int32_t u = 0;
    for (int i = 0; i < n; i++) {
        out[i] = in[u >> 10];
        u += step;
    }
}

__attribute__((noinline)) void Fixture_FloatLoop(std::uint16_t *out, const std::uint16_t *in, int n, float scale)
{
    for (int i = 0; i < n; i++)
        out[i] = in[static_cast<int>(static_cast<float>(i) * scale)];
}

// long double: the same as double on 32-bit ARM, a software 128-bit float on AArch64.
__attribute__((noinline)) void Fixture_WideFloatLoop(std::uint16_t *out, const std::uint16_t *in, int n, long double scale)
{
    for (int i = 0; i < n; i++)
        out[i] = in[static_cast<int>(static_cast<long double>(i) * scale)];
}

__attribute__((noinline)) void Fixture_LongDivideLoop(std::uint16_t *out, const std::uint16_t *in, int n, std::int64_t step)
{
    for (int i = 0; i < n; i++)
        out[i] = in[static_cast<std::int64_t>(i) * 1024 / step];
}

__attribute__((noinline)) void Fixture_DivideLoop(std::uint16_t *out, const std::uint16_t *in, int n, int step)
{
    for (int i = 0; i < n; i++)
        out[i] = in[(i * 1024) / step];
}

// Float work before the loop only: allowed, as in the renderer's per-sprite setup.
__attribute__((noinline)) void Fixture_SetupThenLoop(std::uint16_t *out, const std::uint16_t *in, int n, float scale)
{
    const std::int32_t step = static_cast<std::int32_t>(scale * 1024.0f);
    Fixture_IntegerLoop(out, in, n, step);
}

__attribute__((noinline)) int Fixture_NoLoop(int a, int b)
{
    return a * b + 1;
}

int main(int argc, char **)
{
    std::uint16_t in[64] = {};
    std::uint16_t out[16] = {};
    void (*volatile integerLoop)(std::uint16_t *, const std::uint16_t *, int, std::int32_t) = Fixture_IntegerLoop;
    void (*volatile floatLoop)(std::uint16_t *, const std::uint16_t *, int, float) = Fixture_FloatLoop;
    void (*volatile wideFloatLoop)(std::uint16_t *, const std::uint16_t *, int, long double) = Fixture_WideFloatLoop;
    void (*volatile longDivideLoop)(std::uint16_t *, const std::uint16_t *, int, std::int64_t) = Fixture_LongDivideLoop;
    void (*volatile divideLoop)(std::uint16_t *, const std::uint16_t *, int, int) = Fixture_DivideLoop;
    void (*volatile setupThenLoop)(std::uint16_t *, const std::uint16_t *, int, float) = Fixture_SetupThenLoop;
    int (*volatile noLoop)(int, int) = Fixture_NoLoop;
    integerLoop(out, in, 16, 1024);
    floatLoop(out, in, 16, 2.0f);
    wideFloatLoop(out, in, 16, 2.0L);
    longDivideLoop(out, in, 16, 2048);
    divideLoop(out, in, 16, 2048);
    setupThenLoop(out, in, 16, 1.0f);
    std::printf("%d %d\n", out[0], noLoop(argc, 2));
    return 0;
}
