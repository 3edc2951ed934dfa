#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "common/StringUtil.h"
#include "graphics/Surface.h"

// One picture layer: all animation cells of an image side by side, where and
// how it is drawn, and its animation timing. Used for the background, the
// standing characters, both sprite tables, cursors, buttons, bars, number
// displays, the text-window image and movie subtitles.
//
// Threads: everything runs on the main thread, except that the movie
// decoder's frame callback blends subtitle records. Blends count themselves
// in `in_use`; reset() waits for the count to fall to 0.
class AnimationInfo {
public:
    // Transparency modes, chosen by the image tag.
    enum {
        TRANS_ALPHA = 1,          // ":a" colour half + mask half, or the alpha channel
        TRANS_TOPLEFT = 2,        // ":l" key = top-left pixel
        TRANS_COPY = 3,           // ":c" fully opaque
        TRANS_STRING = 4,         // ":s" image made by text rendering
        TRANS_DIRECT = 5,         // ":#" key = direct_color
        TRANS_PALETTE = 6,        // ":!" treated as opaque copy
        TRANS_TOPRIGHT = 7,       // ":r" key = top-right pixel
        TRANS_MASK = 8            // ":m" alpha from a separate mask image
    };
    enum { LOOP_CYCLE = 0, LOOP_ONCE = 1, LOOP_PINGPONG = 2, LOOP_NONE = 3 };
    enum { BLEND_NORMAL = 0, BLEND_ADD = 1, BLEND_SUB = 2 };

    // A colour-keyed pixel: transparent grey.
    static constexpr uint32_t KEYED_PIXEL = 0x00888888u;

    bool is_copy = false;
    int trans_mode = TRANS_TOPLEFT;
    Rgb direct_color;
    int palette_number = 0;
    Rgb fill_color;
    Rect orig_pos;  // w, h: the whole strip as set up, before scaling
    Rect pos;       // x, y on screen (centre when affine); w one cell, h height
    int num_of_cells = 0;
    int current_cell = 0;
    int direction = 1;
    std::vector<int> duration_list;  // milliseconds per cell
    std::vector<Rgb> color_list;     // text colour per cell of a string sprite
    int loop_mode = LOOP_CYCLE;
    bool is_animatable = false;
    bool fit_to_text = true;
    bool size_to_drawn_text = true;
    bool center_text = false;
    CBString file_name;
    CBString mask_file_name;
    bool is_absolute = true;
    bool use_affine = false;
    int trans = 256;  // opacity 0 (invisible) .. 256 (opaque)
    CBString image_name;
    // Shared only with shallow copies (is_copy); a copy never frees it, and
    // the shared ownership keeps it alive while any copy still draws it.
    std::shared_ptr<ImageBuffer> image_surface;
    bool visible = false;
    bool mode_visible = true;
    bool showing = false;
    int visible_when = 0;  // 0 always, 1 only in auto mode, 2 only outside it
    int scale_x = 0;       // percent
    int scale_y = 0;
    int rot = 0;           // degrees
    int mat[2][2] = {{1000, 0}, {0, 1000}};
    int inv_mat[2][2] = {{1000, 0}, {0, 1000}};
    int corner_xy[4][2] = {};
    Rect bounding_rect;
    int blending_mode = BLEND_NORMAL;
    int font_size_x = -1;
    int font_size_y = -1;
    int font_pitch = -1;
    int remaining_time = 0;
    int param = 0;
    int max_param = 0;
    int max_width = 0;
    std::atomic<int> in_use{0};

    // The work buffer of resizeSurface; it only grows (its size is
    // resize_buffer.size()).
    static std::vector<unsigned char> resize_buffer;

    AnimationInfo();
    // Copying is shallow: the copy shares the image and is marked is_copy.
    AnimationInfo(const AnimationInfo& other);
    AnimationInfo& operator=(const AnimationInfo& other);
    ~AnimationInfo();

    // Lifecycle and state.
    void reset();
    void remove();
    void removeTag();
    void deleteImage();
    bool update_showing();  // true when `showing` changed
    void setCell(int cell);
    bool proceedAnimation();  // true when the cell changed

    // Image storage.
    static std::unique_ptr<ImageBuffer> allocSurface(int w, int h);
    // Reuses an image of exactly this size; pixels are not cleared. A size
    // that cannot be allocated leaves the record without an image.
    void allocImage(int w, int h);
    void fill(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    void copySurface(const SurfaceView& src, const Rect* src_rect, const Rect* dst_rect);
    // Builds the image from a loaded ARGB surface with the rules of
    // trans_mode; `mask` is the separate mask picture of TRANS_MASK.
    void setupImage(const SurfaceView& src, const SurfaceView* mask, bool has_alpha,
                    int ratio1, int ratio2);
    static void resizeSurface(const SurfaceView& src, const SurfaceView& dst, int num_of_cells);

    // Drawing. The target is additionally cut to its own bounds, so a clip
    // larger than the target never writes outside it.
    static int doClipping(Rect* dst, const Rect& clip, Rect* clipped);
    void blendOnSurface(const SurfaceView& dst, int dst_x, int dst_y, const Rect& clip, int alpha);
    // Where blendOnSurface at (dst_x, dst_y) with opacity `alpha` leaves
    // pixels that do not depend on what was under them (opaque pixels
    // copied whole), in target coordinates; empty when there is no such
    // place worth knowing. What is drawn below it there can be left out.
    Rect coverRect(int dst_x, int dst_y, int alpha) const;
    void calcAffineMatrix();
    void blendOnSurface2(const SurfaceView& dst, int dst_x, int dst_y, const Rect& clip, int alpha);
    void blendText(const GlyphView& glyph, int dst_x, int dst_y, const Rgb& color,
                   const Rect* clip, bool rotate);

    // The image as a view (empty when there is none).
    SurfaceView imageView() const;

private:
    void copyFrom(const AnimationInfo& other);
    void waitUntilUnused();
    void scaleImage(int ratio1, int ratio2);
    void replaceImage(std::shared_ptr<ImageBuffer> image);
};

// Counts one blend in `in_use` for as long as it lives.
class InUseGuard {
public:
    explicit InUseGuard(std::atomic<int>& counter) : counter_(counter) { ++counter_; }
    ~InUseGuard() { --counter_; }
    InUseGuard(const InUseGuard&) = delete;
    InUseGuard& operator=(const InUseGuard&) = delete;

private:
    std::atomic<int>& counter_;
};
