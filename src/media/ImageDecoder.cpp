#include "media/ImageDecoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace media {

namespace {

uint32_t readBigEndian(const unsigned char* p, int bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = (value << 8) | p[i];
    return value;
}

uint32_t readLittleEndian(const unsigned char* p, int bytes)
{
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | p[i];
    return value;
}

bool pngSize(const unsigned char* data, size_t size, int& w, int& h)
{
    static const unsigned char SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < 24 || std::memcmp(data, SIGNATURE, 8) != 0 || std::memcmp(data + 12, "IHDR", 4) != 0) return false;
    uint32_t width = readBigEndian(data + 16, 4), height = readBigEndian(data + 20, 4);
    w = width > 0x7FFFFFFFu ? 0x7FFFFFFF : int(width);
    h = height > 0x7FFFFFFFu ? 0x7FFFFFFF : int(height);
    return true;
}

bool bmpSize(const unsigned char* data, size_t size, int& w, int& h)
{
    if (size < 26 || data[0] != 'B' || data[1] != 'M') return false;
    if (readLittleEndian(data + 14, 4) == 12) {  // the old core header: 16-bit sides
        w = int(readLittleEndian(data + 18, 2));
        h = int(readLittleEndian(data + 20, 2));
        return true;
    }
    int32_t width = int32_t(readLittleEndian(data + 18, 4));
    int32_t height = int32_t(readLittleEndian(data + 22, 4));  // negative: rows top-down
    w = width == INT32_MIN ? INT32_MAX : (width < 0 ? -width : width);
    h = height == INT32_MIN ? INT32_MAX : (height < 0 ? -height : height);
    return true;
}

// Whether a BMP's bytes can hold what its header claims. An uncompressed BMP
// stores every row in full, so a file of a few bytes that claims thousands
// of rows is refused here instead of having the decoder clear a surface of
// that size before it finds the data missing. Compressed kinds (RLE, and
// JPEG or PNG inside a BMP) may be far smaller than their pixels; only
// their header must be complete.
bool bmpDataFits(const unsigned char* data, size_t size)
{
    int w = 0, h = 0;
    if (!bmpSize(data, size, w, h)) return false;
    const uint32_t header = readLittleEndian(data + 14, 4);
    uint32_t bits = 0, compression = 0;
    if (header == 12) {
        bits = readLittleEndian(data + 24, 2);
    } else {
        if (header < 16 || size < 14 + size_t(std::min<uint32_t>(header, 40))) return false;
        bits = readLittleEndian(data + 28, 2);
        if (header >= 20) compression = readLittleEndian(data + 30, 4);
    }
    const bool uncompressed = compression == 0 || compression == 3 || compression == 6;  // RGB, bit fields
    if (!uncompressed || bits == 0 || bits > 32) return true;
    const uint64_t row_bytes = (uint64_t(w) * bits + 31) / 32 * 4;
    const uint64_t after_header = size - 14 - std::min<uint64_t>(header, size - 14);
    return row_bytes * uint64_t(h) <= after_header;
}

bool jpegSize(const unsigned char* data, size_t size, int& w, int& h)
{
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
    size_t at = 2;
    while (at + 4 <= size) {
        if (data[at] != 0xFF) return false;
        const unsigned char marker = data[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
            at += 2;
            continue;
        }
        const size_t length = readBigEndian(data + at + 2, 2);
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (at + 9 > size) return false;
            h = int(readBigEndian(data + at + 5, 2));
            w = int(readBigEndian(data + at + 7, 2));
            return true;
        }
        if (marker == 0xDA || length < 2) return false;  // scan data before any frame header
        at += 2 + length;
    }
    return false;
}

