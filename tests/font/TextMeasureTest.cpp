// The height a text takes in a text area: lines ended by LF, words that
// move to the next line at a break character, words longer than a line,
// and the page wait that has no height.

#include "FontTestSupport.h"

#include "font/TextMeasure.h"

#include <gtest/gtest.h>

namespace {

class TextMeasureTest : public testing::Test {
protected:
    TextMeasureTest() : fonts_(setUpFolder()) {}

    const std::string& setUpFolder()
    {
        dir_.write("default.ttf", readFile(SANS_FACE));
        return dir_.path();
    }
    // An area `cells` em widths ("M") wide, plenty of lines high, 20 px type.
    static Fontinfo area(int cells)
    {
        Fontinfo info;
        info.base_size = 20;
        info.pitch_y = 2;
        info.area_width = static_cast<int>(info.GlyphAdvance('M') * float(cells));
        info.area_height = 1000;
        return info;
    }
    int height(const Fontinfo& info, const CBString& text, const std::set<uint16_t>& breaks = {' '})
    {
        const TextHeight measured = measureTextHeight(info, text, breaks);
        EXPECT_FALSE(measured.page_wait);
        return measured.height_px;
    }

    TempDir dir_;
    FontSystemFixture fonts_;
};

TEST_F(TextMeasureTest, LinesAreCountedByWhatTheAreaHolds)
{
    const Fontinfo info = area(10);
    const int line = info.line_space();
    const int step = line + info.pitch_y;
    struct Case {
        const char* text;
        int lines;
        const char* why;
    } cases[] = {
        {"MMM\n", 1, "the closing LF opens no line"},
        {"MMM\nMMM\n", 2, "two strings, one line each"},
        {"MMM\n\nMMM\n", 3, "an empty line counts"},
        {"MMMMMM MMMMMM\n", 2, "the second word moves to the next line"},
        {"MMMMMMMMMMMMMMMMMMMMMMMMM\n", 3, "a word longer than a line is cut where it overflows"},
        {"MMM!w500 MM@MM#FF0000MM\n", 1, "inline commands and waits are not drawn"},
    };
    for (const Case& c : cases) EXPECT_EQ(height(info, c.text), (c.lines - 1) * step + line) << c.why;
}

TEST_F(TextMeasureTest, BreakCharactersChooseWhereTheWordMoves)
{
    const Fontinfo info = area(10);
    const int step = info.line_space() + info.pitch_y;
    // Without the hyphen as a break, the whole hyphenated word moves down
    // and then overflows there too.
    EXPECT_EQ(height(info, "MM MMMMM-MMMMMMMM\n"), 2 * step + info.line_space());
    EXPECT_EQ(height(info, "MM MMMMM-MMMMMMMM\n", {' ', '-'}), 1 * step + info.line_space());
    EXPECT_EQ(height(info, "MMMMMMMMMMMMMMM\n", {}), 1 * step + info.line_space());
}

TEST_F(TextMeasureTest, PageWaitHasNoHeight)
{
    EXPECT_TRUE(measureTextHeight(area(10), "MM\\MM\n", {' '}).page_wait);
}

}  // namespace
