// One pass over the script buffer, statement head by statement head, the
// way the execution loop meets them, but without running anything.

#include "check/ScriptWalk.h"

#include "common/ProgramExit.h"
#include "script/LabelScanner.h"
#include "script/ScriptEncoding.h"
#include "script/ScriptHandler.h"

#include <algorithm>
#include <unordered_map>

namespace check {

namespace {

bool isNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9'); }
bool isLineEnd(char c) { return c == '\n' || c == '\0'; }

const char* lineEnd(const char* p)
{
    while (!isLineEnd(*p)) ++p;
    return p;
}

// Steps over one whole character (at least one byte, never the zero byte).
const char* nextChar(const char* p)
{
    const int size = script_text::charSize(p);
    return p + (size > 0 ? size : 1);
}

// The closing byte of a string opened at p (a quote or the text marker), or
// the line end when it is not closed on its line.
const char* stringEnd(const char* p)
{
    const char close = *p;
    for (const char* q = nextChar(p); !isLineEnd(*q); q = nextChar(q))
        if (*q == close) return q;
    return lineEnd(p);
}

bool wordAt(const char* p, const char* word)
{
    for (; *word; ++word, ++p)
        if (*p == '\0' || (*p | 0x20) != *word) return false;
    return !isNameChar(*p);
}

const char* skipExpression(const char* p);

// One operand of an expression: a number, a variable (%, $, ? with its
// indices), a quoted or marked string, a label, a colour, an alias, or a
// parenthesised expression.
const char* skipOperand(const char* p)
{
    p = skipBlanks(p);
    const char c = *p;
    if (c == '(') {
        p = skipBlanks(skipExpression(p + 1));
        return *p == ')' ? p + 1 : p;
    }
    if (c == '-' || c == '+' || c == '%' || c == '$') return skipOperand(p + 1);
    if (c == '?') {
        p = skipOperand(p + 1);
        for (const char* q = skipBlanks(p); *q == '['; q = skipBlanks(p)) {
            p = skipBlanks(skipExpression(q + 1));
            if (*p == ']') ++p;
        }
        return p;
    }
    if (c == '"' || c == script_text::textMarker()) {
        const char* close = stringEnd(p);
        return *close == c ? close + 1 : close;
    }
    if (c == '*') {
        p = skipBlanks(p + 1);
        while (isNameChar(*p)) ++p;
        return p;
    }
    if (c == '#') {
        for (int i = 0; i < 7 && !isLineEnd(*p); ++i) ++p;
        return p;
    }
    while (isNameChar(*p)) ++p;
    return p;
}

// Operands joined by + - * / and mod. Stops before the first thing that
// is not an operator: the comparison, or the statement after a condition.
const char* skipExpression(const char* p)
{
    p = skipOperand(p);
    for (;;) {
        const char* q = skipBlanks(p);
        if (*q == '+' || *q == '-' || *q == '*' || *q == '/') {
            p = skipOperand(q + 1);
        } else if (wordAt(q, "mod")) {
            p = skipOperand(q + 3);
        } else {
            return p;
        }
    }
}

const char* skipComparison(const char* p)
{
    p = skipBlanks(p);
    if ((p[0] == '>' || p[0] == '<' || p[0] == '=' || p[0] == '!') && p[1] == '=') return p + 2;
    if (p[0] == '<' && p[1] == '>') return p + 2;
    if (p[0] == '<' || p[0] == '>' || p[0] == '=') return p + 1;
    return p;
}

class Walker {
public:
    explicit Walker(ScriptHandler& script) : script_(script), position_(script.scriptStart())
    {
        const auto& labels = script.labels();
        walk_.labels.resize(labels.size());
        for (size_t i = 0; i < labels.size(); ++i) headers_[labels[i].label_header] = static_cast<int>(i);
    }

    ScriptWalk run()
    {
        const char* p = script_.scriptStart();
        const char* const end = script_.scriptEnd();
        // Room for one statement per 20 bytes, more than scripts usually
        // hold: the list is seldom moved while it grows.
        walk_.statements.reserve(static_cast<size_t>(end - p) / 20);
        while (p < end && *p != '\0') p = step(p);
        return std::move(walk_);
    }

private:
    // Counts the line ends passed on the way to `to`.
    const char* moveTo(const char* to)
    {
        line_ += static_cast<int>(std::count(position_, to, '\n'));
        position_ = to;
        return to;
    }

    void report(const char* at, const CBString& message)
    {
        moveTo(at);
        walk_.diagnostics.push_back({line_, Diagnostic::ERROR, message});
    }

