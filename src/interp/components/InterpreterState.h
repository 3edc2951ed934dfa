#pragma once

#include "common/StringUtil.h"
#include "interp/components/CommandCache.h"
#include "script/Expression.h"
#include "script/ScriptHandler.h"

#include <set>
#include <vector>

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

// Where the interpreter is and what it has been told to call: the mode,
// the position, the call stack, the user and text subroutines, and the
// command rows its statements resolved to.
// Which line of a label holds its first statement, for the label whose
// "*" is at `header` and whose statements start at `address`.
struct LabelStartLine {
    const char* header = nullptr;
    const char* address = nullptr;
    int line = 0;
};

struct InterpreterState {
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
    // Which wait called the text subroutine last: 1 a click wait inside a
    // line, 4 a click wait at a line end, 2 a page wait.
    int textgosub_state = 0;
    // The folder prefix of the QPK archives ("" or a name ending in "\\").
    CBString qpk_dir;
    // The results of the last exec_dll, read by getret.
    CBString dll_str;
    int dll_ret = 0;
    CommandCache commands;
    // The line of the last label entered by a jump that holds its first
    // statement, counted from the label's own line (a lookup aid).
    LabelStartLine label_start_line;

    // definereset: back to the definition section with nothing defined.
    // The position is kept (definereset positions at "define" right after)
    // and so is the text-subroutine state, which the text display's own
    // reset clears.
    void reset()
    {
        user_subroutines.clear();
        qpk_dir.clear();
        string_buffer_offset = 0;
        string_buffer_restore = -1;
        break_flag = false;
        textgosub_label.clear();
        pretextgosub_label.clear();
        loadgosub_label.clear();
        dll_str.clear();
        dll_ret = 0;
        nest_infos.clear();
        current_mode = DEFINE_MODE;
        label_start_line = {};
    }
};
