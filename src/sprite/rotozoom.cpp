// The rotate-and-scale engine: a sprite sampled through the sine and cosine tables in
// 1/1024 fixed point into a square box centred on the sprite.
#include "sprite/sprite_internal.h"
#include "sprite/sprite_render_internal.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "sprite/trig_tables.inc"

#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#endif

namespace {

constexpr int FIXED_SHIFT = 10;
constexpr std::int32_t FIXED_ONE = 1 << FIXED_SHIFT;     // one source pixel
constexpr std::int32_t STEP_NUMERATOR = 1 << 20;         // source step = 2^20 / zoom
constexpr float ZOOM_SCALE = 1024.0f;
constexpr float DIAGONAL_SCALE = 1448.0f;                // 1024 * sqrt(2), room for any rotation
constexpr float MIN_SCALE = 1.0f / 1024.0f;
// Largest scale whose 1448-fold still converts to int without overflow.
constexpr float MAX_SCALE = 1.0e6f;
constexpr std::int64_t MAX_BOX_SIDE = 4096;

// Whole degrees 0..359 for any finite angle; negative angles wrap upwards.
int AngleIndex(float angle)
{
    int a = static_cast<int>(std::fmod(angle, 360.0f));
    if (a < 0)
        a += 360;
    return a;
}

bool ScaleInRange(float scale)
{
    // Written so that NaN fails too.
    return scale >= MIN_SCALE && scale <= MAX_SCALE;
}

bool FitsInt32(std::int64_t value)
{
    return value >= INT32_MIN && value <= INT32_MAX;
}

// floor(x / divisor) of a numerator x that changes by the same step every box row,
// kept exactly as quotient and remainder so that a row costs additions only.
struct RowQuotient {
    std::int64_t quotient;
    std::int64_t remainder; // 0 <= remainder < divisor
    std::int64_t divisor;
    std::int64_t quotientStep;
    std::int64_t remainderStep; // 0 <= remainderStep < divisor
};

std::int64_t FloorDiv(std::int64_t x, std::int64_t divisor)
{
    // A 64-bit division is a long library call on 32-bit ARM; most operands fit 32 bits.
    // A 64-bit CPU divides them in one instruction either way.
    if (sizeof(void *) < sizeof(std::int64_t) && x >= INT32_MIN && x <= INT32_MAX && divisor > 0 &&
        divisor <= INT32_MAX) {
        const std::int32_t x32 = static_cast<std::int32_t>(x);
        const std::int32_t d32 = static_cast<std::int32_t>(divisor);
        std::int32_t q32 = x32 / d32;
        if (x32 % d32 != 0 && x32 < 0)
            q32--;
        return q32;
    }
    std::int64_t q = x / divisor;
    if (x % divisor != 0 && x < 0)
        q--;
    return q;
}

// The step's own quotient and remainder come worked out: both bounds of an axis share them.
void RowQuotient_Init(RowQuotient *t, std::int64_t x, std::int64_t divisor, std::int64_t quotientStep,
                      std::int64_t remainderStep)
{
    t->divisor = divisor;
    t->quotient = FloorDiv(x, divisor);
    t->remainder = x - t->quotient * divisor;
    t->quotientStep = quotientStep;
    t->remainderStep = remainderStep;
}

template <typename Quotient> inline void RowQuotient_Step(Quotient *t)
{
    t->quotient += t->quotientStep;
    t->remainder += t->remainderStep;
    if (t->remainder >= t->divisor) {
        t->remainder -= t->divisor;
        t->quotient++;
    }
}

// One source axis: the coordinate c = rowStart + i * columnStep of box column i is
// sampled only while low <= c < high. Along a row that holds for one run of columns,
// found from floor((rowStart - low) / |columnStep|) and floor((rowStart - high) / |columnStep|).
struct AxisRun {
    int direction; // sign of columnStep
    std::int64_t rowStart;
    std::int64_t rowStep;
    std::int64_t low;
    std::int64_t high;
    RowQuotient fromLow;
    RowQuotient fromHigh;
};

// The fill narrows its state to 32 bits where it fits on 32-bit CPUs; 64-bit ones measured
// dearer with it (their addresses want the values widened again). Tests try both ways.
bool narrowAllowed = sizeof(void *) < sizeof(std::int64_t);

// The same state in 32-bit fields, for a window over whose rows every value fits them: on
// 32-bit ARM each 64-bit addition and comparison takes two or three instructions.
struct NarrowQuotient {
    std::int32_t quotient;
    std::int32_t remainder;
    std::int32_t divisor;
    std::int32_t quotientStep;
    std::int32_t remainderStep;
};

struct NarrowAxisRun {
    int direction;
    std::int32_t rowStart;
    std::int32_t rowStep;
    std::int32_t low;
    std::int32_t high;
    NarrowQuotient fromLow;
    NarrowQuotient fromHigh;
};

// floor(rowStep / |columnStep|), the same for every window of a sprite: worked out once.
std::int64_t AxisRun_StepQuotient(std::int64_t rowStep, std::int64_t columnStep)
{
    return columnStep != 0 ? FloorDiv(rowStep, columnStep > 0 ? columnStep : -columnStep) : 0;
}

void AxisRun_Init(AxisRun *axis, std::int64_t rowStart, std::int64_t rowStep, std::int64_t columnStep,
                  std::int64_t quotientStep, std::int64_t low, std::int64_t high)
{
    axis->direction = columnStep > 0 ? 1 : (columnStep < 0 ? -1 : 0);
    axis->rowStart = rowStart;
    axis->rowStep = rowStep;
    axis->low = low;
    axis->high = high;
    const std::int64_t divisor = columnStep > 0 ? columnStep : -columnStep;
    if (divisor != 0) {
        const std::int64_t remainderStep = rowStep - quotientStep * divisor;
        RowQuotient_Init(&axis->fromLow, rowStart - low, divisor, quotientStep, remainderStep);
        RowQuotient_Init(&axis->fromHigh, rowStart - high, divisor, quotientStep, remainderStep);
    }
}

// Narrows [first, last) to the columns of the current row inside the axis's range.
template <typename Axis, typename Column> inline void AxisRun_Clip(const Axis *axis, Column *first, Column *last)
{
    Column begin;
    Column end;
    if (axis->direction > 0) {
        begin = -axis->fromLow.quotient;
        end = -axis->fromHigh.quotient;
    } else if (axis->direction < 0) {
        begin = axis->fromHigh.quotient + 1;
        end = axis->fromLow.quotient + 1;
    } else {
        if (axis->rowStart >= axis->low && axis->rowStart < axis->high)
            return;
        begin = 0;
        end = 0;
    }
    if (begin > *first)
        *first = begin;
    if (end < *last)
        *last = end;
}

template <typename Axis> inline void AxisRun_Step(Axis *axis)
{
    axis->rowStart += axis->rowStep;
    if (axis->direction != 0) {
        RowQuotient_Step(&axis->fromLow);
        RowQuotient_Step(&axis->fromHigh);
    }
}

// The axis's state in 32-bit fields if every value it takes over the next `rows` rows
// fits them with room for the sums worked out on the way; false otherwise.
bool AxisRun_Narrow(const AxisRun *axis, std::int64_t rows, NarrowAxisRun *narrow)
{
    constexpr std::int64_t LIMIT = INT32_MAX / 4;
    auto fits = [](std::int64_t value) { return value >= -LIMIT && value <= LIMIT; };
    auto grows = [rows](std::int64_t start, std::int64_t step) {
        const std::int64_t reach = (step < 0 ? -step : step) + 1;
        return (start < 0 ? -start : start) + rows * reach;
    };
    if (rows > LIMIT || !fits(axis->rowStep) || !fits(axis->low) || !fits(axis->high) ||
        !fits(grows(axis->rowStart, axis->rowStep)))
        return false;
    narrow->direction = axis->direction;
    narrow->rowStart = static_cast<std::int32_t>(axis->rowStart);
    narrow->rowStep = static_cast<std::int32_t>(axis->rowStep);
    narrow->low = static_cast<std::int32_t>(axis->low);
    narrow->high = static_cast<std::int32_t>(axis->high);
    if (axis->direction == 0) {
        narrow->fromLow = {};
        narrow->fromHigh = {};
        return true;
    }
    const RowQuotient *from[2] = {&axis->fromLow, &axis->fromHigh};
    NarrowQuotient *to[2] = {&narrow->fromLow, &narrow->fromHigh};
    for (int k = 0; k < 2; k++) {
        const RowQuotient &q = *from[k];
        // remainder + remainderStep < 2 * divisor must fit as well.
        if (!fits(q.divisor) || !fits(q.quotientStep) || !fits(grows(q.quotient, q.quotientStep)))
            return false;
        *to[k] = {static_cast<std::int32_t>(q.quotient), static_cast<std::int32_t>(q.remainder),
                  static_cast<std::int32_t>(q.divisor), static_cast<std::int32_t>(q.quotientStep),
                  static_cast<std::int32_t>(q.remainderStep)};
    }
    return true;
}

// What the AVX2 gather of a box row needs that is the same for every row, worked out once
// per fill as plain integers: per lane, the step from the run's first sample, and the
// steps of eight samples. Positions are scaled by 64 (see GatherRun).
struct GatherPlan {
    alignas(32) std::uint32_t laneU[8];
    alignas(32) std::uint32_t laneV[8];
    alignas(32) std::uint32_t eightU[8];
    alignas(32) std::uint32_t eightV[8];
    alignas(32) std::uint32_t rowWeight[8]; // the stride in each lane's upper 16 bits
    alignas(32) std::uint32_t lastRead[8];  // the last image index a read may start at
    std::uint32_t du, dv;
    std::int32_t limit;
    std::int32_t stride;
    std::int32_t dUc, dVc;
};

// Everything the box fill needs, worked out per sprite. Coordinates are in 1/1024
// source pixel; u and v here are measured from the image's own top-left corner.
struct BoxFill {
    const Uint16 *image;
    std::int32_t imageStride;
    Uint16 *out;              // box pixel (firstColumn, first row of the window)
    std::int32_t outStride;
    std::int32_t firstColumn; // the window's columns [firstColumn, endColumn)
    std::int32_t endColumn;
    std::int32_t rows;
    std::int32_t dUc, dVc, dUr, dVr;
    AxisRun axisU;
    AxisRun axisV;
    std::int64_t stepQuotientU; // AxisRun_StepQuotient of each axis, for every window
    std::int64_t stepQuotientV;
    // Pixel columns, rows and the stride fit 16-bit lanes, so samples can be addressed
    // four at a time; with shortIndexes every image index fits 16 bits as well.
    bool packedAddressing;
    bool shortIndexes;
    // With AVX2, samples are gathered eight at a time as 32-bit reads of the pixel and the
    // next one; the image's last pixel is read with the one before it instead, so that no
    // read passes the picture's memory. gatherLimit is the last index read at, -1: no gather.
    std::int32_t gatherLimit;
    // Kept apart from this record: the gather's call would otherwise take the address of
    // the fill's row state, which the compiler would then keep in memory.
    const GatherPlan *gather;
};

#if defined(__SSE2__)
// Image index of four samples. Positions arrive scaled by 64, so that each lane's
// upper 16 bits are its pixel column or row; one multiply-add gives row * stride + column.
inline __m128i PackedIndex(__m128i laneU, __m128i laneV, __m128i weights)
{
    const __m128i upperHalf = _mm_set1_epi32(static_cast<int>(0xffff0000u));
    return _mm_madd_epi16(_mm_or_si128(_mm_and_si128(laneV, upperHalf), _mm_srli_epi32(laneU, 16)), weights);
}

template <bool SHORT_INDEX> inline std::uint32_t Lane(__m128i index, int lane)
{
    if (SHORT_INDEX) {
        switch (lane) {
        case 0: return static_cast<std::uint32_t>(_mm_extract_epi16(index, 0));
        case 1: return static_cast<std::uint32_t>(_mm_extract_epi16(index, 2));
        case 2: return static_cast<std::uint32_t>(_mm_extract_epi16(index, 4));
        default: return static_cast<std::uint32_t>(_mm_extract_epi16(index, 6));
        }
    }
    switch (lane) {
    case 0: return static_cast<std::uint32_t>(_mm_cvtsi128_si32(index));
    case 1: return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(index, 0x55)));
    case 2: return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(index, 0xaa)));
    default: return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(index, 0xff)));
    }
}

