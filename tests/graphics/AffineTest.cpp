/*
 * Checks AnimationInfo's rotate-and-scale path. calcAffineMatrix turns rot (degrees) and
 * scale_x/scale_y (percent) into a fixed-point matrix, where 1000 means 1.0. It also builds the
 * inverse, the corner points and a bounding rectangle centred on pos.x/pos.y. blendOnSurface2 then
 * draws the image into a canvas through that transform, sampling the nearest source pixel. These
 * tests pin the exact integer results: truncated sines, inclusive bounding sizes, clipping,
 * mirroring, and how each blending mode weighs pixels. They also cover zero scale, zero opacity,
 * and scales near the int limit.
 */
#include <gtest/gtest.h>

#include <vector>

#include "GraphicsTestUtil.h"
#include "graphics/AnimationInfo.h"

namespace {

// Checks the four entries in row order: [0][0], [0][1], [1][0], [1][1].
void expectMatrix(const int (&m)[2][2], int a, int b, int c, int d)
{
    EXPECT_EQ(m[0][0], a);
    EXPECT_EQ(m[0][1], b);
    EXPECT_EQ(m[1][0], c);
    EXPECT_EQ(m[1][1], d);
}

TEST(CalcAffineMatrix, QuarterTurnOfA100By50Cell)
{
    AnimationInfo info;
    info.pos = Rect{200, 100, 100, 50};
    info.rot = 90;
    info.scale_x = info.scale_y = 100;
    info.calcAffineMatrix();
    expectMatrix(info.mat, 0, 1000, -1000, 0);
    expectMatrix(info.inv_mat, 0, -1000, 1000, 0);
    // pos.x/pos.y is the centre. The turned cell is 50 wide and 100 tall, so x runs 200 - 25 = 175
    // to 225 and y runs 100 - 50 = 50 to 150. Both end pixels count, giving 51 by 101.
    EXPECT_EQ(info.bounding_rect, (Rect{175, 50, 51, 101}));
}

TEST(CalcAffineMatrix, EighthTurnTruncatesTheSineAndCosine)
{
    AnimationInfo info;
    info.pos = Rect{10, 10, 4, 4};
    info.rot = 45;
    info.scale_x = info.scale_y = 100;
    info.calcAffineMatrix();
    // sin 45 and cos 45 (0.7071...) are truncated to 707, not rounded.
    expectMatrix(info.mat, 707, 707, -707, 707);
    expectMatrix(info.inv_mat, 707, -707, 707, 707);
    // Corner offsets of ±2 around the centre (10, 10) land on the four points of a diamond. Their
    // span, 8 to 12, makes the 5 x 5 bounding box.
    const int corners[4][2] = {{8, 10}, {10, 12}, {12, 10}, {10, 8}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(info.corner_xy[i][0], corners[i][0]) << i;
        EXPECT_EQ(info.corner_xy[i][1], corners[i][1]) << i;
    }
    EXPECT_EQ(info.bounding_rect, (Rect{8, 8, 5, 5}));
}

// With scale_x 0 the matrix cannot be inverted. inv_mat keeps the 123 placed before the call,
// while mat still gets its zero first row.
TEST(CalcAffineMatrix, ZeroScaleLeavesTheInverseAlone)
{
    AnimationInfo info;
    info.pos = Rect{0, 0, 4, 4};
    info.scale_x = 0;
    info.scale_y = 100;
    info.inv_mat[0][0] = 123;
    info.calcAffineMatrix();
    EXPECT_EQ(info.inv_mat[0][0], 123);
    expectMatrix(info.mat, 0, 0, 0, 1000);
}

TEST(CalcAffineMatrix, DoubleScaleWithoutRotation)
{
    AnimationInfo info;
    info.pos = Rect{50, 50, 10, 6};
    info.scale_x = 200;
    info.scale_y = 50;
    info.calcAffineMatrix();
    expectMatrix(info.mat, 2000, 0, 0, 500);
    // Each inverse entry is 1000 * 1000 divided by the forward one: 2000 gives 500, and 500 gives
    // 2000.
    expectMatrix(info.inv_mat, 500, 0, 0, 2000);
    // Offsets -5..5 and -3..3 become -10..10 and -1..1.
    EXPECT_EQ(info.bounding_rect, (Rect{40, 49, 21, 3}));
}

// The affine blend of a 3x2 picture (A B C / D E F) turned a quarter.
TEST(BlendOnSurface2, QuarterTurnMovesEveryPixel)
{
    const uint32_t A = 0xFF00000A, B = 0xFF00000B, C = 0xFF00000C;
    const uint32_t D = 0xFF00000D, E = 0xFF00000E, F = 0xFF00000F;
    AnimationInfo info;
    giveImage(info, 3, 2, 1, {A, B, C, D, E, F});
    info.pos.x = 3;
    info.pos.y = 3;
    info.rot = 90;
    info.scale_x = info.scale_y = 100;
    info.calcAffineMatrix();
    // The 3 x 2 picture turned a quarter spans 3 x 3 around the centre (3, 3), from 2 to 4 on each
    // axis.
    ASSERT_EQ(info.bounding_rect, (Rect{2, 2, 3, 3}));

    Canvas canvas(7, 7);
    // The fifth argument is the opacity, where 256 is full. Only the six target pixels listed
    // below may change.
    info.blendOnSurface2(canvas.view(), 3, 3, canvas.bounds(), 256);
    Canvas expected(7, 7);
    expected.pixels[2 * 7 + 2] = C;
    expected.pixels[2 * 7 + 3] = F;
    expected.pixels[3 * 7 + 2] = B;
    expected.pixels[3 * 7 + 3] = E;
    expected.pixels[4 * 7 + 2] = A;
    expected.pixels[4 * 7 + 3] = D;
    EXPECT_EQ(canvas.pixels, expected.pixels);
    EXPECT_EQ(info.in_use, 0);
}

// A 4x4 picture whose pixel (x, y) has blue 0xYX, turned an eighth: a
// diamond of 13 pixels, each sampled without smoothing.
TEST(BlendOnSurface2, EighthTurnSamplesADiamond)
{
    AnimationInfo info;
    info.num_of_cells = 1;
    info.allocImage(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) info.image_surface->at(x, y) = 0xFF000000u | uint32_t(y << 4 | x);
    info.pos.x = 10;
    info.pos.y = 10;
    info.rot = 45;
    info.scale_x = info.scale_y = 100;
    info.calcAffineMatrix();

    Canvas canvas(21, 21);
    info.blendOnSurface2(canvas.view(), 10, 10, canvas.bounds(), 256);
    Canvas expected(21, 21);
    auto set = [&](int x, int y, uint32_t blue) { expected.pixels[y * 21 + x] = 0xFF000000u | blue; };
    set(10, 8, 0x13);
    set(9, 9, 0x22), set(10, 9, 0x22), set(11, 9, 0x22);
    set(8, 10, 0x11), set(9, 10, 0x22), set(10, 10, 0x22), set(11, 10, 0x22), set(12, 10, 0x33);
    set(9, 11, 0x22), set(10, 11, 0x22), set(11, 11, 0x22);
    set(10, 12, 0x31);
    EXPECT_EQ(canvas.pixels, expected.pixels);

    // Clipped to the right half of the diamond.
    Canvas half(21, 21);
    // The clip rectangle starts at x = 11. Columns left of it stay 0, and the rest match the
    // unclipped draw exactly.
    info.blendOnSurface2(half.view(), 10, 10, Rect{11, 0, 10, 21}, 256);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x)
            EXPECT_EQ(half.at(x, y), x >= 11 ? expected.at(x, y) : 0u) << x << "," << y;
}

