#include <gtest/gtest.h>

#include <vector>

#include "GraphicsTestUtil.h"
#include "graphics/TransitionDraw.h"

namespace {

// ---- Step rectangles ----

struct StepCase {
    const char* name;
    int kind;
    int counter_ms;
    int duration_ms;
    int ratio1;
    size_t count;      // copies in the step
    size_t probe;      // which copy is checked
    EffectCopy expected;
};

class StepCopies : public ::testing::TestWithParam<StepCase> {};

TEST_P(StepCopies, MatchTheStripeArithmetic)
{
    const StepCase& c = GetParam();
    const auto copies = effectStepCopies(c.kind, c.counter_ms, c.duration_ms, 640, 480, c.ratio1, 1);
    ASSERT_EQ(copies.size(), c.count);
    const EffectCopy& got = copies[c.probe];
    EXPECT_EQ(got.dst, c.expected.dst);
    EXPECT_EQ(got.same_rect, c.expected.same_rect);
    EXPECT_EQ(got.from_new, c.expected.from_new);
    if (!got.same_rect) {
        EXPECT_EQ(got.src, c.expected.src);
    }
}

// 640x480: shutter stripes of 16 (32 at ratio 2), curtain stripes of 24.
INSTANTIATE_TEST_SUITE_P(
    Kinds, StepCopies,
    ::testing::Values(
        // g = 16 * 500 / 1000 = 8 in each of the 40 stripes.
        StepCase{"LeftShutterFirst", 2, 500, 1000, 1, 40, 0, {{0, 0, 8, 480}, {}, true, true}},
        StepCase{"LeftShutterLast", 2, 500, 1000, 1, 40, 39, {{624, 0, 8, 480}, {}, true, true}},
        // Ratio 2: s = 32, g = 16, 20 stripes.
        StepCase{"LeftShutterScaled", 2, 500, 1000, 2, 20, 1, {{32, 0, 16, 480}, {}, true, true}},
        // i = 1: 16 - 8 - 1 = 7; i = 40: 640 - 9.
        StepCase{"RightShutterFirst", 3, 500, 1000, 1, 40, 0, {{7, 0, 8, 480}, {}, true, true}},
        StepCase{"RightShutterLast", 3, 500, 1000, 1, 40, 39, {{631, 0, 8, 480}, {}, true, true}},
        // 30 bands; g = 16 * 250 / 1000 = 4.
        StepCase{"TopShutter", 4, 250, 1000, 1, 30, 2, {{0, 32, 640, 4}, {}, true, true}},
        StepCase{"BottomShutter", 5, 250, 1000, 1, 30, 0, {{0, 11, 640, 4}, {}, true, true}},
        // g = 48 * 250 / 1000 = 12; w = 12 - 576k/640: k = 2 gives 11, k = 14 gives 0
        // (kept, empty), k = 15 gives -1 (dropped): 15 copies.
        StepCase{"LeftCurtainSecondStripe", 6, 250, 1000, 1, 15, 2, {{48, 0, 11, 480}, {}, true, true}},
        StepCase{"LeftCurtainEmptyLast", 6, 250, 1000, 1, 15, 14, {{336, 0, 0, 480}, {}, true, true}},
        // g = 36; k = 0: w = 36 held to 24 at the right edge.
        StepCase{"RightCurtainCapped", 7, 750, 1000, 1, 27, 0, {{616, 0, 24, 480}, {}, true, true}},
        // g = 24; h = 24 - 576k/480: k = 1 gives 23.
        StepCase{"TopCurtain", 8, 500, 1000, 1, 21, 1, {{0, 24, 640, 23}, {}, true, true}},
        StepCase{"BottomCurtain", 9, 500, 1000, 1, 21, 1, {{0, 433, 640, 23}, {}, true, true}},
        // x = 640 * 250 / 1000 = 160.
        StepCase{"ScrollRightOld", 11, 250, 1000, 1, 2, 0, {{160, 0, 480, 480}, {0, 0, 480, 480}, false, false}},
        StepCase{"ScrollRightNew", 11, 250, 1000, 1, 2, 1, {{0, 0, 160, 480}, {479, 0, 160, 480}, false, true}},
        StepCase{"ScrollLeftOld", 12, 250, 1000, 1, 2, 0, {{0, 0, 480, 480}, {160, 0, 480, 480}, false, false}},
        StepCase{"ScrollLeftNew", 12, 250, 1000, 1, 2, 1, {{479, 0, 160, 480}, {0, 0, 160, 480}, false, true}},
        // y = 480 * 500 / 1000 = 240.
        StepCase{"ScrollDownNew", 13, 500, 1000, 1, 2, 1, {{0, 0, 640, 240}, {0, 239, 640, 240}, false, true}},
        StepCase{"ScrollUpOld", 14, 500, 1000, 1, 2, 0, {{0, 0, 640, 240}, {0, 240, 640, 240}, false, false}}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

TEST(StepCopies, NoneForAZeroDurationOrAKindWithoutStripes)
{
    EXPECT_TRUE(effectStepCopies(2, 0, 0, 640, 480, 1, 1).empty());
    EXPECT_TRUE(effectStepCopies(10, 100, 1000, 640, 480, 1, 1).empty());
    EXPECT_TRUE(effectStepCopies(16, 100, 1000, 640, 480, 1, 1).empty());
    // A transition of hours: the stripe arithmetic does not wrap.
    EXPECT_EQ(effectStepCopies(2, 1500000000, 2000000000, 640, 480, 1, 1)[0].dst, (Rect{0, 0, 12, 480}));
    EXPECT_EQ(effectStepCopies(6, 1500000000, 2000000000, 640, 480, 1, 1)[0].dst, (Rect{0, 0, 36, 480}));
    // A ratio that would make the stripe 0 pixels wide still divides safely.
    EXPECT_EQ(effectStepCopies(2, 500, 1000, 640, 480, 1, 100).size(), 640u);
}

TEST(EffectKinds, OnlyAssignedNumbersHaveADrawing)
{
    for (int kind : {0, 1, 2, 10, 15, 18, 100, 101, 102}) EXPECT_TRUE(isImplementedEffectKind(kind)) << kind;
    for (int kind : {-1, 19, 50, 99, 103, 255}) EXPECT_FALSE(isImplementedEffectKind(kind)) << kind;
}

// ---- Whole steps drawn onto a screen ----

// Old picture: one colour; new picture: every pixel distinct.
struct StepScreens {
    Canvas old_picture{64, 48, 0x00111111};
    Canvas new_picture{64, 48};
    Canvas screen{64, 48, 0x00111111};
    StepScreens()
    {
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) new_picture.pixels[size_t(y) * 64 + x] = uint32_t(0x00100000 | (y << 8) | x);
    }
    void step(int kind, int counter, int duration, Rect box = Rect{0, 0, 64, 48})
    {
        for (const EffectCopy& copy : effectStepCopies(kind, counter, duration, 64, 48, 1, 1)) {
            Canvas& from = copy.from_new ? new_picture : old_picture;
            drawEffect(screen.view(), copy.dst, copy.same_rect ? nullptr : &copy.src, from.view(), box);
        }
    }
    uint32_t newAt(int x, int y) const { return new_picture.at(x, y); }
};

TEST(DrawnSteps, RightShutterLeavesTheStripeBoundaryUntilTheEnd)
{
    StepScreens s;
    s.step(3, 0, 1000);  // start: g = 0, nothing drawn
    EXPECT_EQ(s.screen.at(0, 0), 0x00111111u);
    s.step(3, 500, 1000);  // middle: columns 7..14 of the first stripe
    EXPECT_EQ(s.screen.at(6, 5), 0x00111111u);
    EXPECT_EQ(s.screen.at(7, 5), s.newAt(7, 5));
    EXPECT_EQ(s.screen.at(14, 5), s.newAt(14, 5));
    EXPECT_EQ(s.screen.at(15, 5), 0x00111111u);
    s.step(3, 999, 1000);  // g = 15: columns 0..14; column 15 stays old
    EXPECT_EQ(s.screen.at(0, 5), s.newAt(0, 5));
    EXPECT_EQ(s.screen.at(15, 5), 0x00111111u);
    EXPECT_EQ(s.screen.at(63, 5), 0x00111111u);
}

TEST(DrawnSteps, ScrollLeftMovesTheOldPictureAndShowsTheNewOneAtTheRight)
{
    StepScreens s;
    s.old_picture.pixels[size_t(10) * 64 + 20] = 0x00ABCDEF;
    s.step(12, 250, 1000);  // x = 16: old column 20 moves to 4; new 0..15 at 47..62
    EXPECT_EQ(s.screen.at(4, 10), 0x00ABCDEFu);
    EXPECT_EQ(s.screen.at(47, 10), s.newAt(0, 10));
    EXPECT_EQ(s.screen.at(62, 10), s.newAt(15, 10));
    EXPECT_EQ(s.screen.at(63, 10), 0x00111111u);  // the last column is never written
}

TEST(DrawnSteps, ScrollDownAtTheEnd)
{
    StepScreens s;
    s.step(13, 999, 1000);  // y = 47: new rows 0..46 at 0..46, old row 0 at 47
    EXPECT_EQ(s.screen.at(3, 0), s.newAt(3, 0));
    EXPECT_EQ(s.screen.at(3, 46), s.newAt(3, 46));
    EXPECT_EQ(s.screen.at(3, 47), 0x00111111u);
}

TEST(DrawnSteps, TheDirtyBoxCutsSourceAndDestinationTogether)
{
    StepScreens s;
    // Scroll right, x = 32: new columns 31..62 go to 0..31; the box keeps
    // screen columns 10..19 only, which must show new columns 41..50.
    s.step(11, 500, 1000, Rect{10, 0, 10, 48});
    EXPECT_EQ(s.screen.at(9, 0), 0x00111111u);
    EXPECT_EQ(s.screen.at(10, 0), s.newAt(41, 0));
    EXPECT_EQ(s.screen.at(19, 7), s.newAt(50, 7));
    EXPECT_EQ(s.screen.at(20, 0), 0x00111111u);
}

TEST(DrawEffect, RectanglesOutsideEitherSurfaceAreCut)
{
    Canvas src(4, 4, 0x00000001);
    Canvas dst(4, 4, 0);
    src.pixels[0] = 0x00000042;
    const Rect big{-2, -2, 10, 10};
    drawEffect(dst.view(), big, nullptr, src.view(), big);
    EXPECT_EQ(dst.at(0, 0), 0x00000042u);
    EXPECT_EQ(dst.at(3, 3), 0x00000001u);
    // A source reaching left of its surface: only the columns it has.
    Canvas dst2(4, 1, 0);
    Canvas src2(4, 1);
    src2.pixels = {1, 2, 3, 4};
    const Rect from{-2, 0, 4, 1};
    drawEffect(dst2.view(), Rect{0, 0, 4, 1}, &from, src2.view(), Rect{0, 0, 4, 1});
    EXPECT_EQ(dst2.pixels, (std::vector<uint32_t>{0, 0, 1, 2}));
}

// ---- One whole step per kind ----

struct KindCase {
    const char* name;
    int kind;
    int amplitude;
    int counter_ms;
    int duration_ms;
    int x, y;
    uint32_t expected;
    int random_x = 0, random_y = 0;
};

class WholeSteps : public ::testing::TestWithParam<KindCase> {};

// Old picture 0x00111111 everywhere; the new pixel at (x, y) is 0x00100000 | y << 8 | x.
TEST_P(WholeSteps, DrawTheKindsArithmetic)
{
    const KindCase& c = GetParam();
    StepScreens s;
    EffectStep step;
    step.kind = c.kind;
    step.amplitude = c.amplitude;
    step.counter_ms = c.counter_ms;
    step.duration_ms = c.duration_ms;
    step.box = Rect{0, 0, 64, 48};
    step.random_x = c.random_x;
    step.random_y = c.random_y;
    drawEffectStep(step, EffectSurfaces{s.old_picture.view(), s.new_picture.view(), s.screen.view(), nullptr});
    EXPECT_EQ(s.screen.at(c.x, c.y), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, WholeSteps,
    ::testing::Values(
        // Nothing drawn: none, instant, and any kind with no duration.
        KindCase{"NoneDrawsNothing", 0, 0, 500, 1000, 0, 0, 0x00111111},
        KindCase{"InstantDrawsNothing", 1, 0, 500, 1000, 0, 0, 0x00111111},
        KindCase{"NoDurationDrawsNothing", 10, 0, 0, 0, 0, 0, 0x00111111},
        KindCase{"ShutterMiddleNew", 2, 0, 500, 1000, 7, 0, 0x00100007},
        KindCase{"ShutterMiddleOld", 2, 0, 500, 1000, 8, 0, 0x00111111},
        // value 128: red (127*0x11 + 128*0x10) >> 8 = 0x10, green and blue (127*0x11) >> 8 = 8.
        KindCase{"CrossfadeMiddle", 10, 0, 500, 1000, 0, 0, 0x00100808},
        KindCase{"CrossfadeStart", 10, 0, 0, 1000, 0, 0, 0x00101010},
        KindCase{"UnassignedKindCrossfades", 50, 0, 500, 1000, 0, 0, 0x00100808},
        // No mask: the value byte is the weight; the soft fade's 256 is 0 again.
        KindCase{"MaskFadeWithoutMask", 15, 0, 500, 1000, 0, 0, 0x00100808},
        KindCase{"SoftFadeWithoutMaskMiddle", 18, 0, 500, 1000, 0, 0, 0x00101010},
        // Mosaic in at 500/1000: level 3, 20-pixel blocks; bands 28..47, 8..27, 0..7.
        KindCase{"MosaicInMiddle", 17, 0, 500, 1000, 5, 5, 0x00100700},
        KindCase{"MosaicInBlockEdge", 17, 0, 500, 1000, 39, 27, 0x00101B14},
        KindCase{"MosaicOutStart", 16, 0, 0, 1000, 5, 5, 0x00111111},
        // a = 2, 50 of 400 ms: q = 21.
        KindCase{"VerticalQuakeClearsAbove", 100, 2, 50, 400, 3, 20, 0xFF000000},
        KindCase{"VerticalQuakeShifted", 100, 2, 50, 400, 3, 21, 0x00100003},
        KindCase{"HorizontalQuakeKeepsTheLeft", 101, 2, 50, 400, 20, 4, 0x00111111},
        KindCase{"HorizontalQuakeShifted", 101, 2, 50, 400, 21, 4, 0x00100400},
        // a = 3, rx 1, ry -1: the new picture at (6, -6).
        KindCase{"RandomQuakeShifted", 102, 3, 10, 400, 6, 0, 0x00100600, 1, -1},
        KindCase{"RandomQuakeClears", 102, 3, 10, 400, 0, 0, 0xFF000000, 1, -1},
        KindCase{"RandomQuakeBottomRight", 102, 3, 10, 400, 63, 41, 0x00102F39, 1, -1},
        // A shift beyond the screen leaves it black, without overflowing.
        KindCase{"RandomQuakeHugeAmplitude", 102, 2000000000, 10, 400, 63, 47, 0xFF000000, 1, 1}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

// Mosaic out pixelates the old picture, ever coarser: given a varied old
// picture (the test's new one passed as old), each block shows the old
// pixel at its bottom-left corner.
TEST(WholeSteps, MosaicOutCoarsensTheOldPicture)
{
    struct MosaicCase {
        int counter_ms;
        int x, y;
        uint32_t expected;
    };
    const MosaicCase cases[] = {
        // Start, level 5 (5-pixel blocks): rows 3..7 and columns 5..9 take (5, 7).
        {0, 5, 5, 0x00100705},
        // 500 of 1000, level 2 (40-pixel blocks): the top band is rows 0..7.
        {500, 5, 5, 0x00100700},
        {500, 45, 20, 0x00102F28},
    };
    for (const MosaicCase& c : cases) {
        SCOPED_TRACE(c.counter_ms);
        StepScreens s;
        EffectStep step;
        step.kind = 16;
        step.counter_ms = c.counter_ms;
        step.duration_ms = 1000;
        step.box = Rect{0, 0, 64, 48};
        drawEffectStep(step, EffectSurfaces{s.new_picture.view(), s.old_picture.view(), s.screen.view(), nullptr});
        EXPECT_EQ(s.screen.at(c.x, c.y), c.expected);
    }
}

TEST(WholeSteps, DrawingsStayInsideTheDirtyBox)
{
    for (int kind : {2, 3, 6, 7, 10, 11, 14, 15, 18, 100, 101, 102}) {
        StepScreens s;
        EffectStep step;
        step.kind = kind;
        step.amplitude = 1;
        step.counter_ms = 500;
        step.duration_ms = 1000;
        step.box = Rect{16, 8, 16, 16};
        drawEffectStep(step, EffectSurfaces{s.old_picture.view(), s.new_picture.view(), s.screen.view(), nullptr});
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                const bool inside = x >= 16 && x < 32 && y >= 8 && y < 24;
                if (!inside) {
                    ASSERT_EQ(s.screen.at(x, y), 0x00111111u) << kind << " at " << x << "," << y;
                }
            }
    }
}

// ---- Mask blend ----

TEST(AlphaMaskBlend, UniformWeightsFollowTheValueByte)
{
    Canvas old_picture(1, 1, 0xFFFF0000);
    Canvas new_picture(1, 1, 0xFF0000FF);
    Canvas dst(1, 1);
    struct Case {
        int value;
        uint32_t expected;
    };
    // w = 128: red (127 * 255) >> 8 = 126, blue (128 * 255) >> 8 = 127.
    // w = 0: red (255 * 255) >> 8 = 254. 256 & 0xFF = 0: the old picture.
    for (const Case& c : {Case{128, 0x007E007F}, Case{0, 0x00FE0000}, Case{256, 0x00FE0000}, Case{255, 0x000000FE}}) {
        alphaMaskBlend(nullptr, MASK_BLEND_UNIFORM, c.value, dst.bounds(), old_picture.view(), new_picture.view(),
                       dst.view());
        EXPECT_EQ(dst.at(0, 0), c.expected) << c.value;
    }
}

TEST(AlphaMaskBlend, HardAndSoftMasksWeighEachPixelByTheMask)
{
    // Mask blue values 99, 100, 10, 255 (other channels must be ignored).
    Canvas mask(4, 1);
    mask.pixels = {0xFFAB0063, 0x00000064, 0x0012340A, 0x000000FF};
    Canvas old_picture(4, 1, 0x00000000);
    Canvas new_picture(4, 1, 0x00FFFFFF);
    Canvas dst(4, 1);
    const SurfaceView mask_view = mask.view();
    // Hard at 100: m 99 -> 255 (255*255 >> 8 = 254), m 100 -> 0.
    alphaMaskBlend(&mask_view, MASK_BLEND_HARD, 100, dst.bounds(), old_picture.view(), new_picture.view(), dst.view());
    EXPECT_EQ(dst.pixels, (std::vector<uint32_t>{0x00FEFEFE, 0, 0x00FEFEFE, 0}));
    // Soft at 200: w = 101, 100, 190, 0 -> (w * 255) >> 8 = 100, 99, 189, 0.
    alphaMaskBlend(&mask_view, MASK_BLEND_SOFT, 200, dst.bounds(), old_picture.view(), new_picture.view(), dst.view());
    EXPECT_EQ(dst.pixels, (std::vector<uint32_t>{0x00646464, 0x00636363, 0x00BDBDBD, 0}));
    // Soft at 400: weights 301, 300, 390 held at 255; m 255 -> 145, (145 * 255) >> 8 = 144.
    alphaMaskBlend(&mask_view, MASK_BLEND_SOFT, 400, dst.bounds(), old_picture.view(), new_picture.view(), dst.view());
    EXPECT_EQ(dst.pixels, (std::vector<uint32_t>{0x00FEFEFE, 0x00FEFEFE, 0x00FEFEFE, 0x00909090}));
    // A mask pixel of 255 starts to move only once the value passes 255.
    EXPECT_EQ(maskWeight(MASK_BLEND_SOFT, 255, 255), 0u);
    EXPECT_EQ(maskWeight(MASK_BLEND_SOFT, 256, 255), 1u);
    alphaMaskBlend(&mask_view, MASK_BLEND_SOFT, 257, dst.bounds(), old_picture.view(), new_picture.view(), dst.view());
    EXPECT_EQ(dst.at(3, 0), 0x00010101u);  // w = 2: (2 * 255) >> 8 = 1
}

TEST(AlphaMaskBlend, WithoutAMaskTheValueByteIsTheWeight)
{
    Canvas old_picture(2, 1, 0);
    Canvas new_picture(2, 1, 0x00FFFFFF);
    Canvas dst(2, 1);
    // 300 & 0xFF = 44: (44 * 255) >> 8 = 43. So a soft fade running to 512 fades twice.
    alphaMaskBlend(nullptr, MASK_BLEND_SOFT, 300, dst.bounds(), old_picture.view(), new_picture.view(), dst.view());
    EXPECT_EQ(dst.at(1, 0), 0x002B2B2Bu);
}

TEST(AlphaMaskBlend, TheMaskTilesTheScreenAndTheClipIsKept)
{
    // 2x2 mask: (0,0) 0, (1,0) 255, (0,1) 255, (1,1) 0; hard at 128 reveals where it is 0.
    Canvas mask(2, 2);
    mask.pixels = {0, 255, 255, 0};
    Canvas old_picture(7, 3, 0x00000010);
    Canvas new_picture(7, 3, 0x00FFFFFF);
    Canvas dst(7, 3, 0x12345678);
    const SurfaceView mask_view = mask.view();
    alphaMaskBlend(&mask_view, MASK_BLEND_HARD, 128, Rect{1, 0, 5, 3}, old_picture.view(), new_picture.view(),
                   dst.view());
    EXPECT_EQ(dst.at(0, 0), 0x12345678u);  // outside the clip
    EXPECT_EQ(dst.at(6, 2), 0x12345678u);
    EXPECT_EQ(dst.at(2, 0), 0x00FEFEFEu);  // mask (0,0)
    EXPECT_EQ(dst.at(3, 0), 0x0000000Fu);  // mask (1,0): old, (255 * 16) >> 8 = 15
    EXPECT_EQ(dst.at(3, 1), 0x00FEFEFEu);  // mask (1,1)
    EXPECT_EQ(dst.at(5, 2), 0x0000000Fu);  // mask (1,0) again, two tiles down
}

// The vector path against the one-pixel formula on rows with odd lengths,
// odd starts and a mask narrower than the row.
TEST(AlphaMaskBlend, EveryPathAgreesWithThePixelFormula)
{
    const int w = 37, h = 3;
    Canvas old_picture(w, h), new_picture(w, h), mask(11, 2), dst(w, h);
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (auto& p : old_picture.pixels) p = next();
    for (auto& p : new_picture.pixels) p = next();
    for (auto& p : mask.pixels) p = next();
    const SurfaceView mask_view = mask.view();
    const Rect clip{3, 0, 33, 3};
    for (MaskBlendKind kind : {MASK_BLEND_UNIFORM, MASK_BLEND_HARD, MASK_BLEND_SOFT}) {
        for (int value : {0, 77, 255, 256, 400, 512}) {
            alphaMaskBlend(&mask_view, kind, value, clip, old_picture.view(), new_picture.view(), dst.view());
            for (int y = 0; y < h; ++y)
                for (int x = clip.x; x < clip.x + clip.w; ++x) {
                    const uint32_t weight = kind == MASK_BLEND_UNIFORM
                                                ? uint32_t(value & 0xFF)
                                                : maskWeight(kind, value, int(mask.at(x % 11, y % 2) & 0xFF));
                    ASSERT_EQ(dst.at(x, y), maskBlendPixel(old_picture.at(x, y), new_picture.at(x, y), weight))
                        << kind << " " << value << " at " << x << "," << y;
                }
        }
    }
}

// ---- Mosaic ----

TEST(Mosaic, BlocksAreTakenFromTheBottomLeft)
{
    // 810 x 600 at level 1 (80-pixel blocks): bands 520..599, ..., 40..119 and a
    // top band 0..39; columns ..., 720..799 and a right block 800..809.
    Canvas src(810, 600), dst(810, 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 810; ++x) src.pixels[size_t(y) * 810 + x] = uint32_t((y << 12) | x);
    generateMosaic(src.view(), dst.view(), 1);
    EXPECT_EQ(dst.at(0, 0), src.at(0, 39));
    EXPECT_EQ(dst.at(79, 39), src.at(0, 39));
    EXPECT_EQ(dst.at(80, 0), src.at(80, 39));
    EXPECT_EQ(dst.at(0, 40), src.at(0, 119));
    EXPECT_EQ(dst.at(799, 599), src.at(720, 599));
    EXPECT_EQ(dst.at(809, 520), src.at(800, 599));
    EXPECT_EQ(dst.at(809, 519), src.at(800, 519));
}

TEST(Mosaic, BlockSizesPerLevel)
{
    EXPECT_EQ(mosaicBlockSize(0), 160);
    EXPECT_EQ(mosaicBlockSize(3), 20);
    EXPECT_EQ(mosaicBlockSize(5), 5);
    EXPECT_EQ(mosaicBlockSize(9), 5);
    EXPECT_EQ(mosaicBlockSize(-3), 160);
    // Level 5 on a small picture: 5x5 blocks, sampled at their bottom-left.
    Canvas src(7, 7), dst(7, 7);
    for (size_t i = 0; i < src.pixels.size(); ++i) src.pixels[i] = uint32_t(i);
    generateMosaic(src.view(), dst.view(), 5);
    EXPECT_EQ(dst.at(0, 0), src.at(0, 1));  // top band rows 0..1
    EXPECT_EQ(dst.at(6, 6), src.at(5, 6));
}

// ---- Quake ----

TEST(QuakeOffset, ADampedSineOfAmplitudePeriods)
{
    struct Case {
        int amplitude, counter, duration, ratio1;
        int expected;
    };
    // a = 2, d = 400: sin(4 pi c / 400) * 12 * 2 * (400 - c) / 400.
    for (const Case& c : {Case{2, 0, 400, 1, 0},
                          Case{2, 25, 400, 1, 15},    // 0.7071 * 22.5 = 15.9
                          Case{2, 50, 400, 1, 21},    // 1 * 21
                          Case{2, 100, 400, 1, 0},    // sin(pi) ~ 1e-16
                          Case{2, 150, 400, 1, -15},  // -1 * 15
                          Case{2, 50, 400, 2, 42},    // doubled screen
                          Case{2, 50, 0, 1, 0}}) {    // no duration, no movement
        EXPECT_EQ(quakeOffset(c.amplitude, c.counter, c.duration, c.ratio1, 1), c.expected)
            << c.amplitude << " " << c.counter << " " << c.duration;
    }
}

TEST(FillRect, StaysInsideTheSurface)
{
    Canvas c(3, 2, 7);
    fillRect(c.view(), Rect{1, -1, 5, 2}, 0xFF000000);
    EXPECT_EQ(c.pixels, (std::vector<uint32_t>{7, 0xFF000000, 0xFF000000, 7, 7, 7}));
}

}  // namespace
