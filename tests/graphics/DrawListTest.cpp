// Planned composition: the opaque part of a picture (ImageBuffer::opaqueRect),
// where a blend leaves pixels that do not depend on the target
// (AnimationInfo::coverRect), and DrawList, which leaves out what such a
// part covers: its result must be the one of drawing every layer in full.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GraphicsTestUtil.h"
#include "graphics/BlendRows.h"
#include "graphics/DrawList.h"
#include "graphics/PixelOps.h"

namespace {

// An image from rows of characters: '#' opaque, '+' half transparent, '.'
// transparent.
std::unique_ptr<ImageBuffer> imageFrom(const std::vector<std::string>& rows)
{
    auto image = ImageBuffer::create(int(rows[0].size()), int(rows.size()));
    for (int y = 0; y < image->height(); ++y)
        for (int x = 0; x < image->width(); ++x) {
            const char c = rows[y][x];
            image->at(x, y) = (c == '#' ? 0xFF000000u : c == '+' ? 0x80000000u : 0u) | 0x123456u;
        }
    return image;
}

struct OpaqueCase {
    const char* name;
    std::vector<std::string> rows;
    Rect region;
    Rect expected;
};

const OpaqueCase OPAQUE_CASES[] = {
    {"WholeImage", {"###", "###"}, {0, 0, 3, 2}, {0, 0, 3, 2}},
    {"SoftEdgeAroundABody",
     {"+++++", "+###+", "+###+", "+###+", "+++++"},
     {0, 0, 5, 5},
     {1, 1, 3, 3}},
    {"TransparentCentreHasNone", {"###", "#.#", "###"}, {0, 0, 3, 3}, {0, 0, 0, 0}},
    {"HalfTransparentCentreHasNone", {"###", "#+#", "###"}, {0, 0, 3, 3}, {0, 0, 0, 0}},
    // Growth stops at the first line that is not wholly opaque.
    {"StopsAtALineWithOneHole", {"#####", "#####", "##.##"}, {0, 0, 5, 3}, {0, 0, 5, 2}},
    {"StopsAtAColumnWithOneHole", {"####.", "#####", "#####"}, {0, 0, 5, 3}, {0, 0, 4, 3}},
    // A cell of a strip: the neighbouring cell is never part of the answer.
    {"StaysInsideItsCell", {"##|##", "##|##"}, {3, 0, 2, 2}, {3, 0, 2, 2}},
    {"RegionCutToTheImage", {"####", "####"}, {2, -5, 10, 10}, {2, 0, 2, 2}},
    {"RegionOutsideTheImage", {"##", "##"}, {5, 5, 2, 2}, {0, 0, 0, 0}},
};

class OpaqueRect : public ::testing::TestWithParam<OpaqueCase> {};

TEST_P(OpaqueRect, IsOpaqueThroughoutAndStopsWhereOpacityDoes)
{
    const OpaqueCase& c = GetParam();
    std::vector<std::string> rows = c.rows;
    for (std::string& row : rows)
        for (char& ch : row)
            if (ch == '|') ch = '.';
    const auto image = imageFrom(rows);
    const Rect found = image->opaqueRect(c.region);
    EXPECT_EQ(found, c.expected);
    for (int y = found.y; y < found.y + found.h; ++y)
        for (int x = found.x; x < found.x + found.w; ++x) {
            EXPECT_EQ(image->at(x, y) >> 24, 0xFFu) << x << "," << y;
            EXPECT_TRUE(x >= c.region.x && x < c.region.x + c.region.w && y >= c.region.y &&
                        y < c.region.y + c.region.h)
                << x << "," << y;
        }
    // Asked again, from the kept answer.
    EXPECT_EQ(image->opaqueRect(c.region), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Shapes, OpaqueRect, ::testing::ValuesIn(OPAQUE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A pixel written after an answer was given is seen by the next question,
// whichever way to the pixels the writer took.
TEST(OpaqueRect, WritesAfterAnAnswerAreSeen)
{
    struct Writer {
        const char* way;
        void (*punch)(ImageBuffer& image);
    } writers[] = {
        {"at", [](ImageBuffer& image) { image.at(2, 0) = 0; }},
        {"pixels", [](ImageBuffer& image) { image.pixels()[2] = 0; }},
        {"view", [](ImageBuffer& image) { image.view().at(2, 0) = 0; }},
    };
    for (const Writer& writer : writers) {
        const auto image = imageFrom({"#####", "#####", "#####"});
        ASSERT_EQ(image->opaqueRect(Rect{0, 0, 5, 3}), (Rect{0, 0, 5, 3})) << writer.way;
        writer.punch(*image);
        EXPECT_EQ(image->opaqueRect(Rect{0, 0, 5, 3}), (Rect{0, 1, 5, 2})) << writer.way;
    }
}

// ---- coverRect ----

struct CoverCase {
    const char* name;
    int trans_mode;
    int blending_mode;
    int alpha;
    int cell;
    Rect expected;  // at (10, 20)
};

// A strip of two 4x3 cells: cell 0 opaque in its middle two columns only,
// cell 1 opaque throughout.
const CoverCase COVER_CASES[] = {
    {"AlphaPictureCoversItsOpaquePart", AnimationInfo::TRANS_ALPHA, AnimationInfo::BLEND_NORMAL, 256, 0,
     {11, 20, 2, 3}},
    {"OtherCellOtherPart", AnimationInfo::TRANS_ALPHA, AnimationInfo::BLEND_NORMAL, 256, 1, {10, 20, 4, 3}},
    {"CopyModeCoversTheWholeCell", AnimationInfo::TRANS_COPY, AnimationInfo::BLEND_NORMAL, 256, 0,
     {10, 20, 4, 3}},
    {"OpacityAboveRangeIsFull", AnimationInfo::TRANS_ALPHA, AnimationInfo::BLEND_NORMAL, 999, 0, {11, 20, 2, 3}},
    {"BelowFullOpacityMixes", AnimationInfo::TRANS_COPY, AnimationInfo::BLEND_NORMAL, 255, 0, {0, 0, 0, 0}},
    {"AdditiveAddsToTheTarget", AnimationInfo::TRANS_COPY, AnimationInfo::BLEND_ADD, 256, 0, {0, 0, 0, 0}},
    {"SubtractiveTakesFromIt", AnimationInfo::TRANS_COPY, AnimationInfo::BLEND_SUB, 256, 0, {0, 0, 0, 0}},
    {"CellPastTheImage", AnimationInfo::TRANS_COPY, AnimationInfo::BLEND_NORMAL, 256, 2, {0, 0, 0, 0}},
};

class CoverRect : public ::testing::TestWithParam<CoverCase> {};

TEST_P(CoverRect, OnlyWherePixelsAreStoredWhole)
{
    const CoverCase& c = GetParam();
    AnimationInfo info;
    info.trans_mode = c.trans_mode;
    info.blending_mode = c.blending_mode;
    const uint32_t H = 0x80102030, O = 0xFF102030;
    giveImage(info, 8, 3, 2, {H, O, O, H, O, O, O, O,  //
                              H, O, O, H, O, O, O, O,  //
                              H, O, O, H, O, O, O, O});
    info.pos.w = 4;
    info.pos.h = 3;
    info.current_cell = c.cell;
    EXPECT_EQ(info.coverRect(10, 20, c.alpha), c.expected);

    // Where it covers, drawing it leaves the same pixels whatever was
    // below.
    if (c.expected.w > 0) {
        Canvas black(30, 30, 0xFF000000), white(30, 30, 0xFFFFFFFF);
        info.blendOnSurface(black.view(), 10, 20, black.bounds(), c.alpha);
        info.blendOnSurface(white.view(), 10, 20, white.bounds(), c.alpha);
        for (int y = c.expected.y; y < c.expected.y + c.expected.h; ++y)
            for (int x = c.expected.x; x < c.expected.x + c.expected.w; ++x)
                EXPECT_EQ(black.at(x, y), white.at(x, y)) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, CoverRect, ::testing::ValuesIn(COVER_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CoverRect, FarOffTheTargetCoversNothing)
{
    AnimationInfo info;
    info.trans_mode = AnimationInfo::TRANS_COPY;
    giveImage(info, 4, 4, 1, {});
    EXPECT_EQ(info.coverRect(INT32_MAX - 2, 0, 256), (Rect{}));
    EXPECT_EQ(info.coverRect(0, INT32_MIN, 256), (Rect{0, INT32_MIN, 4, 4}));
}

// ---- DrawList ----

// A pseudo-random source that every run repeats.
struct Random {
    uint32_t seed;
    uint32_t next()
    {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    }
    int below(int n) { return int(next() % uint32_t(n)); }
};

// A picture whose cells have an opaque body (somewhere off centre at
// times), a soft or hard edge and transparent pixels around.
void randomPicture(AnimationInfo& info, Random& random)
{
    const int w = 3 + random.below(14), h = 3 + random.below(14), cells = 1 + random.below(3);
    info.num_of_cells = cells;
    info.allocImage(w * cells, h);
    info.pos.w = w;
    info.pos.h = h;
    info.current_cell = random.below(cells + 1);  // at times one past the strip
    info.trans_mode = random.below(4) == 0 ? AnimationInfo::TRANS_COPY : AnimationInfo::TRANS_ALPHA;
    const int kind = random.below(8);
    info.blending_mode = kind == 0 ? AnimationInfo::BLEND_ADD : kind == 1 ? AnimationInfo::BLEND_SUB
                                                                          : AnimationInfo::BLEND_NORMAL;
    const int edge = random.below(3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * cells; ++x) {
            const int cx = x % w;
            const int inset = std::min(std::min(cx, w - 1 - cx), std::min(y, h - 1 - y));
            uint32_t alpha = inset >= edge ? 0xFFu : inset == 0 ? 0u : 0x40u * uint32_t(inset);
            if (random.below(40) == 0) alpha = random.next() & 0xFF;  // a stray hole or speck
            info.image_surface->at(x, y) = (alpha << 24) | (random.next() & RGB_MASK);
        }
    if (random.below(6) == 0) {
        info.use_affine = true;
        info.pos.x = random.below(40);
        info.pos.y = random.below(30);
        info.scale_x = 50 + random.below(150);
        info.scale_y = 50 + random.below(150);
        info.rot = random.below(360);
        info.calcAffineMatrix();
    }
}

// A pixelwise step: the colour bytes inverted, as the nega effect does.
void invertIn(const SurfaceView& target, const Rect& clip)
{
    for (int y = clip.y; y < clip.y + clip.h; ++y)
        for (int x = clip.x; x < clip.x + clip.w; ++x) target.at(x, y) ^= RGB_MASK;
}

// Random scenes of pictures (plain and affine, copy and alpha, every
// blending mode, opacities full and not, partly off the target) and
// pixelwise steps between them, drawn with what is covered left out and
// drawn layer by layer in full: the same pixels, in any area.
TEST(DrawList, LeavingOutWhatIsCoveredChangesNoPixel)
{
    Random random{2024};
    for (int round = 0; round < 300; ++round) {
        const int count = 1 + random.below(12);
        std::vector<AnimationInfo> pictures(count);
        std::vector<int> xs(count), ys(count), alphas(count), step_after(count);
        DrawList list;
        for (int i = 0; i < count; ++i) {
            randomPicture(pictures[i], random);
            xs[i] = random.below(50) - 10;
            ys[i] = random.below(40) - 10;
            alphas[i] = random.below(3) == 0 ? 1 + random.below(255) : 256;
            step_after[i] = random.below(8) == 0;
        }
        Canvas target(40, 30);
        for (uint32_t& p : target.pixels) p = random.next();
        Canvas expected = target;
        const Rect area = random.below(3) == 0 ? target.bounds()
                                               : Rect{random.below(30), random.below(20), 1 + random.below(30),
                                                      1 + random.below(20)};
        Rect cut = area;
        AnimationInfo::doClipping(&cut, expected.bounds(), nullptr);
        const SurfaceView view = target.view();
        for (int i = 0; i < count; ++i) {
            AnimationInfo& p = pictures[i];
            list.addPicture(p, xs[i], ys[i], alphas[i], p.use_affine);
            if (p.use_affine)
                p.blendOnSurface2(expected.view(), xs[i], ys[i], area, alphas[i]);
            else
                p.blendOnSurface(expected.view(), xs[i], ys[i], area, alphas[i]);
            if (step_after[i]) {
                list.addAreaStep([view](const Rect& clip) { invertIn(view, clip); }, DrawList::Reach::PIXELWISE);
                invertIn(expected.view(), cut);
            }
        }
        list.draw(view, area);
        ASSERT_EQ(target.pixels, expected.pixels) << "round " << round;
    }
}

// A step that may read any pixel sees everything before it drawn in full,
// also under a picture drawn after it that covers the place.
TEST(DrawList, WholeAreaStepSeesEverythingBelowItDrawn)
{
    AnimationInfo below, cover;
    below.trans_mode = cover.trans_mode = AnimationInfo::TRANS_COPY;
    giveImage(below, 2, 2, 1, {0xFF0000AA, 0xFF0000AA, 0xFF0000AA, 0xFF0000AA});
    giveImage(cover, 4, 4, 1, {});
    std::fill_n(cover.image_surface->pixels(), 16, 0xFF00BB00u);

    Canvas target(4, 4, 0x11111111);
    std::vector<uint32_t> seen;
    DrawList list;
    list.addPicture(below, 1, 1, 256, false);
    list.addAreaStep([&seen, &target](const Rect&) { seen = target.pixels; }, DrawList::Reach::WHOLE_AREA);
    list.addPicture(cover, 0, 0, 256, false);
    list.draw(target.view(), target.bounds());

    EXPECT_EQ(seen[1 * 4 + 1], 0xFF0000AAu);
    EXPECT_EQ(seen[2 * 4 + 2], 0xFF0000AAu);
    EXPECT_EQ(seen[0], 0x11111111u);
    EXPECT_EQ(target.pixels, std::vector<uint32_t>(16, 0xFF00BB00u));
}

// Copy mode at full opacity, in rows of every length the vector loop and
// its tail can meet: every pixel stored with alpha 255.
TEST(CopyRowOpaque, EveryLengthSetsAlphaOnEveryPixel)
{
    Random random{7};
    for (int width = 0; width <= 23; ++width) {
        std::vector<uint32_t> src(width), dst(width + 1, 0x5A5A5A5A), expected(width + 1, 0x5A5A5A5A);
        for (int i = 0; i < width; ++i) {
            src[i] = random.next() ^ (random.next() << 8);
            expected[i] = src[i] | ALPHA_MASK;
        }
        copyRowOpaque(dst.data(), src.data(), width);
        EXPECT_EQ(dst, expected) << "width " << width;
    }
}

}  // namespace
