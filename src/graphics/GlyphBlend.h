#pragma once

#include <array>
#include <cstdint>

#include "graphics/Surface.h"

// Coverage in one colour composited over a picture record's own pixels
// (the text layer, string sprites), whose alpha byte is their opacity. The
// arithmetic is fixed by the pictures it must reproduce: out alpha
// oa = 255 - ((255 - c) * (255 - da) >> 8), the old colour weighted
// w = (255 - c) * da >> 8, each channel (old * w + colour * c) / oa,
// truncated. The division runs as a multiply by a reciprocal, exact for
// every value the formula can reach.

namespace glyph_blend {

// floor(2^32 / d) + 1 for d in 1..255 (0 unused). For x < 2^17, x times it
// exceeds x * 2^32 / d by less than x, so (x * it) >> 32 overshoots x / d by
// under 2^-15: less than the 1/d that parts x / d from the next integer.
constexpr std::array<uint64_t, 256> makeReciprocals()
{
    std::array<uint64_t, 256> table{};
    for (uint64_t d = 1; d < 256; ++d) table[d] = (uint64_t(1) << 32) / d + 1;
    return table;
}
inline constexpr std::array<uint64_t, 256> RECIPROCALS = makeReciprocals();

// x / d, truncated, for x < 2^17 and d in 1..255.
inline uint32_t divideSmall(uint32_t x, uint32_t d) { return uint32_t((x * RECIPROCALS[d]) >> 32); }

}  // namespace glyph_blend

// The pixel d after coverage c (1..255) in colour. Numerators stay below
// 2^17: old * w + colour * c <= 255 * 253 + 255 * 255. Full coverage
// leaves the colour, opaque (w = 0, oa = 255).
inline uint32_t coverOverPixel(uint32_t d, uint32_t c, const Rgb& color)
{
    if (c == 255) return 0xFF000000u | (uint32_t(color.r) << 16) | (uint32_t(color.g) << 8) | color.b;
    const uint32_t da = d >> 24;
    const uint32_t w = ((255 - c) * da) >> 8;
    const uint32_t oa = 255 - (((255 - c) * (255 - da)) >> 8);
    const uint32_t r = glyph_blend::divideSmall(((d >> 16) & 0xFF) * w + color.r * c, oa);
    const uint32_t g = glyph_blend::divideSmall(((d >> 8) & 0xFF) * w + color.g * c, oa);
    const uint32_t b = glyph_blend::divideSmall((d & 0xFF) * w + color.b * c, oa);
    return (oa << 24) | (r << 16) | (g << 8) | b;
}

// coverOverPixel along a row of count pixels; coverage 0 leaves a pixel as
// it is. Four pixels at a time where SSE2 is there, same results.
void coverOverRow(uint32_t* d, const uint8_t* coverage, int count, const Rgb& color);
