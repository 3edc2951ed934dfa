// The sprite, background and whole-screen commands run from scripts through
// the real engine, headless; the model and the composed screen are read
// after the game ends.

#include "ScriptRunner.h"

#include "common/Coordinates.h"
#include "graphics/TransitionDraw.h"

namespace {

// Opaque generated rectangles.
const std::string RED_20x10 = "\":c;>20,10,#ff0000\"";
const std::string TWO_CELLS = "\":c/2,100,0;>40,10,#ff0000#00ff00\"";

std::string game(const std::string& body, const std::string& define = "")
{
    return "*define\n" + define + "game\n*start\n" + body + "\nend\n";
}

// Reads the composed screen, not the window, and masks off alpha so that probes compare plain
// 0xRRGGBB values.
uint32_t screenAt(const ScriptRun& run, int x, int y)
{
    return run.engine->compositor.accumulation_surface->at(x, y) & RGB_MASK;
}

TEST(SpriteCommands, LoadMoveAndRemove)
{
    ScriptRunner runner;
    // Trace for sprite 3: loaded at (10,20) with opacity 128, then msp adds 10 to x, 0 to y and
    // -300 to opacity, giving x 20 and an opacity of -172 that is held at 0. amsp 5,77 gives only
    // an opacity and keeps the (50,60) set just before it. csp 6 empties sprite 6.
    ScriptRun run = runner.run(game("lsp 3," + RED_20x10 + ",10,20,128\nlsph 4," + RED_20x10 +
                                    ",0,0\nmsp 3,10,0,-300\nlsp 5," + RED_20x10 +
                                    ",1,1\namsp 5,50,60\namsp 5,77\nlsp 6," + RED_20x10 + ",0,0\ncsp 6"));
    ASSERT_EQ(run.status, 0) << run.err;
    const auto& sprites = run.engine->layers.sprite_info;
    EXPECT_EQ(sprites[3].pos, (Rect{20, 20, 20, 10}));
    EXPECT_EQ(sprites[3].trans, 0) << "opacity held at 0";
    EXPECT_TRUE(sprites[3].showing);
    EXPECT_FALSE(sprites[4].visible);
    EXPECT_EQ(sprites[5].pos.x, 50);
    EXPECT_EQ(sprites[5].pos.y, 60);
    EXPECT_EQ(sprites[5].trans, 77);
    EXPECT_TRUE(sprites[6].image_name.empty());
    EXPECT_FALSE(sprites[6].image_surface);
    EXPECT_EQ(run.err, "");
}

// Relative moves add in 64 bits and stop at the ends of the range an
// absolute value can take, whatever the script adds.
struct RelativeMoveCase {
    const char* name;
    std::string moves;  // applied to sprite 1 of both sets
    // Expected values after the moves; the scale and rotation fields are only checked when the
    // second set is read.
    int x, y, trans, scale_x, scale_y, rot;
};

class RelativeMoves : public ::testing::TestWithParam<RelativeMoveCase> {};

// Both sets start with sprite 1 at (10,20) with opacity 128; the second also starts with scale
// 100,100 and rotation 0, as the lsp2 arguments below give.
TEST_P(RelativeMoves, HoldToTheAbsoluteRange)
{
    const RelativeMoveCase& c = GetParam();
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    ScriptRun run = runner.run(game("lsp 1," + RED_20x10 + ",10,20,128\nlsp2 1," + RED_20x10 +
                                    ",10,20,100,100,0,128\n" + c.moves));
    ASSERT_EQ(run.status, 0) << run.err;
    // The set is chosen by text, and "amsp2" also contains "msp2", so the absolute case reads the
    // second set too.
    const bool second = c.moves.find("msp2") != std::string::npos;
    const AnimationInfo& sprite = second ? run.engine->layers.sprite2_info[1] : run.engine->layers.sprite_info[1];
    EXPECT_EQ(sprite.pos.x, c.x);
    EXPECT_EQ(sprite.pos.y, c.y);
    EXPECT_EQ(sprite.trans, c.trans);
    if (second) {
        EXPECT_EQ(sprite.scale_x, c.scale_x);
        EXPECT_EQ(sprite.scale_y, c.scale_y);
        EXPECT_EQ(sprite.rot, c.rot);
    }
}

// Shorthand for the ends of the int range that the held values must reach.
constexpr int MAX = INT32_MAX;
constexpr int MIN = INT32_MIN;

// Some cases need two moves. After one, 10 - 2147483647 = -2147483637, or 100 - 2147483647 for a
// scale, is still inside the range. The second move passes INT32_MIN and is held there. A lone
// value after the sprite number changes only opacity, which is held to 0..256. With a plain msp2
// of three values after x and y, opacity stays at 128.
INSTANTIATE_TEST_SUITE_P(
    Scripts, RelativeMoves,
    ::testing::Values(
        RelativeMoveCase{"PositionPastTheTop", "msp 1,2147483647,2147483647", MAX, MAX, 128, 0, 0, 0},
        RelativeMoveCase{"PositionPastTheBottom", "msp 1,-2147483647,-2147483647\nmsp 1,-2147483647,-2147483647",
                         MIN, MIN, 128, 0, 0, 0},
        RelativeMoveCase{"OpacityAloneUp", "msp 1,2147483647", 10, 20, 256, 0, 0, 0},
        RelativeMoveCase{"OpacityAloneDown", "msp 1,-2147483647\nmsp 1,-2147483647", 10, 20, 0, 0, 0, 0},
        RelativeMoveCase{"OpacityWithAMoveUp", "msp 1,0,0,2147483647", 10, 20, 256, 0, 0, 0},
        RelativeMoveCase{"ScaleAndRotationUp", "msp2 1,1,1,2147483647,2147483647,2147483647,2147483647", 11, 21, 256,
                         MAX, MAX, MAX},
        RelativeMoveCase{"ScaleAndRotationDown",
                         "msp2 1,0,0,-2147483647,-2147483647,-2147483647\nmsp2 1,0,0,-2147483647,-2147483647,-2147483647",
                         10, 20, 128, MIN, MIN, MIN},
        RelativeMoveCase{"AbsoluteAfterwardsStillWorks", "msp2 1,0,0,2147483647,2147483647,2147483647\n"
                                                          "amsp2 1,320,240,200,200,45",
                         320, 240, 128, 200, 200, 45}),
    [](const auto& info) { return std::string(info.param.name); });

// Checks that pictures over the byte limit stop the script with status -1. The message gives the
// picture's tag without the ":c;" prefix and the limit in bytes.
TEST(PictureMemory, SpritesPastTheLimitStopTheScriptWithTheLimitNamed)
{
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    int64_t limit = 0;
    // Room for two more pictures of 100x100 (40000 bytes each), not three.
    runner.afterStart([&limit](TavrelLabel& engine) {
        // Measured after start, so pictures already alive count against the limit. Each 100x100
        // picture adds 40000 bytes: two give 80000, which fits, and a third would give 120000.
        limit = ImageBuffer::liveBytes() + 100000;
        engine.script_h.limits.picture_bytes = limit;
    });
    const std::string square = "\":c;>100,100,#ff0000\"";
    ScriptRun run = runner.run(game("lsp 1," + square + ",0,0\nlsp 2," + square + ",0,0\nsay \"two\"\nlsp 3," +
                                    square + ",0,0\nsay \"three\""));
    EXPECT_EQ(run.status, -1);
    EXPECT_EQ(run.lines(), (std::vector<std::string>{"\"two\""}));
    EXPECT_NE(run.err.find(formatString("picture [>100,100,#ff0000] passes the limit of %lld bytes in all pictures",
                                        static_cast<long long>(limit))),
              std::string::npos)
        << run.err;
}

TEST(SpriteCommands, VisibilityRangesAndCells)
{
    ScriptRunner runner;
    std::string body;
    // Every sprite here is loaded hidden with the two-cell picture, whose cells are 20x10 each.
    for (int i : {5, 10, 15, 20, 990, 999}) body += "lsph " + std::to_string(i) + "," + TWO_CELLS + ",0,0\n";
    // vsp 990,2000,1 shows 990 and 999, with the range stopping at the table's end. vsp 10,5,0 is
    // given high-to-low and still hides 5 through 10, taking back vsp 5,1. Sprite 12 lies between
    // 10 and 20 yet keeps cell 0, so cell treats 10,20,15 as a list of sprites, not a range.
    body += "vsp 5,1\nvsp 990,2000,1\nlsp 12," + TWO_CELLS + ",0,0\nvsp 10,5,0\ncell 10,20,15,1\ncell 990,1\n";
    // getspmode gives 0 for the hidden sprite 5 and 1 for 999; getspsize gives one cell's width
    // and height, then the cell count.
    body += "getspmode %1,5\ngetspmode %2,999\ngetspsize 990,%3,%4,%5\nsay %1,%2,%3,%4,%5";
    ScriptRun run = runner.run(game(body));
    ASSERT_EQ(run.status, 0) << run.err;
    const auto& sprites = run.engine->layers.sprite_info;
    EXPECT_FALSE(sprites[5].showing) << "vsp 10,5,0 hides 5..10";
    EXPECT_FALSE(sprites[10].showing);
    EXPECT_TRUE(sprites[990].showing);
    EXPECT_TRUE(sprites[999].showing);
    EXPECT_EQ(sprites[15].current_cell, 1);
    EXPECT_EQ(sprites[12].current_cell, 0);
    EXPECT_EQ(sprites[990].current_cell, 1);
    EXPECT_EQ(run.lines(), (std::vector<std::string>{"\"0\", \"1\", \"20\", \"10\", \"2\""}));
}

TEST(SpriteCommands, NumbersOutsideTheSetAreWarningsAndChangeNothing)
{
    ScriptRunner runner;
    ScriptRun run = runner.run(game("lsp 1000," + RED_20x10 + ",0,0\nlsp2 256," + RED_20x10 +
                                    ",0,0,100,100,0\nmsp -1,5,5\ncell 1000,1\nvsp -1,3,1\nvsp2 256,1\n"
                                    "say \"on\""));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err,
              "Warning (line 4): index for lsp out of range: expected 0..999, got 1000\n"
              "Warning (line 5): index for lsp2 out of range: expected 0..255, got 256\n"
              "Warning (line 6): index for msp out of range: expected 0..999, got -1\n"
              "Warning (line 7): index for cell out of range: expected 0..999, got 1000\n"
              "Warning (line 8): index for vsp out of range: expected 0..999, got -1\n"
              "Warning (line 9): index for vsp2 out of range: expected 0..255, got 256\n");
    // An out-of-range number is neither wrapped nor redirected, so sprite 0 stays unloaded.
    EXPECT_FALSE(run.engine->layers.sprite_info[0].visible);
    EXPECT_EQ(run.lines(), (std::vector<std::string>{"\"on\""}));
}

