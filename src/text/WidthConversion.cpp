/*
 * Converts text between half-width and full-width forms. hantozenCode and zentohanCode map single
 * codes: the ASCII printable range, the space and half-width katakana. convert decodes a string
 * with file_encoding, maps each character and re-encodes it. zen2han_table is built at static
 * initialisation by inverting han2zen_table, so the two directions agree for every kana that has a
 * half-width form.
 */
#include "text/WidthConversion.h"

#include "text/Encoding.h"

namespace {

constexpr uint16_t FULLWIDTH_SPACE = 0x3000;
constexpr uint16_t FULLWIDTH_FIRST = 0xFF01;  // '!'
constexpr uint16_t FULLWIDTH_LAST = 0xFF5E;   // '~'
constexpr uint16_t HALFWIDTH_KANA_FIRST = 0xFF65;
constexpr uint16_t HALFWIDTH_KANA_LAST = 0xFF9F;

// Full-width forms of U+FF65..U+FF9F (Unicode's compatibility mapping, with
// the combining sound marks replaced by their spacing forms U+309B/U+309C).
const uint16_t han2zen_table[HALFWIDTH_KANA_LAST - HALFWIDTH_KANA_FIRST + 1] = {
    0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5, 0x30E7, 0x30C3,
    0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF, 0x30B1, 0x30B3,
    0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1, 0x30C4, 0x30C6, 0x30C8, 0x30CA,
    0x30CB, 0x30CC, 0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF,
    0x30E0, 0x30E1, 0x30E2, 0x30E4, 0x30E6, 0x30E8, 0x30E9, 0x30EA, 0x30EB, 0x30EC, 0x30ED,
    0x30EF, 0x30F3, 0x309B, 0x309C,
};

constexpr uint16_t ZEN_FIRST = 0x309B;
constexpr uint16_t ZEN_LAST = 0x30FC;

struct Zen2HanTable {
    // Entries with no half-width source stay 0, which zentohanCode reads as having no mapping.
    uint16_t half[ZEN_LAST - ZEN_FIRST + 1] = {};
    Zen2HanTable()
    {
        for (uint16_t i = 0; i <= HALFWIDTH_KANA_LAST - HALFWIDTH_KANA_FIRST; ++i) {
            // Example: U+FF71 is index 12 and maps to U+30A2, so half[0x30A2 - 0x309B = 7] becomes
            // U+FF71.
            half[han2zen_table[i] - ZEN_FIRST] = static_cast<uint16_t>(HALFWIDTH_KANA_FIRST + i);
        }
    }
};

// Half-width forms of U+309B..U+30FC, 0 where none exists; the inverse of han2zen_table.
const Zen2HanTable zen2han_table;

using CodeMap = uint16_t (*)(uint16_t);

CBString convert(const CBString& s, CodeMap map)
{
    const Encoding& encoding = *file_encoding;
    const char* p = s.data();
    const char* const end = p + s.size();
    CBString out;
    out.reserve(s.size() * 2);
    while (p < end) {
        int length = 0;
        const uint16_t code = encoding.DecodeChar(p, end, length);
        const uint16_t mapped = map(code);
        char bytes[Encoding::ENCODE_BUFFER_SIZE];
        // Keep the original bytes when nothing changes or the target has no
        // form in this encoding.
        const int count = (mapped != code) ? encoding.Encode(mapped, bytes) : 0;
        if (count > 0) {
            out.append(bytes, static_cast<size_t>(count));
        } else {
            out.append(p, static_cast<size_t>(length));
        }
        p += length;
    }
    return out;
}

}  // namespace

uint16_t hantozenCode(uint16_t code)
{
    // Codes below "!" other than the space, including the control codes 0x10 to 0x1F, come back
    // unchanged.
    if (code == ' ') return FULLWIDTH_SPACE;
    // A constant offset does the mapping: "A" (0x41) becomes 0x41 - 0x21 + 0xFF01, which is
    // U+FF21.
    if (code >= '!' && code <= '~') return static_cast<uint16_t>(code - '!' + FULLWIDTH_FIRST);
    if (code >= HALFWIDTH_KANA_FIRST && code <= HALFWIDTH_KANA_LAST) return han2zen_table[code - HALFWIDTH_KANA_FIRST];
    return code;
}

uint16_t zentohanCode(uint16_t code)
{
    if (code == FULLWIDTH_SPACE) return ' ';
    if (code >= FULLWIDTH_FIRST && code <= FULLWIDTH_LAST) return static_cast<uint16_t>(code - FULLWIDTH_FIRST + '!');
    if (code >= ZEN_FIRST && code <= ZEN_LAST) {
        const uint16_t half = zen2han_table.half[code - ZEN_FIRST];
        // Kana with no single half-width form, such as voiced katakana like U+30AC, have a 0 entry
        // and come back unchanged.
        if (half != 0) return half;
    }
    return code;
}

CBString hantozen(const CBString& s) { return convert(s, hantozenCode); }

CBString zentohan(const CBString& s) { return convert(s, zentohanCode); }
