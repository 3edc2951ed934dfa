#pragma once

#include <cstdint>

#include "graphics/Surface.h"

namespace movie {

// The largest rectangle of a screen_w x screen_h screen that has the
// display aspect display_w : display_h, centred: bars above and below a
// wide picture, left and right of a tall one. The whole screen for a
// degenerate aspect.
inline Rect letterbox(int64_t display_w, int64_t display_h, int screen_w, int screen_h)
{
    if (display_w <= 0 || display_h <= 0 || screen_w <= 0 || screen_h <= 0) return Rect{0, 0, screen_w, screen_h};
    int64_t w = screen_w;
    int64_t h = screen_h;
    // Compare display_w / display_h with screen_w / screen_h in integers;
    // the rounded side never exceeds the screen.
    if (display_w * screen_h > int64_t(screen_w) * display_h)
        h = (int64_t(screen_w) * display_h * 2 + display_w) / (2 * display_w);
    else
        w = (int64_t(screen_h) * display_w * 2 + display_h) / (2 * display_h);
    w = w < 1 ? 1 : w;
    h = h < 1 ? 1 : h;
    return Rect{int((screen_w - w) / 2), int((screen_h - h) / 2), int(w), int(h)};
}

}  // namespace movie