// Samples `groups` runs of eight pixels from image position (u, v) on.
template <bool SHORT_INDEX>
void SampleGroups(const Uint16 *image, std::int32_t stride, Uint16 *out, std::int32_t groups, std::int32_t u,
                  std::int32_t v, std::int32_t dUc, std::int32_t dVc)
{
    const __m128i weights = _mm_set1_epi32(static_cast<int>((static_cast<std::uint32_t>(stride) << 16) | 1u));
    // Wrapping unsigned arithmetic: lanes past the run may overflow, the used ones never do.
    const std::uint32_t su = static_cast<std::uint32_t>(u) << 6;
    const std::uint32_t sv = static_cast<std::uint32_t>(v) << 6;
    const std::uint32_t du = static_cast<std::uint32_t>(dUc) << 6;
    const std::uint32_t dv = static_cast<std::uint32_t>(dVc) << 6;
    __m128i laneU0 = _mm_setr_epi32(static_cast<int>(su), static_cast<int>(su + du), static_cast<int>(su + 2 * du),
                                    static_cast<int>(su + 3 * du));
    __m128i laneV0 = _mm_setr_epi32(static_cast<int>(sv), static_cast<int>(sv + dv), static_cast<int>(sv + 2 * dv),
                                    static_cast<int>(sv + 3 * dv));
    const __m128i fourU = _mm_set1_epi32(static_cast<int>(4 * du));
    const __m128i fourV = _mm_set1_epi32(static_cast<int>(4 * dv));
    const __m128i eightU = _mm_set1_epi32(static_cast<int>(8 * du));
    const __m128i eightV = _mm_set1_epi32(static_cast<int>(8 * dv));
    __m128i laneU1 = _mm_add_epi32(laneU0, fourU);
    __m128i laneV1 = _mm_add_epi32(laneV0, fourV);
    // Each sample is read straight into its lane of the group (one instruction a pixel
    // with the index), and the eight go out in one store.
    __m128i samples = _mm_setzero_si128();
    for (std::int32_t g = 0; g < groups; g++) {
        const __m128i first = PackedIndex(laneU0, laneV0, weights);
        const __m128i second = PackedIndex(laneU1, laneV1, weights);
        samples = _mm_insert_epi16(samples, image[Lane<SHORT_INDEX>(first, 0)], 0);
        samples = _mm_insert_epi16(samples, image[Lane<SHORT_INDEX>(first, 1)], 1);
        samples = _mm_insert_epi16(samples, image[Lane<SHORT_INDEX>(first, 2)], 2);
        samples = _mm_insert_epi16(samples, image[Lane<SHORT_INDEX>(first, 3)], 3);
        samples = _mm_insert_epi16(samples, image[Lane<SHORT_INDEX>(second, 0)], 4);
        samples = _mm_insert_epi16(samples, image[Lane<SHORT_INDEX>(second, 1)], 5);
        samples = _mm_insert_epi16(samples, image[Lane<SHORT_INDEX>(second, 2)], 6);
        samples = _mm_insert_epi16(samples, image[Lane<SHORT_INDEX>(second, 3)], 7);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), samples);
        out += 8;
        laneU0 = _mm_add_epi32(laneU0, eightU);
        laneV0 = _mm_add_epi32(laneV0, eightV);
        laneU1 = _mm_add_epi32(laneU1, eightU);
        laneV1 = _mm_add_epi32(laneV1, eightV);
    }
}