uint32_t crc32Of(const unsigned char* data, size_t size)
{
    static const std::vector<uint32_t> table = [] {
        std::vector<uint32_t> t(256);
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// The PNG decoder prints its own complaint about a broken stream before it
// gives up, so a PNG is first walked chunk by chunk: every chunk must lie
// inside the file with a correct checksum, up to the closing IEND.
bool pngChunksIntact(const unsigned char* data, size_t size)
{
    size_t at = 8;
    while (at + 12 <= size) {
        const size_t length = readBigEndian(data + at, 4);
        if (length > size - at - 12) return false;
        const unsigned char* type = data + at + 4;
        if (crc32Of(type, length + 4) != readBigEndian(type + 4 + length, 4)) return false;
        if (std::memcmp(type, "IEND", 4) == 0) return true;
        at += 12 + length;
    }
    return false;
}

bool allowedSize(int w, int h)
{
    if (w <= 0 || h <= 0 || w > MAX_IMAGE_SIDE_PX || h > MAX_IMAGE_SIDE_PX) return false;
    return int64_t(w) * h <= MAX_IMAGE_PIXELS;
}

struct SurfaceFree {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

DecodedAlphaInfo alphaInfoOf(SDL_Surface* surface)
{
    DecodedAlphaInfo info;
    info.has_palette = surface->format->palette != nullptr;
    info.has_alpha_channel = surface->format->Amask != 0;
    uint32_t key = 0;
    if (!info.has_alpha_channel && SDL_GetColorKey(surface, &key) == 0) {
        info.has_color_key = true;
        uint8_t r = 0, g = 0, b = 0;
        SDL_GetRGB(key, surface->format, &r, &g, &b);
        info.color_key = (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
    }
    return info;
}

enum class PictureFormat { Png, Jpeg, Bmp };

// The format whose header check passed, in the order readPictureSize tries
// them. Only called after that check succeeded.
PictureFormat checkedFormat(const unsigned char* data, size_t size, bool force_jpeg)
{
    int w = 0, h = 0;
    if (force_jpeg) return PictureFormat::Jpeg;
    if (pngSize(data, size, w, h)) return PictureFormat::Png;
    if (bmpSize(data, size, w, h)) return PictureFormat::Bmp;
    return PictureFormat::Jpeg;
}

// The image library's own sniffing (IMG_Load_RW, and IMG_LoadTyped_RW too)
// tries every decoder it has, so bytes that pass our JPEG check but that its
// JPEG probe rejects could reach its SVG, TGA or GIF decoders, whose sizes
// were never checked. Only the decoder our header check chose is called.
SDL_Surface* loadChecked(SDL_RWops* rw, PictureFormat format)
{
    SDL_Surface* surface = nullptr;
    switch (format) {
    case PictureFormat::Png: surface = IMG_LoadPNG_RW(rw); break;
    case PictureFormat::Jpeg: surface = IMG_LoadJPG_RW(rw); break;
    case PictureFormat::Bmp: surface = IMG_LoadBMP_RW(rw); break;
    }
    SDL_RWclose(rw);
    return surface;
}

}  // namespace

bool readPictureSize(const unsigned char* data, size_t size, int& width, int& height)
{
    if (data == nullptr) return false;
    return pngSize(data, size, width, height) || bmpSize(data, size, width, height) ||
           jpegSize(data, size, width, height);
}

bool decodePicture(const unsigned char* data, size_t size, bool force_jpeg, DecodedPicture& out, CBString& error)
{
    out = DecodedPicture{};
    // Only formats whose header states the size are handed to the decoder:
    // others (GIF frames, SVG, TGA, ...) could make it allocate any amount.
    int claimed_w = 0, claimed_h = 0;
    if (!readPictureSize(data, size, claimed_w, claimed_h)) {
        error = "not a PNG, JPEG or BMP picture, or its header is cut short";
        return false;
    }
    if (!allowedSize(claimed_w, claimed_h)) {
        error = formatString("picture size %dx%d is not allowed", claimed_w, claimed_h);
        return false;
    }
    if (data == nullptr || size == 0 || size > size_t(INT32_MAX)) {
        error = "no picture data";
        return false;
    }
    if (!force_jpeg && pngSize(data, size, claimed_w, claimed_h) && !pngChunksIntact(data, size)) {
        error = "truncated or corrupt PNG data";
        return false;
    }
    if (!force_jpeg && checkedFormat(data, size, false) == PictureFormat::Bmp && !bmpDataFits(data, size)) {
        error = "truncated BMP data";
        return false;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
    if (rw == nullptr) {
        error = SDL_GetError();
        return false;
    }
    SurfacePtr decoded(loadChecked(rw, checkedFormat(data, size, force_jpeg)));
    if (!decoded) {
        error = IMG_GetError();
        return false;
    }
    if (!allowedSize(decoded->w, decoded->h)) {
        error = formatString("picture size %dx%d is not allowed", decoded->w, decoded->h);
        return false;
    }
    const DecodedAlphaInfo alpha = alphaInfoOf(decoded.get());
    SurfacePtr argb(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!argb) {
        error = SDL_GetError();
        return false;
    }
    decoded.reset();
    out.width = argb->w;
    out.height = argb->h;
    out.alpha = alpha;
    out.pixels.resize(size_t(out.width) * size_t(out.height));
    SDL_LockSurface(argb.get());
    for (int y = 0; y < out.height; ++y) {
        const auto* row = static_cast<const unsigned char*>(argb->pixels) + size_t(y) * size_t(argb->pitch);
        std::memcpy(out.pixels.data() + size_t(y) * size_t(out.width), row, size_t(out.width) * 4);
    }
    SDL_UnlockSurface(argb.get());
    return true;
}

}  // namespace media
