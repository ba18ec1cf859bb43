// The sprite pass's span set against a plain bitmap of the same pixels.
#include "sprite/span_set_internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

constexpr int WIDTH = 320;
constexpr int HEIGHT = 240;

struct Bitmap {
    std::vector<int> owner = std::vector<int>(WIDTH * HEIGHT, 0);
    int &at(int x, int y) { return owner[static_cast<std::size_t>(y * WIDTH + x)]; }
};

ScreenBox RandomBox(std::mt19937 &random, const ScreenBox &bounds, int largest)
{
    auto between = [&random](int low, int high) {
        return low + static_cast<int>(random() % static_cast<unsigned>(high - low + 1));
    };
    const int w = between(1, std::min(largest, bounds.x2 - bounds.x1));
    const int h = between(1, std::min(largest, bounds.y2 - bounds.y1));
    const int x = between(bounds.x1, bounds.x2 - w);
    const int y = between(bounds.y1, bounds.y2 - h);
    return {x, y, x + w, y + h};
}

// The parts must be disjoint boxes inside `box` that cover exactly its uncovered pixels.
::testing::AssertionResult PartsAreTheUncoveredPixels(Bitmap covered, const ScreenBox &box,
                                                      const std::vector<ScreenBox> &parts, const ScreenBox &extent)
{
    ScreenBox bound = {WIDTH, HEIGHT, 0, 0};
    for (const ScreenBox &p : parts) {
        if (p.x1 < box.x1 || p.y1 < box.y1 || p.x2 > box.x2 || p.y2 > box.y2 || p.x1 >= p.x2 || p.y1 >= p.y2)
            return ::testing::AssertionFailure() << "part (" << p.x1 << "," << p.y1 << ")-(" << p.x2 << "," << p.y2
                                                 << ") is empty or outside the box";
        bound = {std::min(bound.x1, p.x1), std::min(bound.y1, p.y1), std::max(bound.x2, p.x2),
                 std::max(bound.y2, p.y2)};
        for (int y = p.y1; y < p.y2; y++)
            for (int x = p.x1; x < p.x2; x++) {
                if (covered.at(x, y) == 1)
                    return ::testing::AssertionFailure() << "(" << x << "," << y << ") is covered";
                if (covered.at(x, y) == 2)
                    return ::testing::AssertionFailure() << "(" << x << "," << y << ") is in two parts";
                covered.at(x, y) = 2;
            }
    }
    for (int y = box.y1; y < box.y2; y++)
        for (int x = box.x1; x < box.x2; x++)
            if (covered.at(x, y) == 0)
                return ::testing::AssertionFailure() << "(" << x << "," << y << ") is uncovered but in no part";
    if (!parts.empty() && (extent.x1 != bound.x1 || extent.y1 != bound.y1 || extent.x2 != bound.x2 ||
                           extent.y2 != bound.y2))
        return ::testing::AssertionFailure() << "the extent is not the parts' bounding box";
    return ::testing::AssertionSuccess();
}

TEST(SpanSet, UncoveredPartsMatchABitmapOverRandomRectangles)
{
    SpanSet *set = SpanSet_Create(WIDTH, HEIGHT);
    ASSERT_NE(set, nullptr);
    std::mt19937 random(12345);
    std::vector<ScreenBox> parts(4096);
    for (int round = 0; round < 60; round++) {
        // Sometimes the whole screen, sometimes a clip rectangle inside it.
        const ScreenBox bounds = round % 3 == 0 ? RandomBox(random, {0, 0, WIDTH, HEIGHT}, WIDTH)
                                                : ScreenBox{0, 0, WIDTH, HEIGHT};
        SpanSet_Clear(set, bounds);
        Bitmap covered;
        const int largest = round % 2 == 0 ? 160 : 12;
        for (int step = 0; step < 120; step++) {
            const ScreenBox query = RandomBox(random, bounds, largest * 2);
            ScreenBox extent = {};
            const int count = SpanSet_Uncovered(set, query, parts.data(), static_cast<int>(parts.size()), &extent);
            ASSERT_GE(count, 0);
            const std::vector<ScreenBox> got(parts.begin(), parts.begin() + count);
            ASSERT_TRUE(PartsAreTheUncoveredPixels(covered, query, got, extent)) << "round " << round << " step " << step;

            // Every other box is asked for while it is added: its parts are what the set
            // left uncovered before it went in.
            const ScreenBox added = RandomBox(random, bounds, largest);
            if (step % 2 == 0) {
                SpanSet_Add(set, added);
            } else {
                const int before = SpanSet_AddUncovered(set, added, parts.data(), static_cast<int>(parts.size()), &extent);
                ASSERT_GE(before, 0);
                const std::vector<ScreenBox> uncovered(parts.begin(), parts.begin() + before);
                ASSERT_TRUE(PartsAreTheUncoveredPixels(covered, added, uncovered, extent))
                    << "round " << round << " step " << step << ", asked while added";
            }
            for (int y = added.y1; y < added.y2; y++)
                for (int x = added.x1; x < added.x2; x++)
                    covered.at(x, y) = 1;
        }
    }
    SpanSet_Destroy(set);
}