// The vector gather is taken where the CPU has it, unless switched off (tests compare both).
bool gatherAllowed = true;

bool HasGather()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// One group of eight samples at lanes (lanesU, lanesV), stored at `to`.
template <bool GUARDED>
__attribute__((target("avx2"), always_inline)) inline void GatherGroup(const int *words, Uint16 *to, __m256i lanesU,
                                                                       __m256i lanesV, __m256i rowWeight,
                                                                       __m256i lastRead, __m256i lowHalves)
{
    const __m256i index = _mm256_add_epi32(_mm256_madd_epi16(lanesV, rowWeight), _mm256_srli_epi32(lanesU, 16));
    __m256i samples;
    if (GUARDED) {
        // A sample past the limit is the upper half of the word read one pixel early.
        const __m256i read = _mm256_min_epu32(index, lastRead);
        const __m256i past = _mm256_slli_epi32(_mm256_sub_epi32(index, read), 4);
        samples = _mm256_srlv_epi32(_mm256_i32gather_epi32(words, read, 2), past);
    } else {
        samples = _mm256_i32gather_epi32(words, index, 2);
    }
    // The low half of every word, the four of each 128-bit half gathered into its low
    // 8 bytes, then those two quarters side by side.
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_shuffle_epi8(samples, lowHalves), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(to), _mm256_castsi256_si128(packed));
}

// Samples `count` (at least 8) pixels from image position (u, v) on, whose lanes start at
// (laneU, laneV), eight at a time, each group read by one gather of 32-bit words (the pixel
// and the next); GUARDED: none of them starting past the image index plan->limit, where the
// image's last pixel would be read. Whole groups go first, then the run's last eight
// pixels, which may repeat samples of the group before: the loop tests one bound a group.
template <bool GUARDED>
__attribute__((target("avx2"))) inline void GatherLoop(const Uint16 *image, const GatherPlan *plan, Uint16 *out,
                                                       std::int32_t count, std::int32_t u, std::int32_t v,
                                                       __m256i laneU, __m256i laneV)
{
    // Read into registers first: the stores below might otherwise alias the plan.
    const __m256i rowWeight = _mm256_load_si256(reinterpret_cast<const __m256i *>(plan->rowWeight));
    const __m256i eightU = _mm256_load_si256(reinterpret_cast<const __m256i *>(plan->eightU));
    const __m256i eightV = _mm256_load_si256(reinterpret_cast<const __m256i *>(plan->eightV));
    const __m256i lastRead = _mm256_load_si256(reinterpret_cast<const __m256i *>(plan->lastRead));
    const __m256i firstU = _mm256_load_si256(reinterpret_cast<const __m256i *>(plan->laneU));
    const __m256i firstV = _mm256_load_si256(reinterpret_cast<const __m256i *>(plan->laneV));
    const std::uint32_t du = plan->du;
    const std::uint32_t dv = plan->dv;
    const __m256i lowHalves = _mm256_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1, 0, 1, 4, 5, 8,
                                               9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1);
    const int *words = reinterpret_cast<const int *>(image);
    Uint16 *const lastGroup = out + (count - 8);
    for (; out < lastGroup; out += 8) {
        GatherGroup<GUARDED>(words, out, laneU, laneV, rowWeight, lastRead, lowHalves);
        laneU = _mm256_add_epi32(laneU, eightU);
        laneV = _mm256_add_epi32(laneV, eightV);
    }
    // The last eight start at sample count - 8 of the run.
    const std::uint32_t tail = static_cast<std::uint32_t>(count - 8);
    const __m256i tailU = _mm256_set1_epi32(static_cast<int>((static_cast<std::uint32_t>(u) << 6) + tail * du));
    const __m256i tailV = _mm256_set1_epi32(static_cast<int>((static_cast<std::uint32_t>(v) << 6) + tail * dv));
    GatherGroup<GUARDED>(words, lastGroup, _mm256_add_epi32(tailU, firstU), _mm256_add_epi32(tailV, firstV), rowWeight,
                         lastRead, lowHalves);
}

// Samples `count` (at least 8) pixels of a run from image position (u, v) on with AVX2
// gathers. Positions scaled by 64 put the pixel column or row in each lane's upper 16
// bits; a multiply-add with (stride, 0) gives row * stride, a shift the column.
__attribute__((target("avx2"))) void GatherRun(const Uint16 *image, const GatherPlan *plan, Uint16 *out,
                                               std::int32_t count, std::int32_t u, std::int32_t v)
{
    const __m256i laneU = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(static_cast<std::uint32_t>(u) << 6)),
                                           _mm256_load_si256(reinterpret_cast<const __m256i *>(plan->laneU)));
    const __m256i laneV = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(static_cast<std::uint32_t>(v) << 6)),
                                           _mm256_load_si256(reinterpret_cast<const __m256i *>(plan->laneV)));
    // Column and row are each monotonic along the run, so the run's largest index is at
    // most the larger end row's start plus the larger end column.
    const std::int32_t lastU = u + (count - 1) * plan->dUc;
    const std::int32_t lastV = v + (count - 1) * plan->dVc;
    const std::int64_t reach = static_cast<std::int64_t>(std::max(v, lastV) >> FIXED_SHIFT) * plan->stride +
                               (std::max(u, lastU) >> FIXED_SHIFT);
    if (reach <= plan->limit)
        GatherLoop<false>(image, plan, out, count, u, v, laneU, laneV);
    else
        GatherLoop<true>(image, plan, out, count, u, v, laneU, laneV);
}

