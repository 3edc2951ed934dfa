/*
 * Scales a strip of animation cells so that no output pixel mixes two neighbouring cells.
 * resizeImage works out the box size from the integer scale ratio. When it shrinks an image of
 * three or more bytes per pixel, it first runs smoothImage, which writes box averages into tmp.
 * smoothImage slides a vertical window over the rows through Accumulators and a horizontal window
 * inside each cell. The output is then sampled bilinearly in eighths from tmp or the source, and
 * the corner pixels of each cell are overwritten from the source. Each call allocates its own
 * accumulators.
 */
#include "graphics/resize_image.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Per column and channel: the sum and count of the vertical window of the
// current output row. One pair per smoothing pass: a few kilobytes for a
// whole image, so each pass owns its own and no call shares state.
struct Accumulators {
    // Running sum of each byte column (column times channel) over the rows now inside the vertical
    // window.
    std::vector<int> pixel_accum;
    // How many rows each sum holds. This is smaller than my near the top and bottom, where the
    // window is clipped to the image.
    std::vector<int> pixel_accum_num;

    explicit Accumulators(int row_bytes) : pixel_accum(row_bytes, 0), pixel_accum_num(row_bytes, 0) {}

    // sign +1 adds a row entering the window and -1 removes a row leaving it. The count moves with
    // the sum, so divideSum divides by the rows actually present.
    void addRow(const unsigned char* row, int bytes, int sign)
    {
        for (int i = 0; i < bytes; ++i) {
            pixel_accum[i] += sign * row[i];
            pixel_accum_num[i] += sign;
        }
    }
};

// Divides by the pixel count of the window, using shifts for the counts 1, 2 and 4, which give the
// same result for non-negative sums. count is at least 1 here because both windows always contain
// the current pixel.
int divideSum(int sum, int count)
{
    switch (count) {
    case 1: return sum;
    case 2: return sum >> 1;
    case 4: return sum >> 2;
    default: return sum / count;
    }
}

// Box average of mx x my pixels around each pixel, never across a cell edge
// horizontally. Rows of the window that fall outside the image do not count.
void smoothImage(const unsigned char* src, int sw, int sh, int src_stride, int bpp,
                 unsigned char* tmp, int tmp_stride, int mx, int my, int cell_w)
{
    const int row_bytes = sw * bpp;
    Accumulators window(row_bytes);
    const std::vector<int>& pixel_accum = window.pixel_accum;
    const std::vector<int>& pixel_accum_num = window.pixel_accum_num;

    // For my = 4, above = 2 and below = 1, so row y averages rows y-2..y+1. An odd my centres the
    // window: my = 3 gives y-1..y+1.
    const int above = my / 2;            // rows before y in the window
    const int below = my - my / 2 - 1;   // rows after y
    const int left = mx / 2;
    const int right = mx - mx / 2 - 1;
    // Primes the window for y = 0 with rows 0..below, since there are no rows above the image. The
    // min keeps an image shorter than the window from reading past its last row.
    for (int r = 0; r <= std::min(below, sh - 1); ++r)
        window.addRow(src + std::ptrdiff_t(r) * src_stride, row_bytes, 1);

    std::vector<int> tmp_acc(bpp), tmp_acc_num(bpp);
    for (int y = 0; y < sh; ++y) {
        // Stepping from y-1 to y drops row y-above-1 and adds row y+below, each only when that row
        // lies inside the image.
        if (y > 0) {
            const int leaving = y - above - 1;
            const int entering = y + below;
            if (leaving >= 0) window.addRow(src + std::ptrdiff_t(leaving) * src_stride, row_bytes, -1);
            if (entering < sh) window.addRow(src + std::ptrdiff_t(entering) * src_stride, row_bytes, 1);
        }
        unsigned char* out = tmp + std::ptrdiff_t(y) * tmp_stride;
        // The horizontal window restarts in every cell, so no average reaches into the
        // neighbouring cell. When sw is not a multiple of cell_w, the columns left over form one
        // shorter final cell.
        for (int cell_start = 0; cell_start < sw; cell_start += cell_w) {
            const int cell_end = std::min(sw, cell_start + cell_w);  // exclusive
            std::fill(tmp_acc.begin(), tmp_acc.end(), 0);
            std::fill(tmp_acc_num.begin(), tmp_acc_num.end(), 0);
            // Primes the horizontal window for x = cell_start with columns
            // cell_start..cell_start+right, clipped to the cell's last column.
            for (int c = cell_start; c <= std::min(cell_start + right, cell_end - 1); ++c)
                for (int ch = 0; ch < bpp; ++ch) {
                    tmp_acc[ch] += pixel_accum[c * bpp + ch];
                    tmp_acc_num[ch] += pixel_accum_num[c * bpp + ch];
                }
            for (int x = cell_start; x < cell_end; ++x) {
                // Same slide as the rows: column x-left-1 leaves and column x+right enters, each
                // only if it lies inside the current cell.
                if (x > cell_start) {
                    const int leaving = x - left - 1;
                    const int entering = x + right;
                    for (int ch = 0; ch < bpp; ++ch) {
                        if (leaving >= cell_start) {
                            tmp_acc[ch] -= pixel_accum[leaving * bpp + ch];
                            tmp_acc_num[ch] -= pixel_accum_num[leaving * bpp + ch];
                        }
                        if (entering < cell_end) {
                            tmp_acc[ch] += pixel_accum[entering * bpp + ch];
                            tmp_acc_num[ch] += pixel_accum_num[entering * bpp + ch];
                        }
                    }
                }
                // tmp_acc_num adds up row counts over the columns in the window, so it is the
                // number of pixels in the 2-D box and the result is their plain average.
                for (int ch = 0; ch < bpp; ++ch)
                    out[x * bpp + ch] = (unsigned char)divideSum(tmp_acc[ch], tmp_acc_num[ch]);
            }
        }
    }
}

