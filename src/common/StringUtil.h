#pragma once

#include <cstdarg>
#include <string>

// The byte string used everywhere: script text, tokens, file names,
// messages. Holds UTF-8 or code-page-932 bytes without interpreting them.
using CBString = std::string;

// printf-style formatting into a string.
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatStringV(const char* format, va_list args);

// ASCII-only case folding: multi-byte characters pass through untouched.
std::string toLowerAscii(std::string text);
bool equalsIgnoreCaseAscii(const std::string& a, const std::string& b);
bool endsWith(const std::string& text, const std::string& suffix);
bool startsWith(const std::string& text, const std::string& prefix);
