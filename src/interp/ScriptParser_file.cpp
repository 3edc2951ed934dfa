// Variables in files: the global variables of "global.sav" and the
// variable block of saved games.

#include "interp/ScriptParser.h"

#include "save/GlobalData.h"
#include "save/SaveFileIO.h"

#include <algorithm>
#include <cstdio>

std::string ScriptParser::saveFolderPath(const CBString& name) const
{
    // No separator is inserted, so save_dir must already end in one for the name to land inside
    // the folder.
    return script_h.save_dir + name;
}

std::vector<SaveVariable> ScriptParser::writeVariables(int from, int to)
{
    // Both ends are clamped so the range is never negative: from -5, to 3 gives 0..3, and from 10,
    // to 4 gives an empty vector.
    from = std::clamp(from, 0, VARIABLE_RANGE);
    to = std::clamp(to, from, VARIABLE_RANGE);
    std::vector<SaveVariable> values;
    values.reserve(size_t(to - from));
    for (int i = from; i < to; ++i) {
        const VariableData& record = script_h.getVariableData(i);
        values.push_back(SaveVariable{record.num, record.str});
    }
    return values;
}

void ScriptParser::readVariables(int from, const std::vector<SaveVariable>& values)
{
    for (size_t i = 0; i < values.size(); ++i) {
        const int no = from + int(i);
        // Stops at the first number outside the variable range; with from two below
        // VARIABLE_RANGE, five values write only two.
        if (no < 0 || no >= VARIABLE_RANGE) break;
        VariableData& record = script_h.getVariableData(no);
        // A watched variable reports its old and new number before the overwrite; the line is 0
        // when no script is current.
        if (record.watch_no >= 0) {
            const int line = script_h.current_script ? script_h.getLineByAddress(script_h.current_script, true) : 0;
            std::fprintf(stderr, "WATCH (line %d): %%%d: %d -> %d\n", line, record.watch_no, record.num,
                         values[i].num);
        }
        record.num = values[i].num;
        record.str = values[i].str;
    }
}

bool ScriptParser::saveGlobalData()
{
    // With global variables off, nothing is written and success is reported.
    if (!settings.globalon_flag) return true;
    GlobalDataRecord record;
    record.global_border = script_h.globalVariableBorder();
    record.variables = writeVariables(record.global_border, VARIABLE_RANGE);
    FileIOBuffer& io = save_files.io;
    const SaveResult written = writeGlobalData(record, io);
    // A failure leaves the file that is there; the game goes on, since
    // ending it here would also lose the save that asked for this write.
    if (!written.ok() || saveFileIOBuf(saveFolderPath("global.sav"), io) != 0) {
        std::fprintf(stderr, "can't open global.sav for writing\n");
        return false;
    }
    return true;
}

void ScriptParser::loadGlobalData()
{
    FileIOBuffer io;
    // A missing or unreadable file leaves every variable as it is, without a message.
    if (loadFileIOBuf(saveFolderPath("global.sav"), io) != 0) return;
    const int border = script_h.globalVariableBorder();
    GlobalDataRecord record;
    const SaveResult parsed = parseGlobalData(io.data(), io.dataLength(), border, record);
    if (!parsed.ok()) {
        std::fputs(parsed.message.c_str(), stderr);
        return;
    }
    // Written from the border the parsed record carries, one slot per stored value.
    readVariables(record.global_border, record.variables);
}
