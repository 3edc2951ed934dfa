/*
 * Turns numbers taken from a script into picture geometry and pixel copies: bar widths, the
 * inverse and corner placement of a transform scaled by 1000, and verbatim or nearest-neighbour
 * copies between surfaces. Products of script values are taken in int64_t and brought back to int
 * through clampToInt or clampCorner before they become coordinates. copyPixels and stretchPixels
 * first cut their rectangles to both surfaces with the local intersect, then walk rows through
 * SurfaceView::row inside those cut bounds. scalePicture chooses between copyPixels and the resize
 * of AnimationInfo by comparing sizes.
 */
#include "graphics/ScriptDrawing.h"

#include "graphics/AnimationInfo.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Saturates a 64-bit intermediate to the int range, so a quotient such as m x 1000 / d with a
// small d becomes INT32_MAX or INT32_MIN before the narrowing cast.
int64_t clampToInt(int64_t v) { return std::min<int64_t>(INT32_MAX, std::max<int64_t>(INT32_MIN, v)); }

// Corners far off the screen are held where arithmetic on them stays safe.
int64_t clampCorner(int64_t v)
{
    // 2^28 leaves room: two held corners differ by at most 2^29, so max - min + 1 for the bounding
    // box still fits in an int.
    constexpr int64_t LIMIT = int64_t(1) << 28;
    return std::min(LIMIT, std::max(-LIMIT, v));
}

Rect boundsOf(const SurfaceView& s) { return Rect{0, 0, s.width_px, s.height_px}; }

// The intersection of a and b; w = 0 when they do not meet.
Rect intersect(const Rect& a, const Rect& b)
{
    // Edges are taken in 64 bits so x + w cannot wrap for rectangles near INT_MAX. Example: a =
    // {0, 0, 10, 10}, b = {5, -3, 20, 20} gives {5, 0, 5, 10}.
    const int64_t x1 = std::max<int64_t>(a.x, b.x), y1 = std::max<int64_t>(a.y, b.y);
    const int64_t x2 = std::min<int64_t>(int64_t(a.x) + a.w, int64_t(b.x) + b.w);
    const int64_t y2 = std::min<int64_t>(int64_t(a.y) + a.h, int64_t(b.y) + b.h);
    // Touching or disjoint rectangles give the all-zero Rect, and callers test only its w.
    if (x2 <= x1 || y2 <= y1) return Rect{};
    return Rect{int(x1), int(y1), int(x2 - x1), int(y2 - y1)};
}

}  // namespace

int barWidthPx(int full_width, int value, int full_value)
{
    // A zero full_value gives no bar instead of a division by zero.
    if (full_value == 0) return 0;
    // Example: full_width 200, value 3, full_value 4 gives 150; value -1 gives -50 and so 0; a
    // negative value over a negative full_value gives a positive width.
    const int64_t width = int64_t(full_width) * value / full_value;
    if (width <= 0) return 0;
    return int(std::min<int64_t>(width, MAX_IMAGE_SIDE_PX));
}

bool invertMatrix1000(const int mat[2][2], int inv[2][2])
{
    // Each product fits in 63 bits and so does their difference.
    const int64_t d = (int64_t(mat[0][0]) * mat[1][1] - int64_t(mat[0][1]) * mat[1][0]) / 1000;
    // d is the determinant already divided by 1000, so a determinant below 1000 in magnitude
    // truncates to 0 and counts as not invertible. Example: {{1000, 0}, {0, 1000}} gives d = 1000
    // and the same matrix back.
    if (d == 0) return false;
    // Each entry is the adjugate entry times 1000 over d, so the inverse is again scaled by 1000;
    // a small d makes entries large, which clampToInt bounds.
    inv[0][0] = int(clampToInt(int64_t(mat[1][1]) * 1000 / d));
    inv[0][1] = int(clampToInt(int64_t(mat[0][1]) * -1000 / d));
    inv[1][0] = int(clampToInt(int64_t(mat[1][0]) * -1000 / d));
    inv[1][1] = int(clampToInt(int64_t(mat[0][0]) * 1000 / d));
    return true;
}

