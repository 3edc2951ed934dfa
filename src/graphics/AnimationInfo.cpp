/*
 * Manages the lifecycle of a picture layer. Construction and reset restore the defaults, and
 * copies share the image and are marked is_copy. It also steps the animation cell by cell under
 * the loop mode, allocates or reuses the image buffer, and fills or copies pixels into it with
 * clipping. Dropping or replacing the image goes through deleteImage, which first waits for
 * movie-thread blends counted in in_use.
 */
#include "graphics/AnimationInfo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "graphics/SleepMs.h"

std::vector<unsigned char> AnimationInfo::resize_buffer;

namespace {

// How long reset() waits for a blend on the movie thread to finish.
constexpr int IN_USE_WAIT_STEPS = 2001;
constexpr int IN_USE_WAIT_STEP_MS = 1;

}  // namespace

AnimationInfo::AnimationInfo()
{
    // Sets the defaults that reset() gives, on top of the member initialisers.
    reset();
}

AnimationInfo::AnimationInfo(const AnimationInfo& other)
{
    copyFrom(other);
}

AnimationInfo& AnimationInfo::operator=(const AnimationInfo& other)
{
    // Self-assignment is skipped, since reset() would drop the image before it could be copied.
    if (this != &other) {
        // Waits for blends on this record and releases its own image before taking the other's.
        reset();
        copyFrom(other);
    }
    return *this;
}

AnimationInfo::~AnimationInfo()
{
    reset();
}

void AnimationInfo::copyFrom(const AnimationInfo& o)
{
    trans_mode = o.trans_mode;
    direct_color = o.direct_color;
    palette_number = o.palette_number;
    fill_color = o.fill_color;
    orig_pos = o.orig_pos;
    pos = o.pos;
    num_of_cells = o.num_of_cells;
    current_cell = o.current_cell;
    direction = o.direction;
    duration_list = o.duration_list;
    color_list = o.color_list;
    loop_mode = o.loop_mode;
    is_animatable = o.is_animatable;
    fit_to_text = o.fit_to_text;
    size_to_drawn_text = o.size_to_drawn_text;
    center_text = o.center_text;
    file_name = o.file_name;
    mask_file_name = o.mask_file_name;
    is_absolute = o.is_absolute;
    use_affine = o.use_affine;
    trans = o.trans;
    image_name = o.image_name;
    image_surface = o.image_surface;
    visible = o.visible;
    mode_visible = o.mode_visible;
    showing = o.showing;
    visible_when = o.visible_when;
    scale_x = o.scale_x;
    scale_y = o.scale_y;
    rot = o.rot;
    std::memcpy(mat, o.mat, sizeof mat);
    std::memcpy(inv_mat, o.inv_mat, sizeof inv_mat);
    std::memcpy(corner_xy, o.corner_xy, sizeof corner_xy);
    bounding_rect = o.bounding_rect;
    blending_mode = o.blending_mode;
    font_size_x = o.font_size_x;
    font_size_y = o.font_size_y;
    font_pitch = o.font_pitch;
    remaining_time = o.remaining_time;
    param = o.param;
    max_param = o.max_param;
    max_width = o.max_width;
    // The copy shares image_surface; in_use starts at 0 because an atomic cannot be copied and no
    // blend runs on the new record.
    is_copy = true;
    in_use = 0;
}

// A record that the movie thread is blending must not lose its image under
// it; the blend is short, so a bounded wait is enough.
void AnimationInfo::waitUntilUnused()
{
    if (in_use == 0) return;
    std::fprintf(stderr,
                 "Resetting an AnimationInfo that's still in use! Don't worry, I noticed in time.\n");
    // Waits up to 2001 sleeps of 1 ms each, so at least about two seconds in all.
    for (int step = 0; step < IN_USE_WAIT_STEPS && in_use != 0; ++step)
        sleepMilliseconds(IN_USE_WAIT_STEP_MS);
    if (in_use != 0) {
        std::fprintf(stderr, "AnimationInfo is deadlocked, expect trouble\n");
        // After the wait the count is forced to 0 so that clearing can go on.
        in_use = 0;
    }
}

void AnimationInfo::reset()
{
    // Waiting comes first so that a running blend never sees a half-reset record.
    waitUntilUnused();
    image_name.clear();
    deleteImage();
    removeTag();
    visible_when = 0;
    rot = 0;
    scale_x = 0;
    scale_y = 0;
    blending_mode = BLEND_NORMAL;
    font_size_x = -1;
    font_size_y = -1;
    font_pitch = -1;
    trans = 256;
    orig_pos = Rect{};
    pos = Rect{};
    is_absolute = true;
    visible = false;
    showing = false;
    mode_visible = true;
    // mat returns to the value of its initialiser, while rotation and scale are zeroed.
    mat[0][0] = 1000;
    mat[0][1] = 0;
    mat[1][0] = 0;
    mat[1][1] = 1000;
}

void AnimationInfo::remove()
{
    // Unlike reset, this keeps position, visibility, opacity and transform.
    image_name.clear();
    deleteImage();
    removeTag();
}

