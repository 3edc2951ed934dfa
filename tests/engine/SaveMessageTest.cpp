// The slot format language of the save menus, with a measure of ten pixels
// a byte: conversions, padding flags and widths, names, and the columns
// that the drawing pass pads to the widest value the measuring pass saw.

#include "engine/SaveMessage.h"
#include "text/Tags.h"

#include <gtest/gtest.h>

namespace {

SaveFileInfo slotAt(int no, int year, int month, int day, int wday, int hour, int minute)
{
    SaveFileInfo info;
    info.no = no;
    info.exists = true;
    info.year = year;
    info.month = month;
    info.day = day;
    info.wday = wday;
    info.hour = hour;
    info.minute = minute;
    info.sec = 7;
    return info;
}

struct Formatter {
    LocaleStrings locale;
    SaveMessageContext context;
    explicit Formatter(bool utf8)
    {
        locale.init('^', !utf8);
        context.locale = &locale;
        context.slot_name = "Slot";
        context.utf8 = utf8;
        context.advance = [](const CBString& s) { return 10.0f * float(s.size()); };
    }
    CBString format(const CBString& text, const SaveFileInfo& info)
    {
        CBString out;
        processMessage(out, text, info, context, nullptr, false);
        return out;
    }
};

TEST(SaveMessage, ConversionsFlagsWidthsAndNames)
{
    struct Case {
        const char* format;
        SaveFileInfo info;
        const char* expected;
    };
    const SaveFileInfo noon = slotAt(3, 2026, 3, 5, 4, 12, 30);
    const SaveFileInfo midnight = slotAt(3, 2026, 3, 5, 4, 0, 5);
    const Case cases[] = {
        {"%d|%e|%-d|%m|%y|%Y", noon, "05| 5|5|03|26|2026"},
        {"%_4m|%_m|%0e", noon, "0003| 3|05"},  // a width cancels the flag before it
        {"%I %l %p", noon, "12 12 AM"},
        {"%I %p %H %k", midnight, "12 AM 00  0"},
        {"%I %p", slotAt(1, 2026, 1, 1, 0, 13, 0), "01 PM"},
        {"%a %b %5s|%n|%S|%M", noon, "Thu Mar  Slot| 3|07|30"},
        {"%a%b.", slotAt(1, 2026, 13, 1, -1, 1, 1), "."},  // outside the lists: no name
        {"100%% %q", noon, "100% "},
    };
    Formatter f(true);
    for (const Case& c : cases) EXPECT_EQ(f.format(c.format, c.info), c.expected) << c.format;

    f.locale.digits = {"o", "i", "z", "e", "h", "s", "g", "t", "b", "q"};
    f.locale.message_space = "_";
    EXPECT_EQ(f.format("%Od %e %On", noon), "os__5__e");
}

// Slot 1 and slot 10 at different times: the hour column of the later one
// is narrower and is padded, by a move of the pen in UTF-8 games and by
// whole copies of the space in code-page-932 games.
TEST(SaveMessage, ColumnsLineUpToTheWidestValue)
{
    const SaveFileInfo early = slotAt(1, 2026, 1, 5, 1, 9, 7);
    const SaveFileInfo late = slotAt(10, 2026, 12, 25, 5, 13, 40);
    for (bool utf8 : {true, false}) {
        SCOPED_TRACE(utf8 ? "utf8" : "cp932");
        Formatter f(utf8);
        f.locale.message_space = "__";  // 20 px
        const CBString format = "^%b %d%i %k:%i%M";
        SaveMessageColumns columns;
        CBString out;
        // Measuring: "^Jan__05" 80 | "____9:" 60 | "07"; "^Dec__25" 80 | "__13:" 50 | "40".
        EXPECT_FLOAT_EQ(processMessage(out, format, early, f.context, &columns, true), 160);
        EXPECT_FLOAT_EQ(processMessage(out, format, late, f.context, &columns, true), 150);
        EXPECT_EQ(columns.count, 2);
        EXPECT_FLOAT_EQ(columns.widths[0], 80);
        EXPECT_FLOAT_EQ(columns.widths[1], 60);

        // Drawing the narrower line: 10 px short in the second column.
        const float width = processMessage(out, format, late, f.context, &columns, false);
        if (utf8) {
            EXPECT_FLOAT_EQ(width, 160);
            EXPECT_EQ(out, CBString("^Dec__25") + controlCodeBytes(CODE_X_MOVE, CONTROL_VALUE_BIAS + 10) + "__13:40");
        } else {
            // One whole space (20 px) for the 10 px.
            EXPECT_FLOAT_EQ(width, 170);
            EXPECT_EQ(out, "^Dec__25____13:40");
        }
        // The widest line itself is drawn as measured.
        EXPECT_FLOAT_EQ(processMessage(out, format, early, f.context, &columns, false), 160);
        EXPECT_EQ(out, "^Jan__05____9:07");
    }
}

}  // namespace
