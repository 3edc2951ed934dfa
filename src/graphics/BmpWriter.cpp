#include "graphics/BmpWriter.h"

#include <cstdint>

namespace {

constexpr uint32_t FILE_HEADER_BYTES = 14;
constexpr uint32_t INFO_HEADER_BYTES = 40;
// 72 dots per inch, in dots per metre.
constexpr uint32_t DOTS_PER_METRE = 2835;

void putU16(std::string& out, uint32_t v)
{
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

void putU32(std::string& out, uint32_t v)
{
    putU16(out, v & 0xFFFF);
    putU16(out, v >> 16);
}

}  // namespace

std::string encodeBmp24(const SurfaceView& picture)
{
    if (picture.empty()) return {};
    const uint64_t row_bytes = (uint64_t(picture.width_px) * 3 + 3) / 4 * 4;
    const uint64_t pixel_bytes = row_bytes * uint64_t(picture.height_px);
    const uint64_t file_bytes = FILE_HEADER_BYTES + INFO_HEADER_BYTES + pixel_bytes;
    if (file_bytes > UINT32_MAX) return {};

    std::string out;
    out.reserve(size_t(file_bytes));
    out += "BM";
    putU32(out, uint32_t(file_bytes));
    putU32(out, 0);  // two reserved words
    putU32(out, FILE_HEADER_BYTES + INFO_HEADER_BYTES);

    putU32(out, INFO_HEADER_BYTES);
    putU32(out, uint32_t(picture.width_px));
    putU32(out, uint32_t(picture.height_px));  // positive: bottom row first
    putU16(out, 1);                            // planes
    putU16(out, 24);                           // bits per pixel
    putU32(out, 0);                            // no compression
    putU32(out, uint32_t(pixel_bytes));
    putU32(out, DOTS_PER_METRE);
    putU32(out, DOTS_PER_METRE);
    putU32(out, 0);  // colours used: none, no palette
    putU32(out, 0);  // important colours: all

    // Pixels written in place: a screenshot is a million bytes or more.
    const size_t header_bytes = out.size();
    out.resize(size_t(file_bytes), '\0');
    char* d = &out[header_bytes];
    for (int y = picture.height_px - 1; y >= 0; --y) {
        const uint32_t* row = picture.row(y);
        char* p = d;
        for (int x = 0; x < picture.width_px; ++x) {
            const uint32_t pixel = row[x];
            p[0] = char(pixel & 0xFF);
            p[1] = char((pixel >> 8) & 0xFF);
            p[2] = char((pixel >> 16) & 0xFF);
            p += 3;
        }
        d += row_bytes;  // the padding stays 0
    }
    return out;
}
