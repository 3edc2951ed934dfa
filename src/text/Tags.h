#pragma once

#include <cstdint>

#include "common/StringUtil.h"

class Encoding;

// Inline tags ("~b~", "~=20~", "~x+5~", ...) become these control codes in
// the text; layout applies them. Codes 0x17 to 0x1E carry a 14-bit value in
// two bytes (low seven bits first), each written as 0xFF when zero so that
// text never holds a zero byte; 0x1F carries one sub-code byte.
enum ControlCode : unsigned char {
    CODE_STYLE_DEFAULT = 0x10,  // d: style 0
    CODE_ITALIC_OFF = 0x11,     // r
    CODE_ITALIC_TOGGLE = 0x12,  // i
    CODE_BOLD_OFF = 0x13,       // t
    CODE_BOLD_TOGGLE = 0x14,    // b
    CODE_SANS_OFF = 0x15,       // f
    CODE_SANS_TOGGLE = 0x16,    // s
    CODE_SIZE_SET = 0x17,       // =N
    CODE_SIZE_ADJUST = 0x18,    // +N (smaller), -N (larger): size + v - 8192
    CODE_SIZE_PERCENT = 0x19,   // %N of the base size
    CODE_X_MOVE = 0x1A,         // x+N, x-N: x + v - 8192
    CODE_X_SET = 0x1B,          // xN
    CODE_Y_MOVE = 0x1C,         // y+N, y-N
    CODE_Y_SET = 0x1D,          // yN
    CODE_STYLE_SET = 0x1E,      // cN
    CODE_INDENT = 0x1F,         // followed by one of the two sub-codes
};
constexpr unsigned char CODE_INDENT_SET = 0x10;    // n: indent at the pen
constexpr unsigned char CODE_INDENT_CLEAR = 0x11;  // u: indent 0

// Offset of the relative values (size, x and y moves).
constexpr int CONTROL_VALUE_BIAS = 8192;
constexpr int CONTROL_VALUE_MASK = 0x3FFF;

// Type style bits.
constexpr int STYLE_ITALIC = 1;
constexpr int STYLE_BOLD = 2;
constexpr int STYLE_SANS = 4;

constexpr bool isControlCode(uint16_t code) { return code >= 0x10 && code <= 0x1F; }

// The value of a control code from its two value bytes (0xFF reads as 0).
int controlCodeValue(unsigned char low, unsigned char high);
// The bytes of a control code with a value (the value is taken modulo 2^14).
CBString controlCodeBytes(ControlCode code, int value);

// The fatal error of a tag group without its closing "~": prints
// "Error: non-matching ~tags~" and exits with status 1.
[[noreturn]] void nonMatchingTagsError();

// Translates every tag group of s (file_encoding decides whether tags apply).
CBString parseTags(const CBString& s);

// For the tokenizer: p is just after a group's opening "~". Appends the
// translation of every tag up to the closing "~" to out and returns the
// position after it. Reaching end or a zero byte, or an LF when
// line_ends_group is set (a text line), is the fatal unmatched-tag error.
const char* translateTagGroup(const Encoding& encoding, const char* p, const char* end, CBString& out,
                              bool line_ends_group);
