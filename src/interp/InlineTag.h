#pragma once

#include <cstddef>
#include <vector>

#include "common/StringUtil.h"

// The bracketed tag a text line may begin with ("[name/3]" or, in UTF-8
// scripts, the full-width brackets U+3010 and U+3011), read by `gettag`
// from inside the subroutine that runs before the line is shown.

struct InlineTagValue {
    bool is_string = false;  // set by the caller: what the variable takes
    CBString text;           // a string variable's value ("" when none)
    int number = 0;          // an integer variable's value (0 when none)
};

// Reads the tag at [p, end) into `values` in order. Blanks and tabs before
// the tag are passed over. A string takes the characters up to "/" or the
// closing bracket, an integer the decimal number at that place; after each
// value a "/" is passed over, anything else ends the tag for the remaining
// values (which stay empty or 0, as all do when there is no tag). Returns
// how many bytes the tag took, with the closing bracket and the blanks and
// tabs after it; 0 when the line has no tag. `utf8` chooses the script's
// encoding: in code page 932 the second byte of a two-byte character is
// never taken for "/" or "]".
size_t readInlineTag(const char* p, const char* end, bool utf8, std::vector<InlineTagValue>& values);
