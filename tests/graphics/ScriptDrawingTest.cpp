// What scripts draw by hand: bar widths, drawsp3's matrix and its inverse,
// the corners of a cell under a given matrix, blt's copy and stretch, and
// the scaling of screenshots.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "GraphicsTestUtil.h"
#include "graphics/ScriptDrawing.h"

namespace {

struct BarCase {
    int full_width, value, full_value, expected;
};

TEST(BarWidth, FollowsTheValueWithoutOverflow)
{
    const BarCase cases[] = {
        {200, 30, 100, 60},                 // 30 of 100 on 200 pixels
        {200, 0, 100, 0},                   // empty: no picture
        {200, 50, 100, 100},                // half
        {200, 100, 100, 200},               // full
        {200, 1, 3, 66},                    // truncated
        {200, -10, 100, 0},                 // negative: no picture
        {200, 30, 0, 0},                    // a full value of 0 is an empty bar, not a division by zero
        {0, 30, 100, 0},                    // no full width
        {-200, 30, 100, 0},                 // a negative full width: no picture
        {-200, -30, 100, 60},               // negative times negative
        {-200, 30, -100, 60},               // both negative: positive
        {INT_MAX, INT_MAX, 1, MAX_IMAGE_SIDE_PX},  // would wrap in 32 bits: held to a picture's side
        {100000, 60000, 100000, MAX_IMAGE_SIDE_PX},
        {INT_MIN, -1, 1, MAX_IMAGE_SIDE_PX},
    };
    for (const BarCase& c : cases)
        EXPECT_EQ(barWidthPx(c.full_width, c.value, c.full_value), c.expected)
            << c.full_width << " x " << c.value << " / " << c.full_value;
}

TEST(InvertMatrix1000, InverseOfGivenMatrices)
{
    int inv[2][2];
    const int identity[2][2] = {{1000, 0}, {0, 1000}};
    ASSERT_TRUE(invertMatrix1000(identity, inv));
    EXPECT_EQ(inv[0][0], 1000);
    EXPECT_EQ(inv[0][1], 0);
    EXPECT_EQ(inv[1][0], 0);
    EXPECT_EQ(inv[1][1], 1000);

    // Twice the size, and a quarter turn: d = 4000 and 1000.
    const int twice[2][2] = {{2000, 0}, {0, 2000}};
    ASSERT_TRUE(invertMatrix1000(twice, inv));
    EXPECT_EQ(inv[0][0], 500);
    EXPECT_EQ(inv[1][1], 500);
    const int turn[2][2] = {{0, 1000}, {-1000, 0}};
    ASSERT_TRUE(invertMatrix1000(turn, inv));
    EXPECT_EQ(inv[0][0], 0);
    EXPECT_EQ(inv[0][1], -1000);
    EXPECT_EQ(inv[1][0], 1000);
    EXPECT_EQ(inv[1][1], 0);
}

TEST(InvertMatrix1000, ZeroDeterminantLeavesTheOldInverse)
{
    int inv[2][2] = {{1, 2}, {3, 4}};
    const int flat[2][2] = {{1000, 2000}, {500, 1000}};
    EXPECT_FALSE(invertMatrix1000(flat, inv));
    // Non-zero but below 1000 once divided: d is 0 too.
    const int tiny[2][2] = {{30, 0}, {0, 30}};
    EXPECT_FALSE(invertMatrix1000(tiny, inv));
    EXPECT_EQ(inv[0][0], 1);
    EXPECT_EQ(inv[0][1], 2);
    EXPECT_EQ(inv[1][0], 3);
    EXPECT_EQ(inv[1][1], 4);
}

TEST(InvertMatrix1000, ExtremeValuesNeitherWrapNorTrap)
{
    int inv[2][2] = {};
    // The largest determinant: products of 2^62 each side.
    // The largest determinant, near 2^63: every entry over it truncates to
    // 0 (a wrapped difference would be negative and give large entries).
    const int extreme[2][2] = {{INT_MIN, INT_MAX}, {INT_MIN, INT_MIN}};
    ASSERT_TRUE(invertMatrix1000(extreme, inv));
    for (const auto& row : inv)
        for (int v : row) EXPECT_EQ(v, 0);
    // Huge entries over a determinant of 1: the inverse is held to 32 bits.
    const int steep[2][2] = {{1, 1}, {INT_MAX - 1000, INT_MAX}};
    ASSERT_TRUE(invertMatrix1000(steep, inv));
    EXPECT_EQ(inv[0][0], INT_MAX);
    EXPECT_EQ(inv[0][1], -1000);
    EXPECT_EQ(inv[1][0], INT_MIN);
    EXPECT_EQ(inv[1][1], 1000);
}

TEST(TransformCellCorners, AgreesWithTheRecordsOwnMatrix)
{
    for (int rot : {0, 30, 90, 200}) {
        AnimationInfo info;
        info.pos = Rect{150, 120, 40, 24};
        info.rot = rot;
        info.scale_x = 150;
        info.scale_y = 80;
        info.calcAffineMatrix();
        int corners[4][2];
        Rect box;
        transformCellCorners(info.mat, 40, 24, 150, 120, corners, &box);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(corners[i][0], info.corner_xy[i][0]) << rot << " corner " << i;
            EXPECT_EQ(corners[i][1], info.corner_xy[i][1]) << rot << " corner " << i;
        }
        EXPECT_EQ(box, info.bounding_rect) << rot;
    }
}

