/*
 * Converts "global.sav" to and from a GlobalDataRecord through SaveSerializer, one
 * number-then-string record per variable. Both directions clamp the border to 0..VARIABLE_RANGE
 * and expect exactly VARIABLE_RANGE minus that many records. Writing refuses a mismatched vector,
 * then runs a measuring and a writing pass. Reading rejects files too short or with bytes left
 * over, and assigns `out` only on success.
 */
#include "save/GlobalData.h"

#include "script/Variables.h"

#include <algorithm>

namespace {

void syncRecords(SaveSerializer& s, std::vector<SaveVariable>& variables, int global_border)
{
    // The loop stops at the first failure, so one error is reported. The label carries the
    // variable's own number: border 200, i 5 names variable 205.
    for (size_t i = 0; i < variables.size() && !s.failed(); ++i) {
        s.enter("global variable", global_border + int(i));
        s.syncInt(variables[i].num);
        s.syncStr(variables[i].str);
    }
}

int clampBorder(int border) { return std::clamp(border, 0, VARIABLE_RANGE); }

}  // namespace

SaveResult writeGlobalData(const GlobalDataRecord& record, FileIOBuffer& io)
{
    std::vector<SaveVariable>& variables = const_cast<std::vector<SaveVariable>&>(record.variables);  // only read
    io.io_position = 0;
    // With border 200 the vector must hold VARIABLE_RANGE - 200 entries; any other size fails
    // before a byte is written.
    if (variables.size() != size_t(VARIABLE_RANGE - clampBorder(record.global_border)))
        return SaveResult{SaveError::DAMAGED, "global.sav cannot be written: the record does not match the border.\n"};
    for (SaveSerializer::Mode mode : {SaveSerializer::Mode::MEASURE, SaveSerializer::Mode::WRITE}) {
        SaveSerializer s(io, mode);
        syncRecords(s, variables, clampBorder(record.global_border));
        if (s.failed()) {
            // Rewound so the caller finds nothing to save after a failure.
            io.io_position = 0;
            return SaveResult{s.error(), "global.sav cannot be written: " + s.failure() + ".\n"};
        }
        if (mode == SaveSerializer::Mode::MEASURE) io.allocFileIOBuf();
    }
    return SaveResult{};
}

SaveResult parseGlobalData(const uint8_t* data, size_t size, int global_border, GlobalDataRecord& out)
{
    if (size > MAX_SAVE_FILE_BYTES) return SaveResult{SaveError::TOO_LARGE, "global.sav is too large.\n"};
    const int border = clampBorder(global_border);
    const size_t count = size_t(VARIABLE_RANGE - border);
    FileIOBuffer io;
    io.load(data, size);
    SaveSerializer s(io, SaveSerializer::Mode::READ);
    GlobalDataRecord record;
    record.global_border = border;
    // Each record takes at least five bytes.
    if (count > size / 5) {
        s.enter("global.sav");
        s.fail(SaveError::DAMAGED, "the file ends");
    } else {
        record.variables.assign(count, SaveVariable{});
        syncRecords(s, record.variables, border);
    }
    if (!s.failed() && s.remaining() != 0) {
        s.enter("global.sav");
        s.fail(SaveError::DAMAGED, "bytes follow the last variable");
    }
    if (s.failed()) return SaveResult{s.error(), "global.sav is damaged: " + s.failure() + ".\n"};
    out = std::move(record);
    return SaveResult{};
}
