#pragma once

#include "common/StringUtil.h"

// Reads the name part of a label token ("*name") at p, the way both the
// label indexer and the tokenizer need it: spaces and tabs skipped before,
// the "*" and the name's letters, digits and "_" taken in lower case, then
// spaces, tabs and one comma (with the blanks after it) skipped.
struct LabelToken {
    CBString text;            // "*name", lower case; empty when no label starts at p
    const char* end;          // first byte after the token and what was skipped
    bool followed_by_comma;
    bool is_variable;         // "$n": the name lives in a string variable
    const char* variable_at;  // the "$" when is_variable
};

LabelToken scanLabelToken(const char* p);

inline bool isBlank(char c) { return c == ' ' || c == '\t'; }
inline const char* skipBlanks(const char* p)
{
    while (isBlank(*p)) ++p;
    return p;
}
