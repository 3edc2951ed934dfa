// The inline speed, wait and colour commands of text lines: what each text
// is read as, and how many bytes the command takes.
#include "text/InlineCommand.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    std::string text;
    InlineCommand::Kind kind;
    int value;
    size_t length;
};

std::ostream& operator<<(std::ostream& out, const Case& c) { return out << '"' << c.text << '"'; }

class InlineCommands : public ::testing::TestWithParam<Case> {};

TEST_P(InlineCommands, KindValueAndLength)
{
    const Case& c = GetParam();
    const InlineCommand command = parseInlineCommand(c.text.data(), c.text.data() + c.text.size());
    EXPECT_EQ(command.kind, c.kind);
    EXPECT_EQ(command.value, c.value);
    EXPECT_EQ(command.length, c.length);
}

INSTANTIATE_TEST_SUITE_P(
    Table, InlineCommands,
    ::testing::Values(
        // Numbers, and the blanks after them that belong to the command.
        Case{"!s10abc", InlineCommand::SPEED, 10, 4}, Case{"!s10 abc", InlineCommand::SPEED, 10, 5},
        Case{"!s10 \t \tabc", InlineCommand::SPEED, 10, 8}, Case{"!s abc", InlineCommand::SPEED, 0, 3},
        Case{"!s", InlineCommand::SPEED, 0, 2}, Case{"!w500  x", InlineCommand::WAIT, 500, 7},
        Case{"!d0", InlineCommand::DELAY, 0, 3}, Case{"!d\tx", InlineCommand::DELAY, 0, 3},
        // "!sd" takes no blanks, and a digit after it is text.
        Case{"!sd abc", InlineCommand::SPEED_DEFAULT, 0, 3}, Case{"!sd5", InlineCommand::SPEED_DEFAULT, 0, 3},
        // A number that would wrap round is held.
        Case{"!w99999999999999", InlineCommand::WAIT, 100000000, 16},
        // Blanks before the number, or other letters: text.
        Case{"! s10", InlineCommand::NONE, 0, 0}, Case{"!x10", InlineCommand::NONE, 0, 0},
        Case{"!S10", InlineCommand::NONE, 0, 0}, Case{"!", InlineCommand::NONE, 0, 0},
        Case{"s10", InlineCommand::NONE, 0, 0},
        // Colours need six hexadecimal digits, in either case, and no more bytes.
        Case{"#FF8000 x", InlineCommand::COLOUR, 0, 7}, Case{"#ff80a0", InlineCommand::COLOUR, 0, 7},
        Case{"#ff80a", InlineCommand::NONE, 0, 0}, Case{"#ff80ag", InlineCommand::NONE, 0, 0},
        Case{"#", InlineCommand::NONE, 0, 0}));

TEST(InlineCommandColour, ChannelsComeFromTheDigitPairs)
{
    const std::string text = "#Fe8001";
    const InlineCommand command = parseInlineCommand(text.data(), text.data() + text.size());
    ASSERT_EQ(command.kind, InlineCommand::COLOUR);
    EXPECT_EQ(command.red, 0xFE);
    EXPECT_EQ(command.green, 0x80);
    EXPECT_EQ(command.blue, 0x01);
}

TEST(InlineCommandBounds, NothingPastTheEndIsRead)
{
    // The bytes after `end` would make commands; the parser must not see them.
    const std::string text = "!s12 x#123456";
    const char* p = text.data();
    EXPECT_EQ(parseInlineCommand(p, p + 3).length, 3u) << "digits cut at the end";
    EXPECT_EQ(parseInlineCommand(p, p + 1).kind, InlineCommand::NONE);
    EXPECT_EQ(parseInlineCommand(p, p).kind, InlineCommand::NONE);
    EXPECT_EQ(parseInlineCommand(p + 6, p + 12).kind, InlineCommand::NONE) << "a colour cut short";
}

}  // namespace
