#include <gtest/gtest.h>

#include <vector>

#include "GraphicsTestUtil.h"
#include "graphics/AnimationInfo.h"
#include "graphics/resize_image.h"

namespace {

// Doubling a two-cell strip: halfway pixels mix neighbours inside a cell,
// never across the cell edge.
TEST(ResizeImage, UpscaleDoesNotSampleAcrossCells)
{
    const uint32_t A = 0x10203040, B = 0x30405060, C = 0xFF0000FF, D = 0x01FF0001;
    const std::vector<uint32_t> src = {A, B, C, D};
    std::vector<uint32_t> dst(10, 0xEEEEEEEE);  // 8 pixels and 2 of padding
    std::vector<unsigned char> tmp(64);
    resizeImage(reinterpret_cast<unsigned char*>(dst.data()), 8, 1, 10 * 4,
                reinterpret_cast<const unsigned char*>(src.data()), 4, 1, 4 * 4, 4, tmp.data(), 4 * 4, 2);
    EXPECT_EQ(dst, (std::vector<uint32_t>{A, 0x20304050, B, B, C, 0x807F0080, D, D, 0, 0}));
}

TEST(ResizeImage, VerticalHalfStepAndLastRow)
{
    const uint32_t A = 0x10203040, B = 0x30405060;
    Canvas src(1, 2);
    src.pixels = {A, B};
    Canvas dst(1, 4);
    AnimationInfo::resizeSurface(src.view(), dst.view(), 1);
    EXPECT_EQ(dst.pixels, (std::vector<uint32_t>{A, 0x20304050, B, B}));
}

// Halving a 12x6 two-cell strip whose pixel (x, y) has blue 5x + 40y: each
// output pixel is the box average of up to 2x2 source pixels of its own cell,
// and every cell keeps its four corner pixels.
TEST(ResizeImage, DownscaleAveragesInsideEachCellAndKeepsCorners)
{
    Canvas src(12, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 12; ++x) src.pixels[y * 12 + x] = uint32_t(5 * x + 40 * y);
    Canvas dst(6, 3);
    AnimationInfo::resizeSurface(src.view(), dst.view(), 2);
    EXPECT_EQ(dst.pixels, (std::vector<uint32_t>{0, 7, 25, 30, 37, 55,
                                                 60, 67, 77, 90, 97, 107,
                                                 200, 147, 225, 230, 177, 255}));
    EXPECT_GE(AnimationInfo::resize_buffer.size(), std::size_t((6 * 4 + 4) * 12 + 4));
}

TEST(ResizeImage, ZeroSizedTargetIsLeftAlone)
{
    const uint32_t src[2] = {1, 2};
    uint32_t dst[2] = {7, 7};
    unsigned char tmp[16];
    resizeImage(reinterpret_cast<unsigned char*>(dst), 0, 1, 8,
                reinterpret_cast<const unsigned char*>(src), 2, 1, 8, 4, tmp, 8, 1);
    EXPECT_EQ(dst[0], 7u);
    EXPECT_EQ(dst[1], 7u);
}

}  // namespace
