#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/StringUtil.h"
#include "graphics/ImageTag.h"

namespace media {

// One picture decoded from memory, already in the 32-bit ARGB layout of the
// work surfaces (pitch = width). No SDL type crosses this header.
struct DecodedPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    DecodedAlphaInfo alpha;  // what the file said about transparency

    bool empty() const { return pixels.empty(); }
    SurfaceView view() { return SurfaceView{pixels.data(), width, height, width}; }
};

// The size a PNG, BMP or JPEG header claims, read before anything is
// decoded. False when the bytes are none of these or the header is cut.
bool readPictureSize(const unsigned char* data, size_t size, int& width, int& height);

// Decodes a PNG, JPEG or BMP picture from memory with the image library.
// Other formats are refused: their size cannot be checked before the
// library allocates. force_jpeg decodes as JPEG whatever the name says. A
// picture whose header claims more than an image may hold is refused before
// decoding. On failure `out` stays empty and `error` says why.
bool decodePicture(const unsigned char* data, size_t size, bool force_jpeg,
                   DecodedPicture& out, CBString& error);

}  // namespace media
