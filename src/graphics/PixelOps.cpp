/*
 * Clips rectangles to surfaces and glyphs, and runs per-pixel effects on 32-bit surfaces: text
 * coverage in one colour, colour inversion and tinted monochrome. Each effect first cuts its
 * rectangle to the surface, text through placeGlyph, and touches only pixels inside the result.
 * makeMonochromeSurface reads its shades from a table built by makeMonochromeTable.
 */
#include "graphics/PixelOps.h"

#include <algorithm>

namespace {

// Intersection of two rectangles; false when they do not overlap (touching
// edges do not overlap). Computed in 64 bits so far-off rectangles from a
// script cannot overflow.
bool intersect(const Rect& a, const Rect& b, Rect* out)
{
    // Every input is read before *out is written, so out may be one of the inputs, as in
    // placeGlyph; a zero or negative width also gives false.
    const int64_t x1 = std::max<int64_t>(a.x, b.x);
    const int64_t y1 = std::max<int64_t>(a.y, b.y);
    const int64_t x2 = std::min<int64_t>(int64_t(a.x) + a.w, int64_t(b.x) + b.w);
    const int64_t y2 = std::min<int64_t>(int64_t(a.y) + a.h, int64_t(b.y) + b.h);
    if (x1 >= x2 || y1 >= y2) return false;
    *out = Rect{int(x1), int(y1), int(x2 - x1), int(y2 - y1)};
    return true;
}

}  // namespace

bool clipToSurface(const SurfaceView& surface, const Rect& rect, Rect* inside)
{
    if (surface.empty()) return false;
    return intersect(rect, Rect{0, 0, surface.width_px, surface.height_px}, inside);
}

bool placeGlyph(const GlyphView& glyph, int x, int y, bool rotate, const Rect* clip,
                const Rect& bounds, GlyphPlacement* placement)
{
    if (glyph.empty()) return false;
    const Rect drawn{x, y, rotate ? glyph.height_px : glyph.width_px,
                     rotate ? glyph.width_px : glyph.height_px};
    Rect area = drawn;
    if (clip && !intersect(area, *clip, &area)) return false;
    if (!intersect(area, bounds, &area)) return false;
    placement->area = area;
    // The offset is how far clipping cut into the glyph: drawn at x = -3 on a surface starting at
    // 0, the area starts at 0 with glyph column 3.
    placement->offset_x = area.x - drawn.x;
    placement->offset_y = area.y - drawn.y;
    return true;
}

void alphaBlendText(const SurfaceView& dst, const Rect& dst_rect, const GlyphView& glyph,
                    const Rgb& color, const Rect* clip, bool rotate)
{
    if (dst.empty()) return;
    GlyphPlacement place;
    if (!placeGlyph(glyph, dst_rect.x, dst_rect.y, rotate, clip,
                    Rect{0, 0, dst.width_px, dst.height_px}, &place))
        return;
    // Red and blue share one word, 0x00RR00BB, so one multiply blends both; each field's sum is at
    // most 255 * 255, below 2^16, so neither spills into the other.
    const uint32_t text_rb = (uint32_t(color.r) << 16) | color.b;
    const uint32_t text_g = color.g;
    for (int j = 0; j < place.area.h; ++j) {
        uint32_t* d = dst.row(place.area.y + j) + place.area.x;
        for (int i = 0; i < place.area.w; ++i) {
            const uint32_t c =
                glyphCoverage(glyph, rotate, place.offset_x + i, place.offset_y + j);
            if (c == 0) continue;
            const uint32_t rb = ((text_rb * c + (255 - c) * (d[i] & 0xFF00FFu)) >> 8) & 0xFF00FFu;
            const uint32_t g = (((d[i] & 0xFF00u) * (255 - c) + (text_g << 8) * c) >> 8) & 0xFF00u;
            d[i] = rb | g;
        }
    }
}

void makeNegaSurface(const SurfaceView& surface, const Rect& rect)
{
    Rect area;
    if (!clipToSurface(surface, rect, &area)) return;
    for (int y = area.y; y < area.y + area.h; ++y) {
        uint32_t* p = surface.row(y) + area.x;
        // Flips the bits under RGB_MASK; other bits are untouched.
        for (int x = 0; x < area.w; ++x) p[x] ^= RGB_MASK;
    }
}

MonochromeTable makeMonochromeTable(const Rgb& tint)
{
    MonochromeTable table{};
    for (uint32_t i = 0; i < 256; ++i)
        table[i] = (((i * tint.r) >> 8) << 16) | (((i * tint.g) >> 8) << 8) | ((i * tint.b) >> 8);
    return table;
}

void makeMonochromeSurface(const SurfaceView& surface, const Rect& rect,
                           const MonochromeTable& table)
{
    Rect area;
    if (!clipToSurface(surface, rect, &area)) return;
    for (int y = area.y; y < area.y + area.h; ++y) {
        uint32_t* p = surface.row(y) + area.x;
        for (int x = 0; x < area.w; ++x) {
            const uint32_t r = (p[x] >> 16) & 0xFF, g = (p[x] >> 8) & 0xFF, b = p[x] & 0xFF;
            // The index is about the mean of the three channels, with green a little heavier;
            // white gives (85 * 765 + 255) >> 8 = 255, so it stays within the table.
            p[x] = table[(85 * (r + g + b) + g) >> 8] & RGB_MASK;
        }
    }
}
