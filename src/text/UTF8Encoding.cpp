#include "text/Encoding.h"

#include <cstdio>
#include <cstring>

#include "text/Ligatures.h"

namespace {

constexpr uint16_t ZERO_WIDTH_NON_JOINER = 0x200C;
constexpr size_t WARNING_TEXT_LIMIT = 128;

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// One UTF-8 character with no tag, ligature or joiner rules; p < end.
// Anything that is not the shortest form of a BMP scalar value gives the
// replacement character: overlong forms could smuggle a zero, a control
// code or a "/" past byte-wise checks, and a truncated sequence must not
// swallow the LF or zero byte that ends a line. A sequence stops at the
// first byte that is not a continuation byte, so it never spans one.
uint16_t decodePlain(const unsigned char* p, const unsigned char* end, int& length, bool& stray)
{
    stray = false;
    const unsigned lead = p[0];
    if (lead < 0x80) {
        length = 1;
        return static_cast<uint16_t>(lead);
    }
    int trail_count;
    uint32_t code;
    uint32_t shortest;
    if (lead < 0xC0) {
        stray = true;
        length = 1;
        return REPLACEMENT_CHARACTER;
    } else if (lead < 0xE0) {
        trail_count = 1;
        code = lead & 0x1F;
        shortest = 0x80;
    } else if (lead < 0xF0) {
        trail_count = 2;
        code = lead & 0x0F;
        shortest = 0x800;
    } else if (lead < 0xF5) {
        trail_count = 3;
        code = lead & 0x07;
        shortest = 0x10000;
    } else {
        length = 1;
        return REPLACEMENT_CHARACTER;
    }
    int taken = 1;
    while (taken <= trail_count) {
        if (p + taken >= end || !isContinuation(p[taken])) {
            length = taken;
            return REPLACEMENT_CHARACTER;
        }
        code = (code << 6) | (p[taken] & 0x3F);
        ++taken;
    }
    length = taken;
    // Characters beyond U+FFFF are not supported: a 16-bit code cannot hold
    // them, and cutting them to 16 bits would forge zeros and control codes.
    if (code < shortest || code > 0xFFFF || (code >= 0xD800 && code < 0xE000)) {
        return REPLACEMENT_CHARACTER;
    }
    return static_cast<uint16_t>(code);
}

// Control codes carry their value bytes, which are never zero.
int controlCodeLength(unsigned char byte)
{
    if (byte >= 0x17 && byte <= 0x1E) return 3;
    if (byte == 0x1F) return 2;
    return 0;
}

bool hasFollowingCharacter(const char* p, const char* end) { return p < end && *p != '\0'; }

void warnStray(const char* p, const char* end, bool from_decode)
{
    if (!from_decode) {
        std::fputs("Warning: NextCharSize called on incomplete character\n", stderr);
        return;
    }
    size_t shown = 0;
    while (shown < WARNING_TEXT_LIMIT && p + shown < end && p[shown] != '\0') ++shown;
    std::fprintf(stderr, "Warning: UTF8Encoding::Decode called on incomplete character (string: %.*s)\n",
                 static_cast<int>(shown), p);
}

}  // namespace

uint16_t UTF8Encoding::decode(const char* p, const char* end, int& length, const GlyphCoverage* fontinfo,
                              StrayWarning warning) const
{
    length = 0;
    if (p == nullptr || p >= end) return 0;
    int skipped = 0;  // bytes of joiners and "|" escapes before the character
    for (;;) {
        const unsigned char byte = static_cast<unsigned char>(*p);
        const bool rich = tags_enabled && fontinfo != nullptr;
        if (byte < 0x80) {
            if (tags_enabled) {
                const int code_length = controlCodeLength(byte);
                if (code_length > 0) {
                    if (end - p < code_length || std::memchr(p + 1, '\0', code_length - 1) != nullptr) {
                        length = skipped + 1;  // value bytes cut off: not a control code
                        return REPLACEMENT_CHARACTER;
                    }
                    length = skipped + code_length;
                    return byte;
                }
            }
            if (!rich) {
                length = skipped + 1;
                return byte;
            }
            if (byte == '|') {
                if (end - p >= 2 && p[1] == '|') {
                    length = skipped + 2;
                    return '|';
                }
                if (hasFollowingCharacter(p + 1, end)) {
                    // The next character stands alone: no ligature spans the bar.
                    ++skipped;
                    ++p;
                    fontinfo = nullptr;
                    continue;
                }
                length = skipped + 1;  // nothing left to escape: the bar itself
                return '|';
            }
        }
        if (rich) {
            if (const ligatures* match = ligs.find(p, end, fontinfo)) {
                length = skipped + match->key_length;
                return match->code;
            }
        }
        int plain_length = 0;
        bool stray = false;
        const uint16_t code = decodePlain(reinterpret_cast<const unsigned char*>(p),
                                          reinterpret_cast<const unsigned char*>(end), plain_length, stray);
        if (stray) warnStray(p, end, warning == StrayWarning::Decode);
        if (code == ZERO_WIDTH_NON_JOINER && hasFollowingCharacter(p + plain_length, end)) {
            skipped += plain_length;
            p += plain_length;
            continue;
        }
        length = skipped + plain_length;
        return code;
    }
}

uint16_t UTF8Encoding::Decode_impl(const char* p, const char* end, int& length,
                                   const GlyphCoverage* fontinfo) const
{
    return decode(p, end, length, fontinfo, StrayWarning::Decode);
}

int UTF8Encoding::Charsz_impl(const char* p, const char* end, const GlyphCoverage* fontinfo) const
{
    int length = 0;
    decode(p, end, length, fontinfo, StrayWarning::Charsz);
    return length;
}

int UTF8Encoding::Encode_impl(uint16_t code, char* out) const
{
    // A lone surrogate is no character; writing it would make invalid UTF-8.
    if (code >= 0xD800 && code < 0xE000) code = REPLACEMENT_CHARACTER;
    int count;
    if (code < 0x80) {
        out[0] = static_cast<char>(code);
        count = 1;
    } else if (code < 0x800) {
        out[0] = static_cast<char>(0xC0 | (code >> 6));
        out[1] = static_cast<char>(0x80 | (code & 0x3F));
        count = 2;
    } else {
        out[0] = static_cast<char>(0xE0 | (code >> 12));
        out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (code & 0x3F));
        count = 3;
    }
    out[count] = '\0';
    return count;
}

const char* UTF8Encoding::Previous(const char* p, const char* begin) const
{
    if (p - begin <= 1) return begin;
    const char* start = p - 1;
    int stepped = 0;
    while (start > begin && stepped < 3 && isContinuation(static_cast<unsigned char>(*start))) {
        --start;
        ++stepped;
    }
    // Only a whole character ending at p counts; stray continuation bytes
    // are characters of their own, as the forward decoder sees them.
    int length = 0;
    bool stray = false;
    decodePlain(reinterpret_cast<const unsigned char*>(start), reinterpret_cast<const unsigned char*>(p),
                length, stray);
    return (length == p - start) ? start : p - 1;
}
