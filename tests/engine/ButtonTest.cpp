// Buttons and choices through the real event loop, headless: clicks at the
// buttons' computed places answer the waits with their numbers (in a scaled
// window too), the pointer's hover shows the buttons' looks, runs their
// control strings and recomposes only the buttons involved, the time limit
// ends a wait (after the voice, for btntime2), the cell-checking words
// refuse sprites of one cell, and the choice commands branch as the
// clicked line says.

#include "ScriptRunner.h"
#include "SoundFiles.h"

#include "common/Coordinates.h"
#include "media/MediaSystem.h"

#include <cstdlib>
#include <string>

namespace {

// The define part comes before "game", and no "end" is added, so each body ends itself or falls
// through into labels.
std::string game(const std::string& body, const std::string& define = "")
{
    return "*define\n" + define + "game\n*start\n" + body;
}

// Always the left button. The coordinates are window pixels, so they must already be scaled for a
// scaled window.
media::MediaEvent pointerAt(int x, int y, media::MediaEvent::Kind kind)
{
    media::MediaEvent event;
    event.kind = kind;
    event.button = media::BUTTON_LEFT;
    event.x = x;
    event.y = y;
    return event;
}

// The middle of button `number` as it is now, in window pixels of a window
// `scale` times the logical screen.
bool buttonCentre(TavrelLabel& engine, int number, int scale, int& x, int& y)
{
    // Looked up when the callback runs, not when it is scheduled, so the button only has to exist
    // by then.
    auto found = engine.buttons.button_map.find(number);
    if (found == engine.buttons.button_map.end()) {
        ADD_FAILURE() << "no button " << number << " to point at";
        return false;
    }
    const Rect& area = found->second.select_rect;
    // Example: select_rect {10,10,50,20} has its centre at (35,20); at scale 2 that is window
    // pixel (70,40).
    x = (area.x + area.w / 2) * scale;
    y = (area.y + area.h / 2) * scale;
    return true;
}

void clickButton(ScriptRunner& runner, uint32_t at_ms, int number, int scale = 1)
{
    // callAt runs on the runner's clock at at_ms. The pushed button release is what the engine
    // treats as the click. If the button is missing, a failure is recorded and nothing is pushed.
    runner.callAt(at_ms, [number, scale](TavrelLabel& engine) {
        int x = 0, y = 0;
        if (buttonCentre(engine, number, scale, x, y))
            media::pushEvent(pointerAt(x, y, media::MediaEvent::MOUSE_BUTTON_UP));
    });
}

void moveOntoButton(ScriptRunner& runner, uint32_t at_ms, int number)
{
    runner.callAt(at_ms, [number](TavrelLabel& engine) {
        int x = 0, y = 0;
        // Always at scale 1, so the hover tests only run in unscaled windows.
        if (buttonCentre(engine, number, 1, x, y)) media::pushEvent(pointerAt(x, y, media::MediaEvent::MOUSE_MOTION));
    });
}

uint32_t screenAt(TavrelLabel& engine, int x, int y)
{
    // Reads the composed screen. RGB_MASK keeps only the colour bits, so expected values such as
    // 0xFF0000 can be compared directly.
    return engine.compositor.accumulation_surface->at(x, y) & RGB_MASK;
}

// A 100 x 40 definition picture: red on the left half, blue on the right.
const std::string BUTTON_PICTURES = "btndef \":c;>100,40,#FF0000#0000FF\"\n";

// In each case, a click at 100 ms lands on the button and answers btnwait2. A second click at
// (630,470), scaled, hits no button and answers btnwait with 0. Hence "number, 0".
TEST(Buttons, EachKindAnswersAClickWithItsNumberInPlainAndScaledWindows)
{
    // Sprite 5 has two cells; sprite 6 is a text sprite.
    const std::string sprites = "lsp 5, \":c/2,0,3;>40,20,#00FF00#FFFF00\", 300, 300\n"
                                "lsp 6, \":s/20,20,0;#FFFFFF#FF0000Go\", 400, 300\n";
    struct Case {
        const char* name;
        std::string build;
        int button;
    } cases[] = {
        {"btn", BUTTON_PICTURES + "btn 3, 10, 10, 50, 20, 0, 0\n", 3},
        {"spbtn", sprites + "spbtn 5, 7\n", 7},
        {"existspbtn", sprites + "existspbtn 5, 8\n", 8},
        {"exbtn", sprites + "exbtn 6, 12, \"P5\"\n", 12},
        {"cellcheckspbtn", sprites + "cellcheckspbtn 5, 6, 20\n", 20},  // sprite 6 (one cell) only uses up 21
    };
    // A fresh runner for every kind and scale, so no button or event from one run reaches the
    // next.
    for (const Case& c : cases) {
        for (int scale : {1, 2}) {
            ScriptRunner runner;
            // At scale 2 the click positions are multiplied by 2, so they land on the same logical
            // points in the larger window.
            if (scale == 2) runner.setWindowSize(1280, 960);
            clickButton(runner, 100, c.button, scale);
            runner.inputAt(200, pointerAt(630 * scale, 470 * scale, media::MediaEvent::MOUSE_BUTTON_UP));
            // This guard ends a run whose wait is never answered, so a missed click fails the test
            // instead of hanging it.
            runner.setTimeLimit(5000);
            ScriptRun run = runner.run(game(c.build + "btnwait2 %1\nbtnwait %2\nsay %1, %2\nend\n"));
            ASSERT_EQ(run.status, 0) << c.name << run.err;
            const std::string expected = "\"" + std::to_string(c.button) + "\", \"0\"";
            EXPECT_EQ(run.lines(), std::vector<std::string>({expected})) << c.name << " at scale " << scale;
        }
    }
}

// textbtnwait answers as btnwait2 does (the buttons stay for the next
// wait), and while skipping it answers 0 at once without waiting.
TEST(Buttons, TextButtonWaitAnswersLikeBtnwait2AndWithZeroWhileSkipping)
{
    // The same button answers both waits in the first run, so the second click still finds button
    // 3.
    const std::string buttons = BUTTON_PICTURES + "btn 3, 10, 10, 50, 20, 0, 0\n";
    {
        ScriptRunner runner;
        clickButton(runner, 100, 3);
        clickButton(runner, 200, 3);
        runner.setTimeLimit(5000);
        ScriptRun run = runner.run(game(buttons + "textbtnwait %1\ntextbtnwait %2\nsay %1, %2\nend\n"));
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.lines(), std::vector<std::string>({"\"3\", \"3\""}));
    }
    {
        ScriptRunner runner;
        // A key released at 50 ms, during the `click` wait that follows, is what the comment below
        // relies on to turn skipping on.
        runner.keyUpAt(50, 's');
        runner.setTimeLimit(5000);
        // The first click wait turns skipping on; the button wait then
        // answers at once, long before the guard.
        ScriptRun run = runner.run(game(buttons + "click\nmov %1,7\ntextbtnwait %1\nsay %1\nend\n"));
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_FALSE(run.timed_out) << run.out;
        EXPECT_EQ(run.lines(), std::vector<std::string>({"\"0\""}));
    }
}

