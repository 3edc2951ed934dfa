#pragma once

#include "archive/DirPaths.h"
#include "common/StringUtil.h"
#include "script/Expression.h"
#include "script/ScriptHandler.h"

#include <map>
#include <set>
#include <vector>

// What a command tells the execution loop (bits; they combine).
enum CommandResult {
    RESULT_NO_MATCH = 0,   // the base class did not handle the statement
    RESULT_SKIP_LINE = 1,  // skip the rest of the line
    RESULT_CONTINUE = 2,   // the command is finished
    RESULT_WAIT = 4,       // return to the event loop now
    RESULT_NO_READ = 8,    // the command has positioned the reader itself
    RESULT_REREAD = 16,    // run the same command again after the wait
};

// The interpreter base: owns the script store and the state of the script
// being run (call stack, modes, settings of the define section), and holds
// the commands that need no screen. The engine class derives from it and
// adds a second command table.
class ScriptParser {
public:
    using CommandHandler = int (ScriptParser::*)(const CBString& word);
    using func_lut_t = std::map<CBString, CommandHandler>;

    // One entry of the call stack, shared by subroutines, loops and text
    // subroutines.
    struct NestInfo {
        enum { LABEL = 0, FOR = 1, TEXT_SUBROUTINE = 2 };
        int nest_mode = LABEL;
        const char* return_address = nullptr;
        Expression loop_var;
        int to = 0;  // loop end, or the text offset to resume at
        int step = 0;

        explicit NestInfo(ScriptHandler& owner) : loop_var(owner) {}
    };

    ScriptParser();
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

    // Reads the next statement head; text tokens get the line-page wait.
    void readToken();
    // Dispatches a statement through the base table; 0 when it is not one
    // of the base class's.
    int parseLine();
    void setCurrentLabel(const CBString& label);
    // Positions at an address inside the script: read position, label and
    // line all follow it.
    void positionAt(const char* address);
    int getSystemCallNo(const CBString& name) const;
    void gosubReal(const CBString& label, const char* return_address);
    void gosubDoTextgosub();
    void gosubDoPretextgosub();
    // Restores every interpreter setting to its default (part of definereset).
    void reset();

    static const func_lut_t& commandTable();
    // Reports a command whose part of the engine is not built yet, skips
    // the statement and goes on.
    int unsupportedCommand(const CBString& word);

    // Commands of the base table.
    int breakCommand(const CBString& word);
    int defsubCommand(const CBString& word);
    int filelogCommand(const CBString& word);
    int forCommand(const CBString& word);
    int getparamCommand(const CBString& word);
    int gosubCommand(const CBString& word);
    int gotoCommand(const CBString& word);
    int ifCommand(const CBString& word);
    int jumpbCommand(const CBString& word);
    int jumpfCommand(const CBString& word);
    int kidokumodeCommand(const CBString& word);
    int kidokuskipCommand(const CBString& word);
    int labellogCommand(const CBString& word);
    int loadgosubCommand(const CBString& word);
    int nextCommand(const CBString& word);
    int pretextgosubCommand(const CBString& word);
    int returnCommand(const CBString& word);
    int skipCommand(const CBString& word);
    int tablegotoCommand(const CBString& word);
    int textgosubCommand(const CBString& word);

    ScriptHandler script_h;
    DirPaths archive_path;
    CBString game_identifier_option;
    int debug_level = 0;

    // Interpreter state.
    enum { NORMAL_MODE = 0, DEFINE_MODE = 1 };
    int current_mode = DEFINE_MODE;
    ScriptHandler::LabelInfo current_label_info;
    int current_line = 0;
    int string_buffer_offset = 0;
    const char* last_tilde_address = nullptr;
    bool break_flag = false;
    std::set<CBString> user_subroutines;
    std::vector<NestInfo> nest_infos;
    CBString textgosub_label;
    CBString pretextgosub_label;
    CBString loadgosub_label;
    int string_buffer_restore = -1;

    // Read-state and log switches.
    bool labellog_flag = false;
    bool filelog_flag = false;
    bool kidokuskip_flag = false;
    bool kidokumode_flag = false;

    // Define-section settings read by the interpreter itself.
    int line_page_mode = 0;  // 1: "\\" after each text line, 2: "@"

protected:
    // Stops the program when a definition-only command runs after `game`.
    void requireDefineMode(const CBString& message, const CBString& detail = CBString()) const;

private:
    void printError(const CBString& message, const CBString& detail) const;
    bool evaluateCondition(bool negate);
    NestInfo& topLoop(const char* error);
};