// The plan of the gather for a fill of image rows `stride` pixels apart, reads starting at
// most at index `limit`, samples dUc and dVc apart.
void GatherPlan_Init(GatherPlan *plan, std::int32_t limit, std::int32_t stride, std::int32_t dUc, std::int32_t dVc)
{
    // Wrapping unsigned arithmetic: lanes past the run may overflow, the used ones never do.
    plan->du = static_cast<std::uint32_t>(dUc) << 6;
    plan->dv = static_cast<std::uint32_t>(dVc) << 6;
    for (std::uint32_t k = 0; k < 8; k++) {
        plan->laneU[k] = k * plan->du;
        plan->laneV[k] = k * plan->dv;
        plan->eightU[k] = 8 * plan->du;
        plan->eightV[k] = 8 * plan->dv;
        plan->rowWeight[k] = static_cast<std::uint32_t>(stride) << 16;
        plan->lastRead[k] = static_cast<std::uint32_t>(limit);
    }
    plan->limit = limit;
    plan->stride = stride;
    plan->dUc = dUc;
    plan->dVc = dVc;
}
#endif

#if defined(__arm__) && !defined(__thumb__)
// Samples `groups` groups of four along a row whose steps are less than a pixel (the
// sprite enlarged): the source pixel's address moves by one pixel or one row exactly when
// the fraction of its column or row carries (or borrows), each fraction kept in the top ten
// bits of a register so that the flags tell it. Six instructions a sample against nine of
// the multiply per sample in ARM code; returns the samples written.
std::int32_t SampleGroupsByCarries(const Uint16 *image, std::int32_t stride, Uint16 *out, std::int32_t groups,
                                   std::int32_t u, std::int32_t v, std::int32_t dUc, std::int32_t dVc)
{
    constexpr int TOP = 32 - FIXED_SHIFT;
    const Uint8 *at = reinterpret_cast<const Uint8 *>(image + (v >> FIXED_SHIFT) * stride + (u >> FIXED_SHIFT));
    std::uint32_t fu = static_cast<std::uint32_t>(u & (FIXED_ONE - 1)) << TOP;
    std::uint32_t fv = static_cast<std::uint32_t>(v & (FIXED_ONE - 1)) << TOP;
    const std::uint32_t du = static_cast<std::uint32_t>(dUc < 0 ? -dUc : dUc) << TOP;
    const std::uint32_t dv = static_cast<std::uint32_t>(dVc < 0 ? -dVc : dVc) << TOP;
    const std::int32_t rowBytes = stride * 2;
    std::int32_t left = groups;
    std::uint32_t pixel;
    // One sample, then the column's and the row's steps.
#define CARRY_SAMPLE(UP, VP)                                                                                           \
    "ldrh %[pixel], [%[at]]\n\tstrh %[pixel], [%[out]], #2\n\t" UP VP
#define CARRY_LOOP(UP, VP)                                                                                             \
    __asm__ volatile("1:\n\t" CARRY_SAMPLE(UP, VP) CARRY_SAMPLE(UP, VP) CARRY_SAMPLE(UP, VP) CARRY_SAMPLE(UP, VP)  \
                     "subs %[left], %[left], #1\n\tbne 1b"                                                            \
                     : [at] "+r"(at), [out] "+r"(out), [fu] "+r"(fu), [fv] "+r"(fv), [left] "+r"(left),             \
                       [pixel] "=&r"(pixel)                                                                            \
                     : [du] "r"(du), [dv] "r"(dv), [rowBytes] "r"(rowBytes)                                           \
                     : "cc", "memory")
#define COLUMN_UP "adds %[fu], %[fu], %[du]\n\taddcs %[at], %[at], #2\n\t"
#define COLUMN_DOWN "subs %[fu], %[fu], %[du]\n\tsubcc %[at], %[at], #2\n\t"
#define ROW_UP "adds %[fv], %[fv], %[dv]\n\taddcs %[at], %[at], %[rowBytes]\n\t"
#define ROW_DOWN "subs %[fv], %[fv], %[dv]\n\tsubcc %[at], %[at], %[rowBytes]\n\t"
    if (dUc >= 0 && dVc >= 0)
        CARRY_LOOP(COLUMN_UP, ROW_UP);
    else if (dUc >= 0)
        CARRY_LOOP(COLUMN_UP, ROW_DOWN);
    else if (dVc >= 0)
        CARRY_LOOP(COLUMN_DOWN, ROW_UP);
    else
        CARRY_LOOP(COLUMN_DOWN, ROW_DOWN);
#undef CARRY_SAMPLE
#undef CARRY_LOOP
#undef COLUMN_UP
#undef COLUMN_DOWN
#undef ROW_UP
#undef ROW_DOWN
    return groups * 4;
}
#endif

#if defined(__aarch64__)
// Samples `groups` runs of eight pixels from image position (u, v) on, every one inside the
// image: the eight image indexes are worked out four to a vector (a shift of each coordinate
// and one multiply-add), each sample is read into its lane of the group and the eight go out
// in one store. About four and a half instructions a sample against the seven of the scalar
// loop.
void SampleGroups(const Uint16 *image, std::int32_t stride, Uint16 *out, std::int32_t groups, std::int32_t u,
                  std::int32_t v, std::int32_t dUc, std::int32_t dVc)
{
    // Wrapping unsigned arithmetic: lanes past the run may overflow, the used ones never do.
    const std::uint32_t su = static_cast<std::uint32_t>(u);
    const std::uint32_t sv = static_cast<std::uint32_t>(v);
    const std::uint32_t du = static_cast<std::uint32_t>(dUc);
    const std::uint32_t dv = static_cast<std::uint32_t>(dVc);
    const std::uint32_t firstU[4] = {su, su + du, su + 2 * du, su + 3 * du};
    const std::uint32_t firstV[4] = {sv, sv + dv, sv + 2 * dv, sv + 3 * dv};
    uint32x4_t laneU0 = vld1q_u32(firstU);
    uint32x4_t laneV0 = vld1q_u32(firstV);
    uint32x4_t laneU1 = vaddq_u32(laneU0, vdupq_n_u32(4 * du));
    uint32x4_t laneV1 = vaddq_u32(laneV0, vdupq_n_u32(4 * dv));
    const uint32x4_t eightU = vdupq_n_u32(8 * du);
    const uint32x4_t eightV = vdupq_n_u32(8 * dv);
    const uint32x4_t strides = vdupq_n_u32(static_cast<std::uint32_t>(stride));
    uint16x8_t samples = vdupq_n_u16(0);
    for (std::int32_t g = 0; g < groups; g++) {
        const uint32x4_t first =
            vmlaq_u32(vshrq_n_u32(laneU0, FIXED_SHIFT), vshrq_n_u32(laneV0, FIXED_SHIFT), strides);
        const uint32x4_t second =
            vmlaq_u32(vshrq_n_u32(laneU1, FIXED_SHIFT), vshrq_n_u32(laneV1, FIXED_SHIFT), strides);
        samples = vsetq_lane_u16(image[vgetq_lane_u32(first, 0)], samples, 0);
        samples = vsetq_lane_u16(image[vgetq_lane_u32(first, 1)], samples, 1);
        samples = vsetq_lane_u16(image[vgetq_lane_u32(first, 2)], samples, 2);
        samples = vsetq_lane_u16(image[vgetq_lane_u32(first, 3)], samples, 3);
        samples = vsetq_lane_u16(image[vgetq_lane_u32(second, 0)], samples, 4);
        samples = vsetq_lane_u16(image[vgetq_lane_u32(second, 1)], samples, 5);
        samples = vsetq_lane_u16(image[vgetq_lane_u32(second, 2)], samples, 6);
        samples = vsetq_lane_u16(image[vgetq_lane_u32(second, 3)], samples, 7);
        vst1q_u16(out, samples);
        out += 8;
        laneU0 = vaddq_u32(laneU0, eightU);
        laneV0 = vaddq_u32(laneV0, eightV);
        laneU1 = vaddq_u32(laneU1, eightU);
        laneV1 = vaddq_u32(laneV1, eightV);
    }
}
#endif

