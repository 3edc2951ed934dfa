/*
 * Converts archive member names between code-page-932 bytes and UTF-8 one character at a time,
 * through a 16-bit code that both directions share. The two private helpers read and write the
 * UTF-8 side, and the CP932Encoding object does the other side. Each public function clears its
 * output first. It stops at the first character it cannot carry and reports that character's
 * offset.
 */
#include "MemberNames.h"

#include "common/StringUtil.h"
#include "text/Encoding.h"

#include <cstdint>

namespace {

const CP932Encoding cp932;

// One UTF-8 character of at most three bytes (the engine's text is 16-bit),
// strictly: no overlong forms, no surrogates. False for anything else.
bool decodeUtf8(const std::string& text, size_t& at, uint16_t& code)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        code = lead;
        at += 1;
        return true;
    }
    // Leads C0 and C1 are refused because they could only begin overlong two-byte forms. F0 and
    // above would begin four-byte forms beyond 16 bits, so they are refused too.
    const size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : 0;
    if (length == 0 || at + length > text.size()) return false;
    uint32_t value = lead & (length == 2 ? 0x1F : 0x0F);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return false;
        // Example: "é" is C3 A9; the lead leaves 0x03, and one step gives 0x03 << 6 | 0x29 = 0xE9.
        value = value << 6 | (byte(at + i) & 0x3F);
    }
    if ((length == 3 && value < 0x800) || (value >= 0xD800 && value <= 0xDFFF)) return false;
    code = static_cast<uint16_t>(value);
    at += length;
    return true;
}

void encodeUtf8(uint16_t code, std::string& out)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        // Example: 0x3042 gives E3 81 82.
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

bool memberNameToUtf8(const std::string& name, std::string& utf8, std::string& error)
{
    utf8.clear();
    const char* p = name.data();
    const char* end = p + name.size();
    while (p < end) {
        int length = 0;
        const uint16_t code = cp932.DecodeChar(p, end, length);
        // A zero code is refused as well, so no name gains an embedded NUL.
        if (length <= 0 || code == REPLACEMENT_CHARACTER || code == 0) {
            error = formatString("byte 0x%02X at offset %zu is not code-page-932 text",
                                 static_cast<unsigned char>(*p), static_cast<size_t>(p - name.data()));
            return false;
        }
        encodeUtf8(code, utf8);
        // p advances by the decoder's byte count, one or two bytes for a code-page-932 character.
        p += length;
    }
    return true;
}

bool utf8ToMemberName(const std::string& utf8, std::string& name, std::string& error)
{
    name.clear();
    size_t at = 0;
    while (at < utf8.size()) {
        const size_t start = at;
        uint16_t code = 0;
        if (!decodeUtf8(utf8, at, code)) {
            error = formatString("byte 0x%02X at offset %zu is not UTF-8 of the basic plane",
                                 static_cast<unsigned char>(utf8[start]), start);
            return false;
        }
        char bytes[Encoding::ENCODE_BUFFER_SIZE];
        // A NUL is refused here as in the other direction, so a stored name never holds one.
        if (code == 0 || cp932.Encode(code, bytes) == 0) {
            error = "\"" + utf8.substr(start, at - start) + "\" has no code-page-932 form";
            return false;
        }
        name += bytes;
    }
    return true;
}