    // The faults that stop the tokenizer inside marked text: a "{" for a
    // value without its "}", and a tag group the line ends first. Returns
    // the fault's position, or null.
    const char* markedTextFault(const char* p, CBString& message)
    {
        const char marker = *p;
        const bool tags = script_text::tagsEnabled();
        const char* q = p + 1;
        if (*q == marker) return nullptr;
        while (*q != marker && !isLineEnd(*q)) {
            if ((*q == '\\' || *q == '@') && isLineEnd(q[1])) return nullptr;
            if (*q == '{' && (q[1] == '$' || q[1] == '%' || q[1] == '?')) {
                const char* close = q + 1;
                while (*close != '}' && !isLineEnd(*close)) ++close;
                if (*close != '}') {
                    message = "interpolation missing }";
                    return q;
                }
                q = close + 1;
                continue;
            }
            if (tags && *q == '~') {
                if (q[1] == '~') {
                    q += 2;
                    continue;
                }
                const char* close = nextChar(q);
                while (*close != '~' && !isLineEnd(*close)) close = nextChar(close);
                if (*close != '~') {
                    message = "non-matching ~tags~";
                    return q;
                }
                q = close + 1;
                continue;
            }
            q = nextChar(q);
        }
        return nullptr;
    }

    // One statement head at p and what belongs to it; returns where the
    // next head is looked for.
    const char* step(const char* p)
    {
        p = skipBlanks(p);
        moveTo(p);
        if (*p == script_text::textMarker()) {
            CBString message;
            if (const char* fault = markedTextFault(p, message)) {
                report(fault, message);
                noteText();
                return lineEnd(fault);
            }
        }
        script_.setCurrent(p);
        try {
            script_.readToken(true);
        } catch (const ProgramExit&) {
            // The tokenizer has said why; the engine would stop here.
            walk_.diagnostics.push_back({line_, Diagnostic::ERROR, "the engine stops on this line"});
            return lineEnd(p);
        }
        const CBString& token = script_.token();
        if (script_.isText()) {
            noteText();
            return std::max(script_.getNext(), p + 1);
        }
        const char head = token.empty() ? *p : token[0];
        if (head == '*') {
            auto found = headers_.find(p);
            if (found != headers_.end()) label_ = found->second;
            return std::max(script_.getNext(), p + 1);
        }
        if (head == '~' && label_ >= 0) walk_.labels[static_cast<size_t>(label_)].has_tilde = true;
        if (!isNameStart(head)) return std::max(script_.getNext(), p + 1);
        return statementAt(p, token, false);
    }

    const char* statementAt(const char* p, const CBString& token, bool conditional)
    {
        Statement statement;
        statement.builtin_forced = token[0] == '_';
        statement.word = statement.builtin_forced ? token.substr(1) : token;
        statement.head = p;
        statement.args = script_.getNext();
        statement.line = line_;
        statement.label = label_;
        statement.conditional = conditional;
        const bool condition = statement.word == "if" || statement.word == "notif";
        statement.end = condition ? skipCondition(statement.args) : statementEnd(statement.args);
        const char* after = skipBlanks(statement.end);
        if (label_ >= 0) {
            LabelFacts& facts = walk_.labels[static_cast<size_t>(label_)];
            facts.last_statement = static_cast<int>(walk_.statements.size());
            facts.text_after_last = false;
        }
        walk_.statements.push_back(std::move(statement));
        // What follows a condition runs only when it holds: every statement
        // after it on the line.
        if (condition && isNameStart(*after)) {
            script_.setCurrent(after);
            const CBString word = script_.readToken(true);
            return statementAt(after, word, true);
        }
        if (condition) return after;
        return std::max(after, p + 1);
    }

    void noteText()
    {
        if (label_ >= 0) walk_.labels[static_cast<size_t>(label_)].text_after_last = true;
    }

    ScriptHandler& script_;
    ScriptWalk walk_;
    std::unordered_map<const char*, int> headers_;
    const char* position_;
    int line_ = 1;
    int label_ = -1;
};

}  // namespace

const char* statementEnd(const char* p)
{
    while (*p != ':' && *p != ';' && !isLineEnd(*p)) {
        if (*p == '"' || *p == script_text::textMarker()) {
            const char* close = stringEnd(p);
            p = isLineEnd(*close) ? close : close + 1;
            continue;
        }
        p = nextChar(p);
    }
    return p;
}

const char* skipCondition(const char* p)
{
    for (;;) {
        p = skipBlanks(p);
        if (wordAt(p, "fchk") || wordAt(p, "lchk")) {
            p = skipOperand(p + 4);
        } else {
            p = skipExpression(p);
            const char* op = skipComparison(p);
            if (op != skipBlanks(p)) p = skipExpression(op);
        }
        const char* q = skipBlanks(p);
        if (*q != '&') return p;
        while (*q == '&') ++q;
        p = q;
    }
}

ScriptWalk walkScript(ScriptHandler& script)
{
    return Walker(script).run();
}

}  // namespace check
