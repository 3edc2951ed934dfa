// "global.sav" of arbitrary bytes; the first byte picks a global border
// near the top (4033..4096), so that short inputs can be whole files. A
// file that loads is written back byte for byte; anything else is refused
// without a crash.

#include "save/GlobalData.h"

#include <cstdint>
#include <cstring>

namespace {

void check(bool condition)
{
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const int border = 4096 - (data[0] & 63);
    GlobalDataRecord record;
    if (!parseGlobalData(data + 1, size - 1, border, record).ok()) return 0;
    check(record.variables.size() == size_t(4096 - border));
    FileIOBuffer io;
    check(writeGlobalData(record, io).ok());
    check(io.io_position == size - 1);
    check(io.io_position == 0 || std::memcmp(io.data(), data + 1, io.io_position) == 0);
    return 0;
}
