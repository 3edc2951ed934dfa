#include "graphics/Surface.h"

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

std::unique_ptr<ImageBuffer> ImageBuffer::create(int width_px, int height_px)
{
    if (!isAllowedImageSize(width_px, height_px)) return nullptr;
    return std::unique_ptr<ImageBuffer>(new ImageBuffer(width_px, height_px));
}