void AnimationInfo::removeTag()
{
    file_name.clear();
    mask_file_name.clear();
    current_cell = 0;
    num_of_cells = 0;
    remaining_time = 0;
    is_animatable = false;
    fit_to_text = true;
    size_to_drawn_text = true;
    center_text = false;
    direction = 1;
    fill_color = Rgb{};
}

void AnimationInfo::deleteImage()
{
    // A shallow copy only lets go of the shared image; the owner's reference
    // (or the last copy's) frees it.
    waitUntilUnused();
    image_surface.reset();
}

void AnimationInfo::replaceImage(std::shared_ptr<ImageBuffer> image)
{
    deleteImage();
    image_surface = std::move(image);
}

bool AnimationInfo::update_showing()
{
    // For example, visible with mode_visible false leaves showing false; the result is true only
    // when showing flips.
    const bool now_showing = visible && mode_visible;
    const bool changed = now_showing != showing;
    showing = now_showing;
    return changed;
}

void AnimationInfo::setCell(int cell)
{
    // Clamps into 0..num_of_cells-1; with no cells the first clamp gives -1 and the second gives
    // 0.
    if (cell >= num_of_cells) cell = num_of_cells - 1;
    if (cell < 0) cell = 0;
    current_cell = cell;
}

bool AnimationInfo::proceedAnimation()
{
    // Nothing moves when looping is off or there are fewer than two cells.
    if (loop_mode == LOOP_NONE || num_of_cells <= 1) return false;

    auto durationOf = [this](int cell) {
        // Cells beyond duration_list get 0 ms.
        return cell >= 0 && std::size_t(cell) < duration_list.size() ? duration_list[cell] : 0;
    };
    bool changed = true;
    current_cell += direction;
    // Ping-pong over 4 cells runs 0,1,2,3,2,1,0,1: stepping below 0 lands on cell 1 and turns
    // forward again.
    if (current_cell < 0) {  // end of a backward run
        current_cell = 1;
        direction = 1;
        remaining_time = durationOf(current_cell);
        return true;
    }
    if (current_cell >= num_of_cells) {
        if (loop_mode == LOOP_CYCLE) {
            current_cell = 0;
            remaining_time = durationOf(current_cell);
            return true;
        }
        // LOOP_ONCE holds the last cell and reports no change.
        if (loop_mode == LOOP_ONCE) {
            current_cell = num_of_cells - 1;
            changed = false;
        } else {
            // Past the end, ping-pong turns back to the second-to-last cell.
            direction = -1;
            current_cell = num_of_cells - 2;
        }
    }
    remaining_time = durationOf(current_cell);
    return changed;
}

std::unique_ptr<ImageBuffer> AnimationInfo::allocSurface(int w, int h)
{
    return ImageBuffer::create(w, h);
}

void AnimationInfo::allocImage(int w, int h)
{
    // An image of exactly this size is reused without clearing; any other size is replaced.
    if (!image_surface || image_surface->width() != w || image_surface->height() != h)
        replaceImage(allocSurface(w, h));
    is_absolute = true;
    // Each cell is a slice of the strip: width 300 with 3 cells gives pos.w 100. The max keeps
    // zero cells from dividing by zero.
    pos.w = w / std::max(1, num_of_cells);
    pos.h = h;
}

SurfaceView AnimationInfo::imageView() const
{
    return image_surface ? image_surface->view() : SurfaceView{};
}

void AnimationInfo::fill(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    if (!image_surface) return;
    // Packs the colour as ARGB: (255, 0, 0, 128) gives 0x80FF0000.
    const uint32_t pixel = (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
    uint32_t* p = image_surface->pixels();
    std::fill(p, p + std::size_t(image_surface->width()) * image_surface->height(), pixel);
}

void AnimationInfo::copySurface(const SurfaceView& src, const Rect* src_rect, const Rect* dst_rect)
{
    if (!image_surface || src.empty()) return;
    Rect from = src_rect ? *src_rect : Rect{0, 0, src.width_px, src.height_px};
    // A source rectangle whose origin lies outside the source is ignored.
    if (from.x < 0 || from.y < 0 || from.x >= src.width_px || from.y >= src.height_px) return;
    int dx = dst_rect ? dst_rect->x : 0;
    int dy = dst_rect ? dst_rect->y : 0;
    // A negative target offset starts later in the source: dx -5 moves from.x 5 right, shrinks the
    // width by 5 and draws at 0.
    if (dx < 0) { from.x -= dx; from.w += dx; dx = 0; }
    if (dy < 0) { from.y -= dy; from.h += dy; dy = 0; }
    // The width is the smallest of the requested width, what is left of the source and what is
    // left of the target.
    const int w = std::min({from.w, src.width_px - from.x, image_surface->width() - dx});
    const int h = std::min({from.h, src.height_px - from.y, image_surface->height() - dy});
    if (w <= 0 || h <= 0) return;
    // Rows are copied whole at 4 bytes per pixel, with no blending or transparency.
    for (int y = 0; y < h; ++y)
        std::memcpy(&image_surface->at(dx, dy + y), src.row(from.y + y) + from.x, std::size_t(w) * 4);
}
