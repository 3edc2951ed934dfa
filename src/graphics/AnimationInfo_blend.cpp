// Drawing a record: the plain blend of its current cell, the affine blend,
// and glyphs rendered into its image.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "graphics/AnimationInfo.h"
#include "graphics/BlendRows.h"
#include "graphics/GlyphBlend.h"
#include "graphics/PixelOps.h"

namespace {

constexpr double PI = 3.14159265358979323846;

// Absurd scales from a script must not overflow the corner arithmetic.
int64_t clampToInt(int64_t v)
{
    return std::min<int64_t>(INT32_MAX, std::max<int64_t>(INT32_MIN, v));
}

// Corners are kept within 2^28 pixels so that the edge arithmetic of the
// affine blend stays inside 64 bits; no screen comes near.
int64_t clampCorner(int64_t v)
{
    constexpr int64_t LIMIT = int64_t(1) << 28;
    return std::min(LIMIT, std::max(-LIMIT, v));
}

int clampOpacity(int alpha)
{
    return std::min(256, std::max(0, alpha));
}

// The row loops of the plain blend. Each is a separate tight loop so that the
// per-pixel test is only on the source alpha.

void addRow(uint32_t* d, const uint32_t* s, int w, uint32_t alpha, bool copy_mode)
{
    if (copy_mode) {
        for (int i = 0; i < w; ++i) d[i] = addBytesSaturated(d[i], s[i]);
    } else {
        for (int i = 0; i < w; ++i) d[i] = addPixel(d[i], s[i], ((s[i] >> 24) * alpha) >> 8);
    }
}

void subRow(uint32_t* d, const uint32_t* s, int w, uint32_t alpha, bool copy_mode)
{
    if (copy_mode) {
        for (int i = 0; i < w; ++i) d[i] = subBytesSaturated(d[i], s[i]);
    } else {
        for (int i = 0; i < w; ++i) d[i] = subPixel(d[i], s[i], ((s[i] >> 24) * alpha) >> 8);
    }
}

// The affine blend applies the weighted formulas to every pixel of the
// additive and subtractive modes; only the normal mode copies opaque
// copy-mode pixels.
uint32_t affinePixel(uint32_t d, uint32_t s, uint32_t alpha, int blending_mode, bool copy_mode)
{
    switch (blending_mode) {
    case AnimationInfo::BLEND_ADD: return addPixel(d, s, ((s >> 24) * alpha) >> 8);
    case AnimationInfo::BLEND_SUB: return subPixel(d, s, ((s >> 24) * alpha) >> 8);
    default: return copy_mode ? (s | ALPHA_MASK) : blendNormalPixel(d, s, alpha);
    }
}

Rect surfaceBounds(const SurfaceView& s)
{
    return Rect{0, 0, s.width_px, s.height_px};
}

}  // namespace

int AnimationInfo::doClipping(Rect* dst, const Rect& clip, Rect* clipped)
{
    if (!dst) return -1;
    const int64_t x1 = std::max<int64_t>(dst->x, clip.x);
    const int64_t y1 = std::max<int64_t>(dst->y, clip.y);
    const int64_t x2 = std::min<int64_t>(int64_t(dst->x) + dst->w, int64_t(clip.x) + clip.w);
    const int64_t y2 = std::min<int64_t>(int64_t(dst->y) + dst->h, int64_t(clip.y) + clip.h);
    if (x1 >= x2 || y1 >= y2) return -1;
    if (clipped) *clipped = Rect{int(x1 - dst->x), int(y1 - dst->y), int(x2 - x1), int(y2 - y1)};
    *dst = Rect{int(x1), int(y1), int(x2 - x1), int(y2 - y1)};
    return 0;
}

