#include "interp/ScriptParser.h"

#include "common/ProgramExit.h"

#include <cstdio>
#include <vector>

int ScriptParser::open(const CBString& script_name)
{
    script_h.game_identifier = game_identifier_option;
    if (script_h.readScript(&archive_path, script_name) != 0) return -1;
    return 0;
}

void ScriptParser::createKeyTable(const CBString& exe_name)
{
    FILE* file = nullptr;
    for (int i = 0; i < archive_path.get_num_paths() && !file; ++i)
        file = script_h.fileopen(archive_path.get_path(i), exe_name, "rb");
    if (!file) {
        std::fprintf(stderr, "createKeyTable: can't open EXE file %s\n", exe_name.c_str());
        return;
    }
    std::vector<unsigned char> bytes;
    unsigned char block[4096];
    size_t read;
    while ((read = std::fread(block, 1, sizeof block, file)) > 0) bytes.insert(bytes.end(), block, block + read);
    std::fclose(file);

    std::array<unsigned char, 256> table{};
    if (!deriveKeyTable(bytes, table)) errorAndExit("createKeyTable: can't find a key table.");
    script_h.setKeyTable(table.data());
}

void ScriptParser::printError(const CBString& message, const CBString& detail) const
{
    int line = script_h.current_script ? script_h.getLineByAddress(script_h.current_script, true) : 0;
    std::fprintf(stderr, "Error at line %d: %s", line, message.c_str());
    if (!detail.empty()) std::fprintf(stderr, "; %s", detail.c_str());
    std::fprintf(stderr, "\n(*%s line %d)\n", current_label_info.name.c_str(), current_line);
}

void ScriptParser::errorAndExit(const CBString& message, const CBString& detail) const
{
    printError(message, detail);
    exitProgram(-1);
}

void ScriptParser::errorAndCont(const CBString& message, const CBString& detail) const
{
    printError(message, detail);
}