TEST(BlendOnSurface2, MirroredScaleReversesTheRow)
{
    AnimationInfo info;
    giveImage(info, 3, 1, 1, {0xFF00000A, 0xFF00000B, 0xFF00000C});
    info.pos.x = 5;
    info.pos.y = 5;
    info.scale_x = -100;
    info.scale_y = 100;
    info.calcAffineMatrix();
    // scale_x -100 mirrors about the centre 5. The row still spans x 4 to 6, but A is drawn at 6
    // and C at 4.
    ASSERT_EQ(info.bounding_rect, (Rect{4, 5, 3, 1}));
    Canvas canvas(10, 10);
    info.blendOnSurface2(canvas.view(), 5, 5, canvas.bounds(), 256);
    EXPECT_EQ(canvas.at(4, 5), 0xFF00000Cu);
    EXPECT_EQ(canvas.at(5, 5), 0xFF00000Bu);
    EXPECT_EQ(canvas.at(6, 5), 0xFF00000Au);
}

// Only the normal mode copies copy-mode pixels; additive and subtractive
// weigh every pixel, unlike the plain blend.
TEST(BlendOnSurface2, CopyModeCaseOnlyInNormalBlending)
{
    struct Case { int blending_mode; uint32_t plain; uint32_t affine; };
    // In mode 0 both blends copy the pixel. In mode 1 the plain blend adds the channels (0x80 +
    // 0x10 = 0x90), while the affine blend weighs them and gives 0x8F with alpha 0. In mode 2 the
    // plain blend subtracts (0x80 - 0x10 = 0x70), while the affine blend gives 0x71.
    const Case cases[] = {
        {0, 0xFF102030, 0xFF102030},
        {1, 0xFF90A0B0, 0x008F9FAF},
        {2, 0x00706050, 0x00716151},
    };
    for (const Case& c : cases) {
        AnimationInfo info;
        info.trans_mode = AnimationInfo::TRANS_COPY;
        info.blending_mode = c.blending_mode;
        giveImage(info, 1, 1, 1, {0xFF102030});
        info.pos.x = 0;
        info.pos.y = 0;
        info.scale_x = info.scale_y = 100;
        info.calcAffineMatrix();
        Canvas plain(1, 1, 0xFF808080), affine(1, 1, 0xFF808080);
        info.blendOnSurface(plain.view(), 0, 0, plain.bounds(), 256);
        info.blendOnSurface2(affine.view(), 0, 0, affine.bounds(), 256);
        EXPECT_EQ(plain.at(0, 0), c.plain) << "mode " << c.blending_mode;
        EXPECT_EQ(affine.at(0, 0), c.affine) << "mode " << c.blending_mode;
    }
}