// Samples `count` box columns of one row starting at image position (u, v) into out;
// every one of them lies inside the image.
inline void SampleRun(const BoxFill *fill, Uint16 *out, std::int32_t count, std::int32_t u, std::int32_t v)
{
    const Uint16 *image = fill->image;
    const std::int32_t stride = fill->imageStride;
    const std::int32_t dUc = fill->dUc;
    const std::int32_t dVc = fill->dVc;
    std::int32_t i = 0;
#if defined(__SSE2__)
    const std::int32_t groups = count / 8;
    if (fill->gatherLimit >= 0 && groups > 0) {
        GatherRun(image, fill->gather, out, count, u, v);
        return;
    }
    if (fill->packedAddressing && groups > 0) {
        if (fill->shortIndexes)
            SampleGroups<true>(image, stride, out, groups, u, v, dUc, dVc);
        else
            SampleGroups<false>(image, stride, out, groups, u, v, dUc, dVc);
        i = groups * 8;
        u += groups * 8 * dUc;
        v += groups * 8 * dVc;
    }
#elif !defined(__thumb2__)
#if defined(__aarch64__)
    const std::int32_t groups = count / 8;
    if (fill->packedAddressing && groups > 0) {
        SampleGroups(image, stride, out, groups, u, v, dUc, dVc);
        i = groups * 8;
        u += groups * 8 * dUc;
        v += groups * 8 * dVc;
    }
#endif
#if defined(__arm__) && !defined(__thumb__)
    if (dUc > -FIXED_ONE && dUc < FIXED_ONE && dVc > -FIXED_ONE && dVc < FIXED_ONE && count >= 4) {
        i = SampleGroupsByCarries(image, stride, out, count / 4, u, v, dUc, dVc);
        u += i * dUc;
        v += i * dVc;
    }
#endif
    // Four samples a turn without the vector path: the loop's own count and branch are a
    // fifth of a sample's cost. (With it, fewer than eight are left here; in Thumb-2, as
    // Debian's armhf builds, the plain loop below measured faster.)
    for (; i + 4 <= count; i += 4) {
        out[i] = image[(v >> FIXED_SHIFT) * stride + (u >> FIXED_SHIFT)];
        out[i + 1] = image[((v + dVc) >> FIXED_SHIFT) * stride + ((u + dUc) >> FIXED_SHIFT)];
        out[i + 2] = image[((v + 2 * dVc) >> FIXED_SHIFT) * stride + ((u + 2 * dUc) >> FIXED_SHIFT)];
        out[i + 3] = image[((v + 3 * dVc) >> FIXED_SHIFT) * stride + ((u + 3 * dUc) >> FIXED_SHIFT)];
        u += 4 * dUc;
        v += 4 * dVc;
    }
#endif
    for (; i < count; i++) {
        out[i] = image[(v >> FIXED_SHIFT) * stride + (u >> FIXED_SHIFT)];
        u += dUc;
        v += dVc;
    }
}

#if defined(SPRITEFW_UNALIGNED_WORDS)
// N zero bytes in one store: these CPUs write unaligned words.
template <std::size_t N> inline void StoreZeros(Uint8 *to)
{
    const unsigned char zeros[N] = {};
    std::memcpy(to, zeros, N);
}
#endif

#if defined(__arm__)
// Zeroes a run of halfwords: one to align it to a word, then stores of eight zeroed
// registers (32 bytes each) and the tail by halves. glibc's fill stores two words an
// instruction and costs as much again in its call and tests for a margin's few hundred
// bytes. The registers leave out r7 and r11, the frame pointers of Thumb-2 and ARM code.
inline void ZeroRun(Uint16 *out, std::size_t bytes)
{
    if (bytes == 0)
        return;
    __asm__ volatile("mov r2, #0\n\ttst %[out], #2\n\tbeq 1f\n\t"
                     "strh r2, [%[out]], #2\n\tsub %[bytes], %[bytes], #2\n"
                     "1:\tmov r3, #0\n\tmov r4, #0\n\tmov r5, #0\n\t"
                     "subs %[bytes], %[bytes], #32\n\tblo 3f\n\t"
                     "mov r6, #0\n\tmov r8, #0\n\tmov r9, #0\n\tmov r10, #0\n"
                     "2:\tstmia %[out]!, {r2-r6, r8-r10}\n\tsubs %[bytes], %[bytes], #32\n\tbhs 2b\n"
                     // Fewer than 32 bytes are left, and the count's low bits still tell which.
                     "3:\ttst %[bytes], #16\n\tbeq 4f\n\tstmia %[out]!, {r2-r5}\n"
                     "4:\ttst %[bytes], #8\n\tbeq 5f\n\tstmia %[out]!, {r2-r3}\n"
                     "5:\ttst %[bytes], #4\n\tbeq 6f\n\tstr r2, [%[out]], #4\n"
                     "6:\ttst %[bytes], #2\n\tbeq 7f\n\tstrh r2, [%[out]]\n"
                     "7:"
                     : [out] "+r"(out), [bytes] "+r"(bytes)
                     :
                     : "r2", "r3", "r4", "r5", "r6", "r8", "r9", "r10", "cc", "memory");
}
#else
inline void ZeroRun(Uint16 *out, std::size_t bytes)
{
    std::memset(out, 0, bytes);
}
#endif