// Point (30,15) lies inside button 3 (0..50 by 0..30) and button 7 (20..70 by 10..40). Button 7
// answers, btnwait then removes both, so the same point answers the second wait with 0.
TEST(Buttons, OverlappingButtonsGoToTheHigherNumberAndBtnwaitDeletesThemAfterAnAnswer)
{
    ScriptRunner runner;
    runner.inputAt(100, pointerAt(30, 15, media::MediaEvent::MOUSE_BUTTON_UP));
    runner.inputAt(200, pointerAt(30, 15, media::MediaEvent::MOUSE_BUTTON_UP));
    runner.setTimeLimit(5000);
    ScriptRun run = runner.run(game(BUTTON_PICTURES +
                                    "btn 3, 0, 0, 50, 30, 0, 0\nbtn 7, 20, 10, 50, 30, 50, 0\n"
                                    "btnwait %1\nbtnwait %2\nsay %1, %2\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.lines(), std::vector<std::string>({"\"7\", \"0\""}));
    EXPECT_TRUE(run.engine->buttons.button_map.empty());
}

TEST(Buttons, HoverShowsTheLooksAndRecomposesOnlyTheButtonsInvolved)
{
    ScriptRunner runner;
    std::vector<std::pair<uint32_t, Rect>> composed;
    // An overlay layer added at 1 ms records the clip of every later composition with its tick, to
    // show which regions each move recomposed.
    runner.callAt(1, [&composed](TavrelLabel& engine) {
        engine.compositor.overlay_layers.push_back(
            [&composed](const SurfaceView&, const Rect& clip, int) { composed.push_back({media::getTicks(), clip}); });
    });
    moveOntoButton(runner, 100, 1);
    std::vector<uint32_t> seen;
    // (120,120) lies in button 1 and (320,120) in button 2. Each button's lit look is its half of
    // the picture: red for button 1 (cut at 0,0) and blue for button 2 (cut at 50,0).
    runner.callAt(150, [&seen](TavrelLabel& e) { seen = {screenAt(e, 120, 120), screenAt(e, 320, 120)}; });
    moveOntoButton(runner, 200, 2);
    runner.callAt(250, [&seen](TavrelLabel& e) {
        seen.push_back(screenAt(e, 120, 120));
        seen.push_back(screenAt(e, 320, 120));
    });
    clickButton(runner, 300, 2);
    runner.setTimeLimit(5000);
    ScriptRun run = runner.run(game("bg black, 1\n" + BUTTON_PICTURES +
                                    "btn 1, 100, 100, 50, 40, 0, 0\nbtn 2, 300, 100, 50, 40, 50, 0\n"
                                    "btnwait2 %1\nsay %1\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.lines(), std::vector<std::string>({"\"2\""}));
    // Button 1 lit red, then button 2 lit blue with button 1 dark again.
    EXPECT_EQ(seen, (std::vector<uint32_t>{0xFF0000u, 0, 0, 0x0000FFu}));
    std::vector<Rect> second_move;
    // Only compositions between the second move and the next sample count. They must be exactly
    // the button that was left and the button that was entered.
    for (const auto& entry : composed)
        if (entry.first >= 200 && entry.first < 250) second_move.push_back(entry.second);
    EXPECT_EQ(second_move, (std::vector<Rect>{Rect{100, 100, 50, 40}, Rect{300, 100, 50, 40}}));
}