TEST(BlendOnSurface2, ZeroScaleOrOpacityDrawsNothing)
{
    AnimationInfo info;
    giveImage(info, 1, 1, 1, {0xFF123456});
    info.scale_x = info.scale_y = 100;
    info.calcAffineMatrix();
    Canvas canvas(2, 2);
    // Opacity 0 draws nothing in normal or additive mode. Neither does a zero scale_x at full
    // opacity, so the canvas stays all zeros.
    info.blendOnSurface2(canvas.view(), 0, 0, canvas.bounds(), 0);
    info.blending_mode = AnimationInfo::BLEND_ADD;
    info.blendOnSurface2(canvas.view(), 0, 0, canvas.bounds(), 0);
    info.scale_x = 0;
    info.blending_mode = AnimationInfo::BLEND_NORMAL;
    info.blendOnSurface2(canvas.view(), 0, 0, canvas.bounds(), 256);
    EXPECT_EQ(canvas.pixels, std::vector<uint32_t>(4, 0));
}

}  // namespace

namespace {

TEST(CalcAffineMatrix, AbsurdScaleDoesNotOverflow)
{
    AnimationInfo info;
    // The 4 x 4 picture is filled with a single opaque colour. Scales of ±2000000000 percent at 33
    // degrees must still produce a positive bounding width, and the blend must finish with in_use
    // back at 0.
    giveImage(info, 4, 4, 1, {});
    info.fill(1, 2, 3, 255);
    info.scale_x = 2000000000;
    info.scale_y = -2000000000;
    info.rot = 33;
    info.calcAffineMatrix();
    EXPECT_GT(info.bounding_rect.w, 0);
    Canvas canvas(8, 8);
    info.blendOnSurface2(canvas.view(), 4, 4, canvas.bounds(), 256);
    EXPECT_EQ(info.in_use, 0);
}

}  // namespace
