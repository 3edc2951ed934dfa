/*
 * Reads a label token, or a "$n" variable reference, from the script text without changing it.
 */
#include "script/LabelScanner.h"

namespace {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

LabelToken scanLabelToken(const char* p)
{
    LabelToken token{CBString(), p, false, false, nullptr};
    p = skipBlanks(p);
    // For "$n" only the digits are passed over and text stays empty; variable_at keeps the "$".
    if (*p == '$') {
        token.is_variable = true;
        token.variable_at = p;
        ++p;
        while (isAsciiDigit(*p)) ++p;
    } else if (isAsciiLetter(*p) || *p == '_' || *p == '*') {
        bool star = *p == '*';
        token.text += lowerAscii(*p++);
        // Blanks may sit between "*" and the name: "*  Start" reads as "*start".
        if (star) p = skipBlanks(p);
        while (isAsciiLetter(*p) || isAsciiDigit(*p) || *p == '_') token.text += lowerAscii(*p++);
    }
    p = skipBlanks(p);
    if (*p == ',') {
        token.followed_by_comma = true;
        p = skipBlanks(p + 1);
    }
    token.end = p;
    return token;
}
