#pragma once

#include "common/StringUtil.h"

#include <vector>

class ScriptHandler;

namespace check {

// The arguments of a statement as written, split at the commas that lie
// outside quoted and marked strings and brackets, each without the blanks
// around it.
std::vector<CBString> splitArguments(const char* begin, const char* end);

// The text of an argument that names something literally: a quoted string,
// a marked string, or a string alias of the definition section. False for
// anything computed (variables, joined strings) or that is none of these.
bool literalString(const CBString& argument, const ScriptHandler& script, CBString& text);

// The label an argument names literally ("*name", or a literal string
// holding "*name"), in lower case and without the "*".
bool literalLabel(const CBString& argument, const ScriptHandler& script, CBString& label);

// What an argument of a command is, for the checks that look at arguments.
enum class ArgumentKind {
    JUMP,     // a label jumped to
    CALL,     // a label called as a subroutine
    PICTURE,  // a tagged picture name (also masks)
    SOUND,
    MOVIE,
};

// Which arguments of a command word the checks look at: `first` alone
// when step is 0, else first, first + step, ... up to last (inclusive; -1:
// to the end).
struct ArgumentRule {
    ArgumentKind kind;
    int first;
    int step = 1;
    int last = -1;

    bool covers(int index) const
    {
        if (index < first || (last >= 0 && index > last)) return false;
        return step > 0 ? (index - first) % step == 0 : index == first;
    }
};

// The rules of one command word; empty for words with nothing to check.
const std::vector<ArgumentRule>& argumentRules(const CBString& word);
// Every word that has rules (the tests hold them to the command tables).
std::vector<CBString> wordsWithArgumentRules();

}  // namespace check
