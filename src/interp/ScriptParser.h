#pragma once

#include "archive/DirPaths.h"
#include "common/StringUtil.h"
#include "script/ScriptHandler.h"

// The interpreter base: owns the script store and the state of the script
// being run, and holds the commands that need no screen. The engine class
// derives from it.
class ScriptParser {
public:
    ScriptParser() = default;
    virtual ~ScriptParser() = default;
    ScriptParser(const ScriptParser&) = delete;
    ScriptParser& operator=(const ScriptParser&) = delete;

    // Opens the game over `archive_path`: copies the "--gameid" identifier
    // into the store and reads and indexes the script. 0, or -1 when no
    // script was found.
    int open(const CBString& script_name);

    // Derives the mode-3 key table from an EXE found in the search
    // directories and installs it in the script store.
    void createKeyTable(const CBString& exe_name);

    // The interpreter's error paths: "Error at line %d: %s", an optional
    // "; detail", then the current label and line. errorAndExit stops the
    // program with status -1; errorAndCont returns.
    [[noreturn]] void errorAndExit(const CBString& message, const CBString& detail = CBString()) const;
    void errorAndCont(const CBString& message, const CBString& detail = CBString()) const;

    ScriptHandler script_h;
    DirPaths archive_path;
    CBString game_identifier_option;
    int debug_level = 0;

    ScriptHandler::LabelInfo current_label_info;
    int current_line = 0;

private:
    void printError(const CBString& message, const CBString& detail) const;
};
