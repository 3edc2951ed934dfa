#include "archive/Decoders.h"

#include <algorithm>
#include <memory>

// An NBZ member: 4-byte length, then bzip2 data. The buffer is capped at
// 1 MiB to keep runs fast; the cap is passed on as the capacity.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    size_t length = std::min<size_t>(nbzMemberLength(data, size, nullptr), 1 << 20);
    if (length == 0) return 0;
    std::unique_ptr<unsigned char[]> out(new unsigned char[length]);
    size_t count = decodeNbzMember(data, size, nullptr, out.get(), length);
    if (count > length) __builtin_trap();
    return 0;
}
