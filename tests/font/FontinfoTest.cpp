// Layout of one text area: advances, measured strings with their codes, pen
// moves in the three writing directions, room checks and updated areas.

#include "FontTestSupport.h"

#include "font/Fontinfo.h"
#include "text/Tags.h"

#include <gtest/gtest.h>

namespace {

// Fixture that loads the sans face as default.ttf in a temporary game folder. dir_ is declared
// before fonts_, so it is built first and can be written to inside fonts_'s initializer. It is
// also destroyed after fonts_, so the face table is cleared while the folder still exists.
class FontinfoTest : public testing::Test {
protected:
    // setUpFolder runs before FontSystemFixture's constructor, so default.ttf is already in the
    // folder when the face table is initialised over it.
    FontinfoTest() : fonts_(setUpFolder()) {}

    const std::string& setUpFolder()
    {
        dir_.write("default.ttf", readFile(SANS_FACE));
        return dir_.path();
    }
    // Sets face 0 to the given size before reading the advance, so each expected value is measured
    // at that size. It leaves the face at that size afterwards.
    float advanceAt(uint16_t code, int size)
    {
        Font* face = Fonts.font(0);
        face->set_size(size);
        return face->advance(code);
    }
    // Leaves base_size at its default, which is 26 per the reset test. That is why the
    // expectations below measure at 26. pitch_y 2 is the gap added between lines.
    static Fontinfo area(int width, int height)
    {
        Fontinfo info;
        info.area_width = width;
        info.area_height = height;
        info.pitch_y = 2;
        return info;
    }

