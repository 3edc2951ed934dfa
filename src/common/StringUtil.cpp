/*
 * Provides printf-style formatting into std::string and byte-level helpers for case folding and
 * prefix or suffix tests; only the bytes A to Z are ever folded, so the bytes of multi-byte
 * characters pass unchanged.
 */
#include "common/StringUtil.h"

#include <cstdio>
#include <vector>

std::string formatStringV(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    // Measures with a copy first, because vsnprintf consumes a va_list and args is still needed
    // for the real write below.
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // A format error (a negative length) and an empty result both give an empty string.
    if (length <= 0) return std::string();
    // One extra byte for the terminating zero that vsnprintf writes.
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    return std::string(buffer.data(), static_cast<size_t>(length));
}

std::string formatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string result = formatStringV(format, args);
    va_end(args);
    return result;
}

static char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string toLowerAscii(std::string text)
{
    for (char& c : text) c = lowerAscii(c);
    return text;
}

bool equalsIgnoreCaseAscii(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

bool endsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}
