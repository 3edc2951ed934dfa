#include "archive/Decoders.h"

#include <memory>

// Two bytes of decoded length, then the LZSS stream.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    size_t length = (static_cast<size_t>(data[0]) << 8 | data[1]) * 4;
    std::unique_ptr<unsigned char[]> out(new unsigned char[length + 1]);
    size_t count = decodeLzssMember(data + 2, size - 2, nullptr, out.get(), length);
    if (count > length) __builtin_trap();
    return 0;
}
