/*
 * Checks small sprite rules with hand-worked numbers. These are normalising a range of sprite
 * numbers against a count, placing a standing character on screen, reading a character-order
 * string, and filling key-coloured pixels with a vertical gradient.
 */
#include <gtest/gtest.h>

#include "GraphicsTestUtil.h"
#include "graphics/SpriteRules.h"

namespace {

TEST(SpriteRange, SwapsCutsAndRejects)
{
    struct Case {
        int first, last;
        int want_first, want_last;
        bool valid;
    };
    // With a count of 1000, a reversed range is swapped, a last past 999 is cut to 999, and a
    // negative first is cut to 0. A range wholly above 999 or wholly below 0 is invalid.
    for (const Case& c : {Case{5, 5, 5, 5, true}, Case{10, 5, 5, 10, true}, Case{990, 2000, 990, 999, true},
                          Case{-3, 2, 0, 2, true}, Case{1000, 1200, 1000, 999, false},
                          Case{-5, -1, 0, -1, false}}) {
        const SpriteRange r = normaliseSpriteRange(c.first, c.last, 1000);
        EXPECT_EQ(r.valid, c.valid) << c.first << ".." << c.last;
        if (c.valid) {
            EXPECT_EQ(r.first, c.want_first);
            EXPECT_EQ(r.last, c.want_last);
        }
    }
    // Valid numbers run from 0 to count - 1.
    EXPECT_TRUE(isSpriteNumber(255, 256));
    EXPECT_FALSE(isSpriteNumber(256, 256));
    EXPECT_FALSE(isSpriteNumber(-1, 1000));
}

TEST(StandingPosition, QuarterLinesOnTheUnderline)
{
    // 200 wide at "c" on 640: 320 - 100 = 220; 400 high on row 479: 80.
    EXPECT_EQ(standingPosition(1, 200, 400, 640, 479).x, 220);
    // y is the underline row minus the height plus 1: 479 - 400 + 1 = 80, and the same rule gives
    // 1 below.
    EXPECT_EQ(standingPosition(1, 200, 400, 640, 479).y, 80);
    EXPECT_EQ(standingPosition(0, 200, 400, 640, 479).x, 60);
    // x is (index + 1) quarters of the screen width minus half the sprite width, truncated: 800 *
    // 3 / 4 - 201 / 2 = 600 - 100.
    EXPECT_EQ(standingPosition(2, 201, 400, 800, 599).x, 500);  // 600 - 100
    EXPECT_EQ(standingPosition(2, 201, 400, 800, 400).y, 1);
}

TEST(HumanOrder, LettersNameCharactersAndTheRestIsNone)
{
    EXPECT_EQ(parseHumanOrder("rl"), (std::array<int, 3>{2, 0, -1}));
    EXPECT_EQ(parseHumanOrder("lcr"), (std::array<int, 3>{0, 1, 2}));
    // l, c and r name positions 0, 1 and 2, in either case. Any other character gives -1, and
    // slots past the end of the string are -1 too.
    EXPECT_EQ(parseHumanOrder("C x"), (std::array<int, 3>{1, -1, -1}));
    EXPECT_EQ(parseHumanOrder(""), (std::array<int, 3>{-1, -1, -1}));
    EXPECT_EQ(standingIndex("a"), -1);
    // An unknown letter gives -1, and so does the two-letter string lc.
    EXPECT_EQ(standingIndex("lc"), -1);
}

TEST(RgbGradation, KeyPixelsBetweenTheFirstAndLastKeyRowsTakeTheGradient)
{
    // 2 x 5; the key colour 0x00FF00 sits in rows 1, 2 and 4.
    const uint32_t K = 0xFF00FF00, O = 0xFF123456;
    Canvas c(2, 5);
    c.pixels = {O, O, K, O, O, K, O, O, 0x0000FF00, K};
    // Only pixels whose colour bits equal the key change, and each takes the gradient colour for
    // its row with its alpha byte set to the last argument, 0x80. The gradient runs from the first
    // key row (1) to the last (4), so row 3, which has no key pixel, still counts as a step.
    rgbGradation(c.view(), Rgb{0, 0, 0}, Rgb{200, 100, 30}, Rgb{0, 255, 0}, 0x80);
    // Rows 1..4: t = 0, 1/3, 2/3, 1 -> red 0, 66, 133, 200; green 0, 33, 66, 100;
    // blue 0, 10, 20, 30.
    EXPECT_EQ(c.at(0, 1), 0x80000000u);
    EXPECT_EQ(c.at(1, 2), 0x8042210Au);
    EXPECT_EQ(c.at(0, 4), 0x80C8641Eu);   // alpha byte of the key does not matter
    EXPECT_EQ(c.at(1, 4), 0x80C8641Eu);
    EXPECT_EQ(c.at(0, 0), O);
    EXPECT_EQ(c.at(1, 1), O);
    // A single key row takes the top colour; no key row changes nothing.
    Canvas one(1, 2);
    one.pixels = {O, K};
    rgbGradation(one.view(), Rgb{9, 8, 7}, Rgb{200, 100, 30}, Rgb{0, 255, 0}, 0xFF);
    // With one key row there is no span to divide, so the top colour is used.
    EXPECT_EQ(one.at(0, 1), 0xFF090807u);
    // The key 0x010203 matches no pixel, so the surface stays as the previous call left it.
    rgbGradation(one.view(), Rgb{1, 1, 1}, Rgb{2, 2, 2}, Rgb{1, 2, 3}, 0xFF);
    EXPECT_EQ(one.pixels, (std::vector<uint32_t>{O, 0xFF090807u}));
}

}  // namespace
