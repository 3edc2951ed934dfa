// Text lines through the real engine, headless: one character per pass,
// the click and page waits and what ends them, skip and auto modes, line
// breaks ahead of words that do not fit, and the pages of the text log.

#include "ScriptRunner.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// A runner whose game ships its own face, so that no system face is
// announced on standard output.
class TextRunner : public ScriptRunner {
public:
    TextRunner()
    {
        dir().write("game/default.ttf", readFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
        setTimeLimit(4000);
    }
};

std::string game(const std::string& define, const std::string& start)
{
    return "*define\n" + define + "game\n*start\n" + start;
}

std::string currentPage(const ScriptRun& run)
{
    const auto* page = run.engine->text_log.current_text_buffer;
    return page ? std::string(page->contents) : std::string("<no log>");
}

TEST(TextDisplay, LineAppearsOneCharacterPerPassAndWaitsAtTheAt)
{
    TextRunner runner;
    runner.setTimeLimit(1500);
    ScriptRun run = runner.run(game("", "^abcd@efg\\\nend\n"), false, 2);
    EXPECT_TRUE(run.timed_out) << "nothing answers the click wait";
    EXPECT_EQ(currentPage(run), "abcd");
    EXPECT_EQ(run.engine->waits.text_wait_state, 1);
    EXPECT_TRUE(run.engine->text_display.cursor_shown);
    // The trace names each pass with the offset it starts at: every
    // character is drawn on a pass of its own, after a delay.
    for (int offset = 0; offset <= 3; ++offset)
        EXPECT_NE(run.err.find("processText: " + std::to_string(offset) + ":'"), std::string::npos) << offset;
    EXPECT_EQ(run.err.find("processText: 4:'"), std::string::npos) << "nothing after the wait: " << run.err;
}

TEST(TextDisplay, ClicksEndTheClickWaitThenThePageWait)
{
    TextRunner runner;
    runner.setTimeLimit(2000);
    runner.clickAt(500);
    ScriptRun one = runner.run(game("", "^!s0abcd@efg\\\nend\n"));
    EXPECT_TRUE(one.timed_out);
    EXPECT_EQ(currentPage(one), "abcdefg");
    EXPECT_EQ(one.engine->waits.text_wait_state, 2);

    runner.clickAt(400);
    runner.clickAt(900);
    ScriptRun both = runner.run(game("", "^!s0abcd@efg\\\ngetlog $1, 1\nsay $1\ngettext $2\nsay $2\nend\n"));
    ASSERT_EQ(both.status, 0) << both.err;
    EXPECT_FALSE(both.timed_out);
    ASSERT_EQ(both.lines().size(), 2u) << both.out;
    EXPECT_EQ(both.lines()[0], "\"abcdefg\"");
    EXPECT_EQ(both.lines()[1], "\"\"") << "the page turned";
}

TEST(TextDisplay, AtLineEndStartsANewLineAndSlashJoinsLines)
{
    TextRunner runner;
    runner.clickAt(400);
    runner.clickAt(800);
    runner.clickAt(1200);
    ScriptRun run = runner.run(game("", "^!s0abc@\n^de/\n^fg@\n^hi\\\ngetlog $1, 1\nsay $1\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.lines().size(), 1u) << run.out;
    EXPECT_EQ(run.lines()[0], "\"abc\\ndefg\\nhi\"");
}

TEST(TextDisplay, LongDelaysWaitInsteadOfWrappingAround)
{
    // 30,000,000 ms scaled by 100 passes the int range: a wrapped product
    // is negative and would end the delay at once.
    {
        TextRunner runner;
        runner.setTimeLimit(800);
        ScriptRun run = runner.run(game("", "^!s30000000ab@\nsay \"passed\"\nend\n"));
        EXPECT_TRUE(run.timed_out);
        EXPECT_EQ(currentPage(run), "a") << "the delay after the first character still runs";
        EXPECT_EQ(run.out, "");
    }
    // In auto mode a negative time is a time per character shown: a
    // hundred characters times 30,000,000 ms passes the int range too.
    {
        TextRunner runner;
        runner.setTimeLimit(800);
        const std::string hundred(100, 'x');
        ScriptRun run = runner.run(game("", "automode_time -30000000\nmenu_automode\n^!s0" + hundred +
                                                "@\nsay \"passed\"\nend\n"));
        EXPECT_TRUE(run.timed_out);
        EXPECT_EQ(run.out.find("passed"), std::string::npos) << "the auto-mode wait ended at once";
        EXPECT_EQ(run.engine->waits.text_wait_state, 1);
    }
}

TEST(TextDisplay, SkipAndAutoModesPassThroughEveryWait)
{
    const std::string pages = "^!s0one@ two\\\n^three@\n^four\\\ngetlog $1, 2\ngetlog $2, 1\nsay $1, $2\nend\n";
    {
        TextRunner runner;
        runner.keyUpAt(300, 's');
        ScriptRun run = runner.run(game("", pages));
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_FALSE(run.timed_out);
        ASSERT_EQ(run.lines().size(), 1u) << run.out;
        EXPECT_EQ(run.lines()[0], "\"one two\", \"three\\nfour\"");
    }
    {
        TextRunner runner;
        ScriptRun run = runner.run(game("", "automode_time 20\nmenu_automode\n" + pages));
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_FALSE(run.timed_out);
        EXPECT_EQ(run.lines().back(), "\"one two\", \"three\\nfour\"");
    }
    {
        TextRunner runner;
        ScriptRun run = runner.run(game("", "autoclick 20\n" + pages));
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_FALSE(run.timed_out);
        EXPECT_EQ(run.lines().back(), "\"one two\", \"three\\nfour\"");
    }
}

TEST(TextDisplay, LinesBreakBeforeWordsThatDoNotFit)
{
    TextRunner runner;
    runner.setTimeLimit(1500);
    const std::string text =
        "Far out in the uncharted backwaters of the unfashionable end of the western spiral arm of the "
        "galaxy lies a small unregarded yellow sun and a planet whose ape-descended life forms are so "
        "amazingly primitive that they still think digital watches are a pretty neat idea.";
    ScriptRun run = runner.run(game("", "^!s0" + text + "@\nend\n"));
    EXPECT_TRUE(run.timed_out);
    const std::string page = currentPage(run);
    Fontinfo f = run.engine->text_display.sentence_font;
    f.clear();
    std::vector<std::string> lines;
    std::istringstream stream(page);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    ASSERT_GE(lines.size(), 3u) << page;
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        joined += lines[i];
        EXPECT_LE(f.StringAdvance(lines[i]), f.area_width) << lines[i];
        if (i + 1 < lines.size()) {
            // Each line ends where the next word would have passed the edge.
            std::string next = lines[i + 1];
            size_t word_end = next.find(' ', next.find_first_not_of(' '));
            std::string with_word = lines[i] + next.substr(0, word_end);
            EXPECT_GT(f.StringAdvance(with_word), f.area_width) << with_word;
            EXPECT_NE(lines[i].back(), ' ') << "the break falls before the blank";
        }
    }
    EXPECT_EQ(joined, text);
}

TEST(TextDisplay, LookAheadStepsOverTheBlanksAfterASpeedNumber)
{
    // Each word follows a blank and "!s0 ". The blank after the number
    // belongs to the command and is not drawn; a look-ahead that stopped at
    // it, taking it for a break character, would measure no word and leave
    // the display to wrap words in the middle.
    const std::vector<std::string> words = {
        "alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel", "india", "juliett",
        "kilo", "lima", "mike", "november", "oscar", "papa", "quebec", "romeo", "sierra", "tango",
        "uniform", "victor", "whiskey", "xray", "yankee", "zulu", "alphabetical", "bravissimo"};
    std::string line = "!s0" + words[0];
    std::string drawn = words[0];
    for (size_t i = 1; i < words.size(); ++i) {
        line += " !s0 " + words[i];
        drawn += " " + words[i];
    }
    TextRunner runner;
    runner.setTimeLimit(1500);
    ScriptRun run = runner.run(game("", "^" + line + "@\nend\n"));
    EXPECT_TRUE(run.timed_out);
    const std::string page = currentPage(run);
    Fontinfo f = run.engine->text_display.sentence_font;
    f.clear();
    std::vector<std::string> lines;
    std::istringstream stream(page);
    for (std::string text; std::getline(stream, text);) lines.push_back(text);
    ASSERT_GE(lines.size(), 3u) << page;
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        joined += lines[i];
        EXPECT_LE(f.StringAdvance(lines[i]), f.area_width) << lines[i];
        std::istringstream tokens(lines[i]);
        for (std::string token; tokens >> token;)
            EXPECT_NE(std::find(words.begin(), words.end(), token), words.end()) << "a word was split: " << page;
        if (i + 1 < lines.size()) {
            const std::string next = lines[i + 1];
            const std::string with_word = lines[i] + next.substr(0, next.find(' ', next.find_first_not_of(' ')));
            EXPECT_GT(f.StringAdvance(with_word), f.area_width) << "broke too early: " << with_word;
        }
    }
    EXPECT_EQ(joined, drawn);
}

TEST(TextDisplay, TextLogKeepsPagesInOrderAndDropsTheOldest)
{
    TextRunner runner;
    std::string script = game("maxkaisoupage 3\n", "");
    for (const char* page : {"alpha", "beta", "gamma", "delta"}) script += "^!s0" + std::string(page) + "\\\n";
    script += "checkpage %1, 2\ncheckpage %2, 3\ngetlog $1, 1\ngetlog $2, 2\ngetlog $3, 3\n"
              "say %1, %2, $1, $2, $3\nlookbackflush\ngetlog $4, 1\ncheckpage %3, 1\nsay $4, %3\nend\n";
    // Skip mode turns the pages without clicks.
    runner.keyUpAt(200, 's');
    ScriptRun run = runner.run(script);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.lines().size(), 2u) << run.out;
    EXPECT_EQ(run.lines()[0], "\"1\", \"0\", \"delta\", \"gamma\", \"\"");
    EXPECT_EQ(run.lines()[1], "\"\", \"0\"");
}