TEST(SpriteCommands, VspWhenRejectsAnUnknownCondition)
{
    ScriptRunner runner;
    ScriptRun run = runner.run(game("vsp_when sometimes,1\nvsp_when auto,1,3\nvsp_when manual,0,1000"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err,
              "Warning (line 4): Expected `auto', `manual', or `always' after vsp_when, found `sometimes'\n"
              "Warning (line 6): index for vsp_when out of range: expected 0..999, got 1000\n");
    EXPECT_EQ(run.engine->layers.sprite_info[2].visible_when, 1);
    EXPECT_FALSE(run.engine->layers.sprite_info[2].mode_visible);
    EXPECT_EQ(run.engine->layers.sprite_info[0].visible_when, 0);
}

TEST(PictureCommands, StandingCharactersStandOnTheUnderline)
{
    ScriptRunner runner;
    // On the 640x480 screen the default underline works out as 479: the centre picture sits at x
    // 320 - 100 = 220 and y 479 - 400 + 1 = 80. The left one sits at 640/4 - 50 = 110 and y 479 -
    // 300 + 1 = 180. tal asks for 300 and is held at 256; cl removes the right picture.
    ScriptRun run = runner.run(game("ld c,\":c;>200,400,#00ff00\",1\nld l,\":c;>100,300,#0000ff\",1\n"
                                    "ld r,\":c;>100,100,#ff0000\",1\ntal l,300\ncl r,1"));
    ASSERT_EQ(run.status, 0) << run.err;
    const auto& tachi = run.engine->layers.tachi_info;
    EXPECT_EQ(tachi[1].pos, (Rect{220, 80, 200, 400}));
    EXPECT_EQ(tachi[0].pos, (Rect{110, 180, 100, 300}));
    EXPECT_EQ(tachi[0].trans, 256);
    EXPECT_FALSE(tachi[2].image_surface);
    EXPECT_EQ(screenAt(run, 320, 300), 0x00FF00u);
    EXPECT_EQ(screenAt(run, 150, 300), 0x0000FFu);
    EXPECT_EQ(screenAt(run, 500, 450), 0x000000u);

    ScriptRun raised = runner.run(
        game("ld c,\":c;>200,400,#00ff00\",1\nld r,\":c;>100,100,#ff0000\",1", "underline 400\n"));
    ASSERT_EQ(raised.status, 0) << raised.err;
    EXPECT_EQ(raised.engine->layers.tachi_info[1].pos.y, 1);
    // Right: 640 * 3 / 4 - 50 = 430; 400 - 100 + 1 = 301.
    EXPECT_EQ(raised.engine->layers.tachi_info[2].pos, (Rect{430, 301, 100, 100}));
    EXPECT_EQ(screenAt(raised, 440, 310), 0xFF0000u);
}

TEST(PictureCommands, HumanzAndHumanOrderAgainstSprites)
{
    ScriptRunner runner;
    // With humanz 10, sprite 10 counts as in front of the characters and sprite 11 as behind. The
    // left character spans x 60..259 and the centre 220..419, so x 250 lies in both.
    ScriptRun run = runner.run(game("bg black,1\nld c,\":c;>200,400,#00ff00\",1\nld l,\":c;>200,400,#ffff00\",1\n"
                                    "lsp 11,\":c;>50,50,#ff0000\",300,200\nlsp 10,\":c;>50,50,#0000ff\",200,200\n"
                                    "humanorder \"cl\",1\nprint 1",
                                    "humanz 10\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(screenAt(run, 320, 220), 0x00FF00u) << "the centre character covers sprite 11";
    EXPECT_EQ(screenAt(run, 230, 220), 0x0000FFu) << "sprite 10 lies in front";
    EXPECT_EQ(screenAt(run, 250, 300), 0x00FF00u) << "centre on top of left after humanorder cl";
    EXPECT_EQ(screenAt(run, 100, 300), 0xFFFF00u);
    // In human_order, 1 is the centre and 0 the left, and -1 marks an unused slot.
    EXPECT_EQ(run.engine->layers.human_order[0], 1);
    EXPECT_EQ(run.engine->layers.human_order[2], -1);
}

TEST(PictureCommands, SecondSetIsCentredScaledAndRotated)
{
    ScriptRunner runner;
    // 20x10 doubled to 40x20, turned a quarter: 20 wide, 40 high around (100, 100).
    ScriptRun run = runner.run(game("bg black,1\nlsp2 0," + RED_20x10 + ",100,100,200,200,90\nprint 1\n"
                                    "lsp2 1," + RED_20x10 + ",300,100,100,100,0\namsp2 1,320,240,200,200,45\nprint 1"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(screenAt(run, 100, 117), 0xFF0000u);
    EXPECT_EQ(screenAt(run, 100, 83), 0xFF0000u);
    EXPECT_EQ(screenAt(run, 115, 100), 0x000000u);
    EXPECT_EQ(screenAt(run, 85, 100), 0x000000u);
    const AnimationInfo& moved = run.engine->layers.sprite2_info[1];
    EXPECT_EQ(moved.pos.x, 320);
    EXPECT_EQ(moved.pos.y, 240);
    EXPECT_EQ(moved.rot, 45);
    EXPECT_EQ(moved.trans, 256);
    EXPECT_EQ(screenAt(run, 320, 240), 0xFF0000u);
}

TEST(PictureCommands, NegaAndMonocroRecolourTheScreen)
{
    ScriptRunner runner;
    ScriptRun nega = runner.run(game("bg \"#204080\",1\nnega 1"));
    ASSERT_EQ(nega.status, 0) << nega.err;
    // nega 1 on its own is a plain inversion: 0x204080 ^ 0xFFFFFF.
    EXPECT_EQ(screenAt(nega, 10, 10), 0xDFBF7Fu);
    // Brightness (85 * (0x20 + 0x40 + 0x80) + 0x40) >> 8 = 74; red ramp (74 * 255) >> 8 = 73.
    ScriptRun mono = runner.run(game("bg \"#204080\",1\nmonocro \"#ff0000\""));
    ASSERT_EQ(mono.status, 0) << mono.err;
    EXPECT_EQ(screenAt(mono, 10, 10), 0x490000u);
    // Turning monocro off brings back the untouched background colour.
    ScriptRun off = runner.run(game("bg \"#204080\",1\nmonocro \"#ff0000\"\nmonocro off"));
    EXPECT_EQ(screenAt(off, 10, 10), 0x204080u);
    // Inverted after the ramp: 0x490000 ^ 0xFFFFFF.
    ScriptRun after = runner.run(game("bg \"#204080\",1\nmonocro \"#ff0000\"\nnega 2"));
    EXPECT_EQ(screenAt(after, 10, 10), 0xB6FFFFu);
    // Inverted first (0xDFBF7F): brightness (85 * 541 + 0xBF) >> 8 = 180, ramp (180 * 255) >> 8 = 179.
    ScriptRun before = runner.run(game("bg \"#204080\",1\nmonocro \"#ff0000\"\nnega 1"));
    EXPECT_EQ(screenAt(before, 10, 10), 0xB30000u);
}

TEST(PictureCommands, AnUndefinedEffectNumberEndsTheGame)
{
    ScriptRunner runner;
    // Only effect 5 is defined, so bg with effect 7 ends the game before the say. The error is the
    // only output.
    ScriptRun run = runner.run(game("bg white,7\nsay \"on\"", "effect 5,10,100\n"));
    EXPECT_EQ(run.status, -1);
    EXPECT_EQ(run.err, "Effect No. 7 is not found.\n");
    EXPECT_TRUE(run.lines().empty());
}

TEST(PictureCommands, TransitionsRunThroughTheEventLoopToTheNewPicture)
{
    ScriptRunner runner;
    // The first bg uses defined effect 5, the second gives kind 10 and duration 60 directly, and
    // the third uses effect 6 with its mask. None of them blocks the script, which reaches say
    // after the last picture is fully shown.
    ScriptRun run = runner.run(game("bg \"#102030\",5\nbg \"#405060\",10,60\nbg white,6\nquake 2,30\nsay \"done\"",
                                    "effect 5,10,50\neffect 6,15,40,\"mask.png\"\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(screenAt(run, 5, 5), 0xFFFFFFu);
    EXPECT_EQ(run.lines(), (std::vector<std::string>{"\"done\""}));
}

TEST(PictureCommands, UnassignedKindsCrossfadeAfterANoticeAndQuakesLastFourTimesTheirAmplitude)
{
    ScriptRunner runner;
    // Kind 50 is not implemented, so a notice is written and the new colour still arrives. The
    // quake's duration comes out as 4 x 10 = 40, not the 20 given.
    ScriptRun run = runner.run(game("bg \"#808080\",50,30\nquake 10,20"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "effect No. 50 is not implemented. Crossfade is substituted for that.\n");
    EXPECT_EQ(screenAt(run, 5, 5), 0x808080u);
    EXPECT_EQ(run.engine->effects.tmp_effect.kind, EFFECT_QUAKE_RANDOM);
    EXPECT_EQ(run.engine->effects.tmp_effect.no, 10);
    EXPECT_EQ(run.engine->effects.tmp_effect.duration, 40);
}

TEST(SpriteCommands, GradientRecolouringAndReloading)
{
    ScriptRunner runner;
    // A white 4x3 sprite: rows 0..2 go from black to red, alpha 0x80.
    const std::string white = "\":c;>4,3,#ffffff\"";
    // The gradient runs from black at row 0 to red at row 2, with alpha 128 written into every
    // pixel. Row 1 gets halfway red, 255 / 2 = 0x7F. The last command targets sprite 7, which has
    // no image.
    ScriptRun run = runner.run(game("lsp 1," + white + ",0,0\nsp_rgb_gradation 1,0,0,0,255,0,0,255,255,255,128\n"
                                    "lsp 2," + white + ",0,0\nsp_rgb_gradation 2,0,0,0,255,0,0,255,255,255,128\n"
                                    "spreload 2\nsp_rgb_gradation 7,0,0,0,0,0,0,0,0,0,0"));
    ASSERT_EQ(run.status, 0) << run.err;
    const ImageBuffer& recoloured = *run.engine->layers.sprite_info[1].image_surface;
    EXPECT_EQ(recoloured.at(0, 0), 0x80000000u);
    EXPECT_EQ(recoloured.at(3, 1), 0x807F0000u);  // 255 * 1 / 2
    EXPECT_EQ(recoloured.at(2, 2), 0x80FF0000u);
    // Reloading builds the picture again from its tag.
    EXPECT_EQ(run.engine->layers.sprite_info[2].image_surface->at(1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(run.err, "") << "a sprite without an image is left alone";
}

}  // namespace
