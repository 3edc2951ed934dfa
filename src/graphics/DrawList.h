#pragma once

#include <functional>
#include <vector>

#include "graphics/AnimationInfo.h"
#include "graphics/Surface.h"

// A composition planned before it is drawn: the pictures and area steps of
// every layer, bottom to top, then drawn into the target in that order,
// leaving out what a picture further up covers.
//
// A full refresh draws the background and dozens of pictures over one
// another; where a picture above stores its pixels whole (its opaque part
// at full opacity, see AnimationInfo::coverRect) nothing drawn below it
// shows, so that part is not drawn. The pixels are the same as drawing
// everything because every entry between the two works pixel by pixel:
// what it leaves at a pixel depends only on what that pixel held before.
//
// The list points at the records it was given; they must outlive draw().
class DrawList {
public:
    // Work on the target within `clip` (shading, screen effects, plain
    // fills, overlays); it must stay inside clip.
    using AreaStep = std::function<void(const Rect& clip)>;
    // A PIXELWISE step works pixel by pixel, as above, and may work on
    // pixels that a picture above it then covers. A WHOLE_AREA step may
    // read any pixel (code we do not know): everything before it is drawn
    // in full, and nothing after it hides anything before it.
    enum class Reach { PIXELWISE, WHOLE_AREA };

    // `picture` drawn at (x, y) with opacity `alpha` (0..256): the affine
    // blend when `affine`, else the plain one.
    void addPicture(AnimationInfo& picture, int x, int y, int alpha, bool affine);
    void addAreaStep(AreaStep step, Reach reach);

    // Draws every entry in order into `target` within `area` (cut to the
    // target).
    void draw(const SurfaceView& target, const Rect& area) const;

private:
    struct Entry {
        AnimationInfo* picture = nullptr;  // none for an area step
        int x = 0;
        int y = 0;
        int alpha = 0;
        bool affine = false;
        AreaStep step;
        bool pixelwise = true;
    };
    using Entries = std::vector<Entry>;
    struct Cover {
        std::size_t entry;  // the index of the picture that covers
        Rect rect;
    };

    static std::vector<Cover> coversOf(const Entries& entries, std::size_t first, std::size_t last, const Rect& area);
    static void drawPicture(const Entry& entry, const SurfaceView& target, const Rect& clip);
    void drawRun(std::size_t first, std::size_t last, const SurfaceView& target, const Rect& area) const;

    Entries entries_;
};
