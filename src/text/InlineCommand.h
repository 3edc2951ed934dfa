#pragma once

#include <cstddef>
#include <cstdint>

// The speed, wait and colour commands written inside a text line: "!s" N,
// "!sd", "!w" N, "!d" N and "#RRGGBB". The display obeys them and the
// line-break look-ahead steps over them; both read them here, so the
// look-ahead measures exactly the characters the display will draw.
//
// The blanks rule: spaces and tabs right after the number of "!s", "!w" and
// "!d" (also when the number has no digits) belong to the command and are
// never drawn. "!sd" and a colour take no blanks with them.

struct InlineCommand {
    enum Kind {
        NONE,           // not a command: the bytes are text
        SPEED,          // "!s" N: N ms per character (0: no delay)
        SPEED_DEFAULT,  // "!sd": back to the player's speed class
        WAIT,           // "!w" N: a pause of N ms that a click cannot cut
        DELAY,          // "!d" N: a pause of N ms that a click ends
        COLOUR,         // "#RRGGBB": the colour of the text that follows
    };
    Kind kind = NONE;
    int value = 0;  // N of SPEED, WAIT and DELAY; held at 100,000,000 and above
    uint8_t red = 0, green = 0, blue = 0;  // COLOUR
    size_t length = 0;  // bytes the command takes, blanks included; 0 for NONE
};

// Reads the command that starts at p (p < end; nothing at or past end is
// read). A "!" or "#" that starts no command gives NONE.
InlineCommand parseInlineCommand(const char* p, const char* end);