    TempDir dir_;
    FontSystemFixture fonts_;
};

TEST_F(FontinfoTest, ControlCodesTakeNoRoomAndPitchFollowsEveryGlyph)
{
    Fontinfo info = area(600, 400);
    info.pitch_x = 3;
    // Codes 0x10 to 0x1F are control codes: they advance by 0 even though pitch_x is 3.
    for (uint16_t code = 0x10; code <= 0x1F; ++code) EXPECT_EQ(info.GlyphAdvance(code), 0) << code;
    // A printable glyph advances by the face's advance plus pitch_x. em_width is the bare advance
    // of 'M', with no pitch.
    EXPECT_EQ(info.GlyphAdvance(' '), advanceAt(' ', 26) + 3);
    EXPECT_EQ(info.em_width(), advanceAt('M', 26));
    // A nonzero size_override replaces base_size: 'M' is measured at 40, not 26, and doSize
    // reports 40.
    info.size_override = 40;
    EXPECT_EQ(info.GlyphAdvance('M'), advanceAt('M', 40) + 3);
    EXPECT_EQ(info.doSize(), 40);
}

TEST_F(FontinfoTest, StringAdvanceMeasuresTagsAndRestoresThePen)
{
    Fontinfo info = area(600, 400);
    info.pos_x = 7;
    // The size code switches "MM" to 40 while "a" stays at 26. StringAdvance then puts
    // size_override back to 0 and pos_x back to 7, so measuring does not move the real pen.
    CBString text = "a" + controlCodeBytes(CODE_SIZE_SET, 40) + "MM";
    float width = info.StringAdvance(text);
    EXPECT_FLOAT_EQ(width, advanceAt('a', 26) + 2 * advanceAt('M', 40));
    EXPECT_EQ(info.size_override, 0);
    EXPECT_EQ(info.pos_x, 7);
    CBString indented = CBString("ab") + char(CODE_INDENT) + char(CODE_INDENT_SET) + "c";
    info.StringAdvance(indented);
    // Indent is the one change that stays. At CODE_INDENT_SET the pen stands at 7 plus the
    // advances of "ab", and that value is kept as the indent.
    EXPECT_FLOAT_EQ(info.indent, 7 + advanceAt('a', 26) + advanceAt('b', 26)) << "indent changes stay";
}

// Right to left, newLine starts at area_width minus indent (600 - 20 = 580). Advances are
// negative. After advanceBy(30) the pen is at 550, so 550 px still fits and 551 does not. clear
// ignores the indent and returns to 600.
TEST_F(FontinfoTest, RightToLeftRunsBackwardsFromTheRightEdge)
{
    Fontinfo info = area(600, 400);
    info.right_to_left = true;
    info.indent = 20;
    info.newLine();
    EXPECT_EQ(info.pos_x, 580);
    EXPECT_LT(info.StringAdvance("abc"), 0);
    info.advanceBy(30);
    EXPECT_EQ(info.pos_x, 550);
    EXPECT_TRUE(info.isNoRoomFor(551));
    EXPECT_FALSE(info.isNoRoomFor(550));
    info.clear();
    EXPECT_EQ(info.pos_x, 600);
    EXPECT_TRUE(info.isLineEmpty());
}

// Vertical text fills columns from the right. A column is the size plus pitch_x wide (26 + 4 =
// 30). clear puts the pen at 300 - 30 = 270, and advanceBy(10.7) moves pos_y down to 10. newLine
// steps one column left to 240 and starts at the 3.6 indent, which lands as 4. From 4, 497 more px
// passes the height of 500. From 240, eight more 30 px columns reach exactly 0, and a ninth does
// not fit.
TEST_F(FontinfoTest, VerticalColumnsRunRightToLeft)
{
    Fontinfo info = area(300, 500);
    info.vertical = true;
    info.pitch_x = 4;
    info.clear();
    EXPECT_EQ(info.pos_x, 300 - 26 - 4);
    info.advanceBy(10.7f);
    EXPECT_EQ(info.pos_y, 10);
    info.indent = 3.6f;
    info.newLine();
    EXPECT_EQ(info.pos_x, 300 - 2 * 30);
    EXPECT_EQ(info.pos_y, 4);
    EXPECT_TRUE(info.isNoRoomFor(497));
    EXPECT_FALSE(info.isNoRoomForLines(8));
    EXPECT_TRUE(info.isNoRoomForLines(9));
}

// The height is set after measuring so that it holds exactly three line steps, each line_space
// plus pitch_y. After advanceBy(60) in a 100 px area, 40 px fits and 41 px does not. After newLine
// the pen sits at pos_y = step, with room for two more steps but not three. clear then resets the
// pen, indent, size_override and style.
TEST_F(FontinfoTest, HorizontalLinesAndPagesFill)
{
    Fontinfo info = area(100, 0);
    const int step = info.line_space() + 2;
    info.area_height = 3 * step;
    EXPECT_TRUE(info.isLineEmpty());
    info.advanceBy(60);
    EXPECT_FALSE(info.isLineEmpty());
    EXPECT_FALSE(info.isNoRoomFor(40));
    EXPECT_TRUE(info.isNoRoomFor(41));
    info.indent = 12;
    info.newLine();
    EXPECT_EQ(info.pos_x, 12);
    EXPECT_EQ(info.pos_y, step);
    EXPECT_FALSE(info.isNoRoomForLines(2));
    EXPECT_TRUE(info.isNoRoomForLines(3));
    info.size_override = 50;
    info.style = 5;
    info.clear();
    EXPECT_EQ(info.pos_x, 0);
    EXPECT_EQ(info.pos_y, 0);
    EXPECT_EQ(info.indent, 0);
    EXPECT_EQ(info.size_override, 0);
    EXPECT_EQ(info.style, Fontinfo::default_encoding);
}

// Starting from style 3, the expected styles show italic, bold and sans acting as the bits 1, 2
// and 4. Turning italic off or toggling it gives 2, turning bold off gives 1, and toggling sans
// gives 7. Move and adjust values carry CONTROL_VALUE_BIAS so that they can be negative: BIAS - 8
// moves x from 50 to 42. CODE_SIZE_PERCENT 150 on base 20 gives 30.
TEST_F(FontinfoTest, ControlCodesChangeStyleSizePenAndIndent)
{
    struct Case {
        CBString bytes;
        int style, size_override;
        float pos_x;
        int pos_y;
        float indent;
    };
    // Start: style 3, base 20, override 0, pen (50, 40), indent 5.
    const Case cases[] = {
        {CBString(1, char(CODE_STYLE_DEFAULT)), 0, 0, 50, 40, 5},
        {CBString(1, char(CODE_ITALIC_OFF)), 2, 0, 50, 40, 5},
        {CBString(1, char(CODE_ITALIC_TOGGLE)), 2, 0, 50, 40, 5},
        {CBString(1, char(CODE_BOLD_OFF)), 1, 0, 50, 40, 5},
        {CBString(1, char(CODE_BOLD_TOGGLE)), 1, 0, 50, 40, 5},
        {CBString(1, char(CODE_SANS_OFF)), 3, 0, 50, 40, 5},
        {CBString(1, char(CODE_SANS_TOGGLE)), 7, 0, 50, 40, 5},
        {controlCodeBytes(CODE_SIZE_SET, 33), 3, 33, 50, 40, 5},
        {controlCodeBytes(CODE_SIZE_ADJUST, CONTROL_VALUE_BIAS + 4), 3, 24, 50, 40, 5},
        {controlCodeBytes(CODE_SIZE_ADJUST, CONTROL_VALUE_BIAS - 4), 3, 16, 50, 40, 5},
        {controlCodeBytes(CODE_SIZE_PERCENT, 150), 3, 30, 50, 40, 5},
        {controlCodeBytes(CODE_X_MOVE, CONTROL_VALUE_BIAS - 8), 3, 0, 42, 40, 5},
        {controlCodeBytes(CODE_X_SET, 0), 3, 0, 0, 40, 5},
        {controlCodeBytes(CODE_Y_MOVE, CONTROL_VALUE_BIAS + 9), 3, 0, 50, 49, 5},
        {controlCodeBytes(CODE_Y_SET, 128), 3, 0, 50, 128, 5},
        {controlCodeBytes(CODE_STYLE_SET, 6), 6, 0, 50, 40, 5},
        {CBString() + char(CODE_INDENT) + char(CODE_INDENT_SET), 3, 0, 50, 40, 50},
        {CBString() + char(CODE_INDENT) + char(CODE_INDENT_CLEAR), 3, 0, 50, 40, 0},
    };
    for (const Case& c : cases) {
        Fontinfo info = area(600, 400);
        info.style = 3;
        info.base_size = 20;
        info.pos_x = 50;
        info.pos_y = 40;
        info.indent = 5;
        // processCode reads from begin up to end and returns true only when the bytes form a
        // complete code.
        ASSERT_TRUE(info.processCode(c.bytes.data(), c.bytes.data() + c.bytes.size())) << int(c.bytes[0]);
        EXPECT_EQ(info.style, c.style) << int(c.bytes[0]);
        EXPECT_EQ(info.size_override, c.size_override) << int(c.bytes[0]);
        EXPECT_EQ(info.pos_x, c.pos_x) << int(c.bytes[0]);
        EXPECT_EQ(info.pos_y, c.pos_y) << int(c.bytes[0]);
        EXPECT_EQ(info.indent, c.indent) << int(c.bytes[0]);
    }
    Fontinfo info = area(600, 400);
    const char plain[] = "A";
    // A plain character is not a code. CODE_INDENT followed by anything other than a set or clear
    // byte is refused. A size code cut to 2 bytes is also refused.
    EXPECT_FALSE(info.processCode(plain, plain + 1));
    const char bad_indent[] = {char(CODE_INDENT), 'x'};
    EXPECT_FALSE(info.processCode(bad_indent, bad_indent + 2));
    const CBString cut = controlCodeBytes(CODE_SIZE_SET, 33);
    EXPECT_FALSE(info.processCode(cut.data(), cut.data() + 2)) << "value bytes past the end are not read";
}

TEST_F(FontinfoTest, TypeSizeFromTextStaysWithinTheBound)
{
    struct Case {
        int32_t base_size;
        CBString bytes;
        int repeat;
        int size_override;
    };
    // From the cases below, MAX_SIZE_PX is at least 2020: 20 + 1000 + 1000 comes out unbounded. It
    // is below 3020, since a third step reaches the bound.
    const int max = Fontinfo::MAX_SIZE_PX;
    const Case cases[] = {
        {20, controlCodeBytes(CODE_SIZE_SET, 16383), 1, max},
        {20, controlCodeBytes(CODE_SIZE_SET, max - 1), 1, max - 1},
        {20, controlCodeBytes(CODE_SIZE_PERCENT, 16383), 1, max},
        // The product passes the int range before it is divided.
        {2000000000, controlCodeBytes(CODE_SIZE_PERCENT, 200), 1, max},
        // Relative steps compound from the bounded size, not past it.
        {20, controlCodeBytes(CODE_SIZE_ADJUST, CONTROL_VALUE_BIAS + 8000), 50, max},
        {20, controlCodeBytes(CODE_SIZE_ADJUST, CONTROL_VALUE_BIAS + 1000), 3, max},
        {20, controlCodeBytes(CODE_SIZE_ADJUST, CONTROL_VALUE_BIAS + 1000), 2, 2020},
    };
    for (const Case& c : cases) {
        Fontinfo info = area(600, 400);
        info.base_size = c.base_size;
        for (int i = 0; i < c.repeat; ++i)
            ASSERT_TRUE(info.processCode(c.bytes.data(), c.bytes.data() + c.bytes.size()));
        EXPECT_EQ(info.size_override, c.size_override) << c.base_size << " x" << c.repeat;
        // effectiveSize reports the same bounded value as size_override.
        EXPECT_EQ(info.effectiveSize(), c.size_override);
    }
    // A base size set from a command is bounded where it is used.
    Fontinfo big = area(600, 400);
    // Assigning base_size directly is not bounded. The bound is applied when the size is read:
    // through effectiveSize, through doSize, and through the size doSize gives the face for this
    // style.
    big.base_size = 100000;
    EXPECT_EQ(big.effectiveSize(), max);
    EXPECT_EQ(big.doSize(), max);
    EXPECT_EQ(Fonts.font(big.style)->size(), max);
}

// calcUpdatedArea's third and fourth arguments act as a multiplier and a divisor: 2 and 1 double
// every coordinate. On one line the area starts at top_x + 30 (the 30.5 start truncated) = 40 and
// is 20 wide, as far as the pen moved. Once the text crosses into a second line, it spans the full
// 500 px width and both lines plus the 2 px pitch. getFullArea(1, 2) halves the top and area: (10,
// 20, 500, 400) becomes (5, 10, 250, 200).
TEST_F(FontinfoTest, UpdatedAreaCoversTheLineOrEveryLineTouched)
{
    Fontinfo info = area(500, 400);
    info.top_x = 10;
    info.top_y = 20;
    info.pos_x = 30.5f;
    info.advanceBy(20);
    const int skip = info.line_space();
    Rect same = info.calcUpdatedArea(30.5f, 0, 1, 1);
    EXPECT_EQ(same, (Rect{40, 20, 20, skip}));
    info.newLine();
    info.advanceBy(15);
    Rect across = info.calcUpdatedArea(30.5f, 0, 1, 1);
    EXPECT_EQ(across, (Rect{10, 20, 500, skip + 2 + skip}));
    Rect doubled = info.calcUpdatedArea(30.5f, 0, 2, 1);
    EXPECT_EQ(doubled, (Rect{20, 40, 1000, 2 * (skip + 2 + skip)}));
    EXPECT_EQ(info.getFullArea(1, 2), (Rect{5, 10, 250, 200}));
}

// The rectangle grows toward the shadow offset only. (1, 1) adds one to the width and height. (-2,
// 0) moves x left by 2 and widens by 2. With shadow off the offset has no effect.
TEST_F(FontinfoTest, ShadeAreaGrowsTowardTheShadow)
{
    Fontinfo info;
    const int down_right[2] = {1, 1};
    const int left[2] = {-2, 0};
    Rect r{10, 10, 20, 20};
    info.addShadeArea(r, down_right);
    EXPECT_EQ(r, (Rect{10, 10, 21, 21}));
    r = Rect{10, 10, 20, 20};
    info.addShadeArea(r, left);
    EXPECT_EQ(r, (Rect{8, 10, 22, 20}));
    info.shadow = false;
    r = Rect{10, 10, 20, 20};
    info.addShadeArea(r, down_right);
    EXPECT_EQ(r, (Rect{10, 10, 20, 20}));
}

// The two colours checked before reset are defaults set at construction. reset restores base 26,
// white text and shadow on, and zeroes the pen. has_char answers for the sans face loaded by the
// fixture.
TEST_F(FontinfoTest, ResetRestoresTheDefaults)
{
    Fontinfo info;
    EXPECT_EQ(info.select_off_color, (Rgb{0xAA, 0xAA, 0xAA}));
    EXPECT_EQ(info.nofile_color, (Rgb{0x55, 0x55, 0x99}));
    info.base_size = 40;
    info.vertical = true;
    info.text_color = Rgb{1, 2, 3};
    info.shadow = false;
    info.accepts_newlines = true;
    info.pos_x = 9;
    info.reset();
    EXPECT_EQ(info.base_size, 26);
    EXPECT_FALSE(info.vertical);
    EXPECT_EQ(info.text_color, (Rgb{255, 255, 255}));
    EXPECT_TRUE(info.shadow);
    EXPECT_FALSE(info.accepts_newlines);
    EXPECT_EQ(info.pos_x, 0);
    EXPECT_TRUE(info.has_char('A'));
    EXPECT_FALSE(info.has_char(0x3042));
}

}  // namespace
