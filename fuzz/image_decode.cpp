#include <cstdint>

#include "graphics/AnimationInfo.h"
#include "graphics/ImageTag.h"
#include "media/ImageDecoder.h"

// Arbitrary bytes as a picture file: header sniffing, decoding from memory,
// alpha detection and the image set-up of every transparency mode. A
// decoded picture always has the size it claims and stays within limits.

namespace {

void check(bool condition)
{
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int w = 0, h = 0;
    media::readPictureSize(data, size, w, h);
    media::DecodedPicture picture;
    CBString error;
    const bool force_jpeg = size > 0 && (data[size - 1] & 1) != 0;
    if (!media::decodePicture(data, size, force_jpeg, picture, error)) {
        check(picture.empty() && !error.empty());
        return 0;
    }
    check(picture.width > 0 && picture.height > 0);
    check(picture.pixels.size() == size_t(picture.width) * size_t(picture.height));
    check(int64_t(picture.width) * picture.height <= MAX_IMAGE_PIXELS);
    for (int mask_type = 0; mask_type < 3; ++mask_type) {
        const bool has_alpha = detectAlpha(picture.view(), picture.alpha, mask_type);
        AnimationInfo anim;
        anim.num_of_cells = 1 + (size % 3);
        anim.trans_mode = 1 + (mask_type * 3 + int(size)) % 8;
        const SurfaceView view = picture.view();
        anim.setupImage(view, anim.trans_mode == AnimationInfo::TRANS_MASK ? &view : nullptr, has_alpha, 1, 1);
    }
    return 0;
}
