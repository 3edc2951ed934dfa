// The dirty-area bookkeeping: clipping at the top-left, merging into the
// stored rectangle whose union grows least, growth of the list, fill.

#include <gtest/gtest.h>

#include <vector>

#include "graphics/DirtyRect.h"

namespace {

// Only the first count entries are live, because rects can hold more slots than are in use.
std::vector<Rect> stored(const DirtyRect& d)
{
    return std::vector<Rect>(d.rects.begin(), d.rects.begin() + d.count);
}

// expected_area is the sum of the stored rectangles' areas, not the area of their union. The case
// kept apart with a 25-pixel overlap still reports 200.
struct AddCase {
    const char* name;
    std::vector<Rect> added;
    std::vector<Rect> expected_rects;
    int64_t expected_area;
    Rect expected_box;
};

// The rule shown by these cases: merge only when the union is strictly smaller than the two areas
// added. 12x12=144 is below 200, so those merge. 15x15=225 is above 200, so those stay apart.
// Touching rects give exactly 200 and stay apart. A rect inside another has a union of 100, below
// 109, so it is absorbed.
TEST(DirtyRect, AddClipsAndMerges)
{
    const AddCase cases[] = {
        {"left of and above the screen: dropped", {{-10, -10, 5, 5}}, {}, 0, {0, 0, 0, 0}},
        {"reaching past 0 on the left: cut to start at 0", {{-10, 0, 30, 20}}, {{0, 0, 20, 20}}, 400, {0, 0, 20, 20}},
        {"reaching past 0 at the top", {{5, -3, 4, 10}}, {{5, 0, 4, 7}}, 28, {5, 0, 4, 7}},
        {"ending exactly at 0: dropped", {{-10, 0, 10, 10}}, {}, 0, {0, 0, 0, 0}},
        {"zero width: dropped", {{3, 3, 0, 10}}, {}, 0, {0, 0, 0, 0}},
        {"far apart: kept as two",
         {{0, 0, 10, 10}, {500, 400, 10, 10}},
         {{0, 0, 10, 10}, {500, 400, 10, 10}},
         200,
         {0, 0, 510, 410}},
        {"overlapping: merged into one",
         {{0, 0, 10, 10}, {2, 2, 10, 10}},
         {{0, 0, 12, 12}},
         144,
         {0, 0, 12, 12}},
        // Merging pays only when the union is smaller than the two apart.
        {"overlapping a little: kept apart",
         {{0, 0, 10, 10}, {5, 5, 10, 10}},
         {{0, 0, 10, 10}, {5, 5, 10, 10}},
         200,
         {0, 0, 15, 15}},
        {"touching side by side: kept apart (union equals the sum)",
         {{0, 0, 10, 10}, {10, 0, 10, 10}},
         {{0, 0, 10, 10}, {10, 0, 10, 10}},
         200,
         {0, 0, 20, 10}},
        {"inside a stored one: absorbed",
         {{0, 0, 10, 10}, {2, 2, 3, 3}},
         {{0, 0, 10, 10}},
         100,
         {0, 0, 10, 10}},
        // The third would pay off merged with either stored one (unions of
        // 150 and 130, both under 160); it goes to the second, whose union
        // is smaller, not to the first that qualifies.
        {"merges into the smallest union",
         {{0, 0, 10, 10}, {0, 12, 10, 10}, {0, 9, 10, 6}},
         {{0, 0, 10, 10}, {0, 9, 10, 13}},
         100 + 130,
         {0, 0, 10, 22}},
    };
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.name);
        DirtyRect d;
        for (const Rect& r : c.added) d.add(r);
        EXPECT_EQ(stored(d), c.expected_rects);
        EXPECT_EQ(d.area, c.expected_area);
        // An empty box is checked with isEmpty only, since clear shows that an empty box may keep
        // a position.
        if (c.expected_area > 0) {
            EXPECT_EQ(d.bounding_box, c.expected_box);
        } else {
            EXPECT_TRUE(DirtyRect::isEmpty(d.bounding_box));
        }
    }
}

TEST(DirtyRect, ListGrowsByTenAndCopiesAreIndependent)
{
    DirtyRect d;
    // The 2x2 squares lie 100 pixels apart, so no union pays off and each is stored. The 25
    // entries need the capacity to grow 10, 20, 30.
    for (int i = 0; i < 25; ++i) d.add(Rect{i * 100, i * 100, 2, 2});
    EXPECT_EQ(d.count, 25);
    EXPECT_EQ(d.capacity, 30);
    EXPECT_EQ(d.area, 25 * 4);
    EXPECT_EQ(d.rects[24], (Rect{2400, 2400, 2, 2}));

    DirtyRect copy = d;
    // In the copy, {0,0,4,4} merges with {0,0,2,2} (union 16, below 4+16). The copy's first entry
    // changes while d's stays, so the copy has its own rects.
    copy.add(Rect{0, 0, 4, 4});
    EXPECT_EQ(d.rects[0], (Rect{0, 0, 2, 2}));
    EXPECT_EQ(copy.rects[0], (Rect{0, 0, 4, 4}));
}

TEST(DirtyRect, ClearKeepsBoxPositionAndFillCoversTheWholeBox)
{
    DirtyRect d;
    d.add(Rect{30, 40, 10, 10});
    // clear zeroes count and area, and sets the box size to 0 while keeping its x and y.
    d.clear();
    EXPECT_EQ(d.count, 0);
    EXPECT_EQ(d.area, 0);
    EXPECT_EQ(d.bounding_box, (Rect{30, 40, 0, 0}));

    d.fill(640, 480);
    EXPECT_EQ(d.count, 0);
    EXPECT_EQ(d.area, 640 * 480);
    EXPECT_EQ(d.bounding_box, (Rect{0, 0, 640, 480}));
}

TEST(DirtyRect, BoundingBoxOfTwo)
{
    // A box with zero width or height is ignored. In the third pair, x runs from -5 to 7 and y
    // from -4 to 4, giving 12x8.
    EXPECT_EQ(DirtyRect::calcBoundingBox(Rect{0, 0, 0, 0}, Rect{5, 6, 7, 8}), (Rect{5, 6, 7, 8}));
    EXPECT_EQ(DirtyRect::calcBoundingBox(Rect{5, 6, 7, 8}, Rect{1, 1, 0, 3}), (Rect{5, 6, 7, 8}));
    EXPECT_EQ(DirtyRect::calcBoundingBox(Rect{-5, 2, 10, 2}, Rect{3, -4, 4, 4}), (Rect{-5, -4, 12, 8}));
}

}  // namespace
