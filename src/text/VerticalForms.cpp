#include "text/VerticalForms.h"

namespace {

struct Range {
    uint16_t first, last;
};

// Marks inside the upright blocks that follow the line instead.
constexpr Range TURNING_MARKS[] = {
    {0x3008, 0x3011},  // angle, double angle, corner, lenticular brackets
    {0x3014, 0x301B},  // tortoise-shell and white brackets
    {0x301C, 0x301C},  // wave dash
    {0x3030, 0x3030},  // wavy dash
    {0x30FC, 0x30FC},  // long vowel mark
    {0xFF08, 0xFF09},  // full-width parentheses
    {0xFF0D, 0xFF0D},  // full-width hyphen-minus
    {0xFF1C, 0xFF1E},  // full-width less-than, equals, greater-than
    {0xFF3B, 0xFF3B},  // full-width square brackets
    {0xFF3D, 0xFF3D},
    {0xFF3F, 0xFF3F},  // full-width low line
    {0xFF5B, 0xFF60},  // full-width braces, tilde, white parentheses
};

// Blocks whose characters stand upright.
constexpr Range UPRIGHT_BLOCKS[] = {
    {0x1100, 0x11FF},  // Hangul jamo
    {0x2E80, 0x303F},  // CJK radicals, ideographic description, CJK symbols and punctuation
    {0x3040, 0x30FF},  // hiragana, katakana
    {0x3100, 0x9FFF},  // bopomofo ... CJK unified ideographs
    {0xA960, 0xA97F},  // Hangul jamo extended
    {0xAC00, 0xD7FF},  // Hangul syllables
    {0xF900, 0xFAFF},  // CJK compatibility ideographs
    {0xFE10, 0xFE1F},  // vertical forms
    {0xFE30, 0xFE6F},  // CJK compatibility forms, small form variants
    {0xFF01, 0xFF60},  // full-width ASCII forms
    {0xFF61, 0xFF9F},  // half-width katakana
    {0xFFE0, 0xFFE6},  // full-width signs
};

bool within(uint16_t code, const Range* ranges, int count)
{
    for (int i = 0; i < count; ++i)
        if (code >= ranges[i].first && code <= ranges[i].last) return true;
    return false;
}

}  // namespace

VerticalForm verticalForm(uint16_t code)
{
    switch (code) {
    case 0x3001: case 0x3002: case 0xFF0C: case 0xFF0E:  // ideographic and full-width comma, full stop
        return VerticalForm::CORNER;
    default:
        break;
    }
    if (within(code, TURNING_MARKS, int(sizeof TURNING_MARKS / sizeof TURNING_MARKS[0]))) return VerticalForm::ROTATED;
    if (within(code, UPRIGHT_BLOCKS, int(sizeof UPRIGHT_BLOCKS / sizeof UPRIGHT_BLOCKS[0]))) return VerticalForm::UPRIGHT;
    return VerticalForm::ROTATED;
}
