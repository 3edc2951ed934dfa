#include "archive/Decoders.h"

#include <memory>

// An SPB member: width, height, planes. Decoded only when its size is
// plausible for its length, as the readers do.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    size_t length = spbMemberLength(data, size, nullptr);
    if (length == 0) return 0;
    std::unique_ptr<unsigned char[]> out(new unsigned char[length]);
    size_t count = decodeSpbMember(data, size, nullptr, out.get(), length);
    if (count != length) __builtin_trap();
    if (out[0] != 'B' || out[1] != 'M') __builtin_trap();
    return 0;
}
