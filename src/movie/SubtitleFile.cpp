#include "movie/SubtitleFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

CBString trimmed(const CBString& text)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && isBlank(text[first])) ++first;
    while (last > first && isBlank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

CBString withoutLeadingBlanks(const CBString& text)
{
    size_t first = 0;
    while (first < text.size() && isBlank(text[first])) ++first;
    return text.substr(first);
}

// Splits at every comma; with max_fields > 0 the last field keeps the rest.
std::vector<CBString> splitFields(const CBString& text, size_t max_fields)
{
    std::vector<CBString> fields;
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        if (comma == CBString::npos || (max_fields && fields.size() + 1 == max_fields)) {
            fields.push_back(text.substr(start));
            return fields;
        }
        fields.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
}

// An integer as a C reader takes it: blanks, a sign, at least one digit;
// whatever follows the digits is ignored. Values outside int do not read.
bool readInt(const CBString& field, int& out)
{
    size_t i = 0;
    while (i < field.size() && isBlank(field[i])) ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
    if (i >= field.size() || !isDigit(field[i])) return false;
    int64_t value = 0;
    for (; i < field.size() && isDigit(field[i]); ++i) {
        value = value * 10 + (field[i] - '0');
        if (value > int64_t(std::numeric_limits<int>::max()) + 1) return false;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min()) return false;
    out = static_cast<int>(value);
    return true;
}

// A decimal number of seconds: blanks, a sign, digits with an optional
// fraction and exponent; what follows is ignored. Written out rather than
// left to the C library so that the locale's decimal mark cannot change
// it, and so that "inf" and "nan", which would break the ordering of
// events, never read as times.
bool readSeconds(const CBString& field, float& out)
{
    size_t i = 0;
    while (i < field.size() && isBlank(field[i])) ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
    double value = 0;
    int digits = 0;
    for (; i < field.size() && isDigit(field[i]); ++i, ++digits) value = value * 10 + (field[i] - '0');
    if (i < field.size() && field[i] == '.') {
        double scale = 0.1;
        for (++i; i < field.size() && isDigit(field[i]); ++i, ++digits, scale /= 10) value += (field[i] - '0') * scale;
    }
    if (digits == 0) return false;
    if (i < field.size() && (field[i] == 'e' || field[i] == 'E')) {
        size_t j = i + 1;
        bool negative_exponent = false;
        if (j < field.size() && (field[j] == '+' || field[j] == '-')) negative_exponent = field[j++] == '-';
        if (j < field.size() && isDigit(field[j])) {
            int exponent = 0;
            for (; j < field.size() && isDigit(field[j]); ++j) exponent = std::min(exponent * 10 + (field[j] - '0'), 9999);
            value *= std::pow(10.0, negative_exponent ? -exponent : exponent);
        }
    }
    const float seconds = static_cast<float>(negative ? -value : value);
    if (!std::isfinite(seconds)) return false;
    out = seconds;
    return true;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The script's colour syntax, "#RRGGBB"; the error texts are the colour
// reader's. Empty error on success.
CBString readColour(const CBString& text, Rgb& out)
{
    if (text.empty() || text[0] != '#') return "readColour: no preceeding #.";
    uint8_t bytes[3];
    for (size_t i = 0; i < 3; ++i) {
        const size_t at = 1 + 2 * i;
        const int high = at < text.size() ? hexValue(text[at]) : -1;
        const int low = at + 1 < text.size() ? hexValue(text[at + 1]) : -1;
        if (high < 0 || low < 0) return "convHexToDec: not valid character for color.";
        bytes[i] = static_cast<uint8_t>(high * 16 + low);
    }
    out = Rgb{bytes[0], bytes[1], bytes[2]};
    return CBString();
}

CBString badLine(const CBString& line)
{
    return "Bad line in subtitle file: " + line + "\n";
}

// "define NUMBER, Y, COLOUR [, ALPHA]" (the word already removed).
// False for a bad line; a malformed colour goes to result.colour_error.
bool readDefinition(const CBString& rest, SubtitleFileResult& result)
{
    const std::vector<CBString> fields = splitFields(rest, 0);
    if (fields.size() < 3) return false;
    // Read in field order, as the colour reader's error stops the game
    // while a bad number only costs the line.
    int number = 0;
    int y = 0;
    if (!readInt(fields[0], number) || number < 0 || number > SubtitleDefs::MAX_DEFINITION) return false;
    if (!readInt(fields[1], y)) return false;
    Rgb colour;
    result.colour_error = readColour(trimmed(fields[2]), colour);
    if (!result.colour_error.empty()) return true;
    int alpha = 255;
    if (fields.size() > 3 && !readInt(fields[3], alpha)) return false;
    return result.subtitles.define(number, colour, y, alpha);
}

// "START, END, NUMBER, TEXT": the text is shown from START and cleared at END.
bool readEntry(const CBString& line, SubtitleFileResult& result)
{
    const std::vector<CBString> fields = splitFields(line, 4);
    if (fields.size() != 4) return false;
    float start = 0;
    float end = 0;
    int number = 0;
    if (!readSeconds(fields[0], start) || !readSeconds(fields[1], end) || !readInt(fields[2], number)) return false;
    result.subtitles.add(number, start, withoutLeadingBlanks(fields[3]));
    result.subtitles.add(number, end, CBString());
    return true;
}

}  // namespace

SubtitleFileResult parseSubtitles(const unsigned char* data, size_t size)
{
    SubtitleFileResult result;
    if (!data) size = 0;
    const CBString text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == CBString::npos) end = text.size();
        const CBString line = trimmed(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] == ';') continue;

        static const CBString DEFINE_WORD = "define ";
        const bool ok = line.compare(0, DEFINE_WORD.size(), DEFINE_WORD) == 0
                            ? readDefinition(line.substr(DEFINE_WORD.size()), result)
                            : readEntry(line, result);
        if (!result.colour_error.empty()) break;
        if (!ok) result.messages.push_back(badLine(line));
    }
    return result;
}
