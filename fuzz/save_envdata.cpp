// "envdata" of arbitrary bytes: a refusal is expected; a crash, a value out
// of its range, or a record that does not survive its own re-write is a
// fault.

#include "save/EnvData.h"

#include <cstdint>
#include <string>

namespace {

void check(bool condition)
{
    if (!condition) __builtin_trap();
}

std::string writeOut(const EnvDataRecord& record)
{
    FileIOBuffer io;
    check(writeEnvData(record, io).ok());
    return io.bytes(0, io.io_position);
}

bool inRange(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnvDataRecord first;
    if (!parseEnvData(data, size, int32_t(0x80000000u), first).ok()) return 0;
    check(inRange(first.voice_volume, 0, 100) && inRange(first.effect_volume, 0, 100) &&
          inRange(first.music_volume, 0, 100) && inRange(first.text_speed_no, 0, 2));
    check(!first.default_font.empty());
    const std::string bytes = writeOut(first);
    EnvDataRecord second;
    check(parseEnvData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 0, second).ok());
    check(second.fullscreen_flags == first.fullscreen_flags);
    check(writeOut(second) == bytes);
    return 0;
}
