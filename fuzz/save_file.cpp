// A saved game of arbitrary bytes. The first byte picks the shapes the game
// would pass (global border 0..15, a coordinate ratio of 1..4 to 1); the
// rest is the file. A refusal is an expected outcome; a crash, a sanitizer
// report, or a file that loads but whose re-written form does not load back
// to the same bytes is a fault.

#include "save/SaveFile.h"

#include <cstdint>
#include <string>

namespace {

void check(bool condition)
{
    if (!condition) __builtin_trap();
}

std::string writeOut(const SaveFileRecord& record, const ScreenRatio& ratio)
{
    FileIOBuffer io;
    check(writeSaveFile(record, io, ratio).ok());
    return io.bytes(0, io.io_position);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    SaveShapes shapes;
    shapes.global_border = data[0] & 15;
    shapes.arrays = {{1, 3}, {5, 4}};
    shapes.script_length = 1000;
    shapes.script_lines = 100;
    shapes.max_log_pages = 16;
    const ScreenRatio ratio{1 + (data[0] >> 4 & 3), 1};

    ParsedSave first;
    if (!parseSaveFile(data + 1, size - 1, shapes, ratio, first).ok()) return 0;
    check(first.record.variables.size() == size_t(shapes.global_border));
    check(first.record.log_pages.size() <= 16);
    const std::string bytes = writeOut(first.record, ratio);
    // Files before version 202 hold no arrays, and the re-written file
    // holds the arrays the record has.
    SaveShapes written_shapes = shapes;
    written_shapes.arrays.clear();
    for (const SaveArray& array : first.record.arrays) written_shapes.arrays.push_back({array.array_no, array.data.size()});
    ParsedSave second;
    check(parseSaveFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), written_shapes, ratio, second)
              .ok());
    check(writeOut(second.record, ratio) == bytes);
    return 0;
}
