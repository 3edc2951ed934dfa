#pragma once

#include "common/StringUtil.h"

// The few questions the script store asks of the script's encoding
// (`file_encoding`), gathered here so the tokenizer and the expression
// reader stay readable. Every pointer points into zero-terminated text.
namespace script_text {

// Byte length of the character at p (at least 1; 0 only at the zero byte).
int charSize(const char* p);
// The character at p as a 16-bit code; its byte length in *length.
unsigned short decode(const char* p, int* length);
// The bytes of a 16-bit code in the script's encoding.
CBString encode(unsigned short code);
// The character that opens and closes display text: "^" or "`".
char textMarker();
// Whether "~" opens inline tags (UTF-8 scripts) or is an ordinary
// character (code-page-932 scripts).
bool tagsEnabled();
// At a "~" inside text: "~~" appends one "~"; otherwise the tag group up
// to its closing "~" is appended as control codes. Returns the position
// after what was read. A group that the line ends first is the fatal
// unmatched-tag error.
const char* appendTagGroup(const char* p, CBString& out);
// Digits, letters and spaces in their full-width forms.
CBString hantozen(const CBString& text);
bool isCp932();
// The text in UTF-8: code page 932 text is converted character by
// character; UTF-8 text is returned as it is.
CBString toUtf8(const CBString& text);
// Makes the script's encoding (`file_encoding`) UTF-8 or code page 932.
void useEncodingOf(bool is_cp932);
// Clears what the encoding layer keeps between statements (the ligature
// table and the default text style); part of the script store's reset.
void resetTextState();

}  // namespace script_text
