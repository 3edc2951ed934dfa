// Coverage composited over a record's own pixels: the multiply that stands
// in for the division must give the divided value everywhere.

#include <gtest/gtest.h>

#include <vector>

#include "graphics/GlyphBlend.h"

namespace {

// The formula as written, with its divisions.
uint32_t dividingFormula(uint32_t d, uint32_t c, const Rgb& color)
{
    if (c == 0) return d;
    const uint32_t da = d >> 24;
    const uint32_t w = ((255 - c) * da) >> 8;
    const uint32_t oa = 255 - (((255 - c) * (255 - da)) >> 8);
    const uint32_t r = (((d >> 16) & 0xFF) * w + color.r * c) / oa;
    const uint32_t g = (((d >> 8) & 0xFF) * w + color.g * c) / oa;
    const uint32_t b = ((d & 0xFF) * w + color.b * c) / oa;
    return (oa << 24) | (r << 16) | (g << 8) | b;
}

// Every target alpha with every channel value (red rising, green falling,
// blue scrambled), under every coverage, in colours that take each channel
// through its range as the coverage goes.
TEST(CoverOverRow, GivesTheDividedValueForEveryCoverageAlphaAndChannel)
{
    std::vector<uint32_t> targets(65536);
    for (uint32_t i = 0; i < targets.size(); ++i) {
        const uint32_t alpha = i >> 8, value = i & 0xFF;
        targets[i] = (alpha << 24) | (value << 16) | ((255 - value) << 8) | (value ^ 0x5A);
    }
    std::vector<uint8_t> coverage(targets.size());
    std::vector<uint32_t> row(targets.size());
    int mismatches = 0;
    for (uint32_t c = 0; c < 256; ++c) {
        std::fill(coverage.begin(), coverage.end(), uint8_t(c));
        const Rgb colours[] = {{0, 0, 0},
                               {255, 255, 255},
                               {uint8_t(c), uint8_t(255 - c), uint8_t(c * 97 + 31)},
                               {uint8_t(c * 13 + 7), uint8_t(c * 59), uint8_t(~c)}};
        for (const Rgb& colour : colours) {
            row = targets;
            coverOverRow(row.data(), coverage.data(), int(row.size()), colour);
            for (size_t i = 0; i < row.size() && mismatches < 10; ++i) {
                const uint32_t expected = dividingFormula(targets[i], c, colour);
                if (row[i] != expected) {
                    ++mismatches;
                    ADD_FAILURE() << std::hex << "coverage " << c << " over " << targets[i] << " in " << int(colour.r)
                                  << "," << int(colour.g) << "," << int(colour.b) << ": " << row[i] << ", not "
                                  << expected;
                }
            }
            if (c > 0) {
                EXPECT_EQ(coverOverPixel(targets[300], c, colour), dividingFormula(targets[300], c, colour));
            }
        }
    }
}

// Rows of every short length at every start, with blank stretches: the
// pixels under coverage 0 and past the row stay as they were.
TEST(CoverOverRow, ShortRowsAndBlankRunsTouchOnlyTheirInkedPixels)
{
    const uint8_t coverage[] = {0, 0, 0, 0, 17, 255, 0, 128, 0, 0, 0, 0, 0, 1, 254, 90};
    const Rgb colour{200, 100, 50};
    for (int start = 0; start < 4; ++start) {
        for (int count = 0; count + start <= 16; ++count) {
            std::vector<uint32_t> row(20);
            for (size_t i = 0; i < row.size(); ++i) row[i] = uint32_t(0x80402010u + i * 0x01030507u);
            const std::vector<uint32_t> before = row;
            coverOverRow(row.data() + start, coverage + start, count, colour);
            for (int i = 0; i < 20; ++i) {
                const bool inside = i >= start && i < start + count;
                const uint32_t expected = inside ? dividingFormula(before[i], coverage[i], colour) : before[i];
                EXPECT_EQ(row[i], expected) << "start " << start << " count " << count << " pixel " << i;
            }
        }
    }
}

}  // namespace