void transformCellCorners(const int mat[2][2], int w, int h, int centre_x, int centre_y, int corners[4][2],
                          Rect* bounding)
{
    // Left and top use -w / 2, right and bottom use w >> 1; for positive sizes both give the same
    // magnitude, e.g. w = 5 gives -2 and 2, and w = 4 also gives -2 and 2.
    const int offsets[4][2] = {{-w / 2, -h / 2}, {-w / 2, h >> 1}, {w >> 1, h >> 1}, {w >> 1, -h / 2}};
    // Sign of the full determinant in 64 bits; a negative one means the matrix flips orientation.
    const bool mirrors = int64_t(mat[0][0]) * mat[1][1] - int64_t(mat[0][1]) * mat[1][0] < 0;
    int64_t min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    for (int i = 0; i < 4; ++i) {
        // Only the x offsets are negated, which swaps the left and right corners.
        const int64_t ox = mirrors ? -offsets[i][0] : offsets[i][0];
        const int64_t oy = offsets[i][1];
        // ox and oy are 64-bit, so the matrix products cannot overflow; dividing by 1000 undoes
        // the scale. Example: the identity times 1000, w = h = 4, centre (10, 10) gives corners
        // (8, 8), (8, 12), (12, 12), (12, 8).
        const int64_t cx = clampCorner(centre_x + (mat[0][0] * ox + mat[0][1] * oy) / 1000);
        const int64_t cy = clampCorner(centre_y + (mat[1][0] * ox + mat[1][1] * oy) / 1000);
        corners[i][0] = int(cx);
        corners[i][1] = int(cy);
        // The first corner seeds the minimum and maximum; the later corners widen them.
        min_x = i == 0 ? cx : std::min(min_x, cx);
        max_x = i == 0 ? cx : std::max(max_x, cx);
        min_y = i == 0 ? cy : std::min(min_y, cy);
        max_y = i == 0 ? cy : std::max(max_y, cy);
    }
    // The box includes both extreme corners, hence + 1; the example above gives {8, 8, 5, 5}.
    if (bounding) *bounding = Rect{int(min_x), int(min_y), int(max_x - min_x + 1), int(max_y - min_y + 1)};
}

Rect copyPixels(const SurfaceView& src, const Rect& from, const SurfaceView& dst, int x, int y)
{
    if (src.empty() || dst.empty()) return Rect{};
    // Cutting the source first moves the landing point by as much as the source edge moved, which
    // is why landed adds source.x - from.x to x. Example: from = {-3, 0, 10, 4} on a src at least
    // 7 wide and 4 high, x = 50: source = {0, 0, 7, 4}, landed.x = 53.
    const Rect source = intersect(from, boundsOf(src));
    if (source.w == 0) return Rect{};
    // Where the cut source lands, cut again to the target.
    const Rect landed{int(clampToInt(int64_t(x) + source.x - from.x)), int(clampToInt(int64_t(y) + source.y - from.y)),
                      source.w, source.h};
    const Rect target = intersect(landed, boundsOf(dst));
    if (target.w == 0) return Rect{};
    // sx, sy step into the source by however much the target cut trimmed off landed's top-left,
    // keeping source and target aligned pixel for pixel.
    const int sx = source.x + (target.x - landed.x), sy = source.y + (target.y - landed.y);
    // memcpy requires the source and destination rows not to overlap.
    for (int j = 0; j < target.h; ++j)
        std::memcpy(dst.row(target.y + j) + target.x, src.row(sy + j) + sx, size_t(target.w) * sizeof(uint32_t));
    return target;
}

Rect stretchPixels(const SurfaceView& src, const Rect& from, const SurfaceView& dst, const Rect& to)
{
    // A zero size on either side returns nothing, which also keeps the divisions by to.w, to.h
    // below off zero; an empty src is allowed and reads as 0.
    if (dst.empty() || to.w == 0 || to.h == 0 || from.w == 0 || from.h == 0) return Rect{};
    // Taking min and max of both edges covers the same pixels whatever the sign of to.w, while the
    // mapping below still divides by the signed to.w, which reverses the order of source columns.
    const int64_t x1 = std::min<int64_t>(to.x, int64_t(to.x) + to.w);
    const int64_t x2 = std::max<int64_t>(to.x, int64_t(to.x) + to.w);
    const int64_t y1 = std::min<int64_t>(to.y, int64_t(to.y) + to.h);
    const int64_t y2 = std::max<int64_t>(to.y, int64_t(to.y) + to.h);
    const Rect area = intersect(Rect{int(clampToInt(x1)), int(clampToInt(y1)), int(clampToInt(x2 - x1)),
                                     int(clampToInt(y2 - y1))},
                                boundsOf(dst));
    if (area.w == 0) return Rect{};
    for (int y = area.y; y < area.y + area.h; ++y) {
        // py is computed once per row; row_inside then lets a row with no source row write zeros
        // without reading src.
        const int64_t py = (int64_t(y) - to.y) * from.h / to.h + from.y;
        uint32_t* d = dst.row(y);
        const bool row_inside = !src.empty() && py >= 0 && py < src.height_px;
        for (int x = area.x; x < area.x + area.w; ++x) {
            // Example: to = {0, 0, 8, ...}, from = {0, 0, 4, ...}: destination x 0..7 read source
            // columns 0, 0, 1, 1, 2, 2, 3, 3.
            const int64_t px = from.x + (int64_t(x) - to.x) * from.w / to.w;
            d[x] = row_inside && px >= 0 && px < src.width_px ? src.row(int(py))[px] : 0;
        }
    }
    return area;
}

void scalePicture(const SurfaceView& src, const SurfaceView& dst)
{
    // An empty surface on either side leaves dst untouched.
    if (src.empty() || dst.empty()) return;
    if (src.width_px == dst.width_px && src.height_px == dst.height_px) {
        copyPixels(src, boundsOf(src), dst, 0, 0);
        return;
    }
    AnimationInfo::resizeSurface(src, dst, 1);
}
