// How characters stand in a vertical line.

#include "text/VerticalForms.h"

#include <gtest/gtest.h>

namespace {

// Ideographs, kana, Hangul and full-width letters stay UPRIGHT. Latin letters, digits, dashes,
// brackets and the long vowel mark are ROTATED. Commas and full stops take the CORNER form.
TEST(VerticalForms, IdeographsStandAndLatinTurns)
{
    struct Case {
        uint16_t code;
        VerticalForm form;
        // Label streamed into the failure message.
        const char* what;
    } cases[] = {
        {0x4E00, VerticalForm::UPRIGHT, "ideograph"},
        {0x3042, VerticalForm::UPRIGHT, "hiragana a"},
        {0x30AB, VerticalForm::UPRIGHT, "katakana ka"},
        {0xFF21, VerticalForm::UPRIGHT, "full-width A"},
        {0xAC00, VerticalForm::UPRIGHT, "Hangul syllable"},
        {'A', VerticalForm::ROTATED, "Latin capital"},
        {'1', VerticalForm::ROTATED, "digit"},
        {0x2026, VerticalForm::ROTATED, "ellipsis"},
        {0x2014, VerticalForm::ROTATED, "em dash"},
        {0x30FC, VerticalForm::ROTATED, "long vowel mark"},
        {0x300C, VerticalForm::ROTATED, "corner bracket"},
        {0xFF08, VerticalForm::ROTATED, "full-width parenthesis"},
        {0x301C, VerticalForm::ROTATED, "wave dash"},
        {0x3001, VerticalForm::CORNER, "ideographic comma"},
        {0x3002, VerticalForm::CORNER, "ideographic full stop"},
        {0xFF0C, VerticalForm::CORNER, "full-width comma"},
    };
    for (const Case& c : cases) EXPECT_EQ(verticalForm(c.code), c.form) << c.what;
}

}  // namespace
