#include "ArchiveTableFuzz.h"

// The first byte picks the header variant and whether a key table is in use;
// the rest is the archive file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    static const int kinds[3] = {BaseReader::ARCHIVE_QPK, BaseReader::ARCHIVE_QP2, BaseReader::ARCHIVE_QP3};
    fuzzArchiveTable(data + 1, size - 1, kinds[data[0] % 3], (data[0] & 0x80) != 0);
    return 0;
}