TEST(SpanSet, TooManyPartsForTheRoomGivenAreRefused)
{
    SpanSet *set = SpanSet_Create(WIDTH, HEIGHT);
    ASSERT_NE(set, nullptr);
    SpanSet_Clear(set, {0, 0, WIDTH, HEIGHT});
    // A comb: columns 0, 2, 4, ... covered, so a row of the screen has 160 gaps.
    for (int x = 0; x < WIDTH; x += 2)
        SpanSet_Add(set, {x, 0, x + 1, HEIGHT});
    std::vector<ScreenBox> parts(160);
    ScreenBox extent = {};
    EXPECT_EQ(SpanSet_Uncovered(set, {0, 0, WIDTH, HEIGHT}, parts.data(), 160, &extent), 160);
    EXPECT_EQ(SpanSet_Uncovered(set, {0, 0, WIDTH, HEIGHT}, parts.data(), 159, &extent), -1);
    // Refused, the extent is the whole box: drawing over it is always right.
    EXPECT_TRUE(extent.x1 == 0 && extent.y1 == 0 && extent.x2 == WIDTH && extent.y2 == HEIGHT);
    EXPECT_FALSE(SpanSet_CoversAll(set, {0, 0, WIDTH, HEIGHT}));
    // Asked while added with too little room, the box is refused the same way and still
    // goes in: a second comb over the first's gaps, a column of them left out.
    SpanSet_Add(set, {1, 0, 2, HEIGHT});
    EXPECT_EQ(SpanSet_AddUncovered(set, {2, 0, WIDTH, HEIGHT}, parts.data(), 10, &extent), -1);
    EXPECT_TRUE(extent.x1 == 2 && extent.y1 == 0 && extent.x2 == WIDTH && extent.y2 == HEIGHT);
    EXPECT_EQ(SpanSet_Uncovered(set, {2, 0, WIDTH, HEIGHT}, parts.data(), 160, &extent), 0);
    // The whole screen covered at last: nothing is left, and every gap filled merges the
    // bands' spans into one.
    for (int x = 1; x < WIDTH; x += 2)
        SpanSet_Add(set, {x, 0, x + 1, HEIGHT});
    EXPECT_EQ(SpanSet_Uncovered(set, {0, 0, WIDTH, HEIGHT}, parts.data(), 160, &extent), 0);
    EXPECT_TRUE(SpanSet_CoversAll(set, {0, 0, WIDTH, HEIGHT}));
    SpanSet_Destroy(set);
}

// An empty clip rectangle may lie beyond the screen's rows (SDL keeps the corner of an
// empty intersection): the set cleared with it covers nothing and stays usable.
TEST(SpanSet, AnEmptyBoundsBeyondTheRowsLeavesTheSetEmpty)
{
    SpanSet *set = SpanSet_Create(WIDTH, HEIGHT);
    ASSERT_NE(set, nullptr);
    const ScreenBox beyond = {200, HEIGHT + 30, 200, HEIGHT + 30};
    SpanSet_Clear(set, beyond);
    EXPECT_FALSE(SpanSet_CoversAll(set, beyond));
    // Cleared again with the whole screen, it works as before.
    SpanSet_Clear(set, {0, 0, WIDTH, HEIGHT});
    std::vector<ScreenBox> parts(8);
    ScreenBox extent = {};
    SpanSet_Add(set, {0, 0, WIDTH, HEIGHT - 1});
    ASSERT_EQ(SpanSet_Uncovered(set, {0, 0, WIDTH, HEIGHT}, parts.data(), 8, &extent), 1);
    EXPECT_TRUE(parts[0].x1 == 0 && parts[0].y1 == HEIGHT - 1 && parts[0].x2 == WIDTH && parts[0].y2 == HEIGHT);
    SpanSet_Destroy(set);
}

} // namespace
