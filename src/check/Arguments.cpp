/*
 * Splits a statement's argument text into single arguments and works out which of them are written
 * literally: quoted or marked strings, string aliases, and labels. It also holds the table that
 * says which argument positions of which command words name labels, pictures, sounds or movies.
 * splitArguments produces the trimmed pieces. literalString and literalLabel turn one piece into
 * the name it stands for, looking bare words up in the script's string aliases. argumentRules and
 * wordsWithArgumentRules read the table, which is built once on first use.
 */
#include "check/Arguments.h"

#include "script/LabelScanner.h"
#include "script/ScriptEncoding.h"
#include "script/ScriptHandler.h"

#include <algorithm>
#include <map>

namespace check {

namespace {

bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Trims blanks from both ends. An all-blank range gives an empty string, because the second loop
// stops at begin.
CBString trimmed(const char* begin, const char* end)
{
    while (begin < end && isBlank(*begin)) ++begin;
    while (end > begin && isBlank(end[-1])) --end;
    return CBString(begin, end);
}

// Used as a rule's `last`; ArgumentRule::covers treats any negative `last` as no upper bound.
constexpr int ALL = -1;

// What each argument of a command names, by position. The tables of the
// interpreter know words and handlers; what an argument means is known
// here (the tests hold every word of this table to the command tables).
// Picture rows include the mask of a command's transition ("bg name,
// kind, duration, mask").
const std::map<CBString, std::vector<ArgumentRule>>& rules()
{
    using K = ArgumentKind;
    // Rows read {kind, first, step, last}. select's {JUMP, 1, 2, ALL} covers indices 1, 3, 5, …,
    // so in `select "a", *x, "b", *y` only *x and *y are checked. A step of 0 means index `first`
    // alone, so bg checks index 0 and index 3 (the mask). menuselectvoice covers indices 0 through
    // 6.
    static const std::map<CBString, std::vector<ArgumentRule>> table = {
        // Jumps and calls.
        {"goto", {{K::JUMP, 0, 0}}},
        {"gosub", {{K::CALL, 0, 0}}},
        {"return", {{K::JUMP, 0, 0}}},
        {"break", {{K::JUMP, 0, 0}}},
        {"tablegoto", {{K::JUMP, 1, 1, ALL}}},
        {"tablegoto1", {{K::JUMP, 1, 1, ALL}}},
        {"debugtablegoto", {{K::JUMP, 1, 1, ALL}}},
        {"select", {{K::JUMP, 1, 2, ALL}}},
        {"csel", {{K::JUMP, 1, 2, ALL}}},
        {"selgosub", {{K::CALL, 1, 2, ALL}}},
        {"textgosub", {{K::CALL, 0, 0}}},
        {"pretextgosub", {{K::CALL, 0, 0}}},
        {"loadgosub", {{K::CALL, 0, 0}}},
        {"trap", {{K::JUMP, 0, 0}}},
        {"lr_trap", {{K::JUMP, 0, 0}}},
        // Pictures.
        {"bg", {{K::PICTURE, 0, 0}, {K::PICTURE, 3, 0}}},
        {"ld", {{K::PICTURE, 1, 0}, {K::PICTURE, 4, 0}}},
        {"cl", {{K::PICTURE, 3, 0}}},
        {"print", {{K::PICTURE, 2, 0}}},
        {"effect", {{K::PICTURE, 3, 0}}},
        {"windoweffect", {{K::PICTURE, 2, 0}}},
        {"lsp", {{K::PICTURE, 1, 0}}},
        {"lsph", {{K::PICTURE, 1, 0}}},
        {"lsp2", {{K::PICTURE, 1, 0}}},
        {"lsph2", {{K::PICTURE, 1, 0}}},
        {"btndef", {{K::PICTURE, 0, 0}}},
        {"setcursor", {{K::PICTURE, 1, 0}}},
        {"abssetcursor", {{K::PICTURE, 1, 0}}},
        {"setwindow", {{K::PICTURE, 11, 0}}},
        {"setwindow3", {{K::PICTURE, 11, 0}}},
        {"setwindow2", {{K::PICTURE, 0, 0}}},
        {"k_defwindow", {{K::PICTURE, 11, 0}}},
        {"pdefwindow", {{K::PICTURE, 11, 0}}},
        {"lookbackbutton", {{K::PICTURE, 0, 1, 3}}},
        // Sounds.
        {"wave", {{K::SOUND, 0, 0}}},
        {"waveloop", {{K::SOUND, 0, 0}}},
        {"dwave", {{K::SOUND, 1, 0}}},
        {"dwaveloop", {{K::SOUND, 1, 0}}},
        {"dwaveload", {{K::SOUND, 1, 0}}},
        {"mp3", {{K::SOUND, 0, 0}}},
        {"mp3save", {{K::SOUND, 0, 0}}},
        {"mp3loop", {{K::SOUND, 0, 0}}},
        {"bgm", {{K::SOUND, 0, 0}}},
        {"bgmonce", {{K::SOUND, 0, 0}}},
        {"play", {{K::SOUND, 0, 0}}},
        {"playonce", {{K::SOUND, 0, 0}}},
        {"loopbgm", {{K::SOUND, 0, 1, 1}}},
        {"clickvoice", {{K::SOUND, 0, 1, 1}}},
        {"selectvoice", {{K::SOUND, 0, 1, 2}}},
        {"menuselectvoice", {{K::SOUND, 0, 1, 6}}},
        // Movies.
        {"mpegplay", {{K::MOVIE, 0, 0}}},
        {"avi", {{K::MOVIE, 0, 0}}},
    };
    return table;
}

}  // namespace

std::vector<CBString> splitArguments(const char* begin, const char* end)
{
    std::vector<CBString> arguments;
    // A blank argument text gives no arguments at all, not one empty argument. A blank piece
    // between two commas still yields an empty entry.
    if (trimmed(begin, end).empty()) return arguments;
    const char marker = script_text::textMarker();
    int depth = 0;
    const char* start = begin;
    for (const char* p = begin; p < end;) {
        const char c = *p;
        // Commas and brackets inside a quoted or marked string are ignored. The scan jumps to the
        // matching closing byte, stepping by whole characters, and an unclosed string runs to
        // `end`.
        if (c == '"' || c == marker) {
            const char* close = p + 1;
            while (close < end && *close != c) close += std::max(1, script_text::charSize(close));
            p = close < end ? close + 1 : end;
            continue;
        }
        if (c == '(' || c == '[') ++depth;
        // Depth never goes below zero, so a stray closing bracket does not hide the commas after
        // it.
        if ((c == ')' || c == ']') && depth > 0) --depth;
        // For example, `"a,b", f(1,2), 3` gives three arguments: `"a,b"`, `f(1,2)` and `3`.
        if (c == ',' && depth == 0) {
            arguments.push_back(trimmed(start, p));
            start = p + 1;
        }
        p += std::max(1, script_text::charSize(p));
    }
    // The piece after the last comma is always added, so a trailing comma yields an empty last
    // argument.
    arguments.push_back(trimmed(start, end));
    return arguments;
}

bool literalString(const CBString& argument, const ScriptHandler& script, CBString& text)
{
    if (argument.size() >= 2) {
        const char open = argument.front();
        // Both ends must be the same quote or marker. `"a" + "b"` passes this test, but its inner
        // text `a" + "b` contains the quote, so it is refused below. On that refusal `text` has
        // already been overwritten.
        if ((open == '"' || open == script_text::textMarker()) && argument.back() == open) {
            text = argument.substr(1, argument.size() - 2);
            // A second string joined on ("a" + "b") is computed.
            return text.find(open) == CBString::npos;
        }
    }
    if (argument.empty()) return false;
    // Only a bare name of letters, digits and underscores can be an alias; anything else, such as
    // `$1`, counts as computed.
    for (char c : argument)
        if (!isNameChar(c)) return false;
    // Aliases are looked up by the lower-case form of the argument.
    auto alias = script.str_alias.find(toLowerAscii(argument));
    if (alias == script.str_alias.end()) return false;
    text = alias->second;
    return true;
}

bool literalLabel(const CBString& argument, const ScriptHandler& script, CBString& label)
{
    CBString text = argument;
    if (text.empty() || text[0] != '*') {
        // Without a leading `*`, the argument must be a literal string or alias whose text starts
        // with `*`.
        if (!literalString(argument, script, text) || text.empty() || text[0] != '*') return false;
    }
    size_t p = 1;
    while (p < text.size() && isBlank(text[p])) ++p;
    const size_t start = p;
    while (p < text.size() && isNameChar(text[p])) ++p;
    // Anything after the name makes it a computed label.
    if (p == start || p != text.size()) return false;
    label = toLowerAscii(text.substr(start));
    return true;
}

const std::vector<ArgumentRule>& argumentRules(const CBString& word)
{
    // A static empty list keeps the returned reference valid for words that have no rules.
    static const std::vector<ArgumentRule> none;
    auto found = rules().find(word);
    return found == rules().end() ? none : found->second;
}

std::vector<CBString> wordsWithArgumentRules()
{
    std::vector<CBString> words;
    // The map keeps its keys sorted, so the words come out in sorted order.
    for (const auto& row : rules()) words.push_back(row.first);
    return words;
}

}  // namespace check
