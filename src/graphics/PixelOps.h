#pragma once

#include <array>
#include <cstdint>

#include "graphics/Surface.h"

// The pixel arithmetic shared by every blend, and the pixel operations that
// work on opaque screen-side surfaces. Opacity runs 0 .. 256 (opaque); the
// red and blue channels are weighted together in one word (mask 0xFF00FF)
// and green on its own, so one blend costs two multiplies per weight.

// d weighted against s with weight k (0..255): each channel is
// (d * (255 - k) + s * k) >> 8. The result's alpha byte is 0.
inline uint32_t mixPixel(uint32_t d, uint32_t s, uint32_t k)
{
    return ((((d & 0xFF00FFu) * (255 - k) + (s & 0xFF00FFu) * k) >> 8) & 0xFF00FFu) |
           ((((d & 0xFF00u) * (255 - k) + (s & 0xFF00u) * k) >> 8) & 0xFF00u);
}

// The normal blend of one source pixel at opacity 1..256: an opaque pixel at
// full opacity is copied whole, a transparent one leaves d alone.
inline uint32_t blendNormalPixel(uint32_t d, uint32_t s, uint32_t alpha)
{
    const uint32_t sa = s >> 24;
    if (sa == 255 && alpha == 256) return s;
    if (sa == 0) return d;
    return mixPixel(d, s, (sa * alpha) >> 8);
}

// d + s * k / 256 per channel, saturating at 255; alpha byte 0.
inline uint32_t addPixel(uint32_t d, uint32_t s, uint32_t k)
{
    uint32_t rb = (d & 0xFF00FFu) + ((((s & 0xFF00FFu) * k) >> 8) & 0xFF00FFu);
    if (rb & 0xFF000000u) rb |= 0xFF0000u;
    if (rb & 0x100u) rb |= 0xFFu;
    uint32_t g = (d & 0xFF00u) + ((((s & 0xFF00u) * k) >> 8) & 0xFF00u);
    if (g & 0x10000u) g = 0xFF00u;
    return (rb & 0xFF00FFu) | (g & 0xFF00u);
}

// d - s * k / 256 per channel, clamped at 0; alpha byte 0.
inline uint32_t subPixel(uint32_t d, uint32_t s, uint32_t k)
{
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int dc = int((d >> shift) & 0xFF);
        const int sc = int(((s >> shift) & 0xFF) * k >> 8);
        out |= uint32_t(dc > sc ? dc - sc : 0) << shift;
    }
    return out;
}

// Byte-wise saturating sum and difference of all four bytes (alpha included):
// the additive and subtractive blends of an opaque copy-mode picture.
inline uint32_t addBytesSaturated(uint32_t d, uint32_t s)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t sum = ((d >> shift) & 0xFF) + ((s >> shift) & 0xFF);
        out |= (sum > 255 ? 255u : sum) << shift;
    }
    return out;
}

inline uint32_t subBytesSaturated(uint32_t d, uint32_t s)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t dc = (d >> shift) & 0xFF, sc = (s >> shift) & 0xFF;
        out |= (dc > sc ? dc - sc : 0u) << shift;
    }
    return out;
}

// Where a glyph lands: `area` is the part of the glyph rectangle at (x, y)
// inside `clip` (when given) and `bounds`; (offset_x, offset_y) is that part's
// corner inside the glyph as drawn (turned when `rotate`). False when nothing
// is left.
struct GlyphPlacement {
    Rect area;
    int offset_x = 0;
    int offset_y = 0;
};
bool placeGlyph(const GlyphView& glyph, int x, int y, bool rotate, const Rect* clip,
                const Rect& bounds, GlyphPlacement* placement);

// Coverage of the glyph as drawn at (gx, gy). Turned glyphs (vertical text)
// are read a quarter turn: column gx of the drawing is source row
// height - 1 - gx, row gy is source column gy.
inline uint8_t glyphCoverage(const GlyphView& glyph, bool rotate, int gx, int gy)
{
    return rotate ? glyph.at(gy, glyph.height_px - 1 - gx) : glyph.at(gx, gy);
}

// Composites a coverage bitmap in one colour onto an opaque surface at
// dst_rect's x, y. The alpha byte of every touched pixel becomes 0.
void alphaBlendText(const SurfaceView& dst, const Rect& dst_rect, const GlyphView& glyph,
                    const Rgb& color, const Rect* clip, bool rotate);

// Inverts red, green and blue of every pixel in rect (cut to the surface).
void makeNegaSurface(const SurfaceView& surface, const Rect& rect);

// The 256 tinted greys of the monochrome effect: entry i is
// (i * R >> 8, i * G >> 8, i * B >> 8) for the tint (R, G, B).
using MonochromeTable = std::array<uint32_t, 256>;
MonochromeTable makeMonochromeTable(const Rgb& tint);

// Replaces every pixel in rect (cut to the surface) by the table entry of its
// brightness (85 * (r + g + b) + g) >> 8; the alpha byte becomes 0.
void makeMonochromeSurface(const SurfaceView& surface, const Rect& rect,
                           const MonochromeTable& table);

// The part of rect inside the surface; false when none.
bool clipToSurface(const SurfaceView& surface, const Rect& rect, Rect* inside);
