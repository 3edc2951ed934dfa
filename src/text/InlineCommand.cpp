/*
 * Parses one inline command at a pointer into an InlineCommand. parseInlineCommand picks by the
 * first byte: "!" goes to parseBang, which uses readNumber for the delay and its blanks, and "#"
 * goes to parseColour. On every path nothing at or past end is read, and any failure returns a
 * default NONE with length 0, so the caller treats those bytes as text.
 */
#include "text/InlineCommand.h"

namespace {

// Script numbers here are delays: a huge one is held at a value that still
// leaves room for the digit being added, instead of wrapping round.
constexpr int MAX_VALUE = 1000000000 / 10;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c)
{
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Digits (none give 0) and then the blanks that belong to the command.
const char* readNumber(const char* p, const char* end, int& value)
{
    value = 0;
    for (; p < end && isDigit(*p); ++p) {
        const int next = value * 10 + (*p - '0');
        // Clamping before the next multiply keeps value at most 100,000,000, so value * 10 + 9
        // still fits in an int.
        value = next < MAX_VALUE ? next : MAX_VALUE;
    }
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    return p;
}

InlineCommand parseColour(const char* p, const char* end)
{
    InlineCommand command;
    if (end - p < 7) return command;
    uint8_t channel[3];
    for (int i = 0; i < 3; ++i) {
        const int high = hexValue(p[1 + 2 * i]);
        const int low = hexValue(p[2 + 2 * i]);
        if (high < 0 || low < 0) return command;
        // Two hex digits per channel, high digit first: "#ff8000" gives red 255, green 128 and
        // blue 0.
        channel[i] = static_cast<uint8_t>(high * 16 + low);
    }
    command.kind = InlineCommand::COLOUR;
    command.red = channel[0];
    command.green = channel[1];
    command.blue = channel[2];
    command.length = 7;
    return command;
}

InlineCommand parseBang(const char* p, const char* end)
{
    InlineCommand command;
    if (end - p < 2) return command;
    const char letter = p[1];
    // "!sd" is tested before plain "!s", so an "s" followed by "d" is always the default speed,
    // never "!s" with a number.
    if (letter == 's' && end - p >= 3 && p[2] == 'd') {
        command.kind = InlineCommand::SPEED_DEFAULT;
        command.length = 3;
        return command;
    }
    if (letter == 's') command.kind = InlineCommand::SPEED;
    else if (letter == 'w') command.kind = InlineCommand::WAIT;
    else if (letter == 'd') command.kind = InlineCommand::DELAY;
    else return command;
    // The length runs from the "!" to past the trailing blanks: "!w500  x" is 7 bytes with value
    // 500, and "x" stays as text.
    command.length = static_cast<size_t>(readNumber(p + 2, end, command.value) - p);
    return command;
}

}  // namespace

InlineCommand parseInlineCommand(const char* p, const char* end)
{
    if (p >= end) return InlineCommand();
    if (*p == '!') return parseBang(p, end);
    if (*p == '#') return parseColour(p, end);
    return InlineCommand();
}
