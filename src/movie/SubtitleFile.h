#pragma once

#include <cstddef>
#include <vector>

#include "common/StringUtil.h"
#include "movie/SubtitleDefs.h"

// What a subtitle file gave: the definitions and events, the complaints
// about its lines in file order, and the colour reader's error when a
// definition's colour was malformed.
struct SubtitleFileResult {
    SubtitleDefs subtitles;
    // Complete lines for standard error, "Bad line in subtitle file: ...\n".
    std::vector<CBString> messages;
    // Non-empty when a definition's colour was not "#" and six hexadecimal
    // digits: the colour reader's own message, which stops the game as a
    // bad colour in the script does. Reading stopped at that line; the
    // messages before it still apply.
    CBString colour_error;
};

// Reads a subtitle file from `size` bytes at `data` (a missing file is
// simply no bytes). Never reads outside the buffer; bad lines are reported
// and skipped, the rest of the file still applies.
//
//   ; comment
//   define NUMBER, Y, #RRGGBB [, ALPHA]
//   START, END, NUMBER, TEXT (the text may contain commas)
SubtitleFileResult parseSubtitles(const unsigned char* data, size_t size);