TEST(Buttons, ControlStringsRunOnHoverAndOnLeaving)
{
    ScriptRunner runner;
    // The pointer enters button 1 (sprite 1) at 100 ms, leaves for an empty spot at 200 ms, and
    // clicks there at 300 ms to end the wait with 0.
    moveOntoButton(runner, 100, 1);
    runner.inputAt(200, pointerAt(600, 400, media::MediaEvent::MOUSE_MOTION));
    runner.inputAt(300, pointerAt(600, 400, media::MediaEvent::MOUSE_BUTTON_UP));
    runner.setTimeLimit(5000);
    const std::string cell2 = "\":c/2,0,3;>40,20,#00FF00#FFFF00\"";
    // Every sprite uses the two-cell picture, so cell changes can be seen. Sprite 5 is loaded
    // hidden with lsph, so only a hover string can show it.
    ScriptRun run = runner.run(game("lsp 1, " + cell2 + ", 10, 10\n"
                                    "lsp 2, " + cell2 + ", 100, 10\nlsp 3, " + cell2 + ", 200, 10\n"
                                    "lsph 5, " + cell2 + ", 300, 10\nlsp 7, " + cell2 + ", 0, 100\n"
                                    "exbtn 1, 1, \"c2-3P5,1s1,(nothing.wav)M7,100,50\"\nexbtn_d \"P2C5\"\n"
                                    "btnwait %1\nsay %1\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.lines(), std::vector<std::string>({"\"0\""}));
    const auto& sprites = run.engine->layers.sprite_info;
    EXPECT_EQ(sprites[1].current_cell, 0) << "back to cell 0 after the pointer left";
    EXPECT_TRUE(sprites[2].visible) << "the leave string showed sprite 2 again";
    EXPECT_FALSE(sprites[3].visible);
    EXPECT_FALSE(sprites[5].visible) << "shown in cell 1 on hover, hidden by the leave string";
    EXPECT_EQ(sprites[5].current_cell, 1);
    EXPECT_EQ(sprites[7].pos.x, 100);
    EXPECT_EQ(sprites[7].pos.y, 50);
    // The sound file does not exist, so its name appearing in standard error shows that the hover
    // string asked for it.
    EXPECT_NE(run.err.find("nothing.wav"), std::string::npos) << "the sound was asked for";
}

