#pragma once

#include <cstdint>
#include <vector>

#include "graphics/Surface.h"

// The areas of the screen that changed since the last flush. Rectangles are
// merged into the stored one whose union grows least, as long as the union
// is smaller than the two kept apart, so the list stays short without ever
// recomposing more than the separate areas would.
//
// Rectangles left of or above the screen are cut at 0 (or dropped when
// nothing is left); the right and bottom edges are the composition's job.
class DirtyRect {
public:
    // Sum of the stored rectangles' areas (overlaps counted twice). 64 bits:
    // a script may place huge sprites, and their areas must not wrap.
    int64_t area = 0;
    int capacity = 10;  // grows by 10 when full
    int count = 0;
    Rect bounding_box;  // union of everything added since the last clear
    std::vector<Rect> rects;  // the first `count` are in use
    // Set by fill: the whole bounding box must be recomposed, whatever is
    // added before the next clear. Comparing areas alone would lose the
    // filled box once a rectangle reaching past the screen's right or
    // bottom edge had been added after it.
    bool filled = false;

    DirtyRect();

    void add(Rect rect);
    // Forgets every rectangle; the bounding box keeps its position.
    void clear();
    // Forces the next flush to recompose (0, 0, w, h) whole.
    void fill(int w, int h);
    // The smallest rectangle holding both; an empty one contributes nothing.
    static Rect calcBoundingBox(const Rect& a, const Rect& b);
    static int64_t areaOf(const Rect& r) { return int64_t(r.w) * r.h; }
    static bool isEmpty(const Rect& r) { return r.w <= 0 || r.h <= 0; }
};
