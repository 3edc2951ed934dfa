#include <cstdint>
#include <string>

#include "graphics/AnimationInfo.h"
#include "graphics/ImageTag.h"

// Arbitrary tagged names through the tag reader and the generated-rectangle
// reader. A parse either succeeds with a record whose cells and durations
// agree, or reports its status with nothing to load.

namespace {

void check(bool condition)
{
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string name(reinterpret_cast<const char*>(data), size);
    AnimationInfo anim;
    anim.image_name = name.c_str();  // the script's strings end at a NUL
    const ImageTagResult result = parseTaggedString(anim, ImageTagContext{});
    if (result.ok()) {
        check(anim.num_of_cells >= 0 && anim.num_of_cells <= MAX_TAG_CELLS);
        if (anim.is_animatable) check(anim.duration_list.size() >= size_t(anim.num_of_cells));
        if (anim.trans_mode == AnimationInfo::TRANS_STRING) check(anim.color_list.size() == size_t(anim.num_of_cells));
        check(anim.file_name.size() <= name.size());
    } else {
        check(anim.num_of_cells == 0 && !result.message.empty());
    }

    const RectangleParse rect = parseRectangleSpec(anim.file_name);
    if (rect.status == RectangleParse::OK && int64_t(rect.spec.width) * rect.spec.height <= 4096) {
        auto image = createRectangleImage(rect.spec);
        check(!image || (image->width() == rect.spec.width && image->height() == rect.spec.height));
    }
    return 0;
}