// `pixels` black pixels: a row of a window that no column of it samples, or a row's
// columns around its run. Most are short, and the C library's fill of a few bytes is mostly
// its call: up to 16 pixels go as two overlapping stores where the CPU writes unaligned
// words, as that many halfword stores elsewhere.
inline void ClearPixels(Uint16 *out, std::int32_t pixels)
{
    // Long runs first: with one test they cost what the call alone did.
    if (pixels > 16) {
        ZeroRun(out, static_cast<std::size_t>(pixels) * sizeof(Uint16));
        return;
    }
#if defined(SPRITEFW_UNALIGNED_WORDS)
    Uint8 *to = reinterpret_cast<Uint8 *>(out);
    const std::size_t bytes = static_cast<std::size_t>(pixels) * sizeof(Uint16);
    if (bytes >= 16) {
        StoreZeros<16>(to);
        StoreZeros<16>(to + bytes - 16);
        return;
    }
    if (bytes >= 8) {
        StoreZeros<8>(to);
        StoreZeros<8>(to + bytes - 8);
        return;
    }
    if (bytes >= 4) {
        StoreZeros<4>(to);
        StoreZeros<4>(to + bytes - 4);
        return;
    }
    if (bytes == 2) {
        StoreZeros<2>(to);
        return;
    }
#else
    // Halfword stores, each case falling through to the next.
    switch (pixels) {
    case 16: out[15] = 0; [[fallthrough]];
    case 15: out[14] = 0; [[fallthrough]];
    case 14: out[13] = 0; [[fallthrough]];
    case 13: out[12] = 0; [[fallthrough]];
    case 12: out[11] = 0; [[fallthrough]];
    case 11: out[10] = 0; [[fallthrough]];
    case 10: out[9] = 0; [[fallthrough]];
    case 9: out[8] = 0; [[fallthrough]];
    case 8: out[7] = 0; [[fallthrough]];
    case 7: out[6] = 0; [[fallthrough]];
    case 6: out[5] = 0; [[fallthrough]];
    case 5: out[4] = 0; [[fallthrough]];
    case 4: out[3] = 0; [[fallthrough]];
    case 3: out[2] = 0; [[fallthrough]];
    case 2: out[1] = 0; [[fallthrough]];
    case 1: out[0] = 0; break;
    default: break;
    }
#endif
}

// Fills a window of the box, row by row. Per row the columns whose samples lie inside
// both the source rectangle and the image form one run; it is found by additions only,
// the columns around it are zeroed in bulk and the run is sampled without per-pixel
// tests. Kept out of line and free of floating point and 64-bit division: on the
// handheld both are library calls.
template <typename Axis, typename Column>
__attribute__((always_inline)) inline void FillBoxRows(BoxFill *fill, Axis *axisU, Axis *axisV)
{
    const std::int32_t rows = fill->rows;
    const std::int32_t i1 = fill->firstColumn;
    const std::int32_t i2 = fill->endColumn;
    const std::int32_t stride = fill->imageStride;
    const std::int32_t dUc = fill->dUc;
    const std::int32_t dVc = fill->dVc;
    const Uint16 *image = fill->image;
    Uint16 *const firstOut = fill->out;
    const std::int32_t outStride = fill->outStride;
#if defined(__SSE2__)
    // The state in a local copy: the margins' memset might otherwise write over *fill, and
    // its fields would be read again after each call. (On ARM the copy measured dearer:
    // 323,000 to 404,000 instructions for the turned sprite in Thumb-2.)
    BoxFill local = *fill;
    fill = &local;
    Axis localU = *axisU;
    Axis localV = *axisV;
    axisU = &localU;
    axisV = &localV;
#endif
    // With no rotation a box row reads one image row, every row has the same run, and
    // consecutive box rows that read the same image row are equal.
    const bool straight = dVc == 0 && fill->dUr == 0;
    const Uint16 *lastSource = nullptr;
    const Uint16 *lastRow = nullptr;

    for (std::int32_t j = 0; j < rows; j++) {
        Uint16 *out = firstOut + j * outStride;
        Column first = i1;
        Column last = i2;
        AxisRun_Clip(axisU, &first, &last);
        AxisRun_Clip(axisV, &first, &last);
        if (first >= last) {
            ZeroRun(out, static_cast<std::size_t>(i2 - i1) * sizeof(Uint16));
            lastRow = nullptr;
        } else {
            const std::int32_t begin = static_cast<std::int32_t>(first);
            const std::int32_t end = static_cast<std::int32_t>(last);
            // Most rows have nothing outside the run.
            if (begin > i1)
                ClearPixels(out, begin - i1);
            if (i2 > end)
                ClearPixels(out + (end - i1), i2 - end);
            Uint16 *run = out + (begin - i1);
            // The first sampled position lies inside the image, so it fits 32 bits: worked
            // out modulo 2^32, any width of the state gives it exactly.
            std::int32_t u = static_cast<std::int32_t>(static_cast<std::uint32_t>(axisU->rowStart) +
                                                       static_cast<std::uint32_t>(begin) * static_cast<std::uint32_t>(dUc));
            std::int32_t v = static_cast<std::int32_t>(static_cast<std::uint32_t>(axisV->rowStart) +
                                                       static_cast<std::uint32_t>(begin) * static_cast<std::uint32_t>(dVc));
            if (straight) {
                const Uint16 *source = image + (v >> FIXED_SHIFT) * stride;
                if (source == lastSource && lastRow != nullptr) {
                    std::memcpy(run, lastRow, static_cast<std::size_t>(end - begin) * sizeof(Uint16));
                } else {
                    for (std::int32_t i = 0; i < end - begin; i++) {
                        run[i] = source[u >> FIXED_SHIFT];
                        u += dUc;
                    }
                }
                lastSource = source;
                lastRow = run;
            } else {
                SampleRun(fill, run, end - begin, u, v);
            }
        }
        AxisRun_Step(axisU);
        AxisRun_Step(axisV);
    }
}

// The fill with the axes' state as it was worked out, and with it narrowed to 32 bits.
__attribute__((noinline)) void RotoZoom_FillBox(BoxFill *fill, AxisRun *axisU, AxisRun *axisV)
{
    FillBoxRows<AxisRun, std::int64_t>(fill, axisU, axisV);
}

__attribute__((noinline)) void RotoZoom_FillBox(BoxFill *fill, NarrowAxisRun *axisU, NarrowAxisRun *axisV)
{
    FillBoxRows<NarrowAxisRun, std::int32_t>(fill, axisU, axisV);
}

} // namespace

