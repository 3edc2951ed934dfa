#pragma once

#include <cstdint>

#include "common/StringUtil.h"

// The two script encodings: bytes in, 16-bit code points out, and back.
//
// Every decoding call takes the end of the bytes it may look at and never
// reads at or beyond it; a zero byte also ends every multi-byte character,
// so the zero-terminated script buffer and std::string data are safe too.
// A byte sequence that is not a valid character decodes to
// REPLACEMENT_CHARACTER with a length of at least 1 (never 0 while bytes
// remain), so callers that step by the returned length always advance.

// Answers whether the face that will draw the text has a glyph for a code.
// The text layout state implements it; ligatures apply only to codes that
// the face can draw.
class GlyphCoverage {
public:
    virtual ~GlyphCoverage() = default;
    virtual bool has_char(uint16_t code) const = 0;
};

constexpr uint16_t REPLACEMENT_CHARACTER = 0xFFFD;

class Encoding {
public:
    // Room Encode needs: the longest character (3 bytes) and a zero.
    static constexpr int ENCODE_BUFFER_SIZE = 4;

    constexpr Encoding(char text_marker, const char* name, bool tags_enabled)
        : text_marker(text_marker), name(name), tags_enabled(tags_enabled)
    {
    }
    virtual ~Encoding() = default;

    const char text_marker;   // opens and closes a line of display text
    const char* const name;   // "utf8" or "cp932"
    const bool tags_enabled;  // tags, control codes and ligatures apply

    CBString which() const { return name; }

    // The character at p: its code and, in length, the bytes it takes. With
    // a fontinfo, ligatures and the "|" escape apply (UTF-8 only). At or past
    // end the result is 0 with length 0.
    uint16_t DecodeWithLigatures(const char* p, const char* end, const GlyphCoverage* fontinfo,
                                 int& length) const
    {
        return Decode_impl(p, end, length, fontinfo);
    }
    // The character alone, as the tokenizer and the width conversions see it.
    uint16_t DecodeChar(const char* p, const char* end, int& length) const
    {
        return Decode_impl(p, end, length, nullptr);
    }
    // Bytes taken by the character at p; always what the decoder consumes.
    int Charsz(const char* p, const char* end, const GlyphCoverage* fontinfo = nullptr) const
    {
        return Charsz_impl(p, end, fontinfo);
    }
    // Convenience forms over a whole string, starting at a byte offset.
    uint16_t DecodeWithLigatures(const CBString& text, size_t offset, const GlyphCoverage* fontinfo,
                                 int& length) const;
    uint16_t DecodeChar(const CBString& text, size_t offset, int& length) const;
    int Charsz(const CBString& text, size_t offset) const;

    // Writes the bytes of code and a terminating zero into out (at least
    // ENCODE_BUFFER_SIZE bytes); returns the byte count, 0 when the encoding
    // cannot represent the code (out is then empty).
    int Encode(uint16_t code, char* out) const { return Encode_impl(code, out); }
    CBString Encode(uint16_t code) const;

    // Start of the character before p, never before begin.
    virtual const char* Previous(const char* p, const char* begin) const = 0;

    // Translates the one tag whose letter is at p (end bounds it) into its
    // control code bytes; count receives the bytes read (at least 1 when
    // p < end). Unknown letters warn and yield nothing.
    CBString TranslateTag(const char* p, const char* end, int& count) const;

    // Applies one style letter outside a tag group (default-style strings).
    // A zero letter is the fatal unmatched-tag error.
    static void SetStyle(int& style, char letter);

protected:
    virtual uint16_t Decode_impl(const char* p, const char* end, int& length,
                                 const GlyphCoverage* fontinfo) const = 0;
    virtual int Charsz_impl(const char* p, const char* end, const GlyphCoverage* fontinfo) const = 0;
    virtual int Encode_impl(uint16_t code, char* out) const = 0;
};

class UTF8Encoding : public Encoding {
public:
    constexpr UTF8Encoding() : Encoding('^', "utf8", true) {}

    const char* Previous(const char* p, const char* begin) const override;

protected:
    uint16_t Decode_impl(const char* p, const char* end, int& length,
                         const GlyphCoverage* fontinfo) const override;
    int Charsz_impl(const char* p, const char* end, const GlyphCoverage* fontinfo) const override;
    int Encode_impl(uint16_t code, char* out) const override;

private:
    enum class StrayWarning { Decode, Charsz };
    uint16_t decode(const char* p, const char* end, int& length, const GlyphCoverage* fontinfo,
                    StrayWarning warning) const;
};

class CP932Encoding : public Encoding {
public:
    constexpr CP932Encoding() : Encoding('`', "cp932", false) {}

    const char* Previous(const char* p, const char* begin) const override;

protected:
    uint16_t Decode_impl(const char* p, const char* end, int& length,
                         const GlyphCoverage* fontinfo) const override;
    int Charsz_impl(const char* p, const char* end, const GlyphCoverage* fontinfo) const override;
    int Encode_impl(uint16_t code, char* out) const override;
};

// The script's encoding; decides every character-size question. The script
// loader points it at its own object; until then it is a built-in UTF-8
// encoding, so it is never null. Not owned through this pointer.
extern Encoding* file_encoding;

// Non-spacing marks are drawn over the previous glyph without advancing.
bool isNonspacing(uint16_t code);
