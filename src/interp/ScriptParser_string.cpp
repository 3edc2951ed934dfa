// String commands. Lengths and offsets count bytes, as the script's string
// functions always have; only `split` steps by characters, so that a
// delimiter is never found inside a two-byte character.

#include "interp/ScriptParser.h"

#include "script/ScriptEncoding.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// Long digit runs wrap like every script integer instead of overflowing.
int ScriptParser::leadingInteger(const CBString& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    uint32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10u + static_cast<uint32_t>(text[i] - '0');
    if (negative) value = 0u - value;
    return static_cast<int32_t>(value);
}

namespace {

// The parts of text between occurrences of the one-character delimiter,
// found by whole characters of the script's encoding.
std::vector<CBString> splitByCharacter(const CBString& text, const CBString& delimiter)
{
    std::vector<CBString> pieces;
    if (delimiter.empty()) return pieces;
    CBString piece;
    size_t i = 0;
    while (i < text.size()) {
        size_t size = static_cast<size_t>(script_text::charSize(text.c_str() + i));
        if (size == 0) size = 1;  // an embedded zero byte
        if (size > text.size() - i) size = text.size() - i;
        if (text.compare(i, size, delimiter) == 0) {
            pieces.push_back(piece);
            piece.clear();
        } else {
            piece.append(text, i, size);
        }
        i += size;
    }
    pieces.push_back(piece);
    return pieces;
}

}  // namespace

int ScriptParser::lenCommand(const CBString&)
{
    Expression destination = script_h.readIntExpr();
    destination.mutate(static_cast<int>(script_h.readStrValue().size()));
    return RESULT_CONTINUE;
}

// Bytes [start, start + count) of the text, clipped to it.
int ScriptParser::midCommand(const CBString&)
{
    Expression destination = script_h.readStrExpr();
    CBString text = script_h.readStrValue();
    int64_t start = script_h.readIntValue();
    int64_t count = script_h.readIntValue();
    if (start < 0) {
        count += start;
        start = 0;
    }
    const int64_t size = static_cast<int64_t>(text.size());
    if (start >= size || count <= 0) {
        destination.mutate(CBString());
        return RESULT_CONTINUE;
    }
    if (count > size - start) count = size - start;
    destination.mutate(text.substr(static_cast<size_t>(start), static_cast<size_t>(count)));
    return RESULT_CONTINUE;
}

int ScriptParser::atoiCommand(const CBString&)
{
    Expression destination = script_h.readIntExpr();
    destination.mutate(leadingInteger(script_h.readStrValue()));
    return RESULT_CONTINUE;
}

// itoa2 in a code page 932 script writes full-width digits and minus sign.
int ScriptParser::itoaCommand(const CBString& word)
{
    Expression destination = script_h.readStrExpr();
    CBString digits = formatString("%d", script_h.readIntValue());
    if (word != "itoa2" || script_h.isUtf8File()) {
        destination.mutate(digits);
        return RESULT_CONTINUE;
    }
    destination.mutate(CBString());
    for (char c : digits) destination.append(static_cast<unsigned short>(static_cast<unsigned char>(c) + 0xFEE0));
    return RESULT_CONTINUE;
}

int ScriptParser::cmpCommand(const CBString&)
{
    Expression destination = script_h.readIntExpr();
    CBString first = script_h.readStrValue();
    CBString second = script_h.readStrValue();
    destination.mutate(compareScriptStrings(first, second));
    return RESULT_CONTINUE;
}

// split text, delimiter, destinations...: each destination takes the next
// piece (as a number for an integer destination); when the pieces run out
// the rest receive "" or 0.
int ScriptParser::splitCommand(const CBString&)
{
    CBString text = script_h.readStrValue();
    CBString delimiter = script_h.readStrValue();
    if (!delimiter.empty()) {
        size_t size = static_cast<size_t>(script_text::charSize(delimiter.c_str()));
        delimiter.resize(std::min(std::max<size_t>(size, 1), delimiter.size()));
    }
    std::vector<CBString> pieces = splitByCharacter(text, delimiter);
    size_t next = 0;
    while (script_h.hasMoreArgs()) {
        Expression destination = script_h.readExpr();
        CBString piece = next < pieces.size() ? pieces[next] : CBString();
        ++next;
        if (destination.is_textual()) destination.mutate(piece);
        else destination.mutate(leadingInteger(piece));
    }
    return RESULT_CONTINUE;
}