bool RotoZoom_Plan(const SDL_Surface *screen, const Sprite *sprite, RotoZoomPlan *plan)
{
    const SDL_Surface *image = sprite->image;
    // The renderer reads and writes 16-bit pixels only.
    if (image->format->BytesPerPixel != 2 || screen->format->BytesPerPixel != 2)
        return false;
    if (!std::isfinite(sprite->angle) || !ScaleInRange(sprite->scaleX) || !ScaleInRange(sprite->scaleY))
        return false;

    const int a = AngleIndex(sprite->angle);
    const std::int64_t sa = SinTable[a];
    const std::int64_t ca = CosTable[a];
    const std::int32_t w = sprite->w;
    const std::int32_t h = sprite->h;

    const std::int32_t zoomX = static_cast<std::int32_t>(sprite->scaleX * ZOOM_SCALE);
    const std::int32_t zoomY = static_cast<std::int32_t>(sprite->scaleY * ZOOM_SCALE);
    const std::int64_t stepX = STEP_NUMERATOR / zoomX;
    const std::int64_t stepY = STEP_NUMERATOR / zoomY;

    const std::int64_t dUc = (stepX * ca) / FIXED_ONE;
    const std::int64_t dVc = (stepX * sa) / FIXED_ONE;
    const std::int64_t dUr = (-(stepY * sa)) / FIXED_ONE;
    const std::int64_t dVr = (stepY * ca) / FIXED_ONE;

    std::int64_t boxW;
    std::int64_t boxH;
    if (a == 0) {
        boxW = static_cast<std::int64_t>(zoomX) * w;
        boxH = static_cast<std::int64_t>(zoomY) * h;
    } else {
        boxW = static_cast<std::int64_t>(static_cast<std::int32_t>(sprite->scaleX * DIAGONAL_SCALE)) * w;
        boxH = static_cast<std::int64_t>(static_cast<std::int32_t>(sprite->scaleY * DIAGONAL_SCALE)) * h;
    }
    const std::int64_t side = (boxW > boxH ? boxW : boxH) >> FIXED_SHIFT;
    if (side < 1 || side > MAX_BOX_SIDE)
        return false;
    const int n = static_cast<int>(side);

    const std::int64_t halfX = (stepX * -n) / 2;
    const std::int64_t halfY = (stepY * -n) / 2;
    const std::int64_t u0 = (static_cast<std::int64_t>(w) >> 1) * FIXED_ONE + (halfX * ca - halfY * sa) / FIXED_ONE;
    const std::int64_t v0 = (static_cast<std::int64_t>(h) >> 1) * FIXED_ONE + (halfX * sa + halfY * ca) / FIXED_ONE;
    const std::int64_t limitU = static_cast<std::int64_t>(w) * FIXED_ONE;
    const std::int64_t limitV = static_cast<std::int64_t>(h) * FIXED_ONE;
    // Every coordinate the fill can reach must fit its 32-bit registers.
    const std::int64_t reachU = std::llabs(u0) + n * (std::llabs(dUc) + std::llabs(dUr));
    const std::int64_t reachV = std::llabs(v0) + n * (std::llabs(dVc) + std::llabs(dVr));
    if (!FitsInt32(reachU) || !FitsInt32(reachV) || !FitsInt32(limitU) || !FitsInt32(limitV))
        return false;

    plan->n = n;
    plan->dUc = static_cast<std::int32_t>(dUc);
    plan->dVc = static_cast<std::int32_t>(dVc);
    plan->dUr = static_cast<std::int32_t>(dUr);
    plan->dVr = static_cast<std::int32_t>(dVr);
    // Samples come from the part of the source rectangle that lies inside the image;
    // in image coordinates that is columns [left, right) and rows [top, bottom).
    // Moving the origin by whole source pixels leaves every floor to a pixel unchanged.
    const std::int64_t srcX = sprite->srcX;
    const std::int64_t srcY = sprite->srcY;
    plan->u0 = u0 + srcX * FIXED_ONE;
    plan->v0 = v0 + srcY * FIXED_ONE;
    plan->left = srcX > 0 ? srcX : 0;
    plan->right = std::min<std::int64_t>(srcX + w, image->w);
    plan->top = srcY > 0 ? srcY : 0;
    plan->bottom = std::min<std::int64_t>(srcY + h, image->h);

    // The box's blit: its whole square, clipped to the screen's clip rectangle.
    plan->destX = static_cast<Sint16>(static_cast<std::int64_t>(sprite->x) + w / 2 - n / 2);
    plan->destY = static_cast<Sint16>(static_cast<std::int64_t>(sprite->y) + h / 2 - n / 2);
    const SDL_Rect &clip = screen->clip_rect;
    plan->box.x1 = std::max<int>(plan->destX, clip.x);
    plan->box.y1 = std::max<int>(plan->destY, clip.y);
    plan->box.x2 = std::min<int>(plan->destX + n, clip.x + clip.w);
    plan->box.y2 = std::min<int>(plan->destY + n, clip.y + clip.h);
    return true;
}

bool RotoZoom_AllowNarrowState(bool allowed)
{
    const bool was = narrowAllowed;
    narrowAllowed = allowed;
    return was;
}

bool RotoZoom_AllowGather(bool allowed)
{
#if defined(__SSE2__)
    gatherAllowed = allowed;
    return HasGather();
#else
    (void)allowed;
    return false;
#endif
}

