/*
 * Checks AnimationInfo::setupImage, which builds the sprite's image_surface from a source surface
 * and an optional separate mask. It applies the transparency rule chosen by trans_mode, splits the
 * source into num_of_cells cells, can strip a mask half from each cell, and scales by the ratio of
 * its last two arguments. pos takes the size of one cell, and orig_pos the set-up size before
 * scaling. Results are read back as flat pixel vectors, and ImageBuffer::create's size limits are
 * checked last.
 */
#include <gtest/gtest.h>

#include <vector>

#include "GraphicsTestUtil.h"
#include "graphics/AnimationInfo.h"

namespace {

std::vector<uint32_t> imagePixels(const AnimationInfo& info)
{
    const ImageBuffer& image = *info.image_surface;
    // Reading width * height words in one run relies on rows being packed, as the pitch of 3 for a
    // 3x2 buffer in the last test shows.
    return std::vector<uint32_t>(image.pixels(), image.pixels() + image.width() * image.height());
}

// Three pixels with distinct colours and alpha bytes, through every
// transparency rule.
struct ModeCase {
    // Used as the suffix of each instantiated test's name.
    const char* name;
    int trans_mode;
    // Passed to setupImage as its third argument; when true, several modes keep the source's own
    // alpha bytes.
    bool has_alpha;
    std::vector<uint32_t> expected;
};

// Key modes turn the key pixel into 0x00888888 whatever its colour: mode 2 keys on the top-left
// pixel, mode 7 on the top-right, and mode 5 on direct_color. Without an alpha channel, modes 3
// and 6 force 0xFF and mode 4 keeps each alpha byte. With one, modes 1, 2 and 3 keep the source
// alpha, while mode 8 with no mask comes out opaque.
const ModeCase MODE_CASES[] = {
    {"TopLeftKey", 2, false, {0x00888888, 0xFF040506, 0xFF070809}},
    {"TopRightKey", 7, false, {0xFF010203, 0xFF040506, 0x00888888}},
    {"DirectColourKey", 5, false, {0xFF010203, 0x00888888, 0xFF070809}},
    {"Copy", 3, false, {0xFF010203, 0xFF040506, 0xFF070809}},
    {"Palette", 6, false, {0xFF010203, 0xFF040506, 0xFF070809}},
    {"StringKeepsAlphaByte", 4, false, {0xAA010203, 0xBB040506, 0xCC070809}},
    {"MaskModeWithoutMaskIsOpaque", 8, true, {0xFF010203, 0xFF040506, 0xFF070809}},
    {"AlphaChannelKept", 1, true, {0xAA010203, 0xBB040506, 0xCC070809}},
    {"KeyModeWithAlphaChannelKeepsIt", 2, true, {0xAA010203, 0xBB040506, 0xCC070809}},
    {"CopyWithAlphaChannelKeepsIt", 3, true, {0xAA010203, 0xBB040506, 0xCC070809}},
};

class SetupMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(SetupMode, AppliesTheTransparencyRule)
{
    const ModeCase& c = GetParam();
    Canvas src(3, 1);
    // The alpha bytes AA, BB and CC differ, so any rule that keeps or replaces them shows in every
    // pixel.
    src.pixels = {0xAA010203, 0xBB040506, 0xCC070809};
    AnimationInfo info;
    info.trans_mode = c.trans_mode;
    // This matches the middle pixel's colour bits, 0x040506; only the direct-colour case reads it.
    info.direct_color = Rgb{4, 5, 6};
    info.num_of_cells = 1;
    // The last two arguments, 1 and 1, leave the size as it is; the scaling test below shows they
    // act as a ratio.
    info.setupImage(src.view(), nullptr, c.has_alpha, 1, 1);
    ASSERT_TRUE(info.image_surface);
    EXPECT_EQ(imagePixels(info), c.expected);
    // With one cell, the cell is the whole 3x1 source.
    EXPECT_EQ(info.pos.w, 3);
    EXPECT_EQ(info.pos.h, 1);
}

INSTANTIATE_TEST_SUITE_P(Modes, SetupMode, ::testing::ValuesIn(MODE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SetupImage, KeyComparesColourBitsOnly)
{
    Canvas src(3, 2);
    src.pixels = {0x120000FF, 0x00FF0000, 0xFF0000FF, 0x000000FE, 0x340000FF, 0x00ABCDEF};
    AnimationInfo info;
    info.num_of_cells = 1;
    // trans_mode stays at its default here, and the top-left colour 0x0000FF acts as the key.
    // Every pixel with those colour bits becomes 0x00888888 whatever its alpha byte, while
    // 0x0000FE is kept and made opaque.
    info.setupImage(src.view(), nullptr, false, 1, 1);
    EXPECT_EQ(imagePixels(info), (std::vector<uint32_t>{0x00888888, 0xFFFF0000, 0x00888888,
                                                        0xFF0000FE, 0x00888888, 0xFFABCDEF}));
}

TEST(SetupImage, ColourHalfAndMaskHalfPerCell)
{
    // Two cells, each two colour pixels followed by two mask pixels; the
    // mask's blue byte is the transparency.
    Canvas src(8, 1);
    // Cell 0 is columns 0..3 and cell 1 is columns 4..7; in each, the first two columns are colour
    // and the last two are mask.
    src.pixels = {0xFF112233, 0xFF445566, 0xFF000000, 0xFFFFFF40,
                  0x00778899, 0x00AABBCC, 0x000000FF, 0x00000080};
    AnimationInfo info;
    info.trans_mode = AnimationInfo::TRANS_ALPHA;
    info.num_of_cells = 2;
    info.setupImage(src.view(), nullptr, false, 1, 1);
    // Alpha is 255 minus the mask's blue byte: 0x00, 0x40, 0xFF and 0x80 give 0xFF, 0xBF, 0x00 and
    // 0x7F. The colour pixels' own alpha bytes do not show.
    EXPECT_EQ(imagePixels(info), (std::vector<uint32_t>{0xFF112233, 0xBF445566, 0x00778899, 0x7FAABBCC}));
    EXPECT_EQ(info.pos.w, 2);
    // orig_pos is the combined width of the two colour halves, 2 + 2, with the mask columns gone.
    EXPECT_EQ(info.orig_pos, (Rect{0, 0, 4, 1}));
}

TEST(SetupImage, SeparateMaskIsTiledPerCell)
{
    Canvas src(6, 2, 0xFF101010);
    src.pixels[1] = 0x80101010;  // an alpha channel of its own at (1, 0)
    Canvas mask(2, 1);
    mask.pixels = {0x000000FF, 0x00000010};  // transparent, then alpha 0xEF
    AnimationInfo info;
    info.trans_mode = AnimationInfo::TRANS_MASK;
    info.num_of_cells = 2;
    const SurfaceView mask_view = mask.view();
    info.setupImage(src.view(), &mask_view, false, 1, 1);
    const uint32_t T = 0x00101010, M = 0xEF101010;
    // Each 3-wide cell restarts the 2-wide mask at its left edge, giving T M T in both cells and
    // both rows. The source alpha of 0x80 at (1, 0) is ignored while has_alpha is false.
    EXPECT_EQ(imagePixels(info), (std::vector<uint32_t>{T, M, T, T, M, T, T, M, T, T, M, T}));

    // With the picture's own alpha the two multiply: (0xEF * 0x80) >> 8 = 0x77.
    info.setupImage(src.view(), &mask_view, true, 1, 1);
    EXPECT_EQ(info.image_surface->at(1, 0), 0x77101010u);
    EXPECT_EQ(info.image_surface->at(4, 0), 0xEE101010u);  // (0xEF * 0xFF) >> 8
}

TEST(SetupImage, OddCellCountDropsTheLeftoverColumn)
{
    Canvas src(7, 1);
    src.pixels = {1, 2, 3, 4, 5, 6, 7};
    AnimationInfo info;
    info.trans_mode = AnimationInfo::TRANS_COPY;
    // 7 columns over 3 cells gives cells 2 wide, so the seventh column is dropped; TRANS_COPY
    // makes the kept pixels opaque.
    info.num_of_cells = 3;
    info.setupImage(src.view(), nullptr, false, 1, 1);
    EXPECT_EQ(imagePixels(info), (std::vector<uint32_t>{0xFF000001, 0xFF000002, 0xFF000003,
                                                        0xFF000004, 0xFF000005, 0xFF000006}));
    EXPECT_EQ(info.pos.w, 2);
    EXPECT_EQ(info.orig_pos.w, 6);
}

TEST(SetupImage, ReusesAnImageOfTheSameSize)
{
    Canvas src(2, 2, 0xFF000001);
    AnimationInfo info;
    info.num_of_cells = 1;
    info.setupImage(src.view(), nullptr, false, 1, 1);
    const ImageBuffer* first = info.image_surface.get();
    info.setupImage(src.view(), nullptr, false, 1, 1);
    // A second setup at the same size keeps the same ImageBuffer instead of allocating a new one.
    EXPECT_EQ(info.image_surface.get(), first);
}

TEST(SetupImage, ScalesByTheRatioPerCell)
{
    Canvas src(8, 4, 0xFF336699);
    AnimationInfo info;
    info.trans_mode = AnimationInfo::TRANS_COPY;
    info.num_of_cells = 2;
    // A ratio of 1 to 2 halves both sides: 8x4 becomes 4x2, and each of the two cells becomes 2
    // wide.
    info.setupImage(src.view(), nullptr, false, 1, 2);
    ASSERT_TRUE(info.image_surface);
    EXPECT_EQ(info.image_surface->width(), 4);
    EXPECT_EQ(info.image_surface->height(), 2);
    EXPECT_EQ(info.pos.w, 2);
    EXPECT_EQ(info.pos.h, 2);
    EXPECT_EQ(info.orig_pos.w, 8);  // the size as set up, before scaling
    // A uniform colour comes through the resize unchanged.
    EXPECT_EQ(imagePixels(info), std::vector<uint32_t>(8, 0xFF336699));
}

TEST(SetupImage, TooWideToScaleIsNarrowed)
{
    Canvas src(6000, 1, 0xFF000000);
    AnimationInfo info;
    info.trans_mode = AnimationInfo::TRANS_COPY;
    info.num_of_cells = 1;
    info.file_name = "wide.png";
    ::testing::internal::CaptureStderr();
    // Tripling would need 18000 columns, which is refused. Setup falls back to a factor of 2,
    // giving 12000 x 2, and reports this on stderr.
    info.setupImage(src.view(), nullptr, false, 3, 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              " *** image 'wide.png' is too wide to resize to (18000,3); "
              "resizing to (12000,2) instead *** \n");
    ASSERT_TRUE(info.image_surface);
    EXPECT_EQ(info.image_surface->width(), 12000);
    EXPECT_EQ(info.image_surface->height(), 2);
    EXPECT_EQ(info.pos.w, 12000);
}

TEST(SetupImage, EmptySourceOrTooNarrowForCells)
{
    AnimationInfo info;
    info.num_of_cells = 1;
    // An empty SurfaceView produces no image at all rather than a zero-sized one.
    info.setupImage(SurfaceView{}, nullptr, false, 1, 1);
    EXPECT_FALSE(info.image_surface);

    Canvas src(2, 1);
    info.num_of_cells = 3;  // fewer columns than cells: no image, no crash
    info.setupImage(src.view(), nullptr, false, 1, 1);
    EXPECT_FALSE(info.image_surface);
}

TEST(ImageBuffer, RefusesHugeOrEmptySizes)
{
    // Zero or negative sides and very large sizes are refused with an empty result; a 3x2 buffer
    // is accepted with a pitch equal to its width.
    EXPECT_FALSE(ImageBuffer::create(0, 10));
    EXPECT_FALSE(ImageBuffer::create(10, -1));
    EXPECT_FALSE(ImageBuffer::create(40000, 1));
    EXPECT_FALSE(ImageBuffer::create(30000, 30000));
    auto ok = ImageBuffer::create(3, 2);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->view().pitch_px, 3);
}

}  // namespace
