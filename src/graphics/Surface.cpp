#include "graphics/Surface.h"

#include <algorithm>
#include <atomic>

namespace {

// The one count of picture memory. It only measures what exists (it is the
// sum of the live buffers, kept by their constructors and destructor); the
// limit it is compared with belongs to the engine.
std::atomic<int64_t> live_image_bytes{0};

int64_t bytesOf(int width_px, int height_px) { return int64_t(width_px) * height_px * int64_t(sizeof(uint32_t)); }

}  // namespace

bool isAllowedImageSize(int width_px, int height_px)
{
    if (width_px <= 0 || height_px <= 0) return false;
    if (width_px > MAX_IMAGE_SIDE_PX || height_px > MAX_IMAGE_SIDE_PX) return false;
    return int64_t(width_px) * height_px <= MAX_IMAGE_PIXELS;
}

ImageBuffer::ImageBuffer(int width_px, int height_px)
    : width_px_(width_px), height_px_(height_px), pixels_(std::size_t(width_px) * height_px, 0)
{
    live_image_bytes += bytesOf(width_px_, height_px_);
}

ImageBuffer::ImageBuffer(const ImageBuffer& other)
    : width_px_(other.width_px_), height_px_(other.height_px_), pixels_(other.pixels_)
{
    live_image_bytes += bytesOf(width_px_, height_px_);
}

ImageBuffer::~ImageBuffer() { live_image_bytes -= bytesOf(width_px_, height_px_); }

int64_t ImageBuffer::liveBytes() { return live_image_bytes.load(); }

namespace {

constexpr uint32_t OPAQUE = 0xFF000000u;

bool opaqueSpan(const uint32_t* p, int count, std::ptrdiff_t step)
{
    for (int i = 0; i < count; ++i, p += step)
        if ((*p & OPAQUE) != OPAQUE) return false;
    return true;
}

}  // namespace

Rect ImageBuffer::opaqueRect(const Rect& region) const
{
    const OpaqueAnswer& last = opaque_answer_;
    if (!(last.known && last.version == version_ && last.region == region))
        opaque_answer_ = OpaqueAnswer{version_, region, findOpaqueRect(region), true};
    return opaque_answer_.opaque;
}

Rect ImageBuffer::findOpaqueRect(const Rect& region) const
{
    const int x0 = std::max(0, region.x), y0 = std::max(0, region.y);
    const int x1 = int(std::min<int64_t>(width_px_, int64_t(region.x) + region.w));
    const int y1 = int(std::min<int64_t>(height_px_, int64_t(region.y) + region.h));
    if (x0 >= x1 || y0 >= y1) return Rect{};
    const int cx = x0 + (x1 - x0) / 2, cy = y0 + (y1 - y0) / 2;
    if ((at(cx, cy) & OPAQUE) != OPAQUE) return Rect{};

    // [left, right) x [top, bottom) is opaque throughout; each side moves
    // out while the line beyond it is, and once stopped stays stopped (the
    // pixel that stopped it stays in that line as the others grow).
    int left = cx, right = cx + 1, top = cy, bottom = cy + 1;
    const std::ptrdiff_t pitch = width_px_;
    const uint32_t* base = pixels_.data();
    bool up = true, down = true, leftwards = true, rightwards = true;
    while (up || down || leftwards || rightwards) {
        if (up) up = top > y0 && opaqueSpan(base + (top - 1) * pitch + left, right - left, 1);
        if (up) --top;
        if (down) down = bottom < y1 && opaqueSpan(base + bottom * pitch + left, right - left, 1);
        if (down) ++bottom;
        if (leftwards) leftwards = left > x0 && opaqueSpan(base + top * pitch + left - 1, bottom - top, pitch);
        if (leftwards) --left;
        if (rightwards) rightwards = right < x1 && opaqueSpan(base + top * pitch + right, bottom - top, pitch);
        if (rightwards) ++right;
    }
    return Rect{left, top, right - left, bottom - top};
}

std::unique_ptr<ImageBuffer> ImageBuffer::create(int width_px, int height_px)
{
    if (!isAllowedImageSize(width_px, height_px)) return nullptr;
    return std::unique_ptr<ImageBuffer>(new ImageBuffer(width_px, height_px));
}
