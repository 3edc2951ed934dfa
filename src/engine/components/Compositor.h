#pragma once

#include "graphics/DirtyRect.h"
#include "graphics/Surface.h"

#include <functional>
#include <memory>
#include <vector>

// What a composition draws (bits; they combine).
enum RefreshMode {
    REFRESH_BASE = 0x01,           // background, sprites, standing images, effects, bars, numbers, buttons
    REFRESH_WINDOW_ERASED = 0x02,  // window-erase view: sprites 0..9, bars and numbers left out
    REFRESH_WINDOW = 0x04,         // the text window background
    REFRESH_TEXT = 0x08,           // the text layer
    REFRESH_CURSOR = 0x10,         // the text-wait cursor
};

// How the picture reaches the screen: the dirty areas, the composition
// mode of the text display, the work surfaces, the batching of timed
// animation, and the layers that other parts add on top.
struct Compositor {
    // A layer drawn above every built-in one (a menu, a movie's subtitles):
    // it draws into `surface` within `clip`, for composition `mode`.
    using OverlayLayer = std::function<void(const SurfaceView& surface, const Rect& clip, int mode)>;

    DirtyRect dirty_rect;
    int text_refresh_mode = REFRESH_BASE | REFRESH_WINDOW | REFRESH_TEXT;
    // Screen-size ARGB work surfaces: the composed picture, and the three
    // that transitions use. Created at start-up, kept to the end.
    std::unique_ptr<ImageBuffer> accumulation_surface;
    std::unique_ptr<ImageBuffer> backup_surface;
    std::unique_ptr<ImageBuffer> effect_src_surface;
    std::unique_ptr<ImageBuffer> effect_dst_surface;
    bool animation_batch = false;      // proceedAnimation presents once at its end
    bool animation_repainted = false;  // a record stepped during the batch
    // Drawn in this order after the built-in layers.
    std::vector<OverlayLayer> overlay_layers;

    // The engine reset: the text display composes its default layers. The
    // dirty areas are filled by the picture layers' reset, and the work
    // surfaces stay.
    void reset() { text_refresh_mode = Compositor{}.text_refresh_mode; }
};
