#include "graphics/Surface.h"

bool isAllowedImageSize(int width_px, int height_px)
{
    if (width_px <= 0 || height_px <= 0) return false;
    if (width_px > MAX_IMAGE_SIDE_PX || height_px > MAX_IMAGE_SIDE_PX) return false;
    return int64_t(width_px) * height_px <= MAX_IMAGE_PIXELS;
}

ImageBuffer::ImageBuffer(int width_px, int height_px)
    : width_px_(width_px), height_px_(height_px), pixels_(std::size_t(width_px) * height_px, 0)
{
}

std::unique_ptr<ImageBuffer> ImageBuffer::create(int width_px, int height_px)
{
    if (!isAllowedImageSize(width_px, height_px)) return nullptr;
    return std::unique_ptr<ImageBuffer>(new ImageBuffer(width_px, height_px));
}
