// Building a record's image from a loaded picture: the transparency rules of
// each mode, and scaling by the screen ratio.

#include <algorithm>
#include <cstdio>

#include "graphics/AnimationInfo.h"
#include "graphics/resize_image.h"

namespace {

// Images at least this wide are not made by ratio scaling.
constexpr int MAX_SCALED_WIDTH_PX = 16384;

// Keeps the colour bytes and sets alpha to 255.
uint32_t opaque(uint32_t pixel)
{
    return (pixel & RGB_MASK) | ALPHA_MASK;
}

uint32_t withAlpha(uint32_t pixel, uint32_t alpha)
{
    return (pixel & RGB_MASK) | (alpha << 24);
}

// The three modes whose transparency comes from one key colour.
bool isColourKeyMode(int mode)
{
    return mode == AnimationInfo::TRANS_TOPLEFT || mode == AnimationInfo::TRANS_DIRECT ||
           mode == AnimationInfo::TRANS_TOPRIGHT;
}

}  // namespace

void AnimationInfo::setupImage(const SurfaceView& src, const SurfaceView* mask, bool has_alpha,
                               int ratio1, int ratio2)
{
    if (src.empty()) return;
    // The count is written back to the record and is never below 1, so the width division below
    // never divides by zero.
    if (num_of_cells < 1) num_of_cells = 1;
    const int cells = num_of_cells;
    const int src_cell_w = src.width_px / cells;
    // An alpha picture without an alpha channel carries its mask beside the colours, so each cell
    // is half as wide: a 200-pixel source with 2 cells gives src_cell_w 100, cell_w 50 and width
    // 100.
    const bool split_mask = trans_mode == TRANS_ALPHA && !has_alpha;
    const int cell_w = split_mask ? src_cell_w / 2 : src_cell_w;
    const int width = cells * cell_w;
    const int height = src.height_px;
    // An empty mask counts as none, so TRANS_MASK then falls to the opaque copy.
    if (mask && mask->empty()) mask = nullptr;

    orig_pos.w = width;
    orig_pos.h = height;
    // orig_pos and pos.w are set even when the allocation fails.
    allocImage(width, height);
    pos.w = cell_w;
    if (!image_surface) return;

    // The key holds only RGB bits, matching the masked pixels it is compared with.
    uint32_t key = 0;
    if (trans_mode == TRANS_TOPLEFT)
        key = src.at(0, 0) & RGB_MASK;
    else if (trans_mode == TRANS_TOPRIGHT)
        key = src.at(src.width_px - 1, 0) & RGB_MASK;
    else if (trans_mode == TRANS_DIRECT)
        key = rgbToPixel(direct_color);

    for (int y = 0; y < height; ++y) {
        const uint32_t* s = src.row(y);
        uint32_t* d = &image_surface->at(0, y);
        if (split_mask) {
            // Each source cell is its colour half followed by a mask half;
            // white in the mask is transparent.
            for (int c = 0; c < cells; ++c) {
                const uint32_t* colour = s + c * src_cell_w;
                const uint32_t* alpha_half = colour + cell_w;
                for (int x = 0; x < cell_w; ++x)
                    d[c * cell_w + x] = withAlpha(colour[x], 255 - (alpha_half[x] & BLUE_MASK));
            }
        } else if (trans_mode == TRANS_MASK && mask) {
            // Mask rows repeat down the image as y wraps at the mask's height.
            const uint32_t* m = mask->row(y % mask->height_px);
            for (int x = 0; x < width; ++x) {
                // The mask is tiled over every cell.
                uint32_t alpha = 255 - (m[(x % cell_w) % mask->width_px] & BLUE_MASK);
                // Mask alpha is weighted by the source alpha: 255 with source alpha 128 gives (255
                // * 128) >> 8 = 127.
                if (has_alpha) alpha = (alpha * (s[x] >> 24)) >> 8;
                d[x] = withAlpha(s[x], alpha);
            }
        } else if (trans_mode == TRANS_MASK) {
            for (int x = 0; x < width; ++x) d[x] = opaque(s[x]);
        } else if (has_alpha || trans_mode == TRANS_STRING) {
            std::copy(s, s + width, d);
        } else if (isColourKeyMode(trans_mode)) {
            for (int x = 0; x < width; ++x)
                d[x] = (s[x] & RGB_MASK) == key ? KEYED_PIXEL : opaque(s[x]);
        } else {
            for (int x = 0; x < width; ++x) d[x] = opaque(s[x]);
        }
    }

    if (ratio1 != ratio2) scaleImage(ratio1, ratio2);
}