void AnimationInfo::blendOnSurface(const SurfaceView& dst, int dst_x, int dst_y, const Rect& clip,
                                   int alpha)
{
    InUseGuard guard(in_use);
    if (!image_surface || dst.empty()) return;
    alpha = clampOpacity(alpha);
    if (alpha == 0) return;

    // The clip is also held to the target, so a clip larger than the target
    // cannot write outside it.
    Rect bounded_clip = clip;
    if (doClipping(&bounded_clip, surfaceBounds(dst), nullptr) != 0) return;
    Rect dst_rect{dst_x, dst_y, pos.w, pos.h};
    Rect clipped;
    if (doClipping(&dst_rect, bounded_clip, &clipped) != 0) return;

    const ImageBuffer& image = *image_surface;
    const int64_t src_x = int64_t(pos.w) * current_cell + clipped.x;
    const int src_y = clipped.y;
    if (src_x < 0 || src_x >= image.width() || src_y >= image.height()) return;
    const int w = std::min<int64_t>(dst_rect.w, image.width() - src_x);
    const int h = std::min(dst_rect.h, image.height() - src_y);

    const bool copy_mode = trans_mode == TRANS_COPY && alpha == 256;
    for (int y = 0; y < h; ++y) {
        uint32_t* d = dst.row(dst_rect.y + y) + dst_rect.x;
        const uint32_t* s = image.pixels() + std::size_t(src_y + y) * image.width() + src_x;
        switch (blending_mode) {
        case BLEND_ADD: addRow(d, s, w, alpha, copy_mode); break;
        case BLEND_SUB: subRow(d, s, w, alpha, copy_mode); break;
        default:
            if (copy_mode)
                copyRowOpaque(d, s, w);
            else
                blendRowNormal(d, s, w, uint32_t(alpha));
        }
    }
}

Rect AnimationInfo::coverRect(int dst_x, int dst_y, int alpha) const
{
    // Only the normal blend at full opacity stores pixels whole: a copy-mode
    // picture every pixel, any other its opaque ones.
    if (!image_surface || clampOpacity(alpha) != 256 || blending_mode == BLEND_ADD || blending_mode == BLEND_SUB)
        return Rect{};
    const ImageBuffer& image = *image_surface;
    const int64_t cell_x = int64_t(pos.w) * current_cell;
    if (pos.w <= 0 || pos.h <= 0 || cell_x < 0 || cell_x >= image.width()) return Rect{};
    // The part of the cell that blendOnSurface reads, as it cuts it.
    const Rect cell{int(cell_x), 0, int(std::min<int64_t>(pos.w, image.width() - cell_x)),
                    std::min(pos.h, image.height())};
    const Rect opaque = trans_mode == TRANS_COPY ? cell : image.opaqueRect(cell);
    const int64_t x = int64_t(dst_x) + opaque.x - cell.x, y = int64_t(dst_y) + opaque.y;
    // Far off the target (a script may place a sprite anywhere) it covers
    // nothing that is drawn.
    if (opaque.w <= 0 || opaque.h <= 0 || x < INT32_MIN || y < INT32_MIN || x + opaque.w > INT32_MAX ||
        y + opaque.h > INT32_MAX)
        return Rect{};
    return Rect{int(x), int(y), opaque.w, opaque.h};
}

void AnimationInfo::calcAffineMatrix()
{
    int c = 1000, s = 0;
    if (rot != 0) {
        const double a = rot * -PI / 180;
        c = int(std::cos(a) * 1000);
        s = int(std::sin(a) * 1000);
    }
    mat[0][0] = int(clampToInt(int64_t(c) * scale_x / 100));
    mat[0][1] = int(clampToInt(int64_t(-s) * scale_y / 100));
    mat[1][0] = int(clampToInt(int64_t(s) * scale_x / 100));
    mat[1][1] = int(clampToInt(int64_t(c) * scale_y / 100));

    const int half_left_w = -pos.w / 2, half_right_w = pos.w >> 1;
    const int half_top_h = -pos.h / 2, half_bottom_h = pos.h >> 1;
    const int offsets[4][2] = {{half_left_w, half_top_h},
                               {half_left_w, half_bottom_h},
                               {half_right_w, half_bottom_h},
                               {half_right_w, half_top_h}};
    int64_t min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    for (int i = 0; i < 4; ++i) {
        // A mirrored scale mirrors the offsets too, so the corners keep their
        // winding and the span scan of the affine blend stays valid.
        const int64_t ox = scale_x < 0 ? -offsets[i][0] : offsets[i][0];
        const int64_t oy = scale_y < 0 ? -offsets[i][1] : offsets[i][1];
        const int64_t cx = clampCorner(pos.x + (mat[0][0] * ox + mat[0][1] * oy) / 1000);
        const int64_t cy = clampCorner(pos.y + (mat[1][0] * ox + mat[1][1] * oy) / 1000);
        corner_xy[i][0] = int(cx);
        corner_xy[i][1] = int(cy);
        min_x = i == 0 ? cx : std::min(min_x, cx);
        max_x = i == 0 ? cx : std::max(max_x, cx);
        min_y = i == 0 ? cy : std::min(min_y, cy);
        max_y = i == 0 ? cy : std::max(max_y, cy);
    }
    bounding_rect = Rect{int(min_x), int(min_y), int(clampToInt(max_x - min_x + 1)),
                         int(clampToInt(max_y - min_y + 1))};

    const int64_t det = int64_t(scale_x) * scale_y;
    if (det == 0) return;
    inv_mat[0][0] = int(clampToInt(int64_t(mat[1][1]) * 10000 / det));
    inv_mat[0][1] = int(clampToInt(int64_t(mat[0][1]) * -10000 / det));
    inv_mat[1][0] = int(clampToInt(int64_t(mat[1][0]) * -10000 / det));
    inv_mat[1][1] = int(clampToInt(int64_t(mat[0][0]) * 10000 / det));
}

