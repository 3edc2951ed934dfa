/*
 * Keeps the list of changed screen areas. add cuts a rectangle at the left and top screen edges,
 * widens the bounding box, then either merges it into the stored rectangle whose union is smallest
 * or appends it. clear and fill reset the list or mark the whole screen dirty.
 */
#include "graphics/DirtyRect.h"

#include <algorithm>

// The vector starts with capacity slots, so storing at rects[count] is valid before the first
// growth.
DirtyRect::DirtyRect() : rects(std::size_t(capacity)) {}

Rect DirtyRect::calcBoundingBox(const Rect& a, const Rect& b)
{
    if (isEmpty(b)) return a;
    if (isEmpty(a)) return b;
    // 64-bit edges: x + w of a script's rectangle may not fit an int.
    const int64_t left = std::min(a.x, b.x);
    const int64_t top = std::min(a.y, b.y);
    const int64_t right = std::max(int64_t(a.x) + a.w, int64_t(b.x) + b.w);
    const int64_t bottom = std::max(int64_t(a.y) + a.h, int64_t(b.y) + b.h);
    const int64_t limit = INT32_MAX;
    return Rect{int(left), int(top), int(std::min(limit, right - left)), int(std::min(limit, bottom - top))};
}

void DirtyRect::add(Rect rect)
{
    if (isEmpty(rect)) return;
    if (rect.x < 0) {
        if (int64_t(rect.x) + rect.w <= 0) return;
        rect.w += rect.x;
        rect.x = 0;
    }
    if (rect.y < 0) {
        if (int64_t(rect.y) + rect.h <= 0) return;
        rect.h += rect.y;
        rect.y = 0;
    }
    bounding_box = calcBoundingBox(bounding_box, rect);

    const int64_t new_area = areaOf(rect);
    int best = -1;
    int64_t best_union = 0;
    for (int i = 0; i < count; ++i) {
        const int64_t union_area = areaOf(calcBoundingBox(rects[i], rect));
        if (best < 0 || union_area < best_union) {
            best = i;
            best_union = union_area;
        }
    }
    if (best >= 0) {
        const int64_t old_area = areaOf(rects[best]);
        // Merging happens only when the union is smaller than the two areas apart: two 10x10
        // rectangles side by side give 200, not below 100 + 100, so they stay separate;
        // overlapping by half gives 150 and they merge.
        if (best_union < old_area + new_area) {
            rects[best] = calcBoundingBox(rects[best], rect);
            // The union replaces the old rectangle, so only the added part is counted.
            area += best_union - old_area;
            return;
        }
    }
    rects[std::size_t(count++)] = rect;
    area += new_area;
    // The vector grows as soon as the last slot is used, so the next append always has room.
    if (count == capacity) {
        capacity += 10;
        rects.resize(std::size_t(capacity));
    }
}

void DirtyRect::clear()
{
    area = 0;
    count = 0;
    bounding_box.w = 0;
    bounding_box.h = 0;
    filled = false;
}

void DirtyRect::fill(int w, int h)
{
    bounding_box = Rect{0, 0, w, h};
    area = int64_t(w) * h;
    filled = true;
}
