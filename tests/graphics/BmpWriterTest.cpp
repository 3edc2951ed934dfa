// The screenshot file: a 24-bit bitmap, bottom row first, rows padded to 4
// bytes, the alpha byte dropped. Checked byte for byte.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GraphicsTestUtil.h"
#include "graphics/BmpWriter.h"

namespace {

std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values) out += char(v);
    return out;
}

TEST(BmpWriter, ThreeByTwoPictureByteForByte)
{
    Canvas picture(3, 2);
    picture.pixels = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu,   // top: red, green, blue
                      0x00FFFFFFu, 0xFF000000u, 0x80123456u};  // bottom: white, black, alpha dropped
    const std::string expected =
        bytes({'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                      // file header
               40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,     // size, planes, depth, BI_RGB
               24, 0, 0, 0, 0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
               0xFF, 0xFF, 0xFF, 0, 0, 0, 0x56, 0x34, 0x12, 0, 0, 0,   // bottom row first, 3 bytes of padding
               0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0, 0});
    EXPECT_EQ(encodeBmp24(picture.view()), expected);
}

TEST(BmpWriter, RowsOfAMultipleOfFourBytesHaveNoPaddingAndPitchIsHonoured)
{
    // A 4 x 1 view into a wider picture: only its own pixels are written.
    Canvas wide(6, 1);
    wide.pixels = {0x010203u, 0x040506u, 0x070809u, 0x0A0B0Cu, 0xEEEEEEu, 0xEEEEEEu};
    SurfaceView view{wide.pixels.data(), 4, 1, 6};
    const std::string file = encodeBmp24(view);
    ASSERT_EQ(file.size(), 54u + 12u);
    EXPECT_EQ(file.substr(54), bytes({3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}));
    EXPECT_EQ(file.substr(34, 4), bytes({12, 0, 0, 0})) << "pixel data size";
}

TEST(BmpWriter, EmptyPictureGivesNoFile)
{
    EXPECT_TRUE(encodeBmp24(SurfaceView{}).empty());
    uint32_t pixel = 0;
    EXPECT_TRUE(encodeBmp24(SurfaceView{&pixel, 0, 1, 1}).empty());
}

}  // namespace
