/*
 * Turns "~...~" tag groups into control-code bytes. parseTags scans a string, copying whole
 * characters and handing each letter inside a group to Encoding::TranslateTag. TranslateTag emits
 * either a one-byte code or, through controlCodeBytes, a code plus two 7-bit value bytes, which
 * controlCodeValue reads back. translateTagGroup performs the same group step for the tokenizer,
 * and SetStyle applies style letters to a style bit set. A group without its closing "~" ends the
 * program through nonMatchingTagsError.
 */
#include "text/Tags.h"

#include <cstdio>

#include "common/ProgramExit.h"
#include "text/Encoding.h"

namespace {

// Larger numbers are clamped rather than wrapped: a huge size must not come
// out as a small one or as 0 ("no override").
constexpr int MAX_ABSOLUTE_VALUE = CONTROL_VALUE_MASK;
// A relative amount is capped at the bias, so bias minus the amount is never negative.
constexpr int MAX_RELATIVE_VALUE = CONTROL_VALUE_BIAS;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal digits at p; count grows by the digits read. A missing number is 0.
int readNumber(const char* p, const char* end, int& count, int limit)
{
    int value = 0;
    while (p < end && isDigit(*p)) {
        value = value * 10 + (*p - '0');
        // Clamping each step keeps value at most limit * 10 + 9 before the check, so the int never
        // overflows. With limit 16383, "99999" gives 16383.
        if (value > limit) value = limit;
        ++p;
        ++count;
    }
    return value;
}

// A zero group of value bits would put a zero byte into the text, so 0xFF stands in for it, and
// controlCodeValue maps 0xFF back to 0.
char valueByte(int seven_bits) { return static_cast<char>(seven_bits == 0 ? 0xFF : seven_bits); }

CBString relative(ControlCode code, int offset) { return controlCodeBytes(code, CONTROL_VALUE_BIAS + offset); }

// "x" and "y": a sign makes a move, digits alone a position.
CBString positionTag(const char* p, const char* end, int& count, ControlCode move, ControlCode set)
{
    if (p < end && (*p == '+' || *p == '-')) {
        const bool forward = *p == '+';
        ++count;
        const int amount = readNumber(p + 1, end, count, MAX_RELATIVE_VALUE);
        // "x+5" gives CODE_X_MOVE with value 8197 (bias 8192 plus 5), and "x-5" gives 8187. count
        // grows by the sign and each digit.
        return relative(move, forward ? amount : -amount);
    }
    return controlCodeBytes(set, readNumber(p, end, count, MAX_ABSOLUTE_VALUE));
}

}  // namespace

int controlCodeValue(unsigned char low, unsigned char high)
{
    const int low_bits = (low == 0xFF) ? 0 : (low & 0x7F);
    const int high_bits = (high == 0xFF) ? 0 : (high & 0x7F);
    // Example: bytes 0x05 and 0x40 give 5 | (64 << 7) = 8197.
    return low_bits | (high_bits << 7);
}

CBString controlCodeBytes(ControlCode code, int value)
{
    const unsigned bits = static_cast<unsigned>(value) & CONTROL_VALUE_MASK;
    CBString bytes(1, static_cast<char>(code));
    bytes += valueByte(bits & 0x7F);
    // Value 20 becomes 0x14 then 0xFF, since its high bits are zero; 8197 becomes 0x05 then 0x40.
    bytes += valueByte((bits >> 7) & 0x7F);
    return bytes;
}

void nonMatchingTagsError()
{
    std::fputs("Error: non-matching ~tags~\n", stderr);
    exitProgram(1);
}