TEST(TransformCellCorners, MirroringMatrixStillDrawsTheWholeCell)
{
    // A 4 x 2 cell mirrored left to right: the blend must find every pixel,
    // which it only does when the corners keep their winding.
    AnimationInfo info;
    giveImage(info, 4, 2, 1, {0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u,
                              0xFF000005u, 0xFF000006u, 0xFF000007u, 0xFF000008u});
    info.scale_x = info.scale_y = 100;  // drawn at all
    const int mirror[2][2] = {{-1000, 0}, {0, 1000}};
    std::copy(&mirror[0][0], &mirror[0][0] + 4, &info.mat[0][0]);
    ASSERT_TRUE(invertMatrix1000(mirror, info.inv_mat));
    transformCellCorners(mirror, 4, 2, 10, 10, info.corner_xy, &info.bounding_rect);
    Canvas target(20, 20);
    info.blendOnSurface2(target.view(), 10, 10, target.bounds(), 256);
    // Source column = 2 - (x - 10): columns 9..12 hold the row backwards.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(target.at(9 + i, 9) & RGB_MASK, uint32_t(4 - i)) << i;
        EXPECT_EQ(target.at(9 + i, 10) & RGB_MASK, uint32_t(8 - i)) << i;
    }
    int drawn = 0;
    for (uint32_t p : target.pixels) drawn += p != 0;
    EXPECT_EQ(drawn, 8);
}

TEST(CopyPixels, CutToBothPicturesVerbatim)
{
    Canvas src(3, 3);
    for (int i = 0; i < 9; ++i) src.pixels[size_t(i)] = 0x11000000u * uint32_t(i % 2) + uint32_t(i + 1);
    Canvas dst(4, 4, 0xDEADBEEFu);
    // The source rectangle hangs off src's left edge, the target off dst's right.
    const Rect written = copyPixels(src.view(), Rect{-1, 0, 3, 2}, dst.view(), 2, 1);
    EXPECT_EQ(written, (Rect{3, 1, 1, 2}));
    EXPECT_EQ(dst.at(3, 1), src.at(0, 0));
    EXPECT_EQ(dst.at(3, 2), src.at(0, 1));
    EXPECT_EQ(dst.at(2, 1), 0xDEADBEEFu);
    EXPECT_EQ(copyPixels(src.view(), Rect{5, 5, 2, 2}, dst.view(), 0, 0).w, 0);
}

TEST(StretchPixels, NearestNeighbourAndMirroring)
{
    Canvas src(2, 1);
    src.pixels = {0xFF0000AAu, 0xFF0000BBu};
    Canvas dst(8, 4, 0xDEADBEEFu);
    // Twice as wide and twice as high.
    EXPECT_EQ(stretchPixels(src.view(), Rect{0, 0, 2, 1}, dst.view(), Rect{1, 1, 4, 2}), (Rect{1, 1, 4, 2}));
    for (int y : {1, 2}) {
        EXPECT_EQ(dst.at(1, y), 0xFF0000AAu);
        EXPECT_EQ(dst.at(2, y), 0xFF0000AAu);
        EXPECT_EQ(dst.at(3, y), 0xFF0000BBu);
        EXPECT_EQ(dst.at(4, y), 0xFF0000BBu);
    }
    EXPECT_EQ(dst.at(5, 1), 0xDEADBEEFu);
    EXPECT_EQ(dst.at(1, 0), 0xDEADBEEFu);

    // A negative width mirrors: columns 4..7 of row 0, right to left; the
    // step past the source's last column reads outside it (0).
    Canvas mirrored(8, 1, 0xDEADBEEFu);
    EXPECT_EQ(stretchPixels(src.view(), Rect{0, 0, 2, 1}, mirrored.view(), Rect{8, 0, -4, 1}), (Rect{4, 0, 4, 1}));
    EXPECT_EQ(mirrored.at(7, 0), 0xFF0000AAu);  // (7 - 8) x 2 / -4 = 0
    EXPECT_EQ(mirrored.at(6, 0), 0xFF0000BBu);  // (6 - 8) x 2 / -4 = 1
    EXPECT_EQ(mirrored.at(5, 0), 0xFF0000BBu);
    EXPECT_EQ(mirrored.at(4, 0), 0u);           // column 2: outside the source
    EXPECT_EQ(mirrored.at(3, 0), 0xDEADBEEFu);

    // Zero sizes draw nothing; far-off rectangles are cut, not wrapped.
    EXPECT_EQ(stretchPixels(src.view(), Rect{0, 0, 0, 1}, dst.view(), Rect{0, 0, 4, 4}).w, 0);
    EXPECT_EQ(stretchPixels(src.view(), Rect{0, 0, 2, 1}, dst.view(), Rect{INT_MAX, 0, INT_MAX, 1}).w, 0);
}

TEST(ScalePicture, CopiesAtTheSameSizeAndScalesOtherwise)
{
    Canvas src(4, 2);
    for (int i = 0; i < 8; ++i) src.pixels[size_t(i)] = 0xFF000000u | uint32_t(i * 30);
    Canvas same(4, 2);
    scalePicture(src.view(), same.view());
    EXPECT_EQ(same.pixels, src.pixels);

    Canvas uniform(6, 4, 0xFF336699u);
    Canvas half(3, 2);
    scalePicture(uniform.view(), half.view());
    for (uint32_t p : half.pixels) EXPECT_EQ(p & RGB_MASK, 0x336699u);
}

}  // namespace