void AnimationInfo::scaleImage(int ratio1, int ratio2)
{
    if (!image_surface || ratio1 <= 0 || ratio2 <= 0) return;
    const int cells = std::max(1, num_of_cells);
    const int64_t old_w = image_surface->width();
    const int64_t old_h = image_surface->height();

    // Scaling one cell's width and multiplying back keeps the width a multiple of cells: 300 wide,
    // 3 cells, ratio 2/3 gives 66 * 3 = 198.
    int64_t w = (old_w / cells * ratio1 / ratio2) * cells;
    int64_t h = std::max<int64_t>(1, ratio1 * old_h / ratio2);
    if (w == 0) w = cells;
    // The ratio is recomputed as ratio2 * 16384 / old_w, which keeps the new width at most 16384.
    if (w >= MAX_SCALED_WIDTH_PX) {
        std::fprintf(stderr, " *** image '%s' is too wide to resize to (%lld,%lld); ",
                     file_name.c_str(), (long long)w, (long long)h);
        const int64_t r = int64_t(ratio2) * MAX_SCALED_WIDTH_PX / old_w;
        w = (old_w / cells * r / ratio2) * cells;
        h = std::max<int64_t>(1, r * old_h / ratio2);
        if (w == 0) w = cells;
        std::fprintf(stderr, "resizing to (%lld,%lld) instead *** \n", (long long)w, (long long)h);
    }
    // On either failure the old image and pos stay as they were.
    if (w > MAX_IMAGE_SIDE_PX || h > MAX_IMAGE_SIDE_PX) {
        std::fprintf(stderr, " *** image '%s' is too large to resize to (%lld,%lld) ***\n",
                     file_name.c_str(), (long long)w, (long long)h);
        return;
    }
    std::shared_ptr<ImageBuffer> scaled = allocSurface(int(w), int(h));
    if (!scaled) {
        std::fprintf(stderr, " *** image '%s' is too large to resize to (%lld,%lld) ***\n",
                     file_name.c_str(), (long long)w, (long long)h);
        return;
    }
    resizeSurface(image_surface->view(), scaled->view(), cells);
    replaceImage(std::move(scaled));
    // pos follows the new image so that drawing reads whole scaled cells.
    pos.w = int(w) / cells;
    pos.h = int(h);
}

void AnimationInfo::resizeSurface(const SurfaceView& src, const SurfaceView& dst, int num_of_cells)
{
    if (src.empty() || dst.empty()) return;
    // Sized from the source: 100x50 needs (50 * 4 + 4) * 100 + 4 = 20404 bytes; the buffer only
    // grows and is reused across calls.
    const std::size_t needed =
        (std::size_t(src.height_px) * 4 + 4) * std::size_t(src.width_px) + 4;
    if (resize_buffer.size() < needed) resize_buffer.resize(needed);
    // Pitches are turned from pixels into bytes, four per pixel.
    resizeImage(reinterpret_cast<unsigned char*>(dst.pixels), dst.width_px, dst.height_px,
                dst.pitch_px * 4, reinterpret_cast<const unsigned char*>(src.pixels), src.width_px,
                src.height_px, src.pitch_px * 4, 4, resize_buffer.data(), src.width_px * 4,
                num_of_cells);
}