TEST(TextDisplay, InlineCommandsChangeColourSpeedAndClickCharacters)
{
    TextRunner runner;
    runner.setTimeLimit(1500);
    ScriptRun run = runner.run(game("clickstr \".\", 0\n", "^!s0#FF0000M#ff_.x.y\\\nend\n"));
    EXPECT_TRUE(run.timed_out);
    // "#ff" is text; "_" exempts the first "." from the click test; the
    // second one waits.
    EXPECT_EQ(currentPage(run), "M#ff.x.");
    EXPECT_EQ(run.engine->waits.text_wait_state, 1);
    EXPECT_EQ(run.engine->text_display.sentence_font.wait_time, 0);
    const SurfaceView layer = run.engine->layers.text_info.imageView();
    ASSERT_FALSE(layer.empty());
    int red = 0, other = 0;
    const Fontinfo& f = run.engine->text_display.sentence_font;
    for (int y = f.top_y; y < f.top_y + 30; ++y)
        for (int x = f.top_x; x < f.top_x + 20; ++x) {
            uint32_t pixel = layer.at(x, y);
            if ((pixel >> 24) < 200) continue;
            if ((pixel & 0xFFFFFF) == 0xFF0000) ++red;
            else if ((pixel & 0x00FFFF) != 0) ++other;
        }
    EXPECT_GT(red, 20) << "the M is solid red";
    EXPECT_EQ(other, 0);
}