CBString Encoding::TranslateTag(const char* p, const char* end, int& count) const
{
    count = 0;
    if (p == nullptr || p >= end) return CBString();
    const char letter = *p;
    // The letter counts as one byte and the number readers add their digits, so "=20" leaves count
    // at 3.
    count = 1;
    const char* after = p + 1;
    switch (letter) {
        case 'd': return CBString(1, static_cast<char>(CODE_STYLE_DEFAULT));
        case 'r': return CBString(1, static_cast<char>(CODE_ITALIC_OFF));
        case 'i': return CBString(1, static_cast<char>(CODE_ITALIC_TOGGLE));
        case 't': return CBString(1, static_cast<char>(CODE_BOLD_OFF));
        case 'b': return CBString(1, static_cast<char>(CODE_BOLD_TOGGLE));
        case 'f': return CBString(1, static_cast<char>(CODE_SANS_OFF));
        case 's': return CBString(1, static_cast<char>(CODE_SANS_TOGGLE));
        case '=': return controlCodeBytes(CODE_SIZE_SET, readNumber(after, end, count, MAX_ABSOLUTE_VALUE));
        // "+" shrinks and "-" grows the type, the reverse of the position tags.
        case '+': return relative(CODE_SIZE_ADJUST, -readNumber(after, end, count, MAX_RELATIVE_VALUE));
        case '-': return relative(CODE_SIZE_ADJUST, readNumber(after, end, count, MAX_RELATIVE_VALUE));
        case '%': return controlCodeBytes(CODE_SIZE_PERCENT, readNumber(after, end, count, MAX_ABSOLUTE_VALUE));
        case 'x': return positionTag(after, end, count, CODE_X_MOVE, CODE_X_SET);
        case 'y': return positionTag(after, end, count, CODE_Y_MOVE, CODE_Y_SET);
        case 'c': return controlCodeBytes(CODE_STYLE_SET, readNumber(after, end, count, MAX_ABSOLUTE_VALUE));
        case 'n': return CBString{static_cast<char>(CODE_INDENT), static_cast<char>(CODE_INDENT_SET)};
        case 'u': return CBString{static_cast<char>(CODE_INDENT), static_cast<char>(CODE_INDENT_CLEAR)};
        case ' ': return CBString();
        default:
            // An unknown letter consumes only its own byte, so scanning resumes at the next byte
            // of the group.
            std::fprintf(stderr, "Warning: unknown tag ~%c~\n", letter);
            return CBString();
    }
}

void Encoding::SetStyle(int& style, char letter)
{
    switch (letter) {
        // Toggle letters flip a bit with XOR, while t, r and f clear it and d clears all bits.
        case 'b': style ^= STYLE_BOLD; break;
        case 'i': style ^= STYLE_ITALIC; break;
        case 's': style ^= STYLE_SANS; break;
        case 't': style &= ~STYLE_BOLD; break;
        case 'r': style &= ~STYLE_ITALIC; break;
        case 'f': style &= ~STYLE_SANS; break;
        case 'd': style = 0; break;
        case ' ': break;
        case '*': case '+': case '-': case '/': case 'n': case 'u': case 'x': case 'y':
            std::fprintf(stderr, "Warning: tag ~%c~ cannot be used in this context\n", letter);
            break;
        // A zero byte is treated as the end of an unclosed group, and nonMatchingTagsError does
        // not return.
        case '\0': nonMatchingTagsError();
        default: std::fprintf(stderr, "Warning: unknown tag ~%c~\n", letter); break;
    }
}

const char* translateTagGroup(const Encoding& encoding, const char* p, const char* end, CBString& out,
                              bool line_ends_group)
{
    for (;;) {
        if (p >= end || *p == '\0' || (line_ends_group && *p == '\n')) nonMatchingTagsError();
        // Returning past the closing "~" lets the caller resume right after the group.
        if (*p == '~') return p + 1;
        int count = 0;
        out += encoding.TranslateTag(p, end, count);
        p += count;
    }
}

CBString parseTags(const CBString& s)
{
    const Encoding& encoding = *file_encoding;
    if (!encoding.tags_enabled) return s;
    const char* p = s.data();
    const char* const end = p + s.size();
    CBString out;
    out.reserve(s.size());
    // A leading text marker is copied unchanged before any tag scanning.
    if (p < end && *p == encoding.text_marker) out += *p++;
    while (p < end) {
        if (*p != '~') {
            // Whole characters, so that control-code values are never read as "~".
            const int length = encoding.Charsz(p, end);
            out.append(p, static_cast<size_t>(length));
            p += length;
            continue;
        }
        ++p;
        // "~~" writes one literal "~", and so does a "~" that is the string's last byte.
        if (p == end || *p == '~') {
            out += '~';
            if (p < end) ++p;
            continue;
        }
        // A zero byte inside a string is just an unknown tag here; only the
        // real end of the string leaves the group open.
        while (p < end && *p != '~') {
            int count = 0;
            out += encoding.TranslateTag(p, end, count);
            p += count;
        }
        // Running out of bytes before the closing "~" is fatal; otherwise the scan steps past it.
        if (p == end) nonMatchingTagsError();
        ++p;
    }
    return out;
}