namespace {

// What every window of one sprite's box shares: the image, the steps and the gather's
// plan, worked out once per sprite however many visible parts it has. `gather` must stay
// alive while the fill is used.
void BoxFill_Begin(BoxFill *fill, GatherPlan *gather, const RotoZoomPlan *plan, const SDL_Surface *image)
{
    fill->image = static_cast<const Uint16 *>(image->pixels);
    fill->imageStride = image->pitch / 2;
    fill->dUc = plan->dUc;
    fill->dVc = plan->dVc;
    fill->dUr = plan->dUr;
    fill->dVr = plan->dVr;
    fill->stepQuotientU = AxisRun_StepQuotient(plan->dUr, plan->dUc);
    fill->stepQuotientV = AxisRun_StepQuotient(plan->dVr, plan->dVc);
    fill->packedAddressing = image->w <= INT16_MAX && image->h <= INT16_MAX && fill->imageStride <= INT16_MAX;
    fill->shortIndexes = static_cast<std::int64_t>(fill->imageStride) * image->h <= UINT16_MAX + 1;
    fill->gatherLimit = -1;
    fill->gather = nullptr;
#if defined(__SSE2__)
    const std::int64_t pixels = static_cast<std::int64_t>(fill->imageStride) * image->h;
    if (fill->packedAddressing && gatherAllowed && pixels >= 2 && HasGather()) {
        fill->gatherLimit = static_cast<std::int32_t>(pixels - 2);
        GatherPlan_Init(gather, fill->gatherLimit, fill->imageStride, fill->dUc, fill->dVc);
        fill->gather = gather;
    }
#else
    (void)gather;
#endif
}

// Narrows the rows [*first, *last) to those j where a + j * step >= bound (atLeast) or
// a + j * step < bound (not atLeast): along j either holds on one half-line.
// Inline: on 32-bit ARM a call passes its three 64-bit values on the stack.
__attribute__((always_inline)) inline void KeepRows(std::int64_t a, std::int64_t step, std::int64_t bound,
                                                    bool atLeast, std::int64_t *first, std::int64_t *last)
{
    if (step == 0) {
        if ((a >= bound) != atLeast)
            *last = *first;
        return;
    }
    // Along j the rows that hold are a half-line: where both end rows hold, all do, and
    // where neither does, none does; only a window that an edge crosses needs the division.
    if (*first >= *last)
        return;
    const bool firstHolds = (a + *first * step >= bound) == atLeast;
    const bool lastHolds = (a + (*last - 1) * step >= bound) == atLeast;
    if (firstHolds && lastHolds)
        return;
    if (!firstHolds && !lastHolds) {
        *last = *first;
        return;
    }
    // The first j with a + j * step >= bound when step > 0, the last one plus one when step < 0.
    const std::int64_t edge = step > 0 ? -FloorDiv(a - bound, step) : FloorDiv(a - bound, -step) + 1;
    if ((step > 0) == atLeast)
        *first = std::max(*first, edge);
    else
        *last = std::min(*last, edge);
}

// Fills box columns [i1, i2) of rows [j1, j2) into out, as RotoZoom_Fill describes. Rows in
// which no column of the window can sample the image (above and below the turned picture,
// most of them) are zeroed straight away; the fill works out its runs on the others.
// Out of line, so that the cross check can find the one caller of the pixel loop.
__attribute__((noinline)) void BoxFill_Window(BoxFill *fill, const RotoZoomPlan *plan, Uint16 *out, int outStride,
                                              int i1, int j1, int i2, int j2)
{
    std::int64_t first = j1;
    std::int64_t last = j2;
    if (plan->left >= plan->right || plan->top >= plan->bottom) {
        last = first;
    } else {
        // Along a row a coordinate is largest and smallest at the window's end columns.
        const std::int64_t u1 = static_cast<std::int64_t>(i1) * plan->dUc;
        const std::int64_t u2 = static_cast<std::int64_t>(i2 - 1) * plan->dUc;
        const std::int64_t v1 = static_cast<std::int64_t>(i1) * plan->dVc;
        const std::int64_t v2 = static_cast<std::int64_t>(i2 - 1) * plan->dVc;
        KeepRows(plan->u0 + std::max(u1, u2), plan->dUr, plan->left * FIXED_ONE, true, &first, &last);
        KeepRows(plan->u0 + std::min(u1, u2), plan->dUr, plan->right * FIXED_ONE, false, &first, &last);
        KeepRows(plan->v0 + std::max(v1, v2), plan->dVr, plan->top * FIXED_ONE, true, &first, &last);
        KeepRows(plan->v0 + std::min(v1, v2), plan->dVr, plan->bottom * FIXED_ONE, false, &first, &last);
        if (first >= last)
            last = first = j2;
    }
    for (int j = j1; j < first; j++)
        ClearPixels(out + (j - j1) * outStride, i2 - i1);
    for (int j = static_cast<int>(last); j < j2; j++)
        ClearPixels(out + (j - j1) * outStride, i2 - i1);
    if (first >= last)
        return;
    const int top = static_cast<int>(first);
    fill->out = out + (top - j1) * outStride;
    fill->outStride = outStride;
    fill->firstColumn = i1;
    fill->endColumn = i2;
    fill->rows = static_cast<int>(last) - top;
    AxisRun_Init(&fill->axisU, plan->u0 + top * static_cast<std::int64_t>(plan->dUr), plan->dUr, plan->dUc,
                 fill->stepQuotientU, plan->left * FIXED_ONE, plan->right * FIXED_ONE);
    AxisRun_Init(&fill->axisV, plan->v0 + top * static_cast<std::int64_t>(plan->dVr), plan->dVr, plan->dVc,
                 fill->stepQuotientV, plan->top * FIXED_ONE, plan->bottom * FIXED_ONE);
    NarrowAxisRun narrowU;
    NarrowAxisRun narrowV;
    if (narrowAllowed && AxisRun_Narrow(&fill->axisU, fill->rows, &narrowU) &&
        AxisRun_Narrow(&fill->axisV, fill->rows, &narrowV))
        RotoZoom_FillBox(fill, &narrowU, &narrowV);
    else
        RotoZoom_FillBox(fill, &fill->axisU, &fill->axisV);
}

} // namespace

void RotoZoom_Fill(const RotoZoomPlan *plan, const SDL_Surface *image, Uint16 *out, int outStride, int i1, int j1,
                   int i2, int j2)
{
    BoxFill fill;
    GatherPlan gather;
    BoxFill_Begin(&fill, &gather, plan, image);
    BoxFill_Window(&fill, plan, out, outStride, i1, j1, i2, j2);
}

bool RotoZoom_DrawParts(SDL_Surface *screen, const Sprite *sprite, const RotoZoomPlan *plan, const ScreenBox *parts,
                        int count)
{
    SDL_Surface *image = sprite->image;
    // The blit of the box would fail on a locked screen.
    if (screen->locked != 0)
        return false;
    // An RLE-accelerated image has no plain pixels until it is locked.
    const bool lockImage = SDL_MUSTLOCK(image);
    if (lockImage && SDL_LockSurface(image) != 0)
        return false;
    const bool lockScreen = SDL_MUSTLOCK(screen);
    if (lockScreen && SDL_LockSurface(screen) != 0) {
        if (lockImage)
            SDL_UnlockSurface(image);
        return false;
    }
    const bool readable = image->pixels != nullptr && screen->pixels != nullptr;
    if (readable) {
        BoxFill fill;
        GatherPlan gather;
        BoxFill_Begin(&fill, &gather, plan, image);
        const int outStride = screen->pitch / 2;
        for (int k = 0; k < count; k++) {
            const ScreenBox &part = parts[k];
            if (part.x1 >= part.x2 || part.y1 >= part.y2)
                continue;
            Uint16 *out = reinterpret_cast<Uint16 *>(static_cast<Uint8 *>(screen->pixels) +
                                                     static_cast<std::ptrdiff_t>(part.y1) * screen->pitch) +
                          part.x1;
            BoxFill_Window(&fill, plan, out, outStride, part.x1 - plan->destX, part.y1 - plan->destY,
                           part.x2 - plan->destX, part.y2 - plan->destY);
        }
    }
    if (lockScreen)
        SDL_UnlockSurface(screen);
    if (lockImage)
        SDL_UnlockSurface(image);
    return readable;
}

bool RotoZoom_DrawPart(SDL_Surface *screen, const Sprite *sprite, const RotoZoomPlan *plan, const ScreenBox &part)
{
    if (part.x1 >= part.x2 || part.y1 >= part.y2)
        return true;
    return RotoZoom_DrawParts(screen, sprite, plan, &part, 1);
}

void Sprite_DrawRotoZoom(SpriteBase *base, Sprite *sprite)
{
    if (sprite->visible == 0 || sprite->image == nullptr)
        return;
    RotoZoomPlan plan;
    if (RotoZoom_Plan(base->screen, sprite, &plan))
        RotoZoom_DrawPart(base->screen, sprite, &plan, plan.box);
}