void AnimationInfo::blendOnSurface2(const SurfaceView& dst, int dst_x, int dst_y, const Rect& clip,
                                    int alpha)
{
    InUseGuard guard(in_use);
    if (!image_surface || dst.empty() || scale_x == 0 || scale_y == 0) return;
    alpha = clampOpacity(alpha);
    if (alpha == 0) return;

    Rect box = bounding_rect;
    Rect bounded_clip = clip;
    if (doClipping(&bounded_clip, surfaceBounds(dst), nullptr) != 0) return;
    if (doClipping(&box, bounded_clip, nullptr) != 0) return;

    const ImageBuffer& image = *image_surface;
    const int64_t cell_x = int64_t(pos.w) * current_cell;
    const bool copy_mode = trans_mode == TRANS_COPY && alpha == 256;
    for (int r = box.y; r < box.y + box.h; ++r) {
        int64_t left = box.x, right = box.x + box.w - 1;
        for (int i = 0; i < 4; ++i) {
            const int64_t xi = corner_xy[i][0], yi = corner_xy[i][1];
            const int64_t xj = corner_xy[(i + 1) % 4][0], yj = corner_xy[(i + 1) % 4][1];
            if (yj == yi) continue;
            const int64_t xe = xi + (xj - xi) * (r - yi) / (yj - yi);
            if (yj - yi < 1)
                right = std::min(right, xe);
            else
                left = std::max(left, xe);
        }
        const int64_t dy = r - dst_y;
        uint32_t* d = dst.row(r);
        for (int64_t c = left; c <= right; ++c) {
            const int64_t dx = c - dst_x;
            const int64_t sx = dx * inv_mat[0][0] / 1000 + inv_mat[0][1] * dy / 1000 + pos.w / 2;
            const int64_t sy = dx * inv_mat[1][0] / 1000 + dy * inv_mat[1][1] / 1000 + pos.h / 2;
            if (sx < 0 || sx >= pos.w || sy < 0 || sy >= pos.h) continue;
            const int64_t px = cell_x + sx;
            if (px < 0 || px >= image.width() || sy >= image.height()) continue;
            const uint32_t s = image.pixels()[std::size_t(sy) * image.width() + px];
            d[c] = affinePixel(d[c], s, alpha, blending_mode, copy_mode);
        }
    }
}

void AnimationInfo::blendText(const GlyphView& glyph, int dst_x, int dst_y, const Rgb& color,
                              const Rect* clip, bool rotate)
{
    if (!image_surface) return;
    ImageBuffer& image = *image_surface;
    const int64_t cell_x = int64_t(pos.w) * current_cell;
    if (cell_x < 0 || cell_x >= image.width()) return;
    // Held to the current cell's part of the image so that a glyph never
    // writes past the image's right edge.
    const Rect bounds{0, 0, int(image.width() - cell_x), image.height()};
    GlyphPlacement place;
    if (!placeGlyph(glyph, dst_x, dst_y, rotate, clip, bounds, &place)) return;

    for (int j = 0; j < place.area.h; ++j) {
        uint32_t* d = &image.at(int(cell_x) + place.area.x, place.area.y + j);
        if (!rotate) {
            const uint8_t* coverage = glyph.pixels + std::ptrdiff_t(place.offset_y + j) * glyph.pitch_bytes;
            coverOverRow(d, coverage + place.offset_x, place.area.w, color);
            continue;
        }
        for (int i = 0; i < place.area.w; ++i) {
            const uint32_t c = glyphCoverage(glyph, true, place.offset_x + i, place.offset_y + j);
            if (c != 0) d[i] = coverOverPixel(d[i], c, color);
        }
    }
}
