/*
 * Feeds the whole input as a SAR archive file, without a key table.
 */
#include "ArchiveTableFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzArchiveTable(data, size, BaseReader::ARCHIVE_SAR, false);
    return 0;
}