TEST(TextDisplay, ShortBreakLogsItsSizeAndPageWaitsCallTheTextSubroutine)
{
    TextRunner runner;
    ScriptRun run = runner.run(game("textgosub *tg\n",
                                    "^!s0ab@cd\\\nend\n*tg\nispage %1\nsay %1\ngettext $1\nsay $1\nreturn\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.lines().size(), 4u) << run.out;
    EXPECT_EQ(run.lines()[0], "\"0\"");
    EXPECT_EQ(run.lines()[1], "\"ab\"");
    EXPECT_EQ(run.lines()[2], "\"1\"");
    EXPECT_EQ(run.lines()[3], "\"abcd\"");

    TextRunner br_runner;
    br_runner.setTimeLimit(1000);
    ScriptRun br = br_runner.run(game("", "^!s0ab\nbr\n^cd@\nend\n"));
    const std::string page = currentPage(br);
    // "=13": half the size for one line, then back to the tags' size.
    ASSERT_GE(page.size(), 10u) << page;
    EXPECT_EQ(page.substr(0, 3), "ab\n");
    EXPECT_EQ(static_cast<unsigned char>(page[3]), 0x17);
    EXPECT_EQ(page[6], '\n');
    EXPECT_EQ(static_cast<unsigned char>(page[7]), 0x17);
    EXPECT_EQ(page.substr(10), "cd");

    // Code-page-932 text has no room for size codes: only the line feed
    // goes to the log, and the script reads back plain text.
    TextRunner cp932_runner;
    cp932_runner.setTimeLimit(1000);
    ScriptRun cp932 = cp932_runner.run(game("", "`!s0ab\nbr\n`cd@\nend\n"), true);
    EXPECT_EQ(currentPage(cp932), "ab\n\ncd");
}

TEST(TextDisplay, TextSubroutineResumesAfterAWaitAtTheStartOfAToken)
{
    // The "@" opens the text token, so the text subroutine is called at
    // offset 0: its return must go on after the "@" rather than stop on it
    // again and call the subroutine forever.
    TextRunner runner;
    runner.setTimeLimit(2000);
    ScriptRun run = runner.run(game("textgosub *tg\n", "^!s0ab\n^@cd\\\nsay \"done\"\nend\n"
                                                        "*tg\ngettext $1\nsay $1\nreturn\n"));
    EXPECT_FALSE(run.timed_out) << run.out;
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.lines().size(), 3u) << run.out;
    EXPECT_EQ(run.lines()[0], "\"ab\"");
    EXPECT_EQ(run.lines()[1], "\"abcd\"");
    EXPECT_EQ(run.lines()[2], "\"done\"");
}

TEST(TextDisplay, ClickCharacterNearTheBottomWaitsForAPageTurn)
{
    // With a line count of 2, a click character waits for a click while two
    // more lines fit, and for a page turn when they do not.
    TextRunner runner;
    runner.setTimeLimit(1500);
    runner.clickAt(500);
    ScriptRun run = runner.run(game("clickstr \".\", 2\n", "^!s0a.~y400~b.c\\\nend\n"));
    EXPECT_TRUE(run.timed_out);
    EXPECT_EQ(run.engine->waits.text_wait_state, 2) << currentPage(run);
    const std::string page = currentPage(run);
    ASSERT_GE(page.size(), 4u);
    EXPECT_EQ(page.substr(0, 2), "a.") << "the first wait did not turn the page";
    EXPECT_EQ(page.substr(page.size() - 2), "b.");
    EXPECT_EQ(run.engine->text_display.sentence_font.pos_y, 400);
}

}  // namespace
