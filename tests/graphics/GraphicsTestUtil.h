#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "graphics/AnimationInfo.h"

// A small target surface that owns its pixels.
struct Canvas {
    int width_px;
    int height_px;
    std::vector<uint32_t> pixels;

    Canvas(int w, int h, uint32_t fill = 0) : width_px(w), height_px(h), pixels(std::size_t(w) * h, fill) {}
    SurfaceView view() { return SurfaceView{pixels.data(), width_px, height_px, width_px}; }
    uint32_t at(int x, int y) const { return pixels[std::size_t(y) * width_px + x]; }
    Rect bounds() const { return Rect{0, 0, width_px, height_px}; }
};

// Gives the record an image of w x h with the given pixels (row by row).
inline void giveImage(AnimationInfo& info, int w, int h, int cells,
                      std::initializer_list<uint32_t> pixels)
{
    info.num_of_cells = cells;
    info.allocImage(w, h);
    std::size_t i = 0;
    for (uint32_t p : pixels) {
        info.image_surface->pixels()[i++] = p;
    }
}
