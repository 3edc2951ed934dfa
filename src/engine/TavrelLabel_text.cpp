// Text commands of the engine.

#include "engine/TavrelLabel.h"
#include "script/ScriptEncoding.h"
#include "text/Encoding.h"

#include <cstdio>

namespace {

// A value as a quoted, escaped, UTF-8 line item.
CBString quoteForSay(const CBString& text)
{
    // One encoder serves every call; it is built on first use.
    static const UTF8Encoding utf8;
    const CBString utf8_text = script_text::toUtf8(text);
    CBString out = "\"";
    const char* p = utf8_text.c_str();
    const char* end = p + utf8_text.size();
    while (p < end) {
        int length = 0;
        // DecodeChar reports how many bytes it read; a length of zero or less still moves one
        // byte, so a bad byte cannot stall the loop.
        uint16_t code = utf8.DecodeChar(p, end, length);
        p += length > 0 ? length : 1;
        if (code == '\n') out += "\\n";
        else if (code < 0x20) out += formatString("\\x%02x", code);
        else if (code == '\\' || code == '"') out += CBString("\\") + static_cast<char>(code);
        else out += utf8.Encode(code);
    }
    return out + "\"";
}

}  // namespace

int TavrelLabel::korvane_sayCommand(const CBString&)
{
    // Each argument is quoted on its own, and the items are joined with ", " into one printed
    // line.
    CBString line;
    do {
        if (!line.empty()) line += ", ";
        line += quoteForSay(script_h.readExpr().as_string());
    } while (script_h.hasMoreArgs());
    std::printf("%s\n", line.c_str());
    // Flushed at once, so the line appears even when stdout is a pipe.
    std::fflush(stdout);
    return RESULT_CONTINUE;
}
