#pragma once

#include "common/StringUtil.h"

#include <vector>

class ScriptHandler;

namespace check {

// One finding, at a one-based line of the script buffer (the report turns
// it into the file and line the author wrote).
struct Diagnostic {
    enum Severity { ERROR, WARNING };
    int line = 0;
    Severity severity = ERROR;
    CBString message;
};

// One command statement as the tokenizer reads its head. Text lines,
// comments, labels and separators are not statements here.
struct Statement {
    CBString word;                // lower case, without a leading "_"
    bool builtin_forced = false;  // written "_word": never a user subroutine
    const char* head = nullptr;   // the first byte of the word
    const char* args = nullptr;   // after the word, its blanks and a comma
    const char* end = nullptr;    // the ":", ";", LF or zero byte that ends it
    int line = 0;                 // one-based buffer line
    int label = -1;               // index in the label list; -1 before the first label
    bool conditional = false;     // follows an `if` or `notif` on its line
};

// What the walk learns of each label, in the order of the label list.
struct LabelFacts {
    bool has_tilde = false;        // a "~" statement lies in it (jumpf and jumpb land there)
    int last_statement = -1;       // index of its last statement
    bool text_after_last = false;  // display text follows that statement
};

struct ScriptWalk {
    std::vector<Statement> statements;
    std::vector<LabelFacts> labels;
    // Faults of display text: unmatched inline tags and interpolations
    // without "}", each of which stops the engine on its line.
    std::vector<Diagnostic> diagnostics;
};

// Walks the whole buffer once, in file order, without running anything:
// command words are read with the script's tokenizer (which is why the
// store is not const: its read position moves), text is scanned as the
// tokenizer would take it, and `if`/`notif` conditions are passed over so
// that the statement after them is a statement of its own.
ScriptWalk walkScript(ScriptHandler& script);

// The end of the statement whose arguments start at p: the first ":", ";",
// LF or zero byte outside quoted and marked strings.
const char* statementEnd(const char* p);

// Passes over the conditions of an `if` (starting after the word): fchk
// and lchk tests, comparisons of expressions, joined by "&" or "&&".
// Returns where the statement that follows them begins.
const char* skipCondition(const char* p);

}  // namespace check
