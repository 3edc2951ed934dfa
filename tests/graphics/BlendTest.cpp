/*
 * These tests check how AnimationInfo::blendOnSurface draws an image onto a target surface. One
 * table gives one pixel per case for each transparency mode, blending mode and opacity. Row tests
 * compare the vectorised inner loop with the one-pixel results and with blendNormalPixel. Other
 * tests cover clipping against the clip rectangle and the target, choosing a cell from a strip,
 * reading past the image, and AnimationInfo::doClipping. Each test builds its image with giveImage
 * or allocImage and its target with Canvas.
 */
#include <gtest/gtest.h>

#include <vector>

#include "GraphicsTestUtil.h"
#include "graphics/AnimationInfo.h"
#include "graphics/PixelOps.h"

namespace {

// One source pixel blended onto one target pixel: the result of every
// blending mode and transparency mode, worked out by hand from the 8-bit
// channel arithmetic.
struct PixelCase {
    const char* name;
    int trans_mode;
    int blending_mode;
    // Opacity, with 256 as full. Per the cases, any value above 256 acts as 256, and 0 or below
    // draws nothing.
    int alpha;
    uint32_t dst;
    uint32_t src;
    uint32_t expected;
};

// HalfAlphaFullOpacity: k=(0x80*256)>>8=128, so red=(0x20*127+0xFF*128)>>8=143=0x8F. Copy mode
// below full opacity still weights by the source's own alpha: k=(0x40*128)>>8=32, so
// red=(0x20*223+0xAB*32)>>8=49=0x31. Additive adds (s*k)>>8 to each channel and stops at 255.
// Copy-mode add and subtract work on all four bytes directly, so 0x80-0xFF clamps to 0.
const PixelCase PIXEL_CASES[] = {
    // Normal: weight k = (sa * alpha) >> 8; channel = (d(255-k) + s k) >> 8.
    {"HalfAlphaFullOpacity", 2, 0, 256, 0xFF204060, 0x80FF8000, 0x008F5F2F},
    {"HalfAlphaHalfOpacity", 2, 0, 128, 0xFF204060, 0x80FF8000, 0x00574F47},
    {"OpaqueFullOpacityCopiesWhole", 2, 0, 256, 0xFF204060, 0xFF112233, 0xFF112233},
    {"OpaqueHalfOpacity", 2, 0, 128, 0xFF204060, 0xFF112233, 0x00183049},
    {"TransparentLeavesTarget", 2, 0, 256, 0xFF204060, 0x00FFFFFF, 0xFF204060},
    {"CopyModeHoldsAlphaAt255", 3, 0, 256, 0xFF204060, 0x40ABCDEF, 0xFFABCDEF},
    {"CopyModeBelowFullBlends", 3, 0, 128, 0xFF204060, 0x40ABCDEF, 0x00315171},
    {"OpacityAboveRangeIsFull", 2, 0, 999, 0xFF204060, 0x80FF8000, 0x008F5F2F},
    // Additive.
    {"AddWeighted", 2, 1, 256, 0xFF204060, 0x80FF8000, 0x009F8060},
    {"AddSaturatesEveryChannel", 2, 1, 256, 0xFFF0F0F0, 0xFFFF20FF, 0x00FFFFFF},
    {"AddSaturatesRedBlueOnly", 2, 1, 256, 0xFF102010, 0xFFFF10FF, 0x00FF2FFF},
    {"AddCopyModeBytewiseWithAlpha", 3, 1, 256, 0x10F02030, 0xFF205060, 0xFFFF7090},
    {"AddKeyedPixelAddsNothing", 2, 1, 256, 0xFF204060, 0x00888888, 0x00204060},
    // Subtractive.
    {"SubWeightedClampsAtZero", 2, 2, 256, 0xFF204060, 0x80FF4010, 0x00002058},
    {"SubCopyModeBytewiseWithAlpha", 3, 2, 256, 0x80F02030, 0xFF205060, 0x00D00000},
    // Opacity 0 draws nothing in any mode.
    {"ZeroOpacityNormal", 2, 0, 0, 0xFF204060, 0xFF112233, 0xFF204060},
    {"ZeroOpacityCopy", 3, 0, 0, 0xFF204060, 0xFF112233, 0xFF204060},
    {"ZeroOpacityAdd", 2, 1, 0, 0xFF204060, 0xFF112233, 0xFF204060},
    {"ZeroOpacitySub", 3, 2, 0, 0xFF204060, 0xFF112233, 0xFF204060},
    {"NegativeOpacityIsZero", 2, 1, -5, 0xFF204060, 0xFF112233, 0xFF204060},
};

class BlendPixel : public ::testing::TestWithParam<PixelCase> {};

TEST_P(BlendPixel, PlainBlendGivesHandComputedPixel)
{
    const PixelCase& c = GetParam();
    AnimationInfo info;
    info.trans_mode = c.trans_mode;
    info.blending_mode = c.blending_mode;
    // Width 1, height 1, one cell, holding the source pixel. The canvas is a 1x1 target filled
    // with dst.
    giveImage(info, 1, 1, 1, {c.src});
    Canvas canvas(1, 1, c.dst);
    info.blendOnSurface(canvas.view(), 0, 0, canvas.bounds(), c.alpha);
    EXPECT_EQ(canvas.at(0, 0), c.expected) << std::hex << canvas.at(0, 0);
    // in_use must read 0 again once the blend has returned.
    EXPECT_EQ(info.in_use, 0);
}

// gtest accepts only letters, digits and underscores in parameter names, so the case names use
// that form.
INSTANTIATE_TEST_SUITE_P(Modes, BlendPixel, ::testing::ValuesIn(PIXEL_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A row long enough for the vectorised inner loop: groups of eight and four
// that are all transparent, all opaque and mixed, then a tail.
TEST(BlendRow, MixedGroupsAndTailMatchSinglePixelResults)
{
    const uint32_t P = 0x80FF8000, O = 0xFF112233, T = 0x00FFFFFF;
    // The 31 pixels are eight T and eight O, then groups of four that are mixed (P O T P), all T
    // and all O, then a tail of three.
    const std::vector<uint32_t> row = {T, T, T, T, T, T, T, T, O, O, O, O, O, O, O, O,
                                       P, O, T, P, T, T, T, T, O, O, O, O, P, O, T};
    struct Expect { int alpha; uint32_t p, o, t; };
    for (const Expect& e : {Expect{256, 0x008F5F2F, 0xFF112233, 0xFF204060},
                            Expect{128, 0x00574F47, 0x00183049, 0xFF204060}}) {
        AnimationInfo info;
        info.num_of_cells = 1;
        info.allocImage(int(row.size()), 1);
        std::copy(row.begin(), row.end(), info.image_surface->pixels());
        Canvas canvas(int(row.size()), 1, 0xFF204060);
        info.blendOnSurface(canvas.view(), 0, 0, canvas.bounds(), e.alpha);
        for (std::size_t i = 0; i < row.size(); ++i) {
            // Each kind must equal its one-pixel table result. At opacity 256, P gives
            // HalfAlphaFullOpacity. At 128, P and O give HalfAlphaHalfOpacity and
            // OpaqueHalfOpacity. A transparent pixel leaves the target as it was.
            const uint32_t want = row[i] == P ? e.p : row[i] == O ? e.o : e.t;
            EXPECT_EQ(canvas.at(int(i), 0), want) << "alpha " << e.alpha << " pixel " << i;
        }
    }
}

// Clipping of a 2x2 opaque sprite on a 4x3 target; the expected targets are
// written out pixel by pixel.
constexpr uint32_t P = 0xFF0000A1, Q = 0xFF0000A2, R = 0xFF0000B1, S = 0xFF0000B2;

struct ClipCase {
    const char* name;
    int x, y;
    // x, y, w, h in target coordinates. The case ClipBeyondTargetHeldToTarget shows it is cut to
    // the target.
    Rect clip;
    std::vector<uint32_t> expected;  // 4 x 3
};

// InnerClip traced: the sprite covers x 1..2 and y 1..2, and the clip allows only (2,1). So only Q
// lands, at index 1*4+2=6. The EndsAt and StartsAt cases check that a sprite that only touches a
// clip edge draws nothing.
const ClipCase CLIP_CASES[] = {
    {"Inside", 1, 1, {0, 0, 4, 3}, {0, 0, 0, 0, 0, P, Q, 0, 0, R, S, 0}},
    {"LeftEdge", -1, 0, {0, 0, 4, 3}, {Q, 0, 0, 0, S, 0, 0, 0, 0, 0, 0, 0}},
    {"RightEdge", 3, 0, {0, 0, 4, 3}, {0, 0, 0, P, 0, 0, 0, R, 0, 0, 0, 0}},
    {"TopEdge", 0, -1, {0, 0, 4, 3}, {R, S, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"BottomEdge", 2, 2, {0, 0, 4, 3}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, P, Q}},
    {"InnerClip", 1, 1, {2, 1, 2, 1}, {0, 0, 0, 0, 0, 0, Q, 0, 0, 0, 0, 0}},
    {"ClipBeyondTargetHeldToTarget", 3, 2, {-5, -5, 50, 50}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, P}},
    {"EndsAtClipLeftEdge", 0, 0, {2, 0, 2, 3}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"EndsAtClipTopEdge", 0, 0, {0, 2, 4, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"StartsAtClipRightEdge", 2, 0, {0, 0, 2, 3}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"OffTarget", 10, 10, {0, 0, 4, 3}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
};

class BlendClip : public ::testing::TestWithParam<ClipCase> {};

TEST_P(BlendClip, DrawsOnlyInsideClipAndTarget)
{
    const ClipCase& c = GetParam();
    AnimationInfo info;
    giveImage(info, 2, 2, 1, {P, Q, R, S});
    Canvas canvas(4, 3);
    info.blendOnSurface(canvas.view(), c.x, c.y, c.clip, 256);
    EXPECT_EQ(canvas.pixels, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Edges, BlendClip, ::testing::ValuesIn(CLIP_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BlendCells, DrawsOnlyTheCurrentCellOfAnOddCount)
{
    AnimationInfo info;
    // A 6x1 strip of three cells gives cells 2 pixels wide. Cell 2 is image columns 4 and 5, which
    // hold 0x0E and 0x0F.
    giveImage(info, 6, 1, 3, {0xFF00000A, 0xFF00000B, 0xFF00000C, 0xFF00000D, 0xFF00000E, 0xFF00000F});
    ASSERT_EQ(info.pos.w, 2);
    info.setCell(2);
    Canvas canvas(3, 1);
    info.blendOnSurface(canvas.view(), 0, 0, canvas.bounds(), 256);
    EXPECT_EQ(canvas.pixels, (std::vector<uint32_t>{0xFF00000E, 0xFF00000F, 0}));

    // Clipped on the left, the cell's second column lands at the target's edge.
    info.setCell(1);
    Canvas clipped(3, 1);
    // Cell 1 is columns 2 and 3. At x=-1, column 2 falls off the target and 0x0D lands at x 0.
    info.blendOnSurface(clipped.view(), -1, 0, clipped.bounds(), 256);
    EXPECT_EQ(clipped.pixels, (std::vector<uint32_t>{0xFF00000D, 0, 0}));
}

TEST(BlendCells, ReadingStopsAtTheEndOfTheImage)
{
    AnimationInfo info;
    giveImage(info, 2, 1, 1, {0xFF000001, 0xFF000002});
    info.pos.w = 4;  // claims more than the image holds
    info.pos.h = 3;
    Canvas canvas(4, 3);
    // Only the two stored pixels are drawn. The rest of the claimed 4x3 area stays 0.
    info.blendOnSurface(canvas.view(), 0, 0, canvas.bounds(), 256);
    EXPECT_EQ(canvas.pixels, (std::vector<uint32_t>{0xFF000001, 0xFF000002, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    info.current_cell = 5;  // a cell beyond the image draws nothing
    Canvas untouched(4, 3);
    // Cell 5 starts at column 5*4=20, past the 2-pixel image, so nothing is read.
    info.blendOnSurface(untouched.view(), 0, 0, untouched.bounds(), 256);
    EXPECT_EQ(untouched.pixels, std::vector<uint32_t>(12, 0));
}

TEST(BlendCells, NothingWithoutImageOrTarget)
{
    AnimationInfo info;
    Canvas canvas(2, 2, 0x11111111);
    info.pos = Rect{0, 0, 2, 2};
    // No image has been given yet, so the target keeps its fill.
    info.blendOnSurface(canvas.view(), 0, 0, canvas.bounds(), 256);
    EXPECT_EQ(canvas.pixels, std::vector<uint32_t>(4, 0x11111111));
    giveImage(info, 1, 1, 1, {0xFF000000});
    // With an image but an empty target view, the call still returns with in_use at 0.
    info.blendOnSurface(SurfaceView{}, 0, 0, canvas.bounds(), 256);
    EXPECT_EQ(info.in_use, 0);
}

TEST(DoClipping, IntersectsAndReportsTheOffset)
{
    Rect dst{-2, 3, 10, 4};
    Rect clipped;
    // The 10x4 rect from x -2 is cut to x 0..5 and y 3..5. clipped receives the cut-off offset (2,
    // 0) together with the remaining size 5x2. A return of 0 means something is left.
    ASSERT_EQ(AnimationInfo::doClipping(&dst, Rect{0, 0, 5, 5}, &clipped), 0);
    EXPECT_EQ(dst, (Rect{0, 3, 5, 2}));
    EXPECT_EQ(clipped, (Rect{2, 0, 5, 2}));

    Rect touching{0, 0, 5, 5};
    // A rect that ends exactly where the clip begins counts as no overlap. It returns -1 and
    // leaves dst unchanged, and a null output pointer is accepted.
    EXPECT_EQ(AnimationInfo::doClipping(&touching, Rect{5, 0, 5, 5}, nullptr), -1);
    EXPECT_EQ(touching, (Rect{0, 0, 5, 5}));
    EXPECT_EQ(AnimationInfo::doClipping(nullptr, Rect{0, 0, 5, 5}, nullptr), -1);
}

}  // namespace

namespace {

// The vectorised row loop against the one-pixel formula, over random rows
// rich in fully transparent and fully opaque pixels, at random opacities and
// row lengths (so every tail length occurs).
TEST(BlendRow, RandomRowsMatchTheOnePixelFormula)
{
    uint32_t seed = 12345;
    auto next = [&seed] {
        // A linear congruential generator with a fixed seed, so every run blends the same rows.
        seed = seed * 1664525u + 1013904223u;
        return seed;
    };
    for (int round = 0; round < 200; ++round) {
        // Widths 1..23 reach every tail length after groups of eight and four.
        const int width = 1 + int(next() % 23);
        // Every third round uses full opacity. The others use 1..256.
        const uint32_t alpha = round % 3 == 0 ? 256 : 1 + next() % 256;
        std::vector<uint32_t> src(width), dst(width), expected(width);
        for (int i = 0; i < width; ++i) {
            uint32_t s = next() & RGB_MASK;
            const uint32_t kind = next() % 4;
            // Kind 0 makes the pixel fully transparent, kind 1 fully opaque, and kinds 2 and 3
            // give it a random alpha byte.
            s |= kind == 0 ? 0u : kind == 1 ? ALPHA_MASK : (next() & ALPHA_MASK);
            src[i] = s;
            dst[i] = next();
            expected[i] = blendNormalPixel(dst[i], src[i], alpha);
        }
        AnimationInfo info;
        info.num_of_cells = 1;
        info.allocImage(width, 1);
        std::copy(src.begin(), src.end(), info.image_surface->pixels());
        Canvas canvas(width, 1);
        canvas.pixels = dst;
        info.blendOnSurface(canvas.view(), 0, 0, canvas.bounds(), int(alpha));
        ASSERT_EQ(canvas.pixels, expected) << "round " << round << " alpha " << alpha;
    }
}

}  // namespace
