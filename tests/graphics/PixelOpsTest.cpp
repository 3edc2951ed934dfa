/*
 * Checks pixel operations on packed 0xAARRGGBB words: glyph coverage blended into an
 * AnimationInfo's image through blendText, the same blend onto a bare surface through
 * alphaBlendText, colour inversion, and tinted grey conversion. Each test builds a small image
 * with giveImage or a Canvas, runs one operation, and compares the words against values traced by
 * hand. The blendText tests cover clipping by the image, by an explicit clip and by the current
 * cell. The alphaBlendText tests cover each surface edge.
 */
#include <gtest/gtest.h>

#include <vector>

#include "GraphicsTestUtil.h"
#include "graphics/AnimationInfo.h"
#include "graphics/PixelOps.h"

namespace {

// Shared by both coverage tests; in a packed word it shows as C8 64 32, as the full-coverage
// results below show.
const Rgb TEXT_COLOUR{200, 100, 50};

// Coverage 0, 128 and 255 over pixels of differing alpha.
TEST(BlendText, CompositesCoverageIntoTheSpriteAlpha)
{
    AnimationInfo info;
    // The three starting alphas are 0x12, 0x80 and 0x00, so the test sees zero coverage, half
    // coverage over half alpha, and full coverage over a fully transparent pixel once each.
    giveImage(info, 3, 1, 1, {0x12345678, 0x80402010, 0x00FFFFFF});
    const uint8_t coverage[3] = {0, 128, 255};
    info.blendText(GlyphView{coverage, 3, 1, 3}, 0, 0, TEXT_COLOUR, nullptr, false);
    // (64*63 + 200*128)/192, (32*63 + 100*128)/192, (16*63 + 50*128)/192 with
    // w = (127*128) >> 8 = 63 and out alpha 255 - ((127*127) >> 8) = 192.
    EXPECT_EQ(info.image_surface->at(0, 0), 0x12345678u);
    EXPECT_EQ(info.image_surface->at(1, 0), 0xC09A4D26u);
    // Full coverage over an alpha of 0 leaves only the text: TEXT_COLOUR at alpha 0xFF.
    EXPECT_EQ(info.image_surface->at(2, 0), 0xFFC86432u);
}

// A 2x3 glyph turned a quarter lands as 3x2: drawn column i reads source
// row 2 - i, drawn row j reads source column j.
TEST(BlendText, RotatedGlyphIsReadAQuarterTurn)
{
    AnimationInfo info;
    giveImage(info, 3, 2, 1, {0, 0, 0, 0, 0, 0});
    const uint8_t glyph[6] = {255, 0,   // source row 0: a b
                              0, 0,     // row 1
                              0, 255};  // row 2: e f
    // The final true selects the rotated reading, so the 2x3 glyph covers 3 columns and 2 rows of
    // the image.
    info.blendText(GlyphView{glyph, 2, 3, 2}, 0, 0, Rgb{255, 255, 255}, nullptr, true);
    const uint32_t W = 0xFFFFFFFF;
    EXPECT_EQ(std::vector<uint32_t>(info.image_surface->pixels(), info.image_surface->pixels() + 6),
              (std::vector<uint32_t>{0, 0, W,    // e c a
                                     W, 0, 0})); // f d b
}

TEST(BlendText, CutToClipImageAndCurrentCell)
{
    const uint8_t full[3] = {255, 255, 255};
    const uint32_t W = 0xFFFFFFFF;

    AnimationInfo info;
    giveImage(info, 3, 1, 1, {0, 0, 0});
    // At x -1, glyph column 0 falls off the left edge and columns 1 and 2 land on image columns 0
    // and 1, so image column 2 keeps its 0.
    info.blendText(GlyphView{full, 3, 1, 3}, -1, 0, Rgb{255, 255, 255}, nullptr, false);
    EXPECT_EQ(std::vector<uint32_t>(info.image_surface->pixels(), info.image_surface->pixels() + 3),
              (std::vector<uint32_t>{W, W, 0}));

    info.fill(0, 0, 0, 0);
    // The clip starts at column 2 and runs past the image's right edge, so only image column 2 is
    // written.
    const Rect clip{2, 0, 5, 1};
    info.blendText(GlyphView{full, 3, 1, 3}, 0, 0, Rgb{255, 255, 255}, &clip, false);
    EXPECT_EQ(std::vector<uint32_t>(info.image_surface->pixels(), info.image_surface->pixels() + 3),
              (std::vector<uint32_t>{0, 0, W}));

    // In the second of two cells the glyph stays inside that cell, never past
    // the image's right edge.
    AnimationInfo cells;
    giveImage(cells, 4, 1, 2, {0, 0, 0, 0});
    // Cell 1 of two in a 4-wide image spans columns 2 and 3: x 0 lands on column 2, and the third
    // glyph column is cut.
    cells.setCell(1);
    cells.blendText(GlyphView{full, 3, 1, 3}, 0, 0, Rgb{255, 255, 255}, nullptr, false);
    EXPECT_EQ(std::vector<uint32_t>(cells.image_surface->pixels(), cells.image_surface->pixels() + 4),
              (std::vector<uint32_t>{0, 0, W, W}));
}

TEST(AlphaBlendText, CompositesOntoAnOpaqueSurface)
{
    Canvas canvas(3, 1, 0xFF204060);
    const uint8_t coverage[3] = {0, 128, 255};
    // For the middle pixel, red is (200 * 128 + 0x20 * 127) >> 8 = 115 = 0x73. Zero coverage
    // leaves the first pixel as it was, alpha byte included.
    alphaBlendText(canvas.view(), Rect{0, 0, 3, 1}, GlyphView{coverage, 3, 1, 3}, TEXT_COLOUR, nullptr, false);
    // Channels (text * c + d * (255 - c)) >> 8; the alpha byte becomes 0.
    EXPECT_EQ(canvas.pixels, (std::vector<uint32_t>{0xFF204060, 0x00735148, 0x00C76331}));
}

TEST(AlphaBlendText, ClippedAtEveryEdge)
{
    const uint8_t ink[4] = {255, 255, 255, 255};  // 2x2
    const GlyphView glyph{ink, 2, 2, 2};
    const uint32_t I = 0x00FEFEFE;  // (255 * 255) >> 8
    struct Case { int x, y; std::vector<uint32_t> expected; };
    // x -1 keeps the glyph's right column in column 0, x 2 keeps its left column in column 2, y -1
    // keeps its bottom row in row 0, (1, 2) keeps its top row in row 2, and x 3 misses the 3x3
    // canvas entirely.
    const Case cases[] = {
        {-1, 0, {I, 0, 0, I, 0, 0, 0, 0, 0}},
        {2, 0, {0, 0, I, 0, 0, I, 0, 0, 0}},
        {0, -1, {I, I, 0, 0, 0, 0, 0, 0, 0}},
        {1, 2, {0, 0, 0, 0, 0, 0, 0, I, I}},
        {3, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Canvas canvas(3, 3);
        // Only the rectangle's x and y matter here: a width and height of 0 still draw the glyph's
        // full 2x2.
        alphaBlendText(canvas.view(), Rect{c.x, c.y, 0, 0}, glyph, Rgb{255, 255, 255}, nullptr, false);
        EXPECT_EQ(canvas.pixels, c.expected) << c.x << "," << c.y;
    }
    Canvas clipped(3, 3);
    // From (0, 0) the glyph covers (0..1, 0..1); the clip keeps only (1, 1), which is index 4.
    const Rect clip{1, 1, 1, 1};
    alphaBlendText(clipped.view(), Rect{0, 0, 0, 0}, glyph, Rgb{255, 255, 255}, &clip, false);
    EXPECT_EQ(clipped.pixels, (std::vector<uint32_t>{0, 0, 0, 0, I, 0, 0, 0, 0}));
}

TEST(NegaSurface, InvertsColourInsideTheRectOnly)
{
    Canvas canvas(2, 2, 0x12345678);
    // The rect reaches past the 2x2 canvas and is cut to column 1. Each colour byte becomes 255
    // minus itself (0x34 becomes 0xCB), while the alpha byte 0x12 is kept.
    makeNegaSurface(canvas.view(), Rect{1, 0, 5, 5});
    EXPECT_EQ(canvas.pixels, (std::vector<uint32_t>{0x12345678, 0x12CBA987, 0x12345678, 0x12CBA987}));
    makeNegaSurface(canvas.view(), Rect{2, 0, 1, 1});  // outside: nothing
    EXPECT_EQ(canvas.at(1, 0), 0x12CBA987u);
}

TEST(Monochrome, TableIsTheTintScaledByIndex)
{
    // Each entry works as tint * index >> 8 per channel with a zero alpha byte: index 128 gives
    // (255 * 128) >> 8 = 127 and (128 * 128) >> 8 = 64.
    const MonochromeTable table = makeMonochromeTable(Rgb{255, 128, 0});
    EXPECT_EQ(table[0], 0u);
    EXPECT_EQ(table[128], 0x7F4000u);
    EXPECT_EQ(table[255], 0xFE7F00u);
}

TEST(Monochrome, PixelsBecomeTintedGreys)
{
    Canvas canvas(4, 1);
    canvas.pixels = {0xFF1E3C5A, 0xFFFFFFFF, 0xAA000000, 0x11223344};
    const MonochromeTable table = makeMonochromeTable(Rgb{255, 128, 0});
    // The rect covers only the first three pixels. Inside it the alpha byte comes out 0, so
    // 0xAA000000 (index 0) becomes 0.
    makeMonochromeSurface(canvas.view(), Rect{0, 0, 3, 1}, table);
    // (30, 60, 90): index (85 * 180 + 60) >> 8 = 60 -> (59, 30, 0).
    // White: index 255 -> (254, 127, 0). The last pixel is outside the rect.
    EXPECT_EQ(canvas.pixels, (std::vector<uint32_t>{0x003B1E00, 0x00FE7F00, 0x00000000, 0x11223344}));
}

}  // namespace
