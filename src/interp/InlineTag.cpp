/*
 * Reads the optional bracketed tag at the head of a text line into slots the caller typed as
 * string or integer. Every slot is cleared first, so slots the tag does not reach stay empty or 0.
 * After the opening bracket ("[" or, in UTF-8, U+3010), each slot takes its text or number in
 * turn, and a "/" moves on to the next. Any other character leaves the remaining slots as they
 * are. The closing bracket is optional. The result counts every byte from p, so leading and
 * trailing blanks are included.
 */
#include "interp/InlineTag.h"

#include <climits>

namespace {

bool startsWith(const char* p, const char* end, const char* bytes, size_t n)
{
    // With fewer than n bytes left, there can be no match.
    if (size_t(end - p) < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (p[i] != bytes[i]) return false;
    return true;
}

const char OPEN_UTF8[] = "\xE3\x80\x90";   // U+3010
const char CLOSE_UTF8[] = "\xE3\x80\x91";  // U+3011

size_t closingLength(const char* p, const char* end, bool utf8)
{
    // 0 means q is not at a closing bracket.
    if (p < end && *p == ']') return 1;
    if (utf8 && startsWith(p, end, CLOSE_UTF8, 3)) return 3;
    return 0;
}

size_t charLength(const char* p, const char* end, bool utf8)
{
    if (utf8) return 1;  // no UTF-8 continuation byte looks like "/" or "]"
    const unsigned char c = static_cast<unsigned char>(*p);
    // A code page 932 lead byte (0x81–0x9F, 0xE0–0xFC) takes its second byte along. A lead in the
    // last byte counts alone, so the read stays inside [p, end).
    const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    return lead && end - p >= 2 ? 2 : 1;
}

const char* skipBlanks(const char* p, const char* end)
{
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    return p;
}

}  // namespace

size_t readInlineTag(const char* p, const char* end, bool utf8, std::vector<InlineTagValue>& values)
{
    for (InlineTagValue& value : values) {
        value.text.clear();
        value.number = 0;
    }
    const char* q = skipBlanks(p, end);
    if (q < end && *q == '[') {
        ++q;
    } else if (utf8 && startsWith(q, end, OPEN_UTF8, 3)) {
        q += 3;
    } else {
        return 0;
    }
    bool in_tag = true;
    for (InlineTagValue& value : values) {
        if (!in_tag) break;
        if (value.is_string) {
            // A newline also ends a string, as "/" and the closing bracket do.
            while (q < end && *q != '/' && *q != '\n' && closingLength(q, end, utf8) == 0) {
                const size_t n = charLength(q, end, utf8);
                value.text.append(q, n);
                q += n;
            }
        } else {
            bool negative = q < end && *q == '-';
            if (negative) ++q;
            long long number = 0;
            while (q < end && *q >= '0' && *q <= '9') {
                // Digits stop adding once the number reaches INT_MAX, so a long run cannot
                // overflow; "99999999999" gives INT_MAX, and with "-" before it, -INT_MAX.
                if (number < INT_MAX) number = number * 10 + (*q - '0');
                ++q;
            }
            if (number > INT_MAX) number = INT_MAX;
            value.number = int(negative ? -number : number);
        }
        if (q < end && *q == '/')
            ++q;
        else
            in_tag = false;
    }
    // A missing closing bracket adds nothing.
    q += closingLength(q, end, utf8);
    // For "  [ab/3] text" with a string and an integer slot: 2 blanks, 6 tag bytes and 1 blank
    // give 9.
    return size_t(skipBlanks(q, end) - p);
}
