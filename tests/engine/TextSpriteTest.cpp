// Text sprites (":s" image tags) through the real engine: their size
// follows the text, the glyph size and the pitch; each colour is a cell;
// the pixels on the screen are the text in the cell's colour.

#include "ScriptRunner.h"

#include "common/Coordinates.h"

#include <sstream>

namespace {

std::string game(const std::string& body) { return "*define\ngame\n*start\n" + body + "\nend\n"; }

// "w h cells" of getspsize for each sprite number, one line each.
std::vector<std::string> sizes(const std::string& sprites, std::initializer_list<int> numbers)
{
    std::string body = sprites;
    for (int n : numbers) body += "\ngetspsize " + std::to_string(n) + ", %1, %2, %3\nsay %1, %2, %3";
    ScriptRunner runner;
    ScriptRun run = runner.run(game(body));
    EXPECT_EQ(run.status, 0) << run.err;
    return run.lines();
}

std::vector<int> numbers(const std::string& line)
{
    std::vector<int> values;
    std::string digits;
    for (char c : line + ",") {
        if ((c >= '0' && c <= '9') || c == '-') digits += c;
        else if (c == ',' && !digits.empty()) {
            values.push_back(std::stoi(digits));
            digits.clear();
        }
    }
    return values;
}

TEST(TextSprite, SizeFollowsTheTextTheGlyphSizeAndThePitch)
{
    const std::vector<std::string> lines =
        sizes("lsp 1, \":s/20,20,0;#FFFFFF#888888Start\", 10, 10\n"
              "lsp 2, \":s/40,40,0;#FFFFFF#888888Start\", 10, 100\n"
              "lsp 3, \":s/20,20,0;#FFFFFF#888888StartStart\", 10, 200\n"
              "lsp 4, \":s/20,20,10;#FFFFFF#888888Start\", 10, 300\n"
              "lsp 5, \":s/20,20,0;Start\", 10, 400",
              {1, 2, 3, 4, 5});
    ASSERT_EQ(lines.size(), 5u);
    const std::vector<int> small = numbers(lines[0]), large = numbers(lines[1]), twice = numbers(lines[2]),
                           spaced = numbers(lines[3]), colourless = numbers(lines[4]);
    ASSERT_EQ(small.size(), 3u);
    EXPECT_GT(small[0], 20);
    EXPECT_GE(small[1], 20);
    EXPECT_EQ(small[2], 2) << "one cell per colour";
    // Twice the type: about twice as wide and high.
    EXPECT_NEAR(large[0], 2 * small[0], 4);
    EXPECT_NEAR(large[1], 2 * small[1], 4);
    // Twice the text: twice the advance (the shadow's pixel is counted once).
    EXPECT_NEAR(twice[0], 2 * small[0], 2);
    EXPECT_EQ(twice[1], small[1]);
    // A pitch of 10 after each of the five characters.
    EXPECT_EQ(spaced[0], small[0] + 50);
    // ":s" straight before the text names no colour: no cell, no picture.
    EXPECT_EQ(colourless, (std::vector<int>{0, 0, 0}));
}

TEST(TextSprite, EachCellIsTheTextInItsColour)
{
    ScriptRunner runner;
    ScriptRun run = runner.run(game("bg black, 1\nlsp 1, \":s/32,32,0;#FF0000#00FF00HHH\", 10, 10\nprint 1\n"
                                    "lsp 2, \":s/32,32,0;#FF0000#00FF00HHH\", 10, 100\ncell 2, 1\nprint 1"));
    ASSERT_EQ(run.status, 0) << run.err;
    const AnimationInfo& first = run.engine->layers.sprite_info[1];
    ASSERT_TRUE(first.image_surface);
    EXPECT_EQ(first.image_surface->width(), 2 * first.pos.w);
    EXPECT_EQ(first.pos.h, first.image_surface->height());
    const ImageBuffer& screen = *run.engine->compositor.accumulation_surface;
    auto count = [&](int top, uint32_t colour) {
        int n = 0;
        for (int y = top; y < top + first.pos.h; ++y)
            for (int x = 10; x < 10 + first.pos.w; ++x) n += (screen.at(x, y) & RGB_MASK) == colour;
        return n;
    };
    // Solid strokes of "H" in the cell's colour, none of the other cell's.
    EXPECT_GT(count(10, 0xFF0000u), 30);
    EXPECT_EQ(count(10, 0x00FF00u), 0);
    EXPECT_GT(count(100, 0x00FF00u), 30);
    EXPECT_EQ(count(100, 0xFF0000u), 0);
    // Nothing is drawn beside the sprite.
    EXPECT_EQ(screen.at(10 + first.pos.w + 2, 20) & RGB_MASK, 0u);
}

TEST(TextSprite, CentredTextStandsAroundItsX)
{
    ScriptRunner runner;
    ScriptRun run = runner.run(game("lsp 1, \":S/20,20,0;#FFFFFFWide text\", 300, 10\n"
                                    "lsp 2, \":s/20,20,0;#FFFFFFWide text\", 300, 10"));
    ASSERT_EQ(run.status, 0) << run.err;
    const AnimationInfo& centred = run.engine->layers.sprite_info[1];
    const AnimationInfo& plain = run.engine->layers.sprite_info[2];
    EXPECT_EQ(plain.pos.x, 300);
    EXPECT_NEAR(centred.pos.x, 300 - plain.pos.w / 2, 2);
}

}  // namespace
