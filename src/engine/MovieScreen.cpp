/*
 * Composes one movie screen in place: a frame of exactly the screen's size with enough pixels is
 * copied row by row, anything else (no frame, another size, too few pixels) leaves every row
 * opaque black, and then each overlay that holds an image is blended over it, clipped to the whole
 * screen.
 */
#include "engine/MovieScreen.h"

#include <algorithm>
#include <cstring>

void composeMovieScreen(const movie::MovieFrame* frame, const std::vector<std::unique_ptr<AnimationInfo>>& overlays,
                        const SurfaceView& screen)
{
    if (screen.empty()) return;
    const bool fits = frame && frame->width_px == screen.width_px && frame->height_px == screen.height_px &&
                      frame->pixels.size() >= size_t(frame->width_px) * size_t(frame->height_px);
    for (int y = 0; y < screen.height_px; ++y) {
        uint32_t* row = screen.row(y);
        // Rows are copied one at a time because the screen is reached through row(y), while the
        // frame's rows lie packed width_px apart.
        if (fits)
            std::memcpy(row, frame->pixels.data() + size_t(y) * size_t(frame->width_px),
                        size_t(screen.width_px) * sizeof(uint32_t));
        else
            std::fill_n(row, screen.width_px, ALPHA_MASK);
    }
    const Rect whole{0, 0, screen.width_px, screen.height_px};
    for (const std::unique_ptr<AnimationInfo>& overlay : overlays)
        if (overlay && overlay->image_surface)
            overlay->blendOnSurface(screen, overlay->pos.x, overlay->pos.y, whole, overlay->trans);
}
