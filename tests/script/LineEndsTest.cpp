#include "script/LabelFinder.h"
#include "script/LineEnds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace {

// Feeds `text` in pieces of `piece` bytes (each with the read slack the
// normaliser may look into) and returns what it stored. The line ends are
// counted the way the loader counts them: scanning what has settled after
// each piece, and the rest at the end.
std::string normalise(const std::string& text, size_t piece, bool strip_bom, size_t* line_ends = nullptr)
{
    ByteBuffer out;
    out.push_back('x');  // an earlier file's byte stays put
    LineEndNormaliser lines(out, strip_bom);
    LabelFinder labels;
    std::vector<unsigned char> block(piece + LineEndNormaliser::READ_SLACK);
    for (size_t done = 0; done < text.size(); done += piece) {
        const size_t count = std::min(piece, text.size() - done);
        std::copy_n(text.begin() + static_cast<std::ptrdiff_t>(done), count, block.begin());
        lines.append(block.data(), count);
        labels.scan(out.data(), lines.settled());
    }
    lines.finish();
    labels.scanAll(out.data(), out.size());
    if (line_ends) *line_ends = static_cast<size_t>(labels.lineEnds());
    EXPECT_EQ(out[0], 'x');
    return std::string(out.data() + 1, out.size() - 1);
}

TEST(LineEnds, SmallCasesFollowTheRules)
{
    struct Case {
        std::string text;
        bool strip_bom;
        std::string lines;
    };
    const Case cases[] = {
        {"a\r\nb\rc\r\r\nd\r", false, "a\nb\nc\n\nd\n"},
        {"\xEF\xBB\xBF" "a\xEF\xBB\xBF" "b", true, "ab"},
        {"\xEF\xBB\xBF" "a", false, "\xEF\xBB\xBF" "a"},
        // The mark's bytes arrive with a CR among them: the LF the CR owes
        // is one of the last three bytes stored, and goes with them.
        {"\xEF\r\xBB\xBF" "z", true, "\xEFz"},
        {"\xEF\xBB\xEF\xBB\xBF\xBF", true, "\xEF\xBB\xBF"},
    };
    for (const Case& c : cases)
        for (size_t piece : {size_t(1), size_t(2), size_t(100)})
            EXPECT_EQ(normalise(c.text, piece, c.strip_bom), c.lines) << "pieces of " << piece;
}

// Long runs of ordinary bytes go 64 at a time; one byte at a time nothing
// does. Both must store the same bytes wherever the pieces split the text.
TEST(LineEnds, BlockCopiesAgreeWithTheByteRulesWhereverPiecesSplit)
{
    std::mt19937 random(3);
    const std::string specials[] = {"\r\n", "\r", "\n", "\r\r\n", "\xEF\xBB\xBF", "\xEF", "\xEF\xBB", "\xEF\r\xBB\xBF",
                                    "\t*label", "\xEF\xBC\x81"};
    std::string text;
    while (text.size() < 20000) {
        text.append(random() % 150, static_cast<char>('a' + random() % 26));
        text += specials[random() % (sizeof specials / sizeof specials[0])];
    }
    for (bool strip_bom : {false, true}) {
        size_t expected_ends = 0;
        const std::string expected = normalise(text, 1, strip_bom, &expected_ends);
        EXPECT_EQ(expected_ends, static_cast<size_t>(std::count(expected.begin(), expected.end(), '\n')));
        for (size_t piece : {size_t(63), size_t(64), size_t(65), size_t(129), size_t(4096), size_t(65536)}) {
            size_t ends = 0;
            EXPECT_EQ(normalise(text, piece, strip_bom, &ends), expected) << "pieces of " << piece;
            EXPECT_EQ(ends, expected_ends) << "pieces of " << piece;
        }
    }
}

}  // namespace
