#include "script/LabelFinder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Found {
    std::string name;
    uint32_t header, start;
    int32_t line;
    bool own_line;
    uint64_t hash;
    bool operator==(const Found& o) const
    {
        return name == o.name && header == o.header && start == o.start && line == o.line && own_line == o.own_line &&
               hash == o.hash;
    }
};

std::ostream& operator<<(std::ostream& out, const Found& f)
{
    return out << "[" << f.name << " header " << f.header << " start " << f.start << " line " << f.line
               << (f.own_line ? " own line" : "") << "]";
}

// Reads `text` (a zero byte is put after it) the way loading does: the
// bytes given a piece at a time, then the rest at the end.
std::vector<Found> find(const std::string& text, size_t piece, int64_t* line_ends = nullptr)
{
    const std::string buffer = text + '\0';
    LabelFinder finder;
    for (size_t given = piece; given < text.size(); given += piece) finder.scan(buffer.data(), given);
    finder.finish(buffer.data(), text.size());
    std::vector<Found> found;
    for (const LabelFinder::Label& l : finder.labels()) {
        const std::string name(finder.names() + l.name, l.name_length);
        EXPECT_EQ(finder.names()[l.name + l.name_length], '\0');
        found.push_back({name, l.header, l.start, l.line, l.statements_on_label_line, l.hash});
        EXPECT_EQ(l.hash, labelNameHash(name.data(), name.size())) << name;
    }
    if (line_ends) *line_ends = finder.lineEnds();
    return found;
}

TEST(LabelFinder, ReadsLabelLinesUpToTheEndOfTheBuffer)
{
    struct Case {
        std::string text;
        std::vector<Found> labels;
    };
    const Case cases[] = {
        {"*a\nb", {{"a", 0, 3, 0, false, 0}}},
        {"x *no\n \t*Yes_1 , \n\t mov", {{"yes_1", 8, 20, 1, false, 0}}},
        {"*a:x\n*B", {{"a", 0, 2, 0, true, 0}, {"b", 5, 7, 1, true, 0}}},
        // A name that runs to the end, and blanks that do.
        {"\n*LongerThanEightBytes", {{"longerthaneightbytes", 1, 22, 1, true, 0}}},
        {"*abcdefgh\n  ", {{"abcdefgh", 0, 12, 0, false, 0}}},
        {"*", {{"", 0, 1, 0, true, 0}}},
    };
    for (const Case& c : cases) {
        std::vector<Found> expected = c.labels;
        for (Found& f : expected) f.hash = labelNameHash(f.name.data(), f.name.size());
        EXPECT_EQ(find(c.text, c.text.size() + 1), expected) << c.text;
    }
}

// Loading gives the finder the buffer a piece at a time, and a label line
// can run past the piece: read piece by piece, or all at once, the labels
// and the line count are the same.
TEST(LabelFinder, PiecesFindWhatTheWholeBufferHolds)
{
    std::string text;
    for (int i = 0; text.size() < 6000; ++i) {
        text += i % 3 ? "*label_" + std::to_string(i) : "  \t* Label_With_A_Long_Name_" + std::to_string(i);
        text += i % 4 == 0 ? " , \n   mov %0, 1\n" : (i % 4 == 1 ? ":end\n" : "\n");
        text += "goto *label_" + std::to_string(i) + " ; * not one\n";
    }
    int64_t whole_lines = 0;
    const std::vector<Found> whole = find(text, text.size() + 1, &whole_lines);
    ASSERT_GT(whole.size(), 100u);
    for (size_t piece : {size_t(1), size_t(7), size_t(63), size_t(64), size_t(65), size_t(1000)}) {
        int64_t lines = 0;
        EXPECT_EQ(find(text, piece, &lines), whole) << "pieces of " << piece;
        EXPECT_EQ(lines, whole_lines) << "pieces of " << piece;
    }
}

}  // namespace