TEST(Buttons, BtntimeEndsTheWaitOnceWithTheTimeOut)
{
    // The click comes at 5 s, after the first wait's 3000 ms limit, so only the second wait can
    // take it.
    ScriptRunner runner;
    runner.inputAt(5000, pointerAt(600, 400, media::MediaEvent::MOUSE_BUTTON_UP));
    runner.setTimeLimit(8000);
    ScriptRun run = runner.run(game(BUTTON_PICTURES + "btn 1, 10, 10, 50, 20, 0, 0\nbtntime 3000\n"
                                    "btnwait2 %1\ngetbtntimer %2\nbtnwait2 %3\nsay %1, %2, %3\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    // The second wait has no limit: the click at 5 s answers it.
    EXPECT_EQ(run.lines(), std::vector<std::string>({"\"-2\", \"3000\", \"0\""}));
}

// The time limit of `btntime2` also waits for the voice that plays: the
// wait ends with the time-out when both are over. `btntime` ends it on
// time, voice or not.
TEST(Buttons, Btntime2HoldsTheTimeLimitUntilTheVoiceEnds)
{
    struct Case {
        const char* word;
        // min_ms and max_ms bound the measured wait. The btntime2 lower bound sits under the 3000
        // ms voice so that timing slack does not fail the case.
        int min_ms;
        int max_ms;
    } cases[] = {
        {"btntime", 300, 1200},
        // The mixer finishes a sound when it has mixed its last buffer,
        // which a freshly opened device does several buffers ahead.
        {"btntime2", 2400, 8000},
    };
    for (const Case& c : cases) {
        ScriptRunner runner;
        // A 3000 ms voice file that dv7 plays. Only btntime2 must wait for it to end; btntime ends
        // near its 300 ms limit regardless.
        runner.dir().write("game/voice/7", sound_files::wav(3000));
        runner.setTimeLimit(10000);
        ScriptRun run = runner.run(game(BUTTON_PICTURES + "btn 1, 10, 10, 50, 20, 0, 0\ndv7\n" + c.word +
                                        " 300\nresettimer\nbtnwait2 %1\ngettimer %2\nsay %1\nsay %2\nend\n"));
        ASSERT_EQ(run.status, 0) << c.word << run.err;
        ASSERT_EQ(run.lines().size(), 2u) << c.word << run.out;
        EXPECT_EQ(run.lines()[0], "\"-2\"") << c.word << ": the time-out answers";
        // The line reads "\"N\"", so parsing starts after the opening quote.
        const int waited = std::atoi(run.lines()[1].c_str() + 1);
        EXPECT_GE(waited, c.min_ms) << c.word;
        EXPECT_LT(waited, c.max_ms) << c.word;
    }
}

// `cellcheckexbtn` (like `cellcheckspbtn`) makes a button only of a sprite
// with at least two cells; `exbtn` takes one cell. A sprite refused keeps
// its look and a click on it answers nothing.
TEST(Buttons, CellCheckWordsTakeOnlySpritesWithTwoCells)
{
    // Sprite 5 has two cells and sprite 6 has one. Both are loaded hidden, so visibility
    // afterwards shows whether a button was made of them.
    const std::string sprites = "lsph 5, \":c/2,0,3;>40,20,#00FF00#FFFF00\", 300, 300\n"
                                "lsph 6, \":c;>40,20,#0000FF\", 400, 300\n";
    struct Case {
        const char* build;
        int sprite;
        bool made;
    } cases[] = {
        {"exbtn 6, 9, \"P5\"", 6, true},
        {"cellcheckexbtn 6, 9, \"P5\"", 6, false},
        {"cellcheckexbtn 5, 9, \"P6\"", 5, true},
        {"cellcheckspbtn 6, 9", 6, false},
    };
    for (const Case& c : cases) {
        ScriptRunner runner;
        // Each click lands 5 pixels inside the top-left corner of the sprite the case uses.
        const int x = c.sprite == 5 ? 305 : 405;
        runner.inputAt(100, pointerAt(x, 305, media::MediaEvent::MOUSE_BUTTON_UP));
        runner.setTimeLimit(5000);
        ScriptRun run = runner.run(game(sprites + c.build + "\nbtnwait2 %1\nsay %1\nend\n"));
        ASSERT_EQ(run.status, 0) << c.build << run.err;
        EXPECT_EQ(run.lines(), std::vector<std::string>({c.made ? "\"9\"" : "\"0\""})) << c.build;
        // Success means button 9 exists, the click answers 9, and the sprite is shown. A refusal
        // leaves all three as they were.
        EXPECT_EQ(run.engine->buttons.button_map.count(9), c.made ? 1u : 0u) << c.build;
        EXPECT_EQ(run.engine->layers.sprite_info[size_t(c.sprite)].visible, c.made) << c.build;
    }
}

TEST(Buttons, PictureCutsStayInsideTheDefinitionPicture)
{
    ScriptRunner runner;
    // The click at (205,205) falls in button 2's select area, which runs from 200 to 230 on both
    // axes.
    runner.inputAt(100, pointerAt(205, 205, media::MediaEvent::MOUSE_BUTTON_UP));
    runner.setTimeLimit(5000);
    ScriptRun run = runner.run(game(BUTTON_PICTURES +
                                    "btn 1, 0, 0, 30, 30, 80, 30\nbtn 2, 200, 200, 30, 30, 150, 10\n"
                                    "btn 3, 300, 0, 30, 30, -5, 0\nbtnwait2 %1\nsay %1\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.lines(), std::vector<std::string>({"\"2\""})) << "a button without a picture still answers";
    const auto& map = run.engine->buttons.button_map;
    ASSERT_TRUE(map.at(1).anim[0]);
    // The definition picture is 100 by 40. A 30 by 30 cut at (80,30) is clipped to what remains,
    // 20 by 10.
    EXPECT_EQ(map.at(1).anim[0]->pos, (Rect{0, 0, 20, 10})) << "cut at the picture's right and bottom edges";
    // A cut starting at x 150 lies wholly past the picture's width of 100. Button 3's cut starts
    // at x -5. Neither button gets a picture, yet their select areas stay as given.
    EXPECT_FALSE(map.at(2).anim[0]) << "a corner past the picture gives no picture";
    EXPECT_FALSE(map.at(3).anim[0]);
    EXPECT_EQ(map.at(2).select_rect, (Rect{200, 200, 30, 30}));
}

TEST(Choices, SelectBranchesAsTheClickedLineSays)
{
    const std::string labels = "*a\nsay \"A\"\nend\n*b\nsay \"B\"\nend\n*c\nsay \"C\"\nend\n";
    struct Case {
        const char* name;
        std::string body;
        int click;
        std::vector<std::string> expected;
    } cases[] = {
        {"select", "select \"Alpha\", *a, \"Beta\", *b, \"Gamma\", *c\n" + labels, 3, {"\"C\""}},
        {"empty line keeps its number", "select \"Alpha\", *a, \"\", *b, \"Gamma\", *c\n" + labels, 3, {"\"C\""}},
        {"over several lines", "select \"Alpha\", *a,\n       \"Beta\", *b,\n\t\"Gamma\", *c\n" + labels, 2, {"\"B\""}},
        {"selnum", "selnum %1, \"Alpha\", \"Beta\", \"Gamma\"\nsay %1\nend\n", 3, {"\"2\""}},
        {"selnum over lines", "selnum %1, \"Alpha\",\n \"Beta\"\nsay %1\nend\n", 2, {"\"1\""}},
        {"selgosub", "selgosub \"Alpha\", *sa, \"Beta\", *sb\nsay \"back\"\nend\n*sa\nsay \"sa\"\nreturn\n"
                     "*sb\nsay \"sb\"\nreturn\n", 2, {"\"sb\"", "\"back\""}},
    };
    for (const Case& c : cases) {
        ScriptRunner runner;
        // Each case clicks its line at 100 ms, when the menu has already been built from the
        // script's first line.
        clickButton(runner, 100, c.click);
        runner.setTimeLimit(5000);
        ScriptRun run = runner.run(game(c.body));
        ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
        EXPECT_EQ(run.lines(), c.expected) << c.name;
    }
}

TEST(Choices, EmptyLinesMakeNoButtonAndLinesAreInTheSelectColours)
{
    ScriptRunner runner;
    std::map<int, Rect> areas;
    std::vector<uint32_t> colours;
    // Sampled at 100 ms, while the menu waits and before the click at 200 ms removes its buttons.
    runner.callAt(100, [&](TavrelLabel& e) {
        for (const auto& entry : e.buttons.button_map) areas[entry.first] = entry.second.select_rect;
        // Only the red component of each line's first colour is kept. 0x20 is the red of the off
        // colour "#204060".
        for (const auto& entry : e.buttons.button_map) colours.push_back(entry.second.anim[0]->color_list[0].r);
    });
    clickButton(runner, 200, 1);
    runner.setTimeLimit(5000);
    ScriptRun run = runner.run(game("select \"Alpha\", *a, \"\", *b, \"Gamma\", *c\n*a\n*b\n*c\nend\n",
                                    "selectcolor \"#FF8000\", \"#204060\"\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(areas.size(), 2u);
    // The empty second line made no button, yet the third line kept number 3, as the select test
    // above also shows.
    EXPECT_TRUE(areas.count(1) && areas.count(3));
    EXPECT_GT(areas[3].y, areas[1].y) << "one line under the other";
    EXPECT_EQ(colours, (std::vector<uint32_t>{0x20, 0x20})) << "the lines start in the off colour";
}

TEST(Choices, AClickBesideTheEntriesKeepsTheMenuWaiting)
{
    ScriptRunner runner;
    runner.inputAt(100, pointerAt(630, 470, media::MediaEvent::MOUSE_BUTTON_UP));  // on nothing
    runner.inputAt(200, pointerAt(610, 450, media::MediaEvent::MOUSE_BUTTON_UP));  // on button 9
    clickButton(runner, 300, 2);
    runner.setTimeLimit(5000);
    ScriptRun run = runner.run(game(BUTTON_PICTURES + "btn 9, 600, 440, 20, 20, 0, 0\n"
                                    "select \"Alpha\", *a, \"Beta\", *b\n*a\nsay \"A\"\nend\n*b\nsay \"B\"\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.lines(), std::vector<std::string>({"\"B\""}));
}

TEST(Choices, KeyboardCursorMovesOverTheLinesAndEnterPicks)
{
    ScriptRunner runner;
    // Releases 100 ms apart, each handled before the next arrives.
    runner.keyUpAt(100, media::KEY_DOWN);
    runner.keyUpAt(200, media::KEY_DOWN);
    runner.keyUpAt(300, media::KEY_DOWN);
    runner.keyUpAt(400, media::KEY_UP);
    runner.keyUpAt(500, media::KEY_RETURN);
    runner.setTimeLimit(5000);
    ScriptRun run = runner.run(game("select \"Alpha\", *a, \"Beta\", *b, \"Gamma\", *c\n"
                                    "*a\nsay \"A\"\nend\n*b\nsay \"B\"\nend\n*c\nsay \"C\"\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    // Down goes to the first line, then the second and the third; Up back.
    EXPECT_EQ(run.lines(), std::vector<std::string>({"\"B\""}));
}

TEST(Choices, CustomChoicesBuildTheirOwnButtons)
{
    ScriptRunner runner;
    clickButton(runner, 100, 11);
    runner.setTimeLimit(5000);
    // csel jumps to *customsel, where the script builds its own buttons. cselbtn maps link 0 to
    // button 10 and link 1 to button 11. Link 5 does not exist, and nothing clicks its button.
    // Answer 11 minus 10 gives link 1, so cselgoto goes to *two.
    ScriptRun run = runner.run(game("csel \"One\", *one, \"Two\", *two\n*customsel\n"
                                    "getcselnum %1\ngetcselstr $1, 1\nsay %1, $1\n"
                                    "cselbtn 0, 10, 100, 100\ncselbtn 1, 11, 100, 150\ncselbtn 5, 12, 0, 0\n"
                                    "btnwait %2\nsay %2\ncselgoto %2 - 10\n"
                                    "*one\nsay \"one\"\nend\n*two\nsay \"two\"\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.lines(), std::vector<std::string>({"\"2\", \"Two\"", "\"11\"", "\"two\""}));
    EXPECT_FALSE(run.engine->text_display.saveon_flag) << "csel turns saving off";
    // After cselgoto the links are cleared, so none remains for a later getcselstr or cselgoto.
    EXPECT_TRUE(run.engine->buttons.select_links.empty());
}

TEST(Choices, ErrorsOfTheChoiceCommands)
{
    struct Case {
        std::string body;
        const char* message;
    } cases[] = {
        {"select \"A\"\n", "select: comma is needed here."},
        {"selgosub \"A\", , *a\n", "selgosub: double comma."},
        {"csel \"A\", *a\n*customsel\ncselgoto 1\n", "cselgoto: no select link"},
        {"csel \"A\", *a\n*customsel\ncselgoto -1\n", "cselgoto: no select link"},
        {"csel \"A\", *a\n*customsel\ngetcselstr $1, -1\n", "getcselstr: no select link"},
        {"getcselstr $1, 0\n", "getcselstr: no select link"},
    };
    for (const Case& c : cases) {
        ScriptRunner runner(ScriptRunner::WINDOWLESS);
        // The appended "*a\nend\n" makes the labels the cases name exist, so only the error under
        // test can stop the script.
        ScriptRun run = runner.run(game(c.body + "*a\nend\n"));
        // Each of these errors is fatal: status -1 rather than a warning.
        EXPECT_EQ(run.status, -1) << c.body;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.body << run.err;
    }
}

TEST(Buttons, WarningsForMissingPicturesAndSpriteNumbersOutsideTheSet)
{
    ScriptRunner runner;
    // Every bad number here is refused with a warning while the script goes on to the end with
    // status 0. The missing picture only warns too, and no button is made.
    ScriptRun run = runner.run(game("btndef \"missing.png\"\nspbtn 998, 1000, 1\nspbtn 1000, 1\nexbtn 2000, 1, \"P1\"\n"
                                    "spstr \"C1500P3000M1200,0,0\"\nend\n",
                                    "lookbacksp 5, 1200\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* message :
         {"Could not create button: missing.png not found", "index for spbtn out of range: expected 0..999, got 1000",
          "index for exbtn out of range: expected 0..999, got 2000", "index for spstr out of range: expected 0..999, got 1500",
          "got 3000", "got 1200", "index for lookbacksp out of range: expected 0..999, got 1200"})
        EXPECT_NE(run.err.find(message), std::string::npos) << message << "\n" << run.err;
    // None of the refused commands left a button behind.
    EXPECT_TRUE(run.engine->buttons.button_map.empty());
    EXPECT_EQ(run.engine->settings.lookback_sp[0], 5);
    // lookbacksp keeps 5 and refuses 1200, so its second entry stays -1.
    EXPECT_EQ(run.engine->settings.lookback_sp[1], -1) << "the refused number is not stored";
}

}  // namespace