void copyPixel(unsigned char* dst, const unsigned char* src, int bpp)
{
    std::memcpy(dst, src, bpp);
}

}  // namespace

void resizeImage(unsigned char* dst, int dw, int dh, int dst_stride, const unsigned char* src,
                 int sw, int sh, int src_stride, int bpp, unsigned char* tmp, int tmp_stride,
                 int num_cells)
{
    // Any empty size or a non-positive bpp writes nothing, not even the row padding.
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || bpp <= 0) return;
    if (num_cells < 1) num_cells = 1;
    // The box size is the integer shrink ratio: 640 to 200 wide gives mx = 3. Enlarging gives 1 in
    // both directions, which skips smoothing.
    const int mx = std::max(1, sw / dw);
    const int my = std::max(1, sh / dh);
    // Source cell width by integer division. With sw = 302 and 4 cells, cell_w = 75, and columns
    // 300 and 301 become a fifth, two-column cell in smoothImage.
    const int cell_w = std::max(1, sw / num_cells);

    const unsigned char* sample = src;
    int sample_stride = src_stride;
    // One- and two-byte images are never smoothed and are sampled straight from the source, even
    // when shrinking.
    if (bpp >= 3 && (mx > 1 || my > 1)) {
        smoothImage(src, sw, sh, src_stride, bpp, tmp, tmp_stride, mx, my, cell_w);
        sample = tmp;
        sample_stride = tmp_stride;
    }

    for (int y = 0; y < dh; ++y) {
        // Source row in eighths of a pixel. For sh = 10, dh = 3 and y = 1, the value is 80 / 3 =
        // 26, so sy = 3 and fy = 2: three quarters of row 3 and one quarter of row 4.
        const int64_t sy8 = int64_t(y) * sh * 8 / dh;
        const int sy = int(sy8 >> 3);
        const int fy = int(sy8 & 7);
        // The last row has no row below it, so p10 and p11 fall back onto the same row instead of
        // reading past the image.
        const std::ptrdiff_t down = (sh <= 1 || sy >= sh - 1) ? 0 : sample_stride;
        unsigned char* out = dst + std::ptrdiff_t(y) * dst_stride;
        for (int x = 0; x < dw; ++x) {
            const int64_t sx8 = int64_t(x) * sw * 8 / dw;
            const int sx = int(sx8 >> 3);
            const int fx = int(sx8 & 7);
            // Never sample across a cell edge.
            const int across = (sw <= 1 || (sx + 1) % cell_w == 0 || sx + 1 >= sw) ? 0 : bpp;
            const unsigned char* p00 = sample + std::ptrdiff_t(sy) * sample_stride + sx * bpp;
            const unsigned char* p01 = p00 + across;
            const unsigned char* p10 = p00 + down;
            const unsigned char* p11 = p10 + across;
            // The four weights always add up to 64, which is why the sum is shifted right by 6.
            const int w00 = (8 - fy) * (8 - fx), w01 = (8 - fy) * fx;
            const int w10 = fy * (8 - fx), w11 = fy * fx;
            for (int ch = 0; ch < bpp; ++ch)
                out[x * bpp + ch] = (unsigned char)(
                    (p00[ch] * w00 + p01[ch] * w01 + p10[ch] * w10 + p11[ch] * w11) >> 6);
        }
        // Bytes past the pixels of the row are zeroed up to dst_stride.
        if (dst_stride > dw * bpp) std::memset(out + dw * bpp, 0, dst_stride - dw * bpp);
    }

    // Cell corners stay exactly as drawn, so edges of a cell do not fade.
    const int dst_cell_w = dw / num_cells;
    // When dw is smaller than num_cells, no whole destination cell exists and the corners stay as
    // sampled.
    if (dst_cell_w < 1) return;
    // Corners come from src, not tmp, so they keep the unsmoothed colour. Destination cells use dw
    // / num_cells: for dw = 150 and 4 cells, each cell is 37 wide and the last right corner lands
    // on column 147.
    for (int k = 0; k < num_cells; ++k) {
        const int src_l = k * cell_w, src_r = std::min(sw, (k + 1) * cell_w) - 1;
        const int dst_l = k * dst_cell_w, dst_r = (k + 1) * dst_cell_w - 1;
        const unsigned char* s_top = src;
        const unsigned char* s_bot = src + std::ptrdiff_t(sh - 1) * src_stride;
        unsigned char* d_top = dst;
        unsigned char* d_bot = dst + std::ptrdiff_t(dh - 1) * dst_stride;
        copyPixel(d_top + dst_l * bpp, s_top + src_l * bpp, bpp);
        copyPixel(d_top + dst_r * bpp, s_top + src_r * bpp, bpp);
        copyPixel(d_bot + dst_l * bpp, s_bot + src_l * bpp, bpp);
        copyPixel(d_bot + dst_r * bpp, s_bot + src_r * bpp, bpp);
    }
}
