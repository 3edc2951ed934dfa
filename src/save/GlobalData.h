#pragma once

#include "save/FileIOBuffer.h"
#include "save/SaveFile.h"
#include "save/SaveSerializer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// "global.sav": the variables from the global border to 4095, each its
// number then its string, no header.
struct GlobalDataRecord {
    int global_border = 200;            // clamped to 0..4096
    std::vector<SaveVariable> variables;  // 4096 - border records
};

SaveResult writeGlobalData(const GlobalDataRecord& record, FileIOBuffer& io);
// The file must hold exactly the 4096 - border records: a shorter one is
// cut short, a longer one was written for another border.
SaveResult parseGlobalData(const uint8_t* data, size_t size, int global_border, GlobalDataRecord& out);
