#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The pixel containers of the picture code. Every image and work surface is
// 32-bit ARGB: alpha in bits 24-31, red 16-23, green 8-15, blue 0-7. Nothing
// here knows about the media layer: a window or movie surface is handed in
// as a SurfaceView over its (locked) pixel memory.

constexpr uint32_t ALPHA_MASK = 0xFF000000u;
constexpr uint32_t RED_MASK = 0x00FF0000u;
constexpr uint32_t GREEN_MASK = 0x0000FF00u;
constexpr uint32_t BLUE_MASK = 0x000000FFu;
constexpr uint32_t RGB_MASK = 0x00FFFFFFu;

// An axis-aligned rectangle in pixels. w or h <= 0 is an empty rectangle.
struct Rect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

inline bool operator==(const Rect& a, const Rect& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// One colour without alpha: colour keys, bar fills, text colours.
struct Rgb {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
};

inline bool operator==(const Rgb& a, const Rgb& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

inline uint32_t rgbToPixel(const Rgb& c)
{
    return (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
}

// A non-owning window on 32-bit pixels. pitch_px is the distance between
// rows in pixels (at least width_px). The owner keeps the memory alive and
// locked for as long as the view is used.
struct SurfaceView {
    uint32_t* pixels = nullptr;
    int width_px = 0;
    int height_px = 0;
    int pitch_px = 0;

    bool empty() const { return pixels == nullptr || width_px <= 0 || height_px <= 0; }
    uint32_t* row(int y) const { return pixels + std::ptrdiff_t(y) * pitch_px; }
    uint32_t& at(int x, int y) const { return row(y)[x]; }
};

// An 8-bit coverage bitmap of one rendered glyph (0 = background, 255 = ink).
struct GlyphView {
    const uint8_t* pixels = nullptr;
    int width_px = 0;
    int height_px = 0;
    int pitch_bytes = 0;

    bool empty() const { return pixels == nullptr || width_px <= 0 || height_px <= 0; }
    uint8_t at(int x, int y) const { return pixels[std::ptrdiff_t(y) * pitch_bytes + x]; }
};

// Images larger than this are refused before any memory is taken: a picture
// file's header must not decide how much memory we allocate.
constexpr int MAX_IMAGE_SIDE_PX = 32768;
constexpr int64_t MAX_IMAGE_PIXELS = int64_t(1) << 26;  // 256 MiB of ARGB

// An owned, tightly packed ARGB image (pitch = width).
class ImageBuffer {
public:
    // Returns none when a side is not positive or the size is beyond the
    // limits above. The pixels start out as 0.
    static std::unique_ptr<ImageBuffer> create(int width_px, int height_px);

    int width() const { return width_px_; }
    int height() const { return height_px_; }
    // Every way to the pixels that can write them marks what was worked
    // out from them (opaqueRect) as stale; so a pointer or view taken
    // before an opaqueRect call is not written through after it.
    uint32_t* pixels()
    {
        ++version_;
        return pixels_.data();
    }
    const uint32_t* pixels() const { return pixels_.data(); }
    SurfaceView view()
    {
        ++version_;
        return SurfaceView{pixels_.data(), width_px_, height_px_, width_px_};
    }
    uint32_t& at(int x, int y)
    {
        ++version_;
        return pixels_[std::size_t(y) * width_px_ + x];
    }
    uint32_t at(int x, int y) const { return pixels_[std::size_t(y) * width_px_ + x]; }

    // A rectangle inside `region` (cut to the image) whose pixels all have
    // alpha 255, grown from the region's centre one line at a time while
    // the next line is wholly opaque; empty when the centre pixel is not.
    // Not the largest such rectangle, but finding it reads only its own
    // pixels and the four lines that stop it. The last answer is kept
    // until the region or the pixels change. Main thread only.
    Rect opaqueRect(const Rect& region) const;

    // The pixel bytes of every ImageBuffer alive in the process: what the
    // limit of picture memory is measured against. Any thread.
    static int64_t liveBytes();

    ImageBuffer(const ImageBuffer& other);
    ImageBuffer& operator=(const ImageBuffer&) = delete;
    ~ImageBuffer();

private:
    ImageBuffer(int width_px, int height_px);

    Rect findOpaqueRect(const Rect& region) const;

    int width_px_;
    int height_px_;
    std::vector<uint32_t> pixels_;
    uint64_t version_ = 0;  // counts the ways to writable pixels handed out
    struct OpaqueAnswer {
        uint64_t version = 0;
        Rect region;
        Rect opaque;
        bool known = false;
    };
    mutable OpaqueAnswer opaque_answer_;
};

bool isAllowedImageSize(int width_px, int height_px);
