// The text window and typography commands through the real engine,
// headless: the window's shape and background read back as pixels (also
// on a scaled screen), which words clear the log or turn the page (also
// from a text subroutine), showing and hiding the window, the pen
// commands, text drawn from a command, measuring, the faces of the type
// styles, the character sets of line breaking, the locale strings,
// `input`, and vertical pages.

#include "ScriptRunner.h"
#include "SmallScreen.h"

#include "common/Coordinates.h"
#include "font/Font.h"
#include "font/FontsStruct.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// DejaVu Sans is both copied into each game by TextRunner and opened directly by the measuring
// tests. The expected widths therefore come from the same file the engine draws with, and changing
// the path changes both sides together.
const char* const FACE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A ScriptRunner whose game folder holds FACE as default.ttf, with a 3000 ms limit. Tests that
// need a shorter run call setTimeLimit again after construction, which replaces this value.
class TextRunner : public ScriptRunner {
public:
    TextRunner()
    {
        dir().write("game/default.ttf", readFile(FACE));
        setTimeLimit(3000);
    }
};

// `define` goes before "game", so window definitions and `textgosub` run in the define section.
// The caller's text must bring its own `end`. For example, game("x\n", "a\n") gives
// "*define\na\ngame\n*start\nx\n".
std::string game(const std::string& start, const std::string& define = "")
{
    return "*define\n" + define + "game\n*start\n" + start;
}

std::string currentPage(const ScriptRun& run)
{
    // With no current text buffer the page reads as "<no log>". A missing log then fails the
    // string comparisons with a readable value instead of dereferencing null.
    const auto* page = run.engine->text_log.current_text_buffer;
    return page ? std::string(page->contents) : std::string("<no log>");
}

// Composed pixels that differ from `fill` within `area`.
Rect inkIn(TavrelLabel& engine, const Rect& area, uint32_t fill)
{
    // The bounds start inverted, with x1 at -1, so an area with no differing pixel returns an
    // empty Rect. One differing pixel at (5, 7) gives Rect{5, 7, 1, 1}.
    int x0 = area.x + area.w, y0 = area.y + area.h, x1 = -1, y1 = -1;
    for (int y = area.y; y < area.y + area.h; ++y)
        for (int x = area.x; x < area.x + area.w; ++x)
            if (composedAt(engine, x, y) != fill) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    return x1 < 0 ? Rect{} : Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// White shaded by #204080 and by #FFFFFF (each channel times the colour
// / 256).
constexpr uint32_t SHADED_WHITE = 0x1F3F7F;
// Worked through the rule above with truncation: 255 * 0x20 / 256 = 31.875, giving 0x1F, and 255 *
// 0x80 / 256 = 127.5, giving 0x7F. A white backdrop over white gives 255 * 255 / 256 = 254.0, or
// 0xFE, so ink in a white window is measured against 0xFEFEFE, not 0xFFFFFF.
constexpr uint32_t WHITE_SHADE = 0xFEFEFE;
// The bare background from `bg "#FFFFFF"`, as read anywhere the window does not cover.
constexpr uint32_t WHITE = 0xFFFFFF;

// Composes the whole screen from the layers as the next flush would show
// it: characters drawn without delay wait in the dirty areas until then.
void recompose(TavrelLabel& engine)
{
    // The engine's own refresh mode is used, so hidden windows or hidden text compose as the
    // engine would show them. The scaled-screen test passes its mode bits explicitly instead.
    engine.refreshSurface(engine.compositor.accumulation_surface->view(), nullptr, engine.refreshMode());
}

// ---- Geometry and backdrop ----

TEST(TextWindow, SetwindowShapesTheAreaAndShadesItsRectangle)
{
    TextRunner runner;
    ScriptRun run = runner.run(game("bg \"#FFFFFF\",1\n"
                                     "setwindow 8,16,20,10,24,24,0,2,30,1,1,\"#204080\",40,30,199,129\n"
                                     "^x@\nend\n"));
    // `@` waits for a click that never comes, so a timed-out run means the script reached the
    // wait. A run that stopped early on an error would not time out.
    ASSERT_TRUE(run.timed_out) << run.err;
    TavrelLabel& e = *run.engine;
    const Fontinfo& font = e.text_display.sentence_font;
    EXPECT_EQ(font.top_x, 8);
    EXPECT_EQ(font.top_y, 16);
    // The text area is counted in cells: 20 columns of (24 + x pitch 0) make 480, and 10 rows of
    // (24 + y pitch 2) make 260.
    EXPECT_EQ(font.area_width, 480);
    EXPECT_EQ(font.area_height, 260);
    EXPECT_EQ(font.base_size, 24);
    EXPECT_EQ(font.wait_time, 30);
    // The far corner is inclusive: 199 - 40 + 1 = 160 wide and 129 - 30 + 1 = 100 high.
    EXPECT_EQ(e.layers.sentence_font_info.pos, (Rect{40, 30, 160, 100}));
    // Corners of the shade, and just outside each edge.
    EXPECT_EQ(composedAt(e, 40, 30), SHADED_WHITE);
    EXPECT_EQ(composedAt(e, 199, 129), SHADED_WHITE);
    // Each of these four pixels lies one step outside an edge of the shade, so a rectangle one
    // pixel too large on any side would show here.
    EXPECT_EQ(composedAt(e, 39, 30), WHITE);
    EXPECT_EQ(composedAt(e, 40, 29), WHITE);
    EXPECT_EQ(composedAt(e, 200, 129), WHITE);
    EXPECT_EQ(composedAt(e, 199, 130), WHITE);
}

TEST(TextWindow, ImageBackdropSitsAtTheWindowCornerWithItsOwnSize)
{
    TextRunner runner;
    ScriptRun run = runner.run(game("bg \"#FFFFFF\",1\n"
                                    "setwindow 8,16,20,10,24,24,0,2,30,1,1,\":c;>60,40,#FF0000\",100,200\n"
                                    "^x@\nend\n"));
    ASSERT_TRUE(run.timed_out) << run.err;
    TavrelLabel& e = *run.engine;
    // An image backdrop clears window_is_color. Only the start corner 100,200 is given, and the 60
    // x 40 size comes from the picture.
    EXPECT_FALSE(e.text_display.sentence_font.window_is_color);
    EXPECT_EQ(e.layers.sentence_font_info.pos, (Rect{100, 200, 60, 40}));
    EXPECT_EQ(composedAt(e, 100, 200), 0xFF0000u);
    EXPECT_EQ(composedAt(e, 159, 239), 0xFF0000u);
    // 100 + 60 = 160 is the first column past the picture, and 200 + 40 = 240 the first row below
    // it.
    EXPECT_EQ(composedAt(e, 160, 239), WHITE);
    EXPECT_EQ(composedAt(e, 159, 240), WHITE);
    EXPECT_EQ(composedAt(e, 99, 200), WHITE);
}

TEST(TextWindow, Setwindow2ChangesOnlyTheBackground)
{
    TextRunner runner;
    ScriptRun run = runner.run(game("bg \"#FFFFFF\",1\n"
                                    "setwindow 8,16,20,10,24,24,0,2,30,1,1,\"#FFFFFF\",40,30,199,129\n"
                                    "^!s0x\nsetwindow2 \"#204080\"\n^y@\nend\n"));
    ASSERT_TRUE(run.timed_out) << run.err;
    TavrelLabel& e = *run.engine;
    EXPECT_EQ(e.layers.sentence_font_info.pos, (Rect{40, 30, 160, 100}));
    // Before setwindow2, the white backdrop over white would read 0xFEFEFE here. Reading
    // SHADED_WHITE shows the new colour took effect while the rectangle above stayed where it was.
    EXPECT_EQ(composedAt(e, 41, 31), SHADED_WHITE);
    EXPECT_EQ(composedAt(e, 39, 31), WHITE);
}

// The window rectangle is given in script coordinates: a screen scaled by
// two doubles the shade's place and size (colour) and the image's place.
TEST(TextWindow, WindowRectangleFollowsTheScreenScale)
{
    auto engine = makeSmallScreenEngine(160, 120);
    TavrelLabel& e = *engine;
    paintBackground(e, WHITE);
    // The scale is global state. It is put back at 438, before any check runs, so later tests
    // start at 1:1.
    screen_ratio1 = 2;
    screen_ratio2 = 1;
    WindowDef def;
    def.left = 2;
    def.top = 2;
    def.width = 40;
    def.height = 20;
    def.font_size = 10;
    def.backdrop = "#204080";
    def.window_left = 5;
    def.window_top = 6;
    def.window_right = 24;
    def.window_bottom = 15;
    e.DoSetwindow(def);
    const Rect shade = e.layers.sentence_font_info.pos;
    def.backdrop = ":c;>8,4,#FF0000";
    e.DoSetwindow(def);
    const Rect image = e.layers.sentence_font_info.pos;
    // Only the base and window layers are composed here, so the result shows the backdrop without
    // any text layer.
    e.refreshSurface(e.compositor.accumulation_surface->view(), nullptr, REFRESH_BASE | REFRESH_WINDOW);
    screen_ratio1 = screen_ratio2 = 1;

    // Script (5, 6) to (24, 15) doubles to (10, 12), and its size of 20 x 10 doubles to 40 x 20.
    EXPECT_EQ(shade, (Rect{10, 12, 40, 20}));
    EXPECT_EQ(image.x, 10);
    EXPECT_EQ(image.y, 12);
    EXPECT_EQ(composedAt(e, 10, 12), 0xFF0000u);
    EXPECT_EQ(composedAt(e, 17, 15), 0xFF0000u);
    // The 8 x 4 picture is not scaled: red covers columns 10 to 17 and rows 12 to 15, so column 18
    // shows the background.
    EXPECT_EQ(composedAt(e, 18, 15), WHITE) << "the picture keeps its own size";
    EXPECT_EQ(composedAt(e, 9, 12), WHITE);
}

TEST(TextWindow, ColourWindowWithoutItsFarCornerShadesNothingOutsideIt)
{
    TextRunner runner;
    // Without right and bottom the rectangle is 1 x 1 at the origin; a
    // corner left of the start makes no rectangle of negative size.
    ScriptRun run = runner.run(game("bg \"#FFFFFF\",1\n"
                                    "setwindow 8,16,20,10,24,24,0,2,30,1,1,\"#204080\",50,50\n^x@\nend\n"));
    ASSERT_TRUE(run.timed_out) << run.err;
    TavrelLabel& e = *run.engine;
    const Rect pos = e.layers.sentence_font_info.pos;
    EXPECT_EQ(pos.w, 0);
    EXPECT_EQ(pos.h, 0);
    // A zero-size rectangle covers nothing, so even its own start corner shows the background.
    EXPECT_EQ(composedAt(e, 50, 50), WHITE);
}

// A page that runs past its window leaves nothing behind when it turns
// (each character shown as it is drawn, so none waits in the dirty areas).
TEST(TextWindow, TextPastTheWindowGoesWithItsPage)
{
    const std::string start = "bg \"#FFFFFF\",1\n"
                              "setwindow 0,0,10,1,24,24,0,2,1,1,0,\"#FFFFFF\",0,0,639,99\n"
                              "^" + std::string(45, 'M') + "\\\n^x@\nend\n";
    const Rect below{0, 100, 640, 60};
    TextRunner waiting;
    ScriptRun page = waiting.run(game(start));
    ASSERT_TRUE(page.timed_out) << page.err;
    ASSERT_GT(inkIn(*page.engine, below, WHITE).w, 0) << "the page ran past the window";

    TextRunner turning;
    // The click at 500 ms answers the `\`, so the page turns and the run times out at `@` on the
    // new page.
    turning.clickAt(500);
    ScriptRun turned = turning.run(game(start));
    ASSERT_TRUE(turned.timed_out) << turned.err;
    EXPECT_EQ(inkIn(*turned.engine, below, WHITE).w, 0);
}

// ---- The window words and the log ----

struct LogCase {
    // Text between the two pages; `current` is what gettext reports afterwards and `previous` what
    // getlog 1 reports.
    const char* words;  // what runs between the two pages
    const char* current;
    const char* previous;
};

TEST(TextWindow, WindowWordsClearTheLogAsEachIsMeant)
{
    const std::string define =
        "k_defwindow \"wide\",8,16,400,300,24,0,2,0,1,1,\"#000000\",0,0,639,479\n"
        "pdefwindow \"tall\",8,16,200,400,20,0,2,0,1,1,\"#000000\",0,0,639,479\n";
    // Read by row: setwindow and k_usewindow empty both the page and the log entry. setwindow3
    // keeps both. The other "3" and "pusewindow" forms empty the page but keep "first".
    // `textclear` moves "second" into the log.
    const LogCase cases[] = {
        {"setwindow 8,16,20,10,24,24,0,2,0,1,1,\"#000000\",0,0,639,479", "", ""},
        {"setwindow3 8,16,20,10,24,24,0,2,0,1,1,\"#000000\",0,0,639,479", "second", "first"},
        {"k_usewindow \"wide\"", "", ""},
        {"k_usewindow3 \"wide\"", "", "first"},
        {"pusewindow \"tall\"", "", "first"},
        {"pusewindow3 \"tall\"", "", "first"},
        // `textclear` turns the page wherever it stands; `texec` belongs to
        // a text subroutine and does nothing outside one.
        {"textclear", "", "second"},
        {"texec", "second", "first"},
    };
    for (const LogCase& c : cases) {
        TextRunner runner;
        // The click at 300 ms answers the `\` after "first", the only wait in the script, so the
        // run reaches `say` and ends with status 0.
        runner.clickAt(300);
        ScriptRun run = runner.run(game(std::string("^!s0first\\\n^!s0second/\n") + c.words +
                                            "\ngettext $1\ngetlog $2, 1\nsay $1, $2\nend\n",
                                        define));
        ASSERT_EQ(run.status, 0) << c.words << "\n" << run.err;
        // `say` prints each value quoted and joined by ", ". For example, the k_usewindow3 row
        // expects "\"\", \"first\"\n".
        EXPECT_EQ(run.out, "\"" + std::string(c.current) + "\", \"" + c.previous + "\"\n") << c.words;
    }
}

TEST(TextWindow, TextclearTakesTheTextOffTheWindow)
{
    const std::string setup = "bg \"#FFFFFF\",1\n"
                              "setwindow 10,10,20,4,24,24,0,2,0,1,0,\"#204080\",0,0,319,119\n"
                              "^!s0MMMM\n";
    const Rect window{0, 0, 320, 120};
    for (const bool cleared : {false, true}) {
        TextRunner runner;
        runner.setTimeLimit(1000);
        ScriptRun run = runner.run(game(setup + (cleared ? "textclear\n" : "") + "click\nend\n"));
        ASSERT_TRUE(run.timed_out) << run.err;
        recompose(*run.engine);
        // Ink is looked for against the shade colour, so glyphs count but the backdrop does not.
        // After `textclear` none should remain.
        EXPECT_EQ(inkIn(*run.engine, window, SHADED_WHITE).w > 0, !cleared) << cleared;
        // (300, 110) lies inside the window rectangle (0..319, 0..119) but far from the text,
        // which starts at 10,10.
        EXPECT_EQ(composedAt(*run.engine, 300, 110), SHADED_WHITE) << "the window itself stays";
    }
}

// Inside a text subroutine the waits neither turn the page nor start a
// line: `texec` does what the wait that called it asks for. A click wait
// at the end of a script line starts a new line, one inside a line does
// nothing, a page wait turns the page.
TEST(TextWindow, TexecInATextSubroutineStartsTheLineOrPageTheWaitAsks)
{
    // "ab@" waits at the end of a script line, "cd@ef" waits inside one, and each `\` waits for a
    // page.
    const std::string text = "^!s0ab@\n^!s0cd@ef\\\n^!s0gh\\\n";
    const std::string report = "getlog $1, 2\ngetlog $2, 1\ngettext $3\nsay $1, $2, $3\nend\n";
    {
        TextRunner runner;
        // *tg sits after `end`, so it runs only when a wait calls it through `textgosub`. Its
        // `return` resumes the text.
        ScriptRun run = runner.run(game(text + report + "*tg\ntexec\nreturn\n", "textgosub *tg\n"));
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_FALSE(run.timed_out) << "the subroutine answered every wait";
        // getlog 2 is the first page, "ab", a new line, then "cdef". getlog 1 is "gh", and the
        // current page is empty after the last `\`.
        EXPECT_EQ(run.out, "\"ab\\ncdef\", \"gh\", \"\"\n") << "say writes the line feed as \\n";
        EXPECT_EQ(run.engine->waits.text_wait_state, 0);
    }
    {
        TextRunner runner;
        ScriptRun run = runner.run(game(text + "gettext $3\nsay $3\nend\n*tg\nreturn\n", "textgosub *tg\n"));
        ASSERT_EQ(run.status, 0) << run.err;
        // With a subroutine that only returns, no wait breaks the line or turns the page, so all
        // eight letters stay on one page.
        EXPECT_EQ(run.out, "\"abcdefgh\"\n") << "without texec everything stays on one line of one page";
        EXPECT_EQ(currentPage(run), "abcdefgh");
    }
}

TEST(TextWindow, NamedWindowGivesExactlyItsSizeAndAnUnknownNameChangesNothing)
{
    TextRunner runner;
    // k_defwindow sizes are in pixels, unlike setwindow's cells. Its shadow switch is 0, hence the
    // check on `shadow` below.
    ScriptRun run = runner.run(game("k_usewindow \"nowhere\"\nk_usewindow \"box\"\n^x@\nend\n",
                                    "k_defwindow \"box\",30,40,400,300,20,1,3,15,0,0,\"#102030\",0,0,639,479\n"));
    ASSERT_TRUE(run.timed_out);
    const Fontinfo& font = run.engine->text_display.sentence_font;
    EXPECT_EQ(font.area_width, 400);
    EXPECT_EQ(font.area_height, 300);
    EXPECT_EQ(font.top_x, 30);
    EXPECT_EQ(font.base_size, 20);
    EXPECT_EQ(font.pitch_y, 3);
    EXPECT_FALSE(font.shadow);
    // The unknown name is reported, and the window from "box" is still applied after it.
    EXPECT_NE(run.err.find("k_usewindow: window [nowhere] is not defined"), std::string::npos) << run.err;
}

// ---- Showing and hiding ----

TEST(TextWindow, TextoffTextonTexthideTextshowChangeWhatIsComposed)
{
    const std::string setup = "bg \"#FFFFFF\",1\n"
                              "setwindow 10,10,20,4,24,24,0,2,0,1,0,\"#204080\",0,0,319,119\n"
                              "^!s0MMMM\n";
    const Rect window{0, 0, 320, 120};
    struct Step {
        const char* words;
        bool shaded;
        bool text;
    } steps[] = {
        {"", true, true},
        {"textoff", false, false},
        {"textoff\ntexton", true, true},
        {"texthide", true, false},
        {"texthide\ntextshow", true, true},
    };
    for (const Step& step : steps) {
        TextRunner runner;
        runner.setTimeLimit(1000);
        ScriptRun run = runner.run(game(setup + step.words + "\nclick\nend\n"));
        ASSERT_TRUE(run.timed_out) << step.words << run.err;
        TavrelLabel& e = *run.engine;
        recompose(e);
        EXPECT_EQ(composedAt(e, 300, 110), step.shaded ? SHADED_WHITE : WHITE) << step.words;
        // The fill follows the expected backdrop, so with `textoff` the text is looked for against
        // the plain background.
        const Rect ink = inkIn(e, window, step.shaded ? SHADED_WHITE : WHITE);
        EXPECT_EQ(ink.w > 0, step.text) << step.words;
        // display_mode follows whether the window is shown: 1 with the shade, 0 without.
        EXPECT_EQ(e.waits.display_mode, step.shaded ? 1 : 0) << step.words;
    }
}

TEST(TextWindow, ErasetextwindowZeroKeepsTheWindowThroughPictureChanges)
{
    for (int erase : {0, 1}) {
        TextRunner runner;
        runner.setTimeLimit(1000);
        ScriptRun run = runner.run(game("bg \"#FFFFFF\",1\n"
                                        "setwindow 10,10,20,4,24,24,0,2,0,1,0,\"#204080\",0,0,319,119\n"
                                        "erasetextwindow " + std::to_string(erase) +
                                        "\n^!s0MM\nbg \"#FFFFFF\",1\nclick\nend\n"));
        ASSERT_TRUE(run.timed_out) << run.err;
        recompose(*run.engine);
        // With erasetextwindow 1 the second `bg` takes the window off; with 0 the shade stays at
        // (300, 110).
        EXPECT_EQ(composedAt(*run.engine, 300, 110), erase ? WHITE : SHADED_WHITE) << erase;
    }
}

TEST(TextWindow, PlainButtonWaitsTakeTheWindowOffUnlessErasetextwindowIsZero)
{
    struct Case {
        const char* wait;
        int erase;
        bool window_kept;
    };
    const Case cases[] = {
        {"btnwait", 1, false},       {"btnwait2", 1, false},     {"btnwait", 0, true},
        {"selectbtnwait", 1, true},  {"textbtnwait", 1, true},
    };
    for (const Case& c : cases) {
        TextRunner runner;
        runner.setTimeLimit(1000);
        ScriptRun run = runner.run(game("bg \"#FFFFFF\",1\n"
                                        "setwindow 10,10,20,4,24,24,0,2,0,1,0,\"#204080\",0,0,319,119\n"
                                        "erasetextwindow " + std::to_string(c.erase) +
                                        "\n^!s0MM\n" + c.wait + " %0\nend\n"));
        ASSERT_TRUE(run.timed_out) << run.err;
        recompose(*run.engine);
        EXPECT_EQ(composedAt(*run.engine, 300, 110), c.window_kept ? SHADED_WHITE : WHITE) << c.wait << " " << c.erase;
    }
}

// ---- The pen ----

TEST(TextWindow, LocateMovesThePenInCellsAndKLocateInPixels)
{
    TextRunner runner;
    ScriptRun run = runner.run(game("locate 2,1\nclick\nend\n"));
    const Fontinfo& font = run.engine->text_display.sentence_font;
    // There is no setwindow here, so the pen moves in the default window's cells.
    EXPECT_EQ(font.pos_x, 52.0f) << "two cells of 26 pixels";
    EXPECT_EQ(font.pos_y, font.line_space() + 2);

    TextRunner pixels;
    ScriptRun moved = pixels.run(game("bg \"#FFFFFF\",1\n"
                                      "setwindow 0,0,20,4,24,24,0,2,0,1,0,\"#FFFFFF\",0,0,639,479\n"
                                      "k_locate 200,100\n^!s0#000000M@\nend\n"));
    ASSERT_TRUE(moved.timed_out) << moved.err;
    EXPECT_EQ(moved.engine->text_display.sentence_font.pos_y, 100);
    recompose(*moved.engine);
    // The white backdrop over white reads 0xFEFEFE, so only the black "M" differs. Its ink starts
    // within 4 pixels of x 200, allowing for the glyph's side bearing.
    const Rect ink = inkIn(*moved.engine, Rect{0, 0, 640, 480}, WHITE_SHADE);
    EXPECT_GE(ink.x, 200);
    EXPECT_LT(ink.x, 204);
    EXPECT_GE(ink.y, 100);
    EXPECT_LT(ink.y, 100 + 24);
    // The move is in the log, so the page redraws where it was.
    EXPECT_EQ(currentPage(moved).substr(0, 1), "\x1B");
}

TEST(TextWindow, CentreLineCentresOnTheScreenNotTheWindow)
{
    TextRunner runner;
    ScriptRun run = runner.run(game("bg \"#FFFFFF\",1\n"
                                    "setwindow 300,0,20,4,24,24,0,2,0,1,0,\"#FFFFFF\",0,0,639,479\n"
                                    "k_centreline \"^MMMM\"\n^!s0#000000MMMM@\nend\n"));
    ASSERT_TRUE(run.timed_out) << run.err;
    recompose(*run.engine);
    const Rect ink = inkIn(*run.engine, Rect{0, 0, 640, 100}, WHITE_SHADE);
    ASSERT_GT(ink.w, 0);
    // The midpoint of the ink, x + w / 2, must lie within 3 pixels of the screen's centre, 640 /
    // 2.
    EXPECT_NEAR(ink.x + ink.w / 2.0, 320.0, 3.0);
}

TEST(TextWindow, PuttextDrawsOneCharacterPerPassAndWaitsInTheMiddle)
{
    TextRunner runner;
    runner.setTimeLimit(1500);
    ScriptRun run = runner.run(game("puttext \"^abcd@efg\"\nsay \"after\"\nend\n"), false, 2);
    EXPECT_TRUE(run.timed_out);
    EXPECT_EQ(currentPage(run), "abcd");
    EXPECT_EQ(run.out.find("\"after\""), std::string::npos) << "the command has not finished";
    // The four characters before the `@` appear as offsets 0 to 3 in the processText trace, one
    // per pass.
    for (int offset = 0; offset <= 3; ++offset)
        EXPECT_NE(run.err.find("processText: " + std::to_string(offset) + ":'"), std::string::npos) << offset;

    TextRunner clicked;
    // The click at 800 ms answers the `@` inside the string, so "efg" follows on the same page and
    // gettext returns all seven letters.
    clicked.clickAt(800);
    ScriptRun rest = clicked.run(game("puttext \"^abcd@efg\"\ngettext $1\nsay $1\nend\n"));
    ASSERT_EQ(rest.status, 0) << rest.err;
    EXPECT_EQ(rest.out, "\"abcdefg\"\n");
}

// ---- Measuring ----

TEST(TextWindow, ExtentAndHeightMatchTheFaceMeasuredDirectly)
{
    Font face(FACE, "");
    face.set_size(24);
    // Five letters of "Hello", with the two "l" counted twice, at the window's 24-pixel size.
    const float extent = face.advance('H') + face.advance('e') + 2 * face.advance('l') + face.advance('o');
    const int lineskip = face.lineskip();
    face.set_size(30);
    // At size 30, with a pitch of 3 after each of the 5 characters: 5 * 3 = 15 pixels more.
    const float larger = face.advance('H') + face.advance('e') + 2 * face.advance('l') + face.advance('o') + 5 * 3;

    TextRunner runner;
    ScriptRun run = runner.run(game("setwindow 8,16,20,10,24,24,0,2,0,1,1,\"#000000\",0,0,639,479\n"
                                    "k_textextent %1,\"Hello\"\ngettextextent %2,\"Hello\",30,20,3\n"
                                    "k_textheight %3,\"one\",\"two\"\nk_textheight %4\nsay %1,%2,%3,%4\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    // Both extents round up. Two lines measure one lineskip, the y pitch of 2, then another
    // lineskip, and `k_textheight` with no strings gives 0.
    EXPECT_EQ(run.out, "\"" + std::to_string(int(std::ceil(extent))) + "\", \"" +
                           std::to_string(int(std::ceil(larger))) + "\", \"" +
                           std::to_string(lineskip + 2 + lineskip) + "\", \"0\"\n");
    EXPECT_NE(run.err.find("k_textheight: no strings"), std::string::npos);
}

TEST(TextWindow, PageWaitInAMeasuredStringEndsTheProgram)
{
    TextRunner runner;
    ScriptRun run = runner.run(game("k_textheight %1,\"a\\\\b\"\nsay \"on\"\nend\n"));
    // Status -1 and no output: the program stops at the measuring command, and the `say` after it
    // never runs.
    EXPECT_EQ(run.status, -1);
    EXPECT_NE(run.err.find("k_textheight: ditch the \\"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
}

// ---- Character sets ----

TEST(TextWindow, BreakCharactersDecideWhereLinesBreak)
{
    // Ten "M" fit on a line of 12 cells; the hyphenated word does not.
    const std::string text = "^!s0MMMMMMMM xx-MMMMMMM@\n";
    // Twelve columns: the eight "M" and the space fit, but "xx-MMMMMMM" does not fit after them.
    const std::string window = "setwindow 0,0,12,4,24,24,0,2,0,1,0,\"#000000\",0,0,639,479\n";
    {
        TextRunner runner;
        ScriptRun run = runner.run(game(window + text + "end\n"));
        // The break falls before the space, so the space opens the second line.
        EXPECT_EQ(currentPage(run), "MMMMMMMM\n xx-MMMMMMM") << "only the space breaks";
    }
    {
        TextRunner runner;
        ScriptRun run = runner.run(game(window + "k_breakstr basic\n" + text + "end\n"));
        EXPECT_EQ(currentPage(run), "MMMMMMMM xx\n-MMMMMMM") << "the hyphen breaks too";
    }
    {
        TextRunner runner;
        ScriptRun run = runner.run(game(window + "pbreakstr \"\"\n" + text + "end\n"));
        EXPECT_EQ(currentPage(run), "MMMMMMMM xx-MMMMMMM") << "no break characters: lines only overflow";
    }
}

TEST(TextWindow, IndentCharactersHangTheFollowingLines)
{
    const std::string window = "setwindow 0,0,8,4,24,24,0,2,0,1,0,\"#000000\",0,0,639,479\n";
    TextRunner runner;
    // "(" is among the basic indent characters. A line that wraps after it leaves a positive
    // indent for the lines that follow.
    ScriptRun hanging = runner.run(game(window + "k_indentstr basic\n^!s0(MMMMMMMMMMMM@\nend\n"));
    EXPECT_GT(hanging.engine->text_display.sentence_font.indent, 0.0f);
    EXPECT_GT(hanging.engine->text_display.sentence_font.pos_y, 0) << "the line wrapped";

    TextRunner emptied;
    // `pindentstr ""` empties the set that `k_indentstr basic` filled, so nothing hangs.
    ScriptRun flat = emptied.run(game(window + "k_indentstr basic\npindentstr \"\"\n^!s0(MMMMMMMMMMMM@\nend\n"));
    EXPECT_TRUE(flat.engine->text_display.indent_chars.empty());
    EXPECT_EQ(flat.engine->text_display.sentence_font.indent, 0.0f);
}

// ---- Speed ----

TEST(TextWindow, SpeedCommandsAndTheDigitKeys)
{
    TextRunner runner;
    // The digit key at 500 ms comes before the click at 900 ms that answers `@`, so the second
    // gettextspeed sees its effect.
    runner.keyUpAt(500, '2');
    runner.clickAt(900);
    ScriptRun run = runner.run(game("textspeed 70\ngettextspeed %1\nk_speedpercent 200\n^x@\n"
                                    "gettextspeed %2\nsay %1, %2\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "\"70\", \"-1\"\n") << "a digit key gives the speed back to the speed class";
    EXPECT_EQ(run.engine->text_display.speed_percent, 200);
}

// ---- Direction ----

TEST(TextWindow, VerticalPageTurnsLatinLettersAndKeepsIdeographsUpright)
{
    // One "l" (tall and thin) drawn alone: upright it is taller than wide,
    // turned with a vertical line it is wider than tall.
    auto inkOf = [](const std::string& start) {
        TextRunner runner;
        // The IPA Gothic face is loaded as face0.ttf and supplies both the Latin "l" and the
        // ideograph.
        runner.dir().write("game/face0.ttf", readFile("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"));
        ScriptRun run = runner.run(game("bg \"#FFFFFF\",1\n"
                                        "setwindow 0,0,10,10,40,40,0,2,0,1,0,\"#FFFFFF\",0,0,639,479\n" +
                                        start + "@\nend\n"));
        recompose(*run.engine);
        return inkIn(*run.engine, Rect{0, 0, 640, 480}, WHITE_SHADE);
    };
    const Rect upright = inkOf("^!s0#000000l");
    const Rect turned = inkOf("tateyoko 1\n^!s0#000000l");
    const Rect ideograph = inkOf("tateyoko 1\n^!s0#000000\xE4\xB8\x80");  // 一, a horizontal stroke
    ASSERT_GT(upright.w, 0);
    ASSERT_GT(turned.w, 0);
    EXPECT_GT(upright.h, 2 * upright.w);
    EXPECT_GT(turned.w, 2 * turned.h);
    EXPECT_GT(ideograph.w, 2 * ideograph.h) << "an upright ideograph keeps its shape";
    // The vertical page starts in the rightmost column.
    EXPECT_GT(turned.x, 400 - 40 - 1 - 40);
}

TEST(TextWindow, DirectionWordsResetThePenToThePageStart)
{
    TextRunner runner;
    ScriptRun run = runner.run(game("setwindow 0,0,10,10,20,20,0,2,0,1,0,\"#000000\",0,0,639,479\n"
                                    "tateyoko 1\ngettextspeed %1\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    const Fontinfo& font = run.engine->text_display.sentence_font;
    EXPECT_TRUE(font.vertical);
    // Ten columns of 20 pixels make 200, and the vertical pen starts one column, 20 pixels, to the
    // left of that edge.
    EXPECT_EQ(font.pos_x, 200.0f - 20.0f) << "one column left of the right edge";

    TextRunner rtl;
    ScriptRun back = rtl.run(game("setwindow 0,0,10,10,20,20,0,2,0,1,0,\"#000000\",0,0,639,479\n"
                                  "tateyoko 1\nbidirect 1\nend\n"));
    const Fontinfo& right = back.engine->text_display.sentence_font;
    EXPECT_FALSE(right.vertical);
    EXPECT_TRUE(right.right_to_left);
    // `bidirect` replaces the vertical direction, and the right-to-left pen starts at the right
    // edge itself.
    EXPECT_EQ(right.pos_x, 200.0f);
}

// ---- Style, ligatures, rendering ----

TEST(TextWindow, FontStyleBecomesTheStyleOfEveryNewPage)
{
    TextRunner runner;
    runner.clickAt(300);
    // The click at 300 ms turns the page, and the style set by `k_fontstyle` applies to the new
    // page where "b" is typed.
    ScriptRun run = runner.run(game("k_fontstyle \"c3\"\n^!s0a\\\n^b@\nend\n"));
    ASSERT_TRUE(run.timed_out);
    // Fontinfo::default_encoding is static, so this value stays for anything that runs later in
    // the same process.
    EXPECT_EQ(Fontinfo::default_encoding, 3);
    EXPECT_EQ(run.engine->text_display.sentence_font.style, 3);

    TextRunner letters;
    ScriptRun bold = letters.run(game("pfontstyle \"^bs\"\nend\n"));
    // The letters after "^" combine as bits: here 2 | 4 = 6.
    EXPECT_EQ(bold.engine->text_display.sentence_font.style, 2 | 4);
}

TEST(TextWindow, LigateEditsTheTableAndReportsUnknownWords)
{
    TextRunner runner;
    ScriptRun run = runner.run(game("k_ligate f_ligatures\n^!s0ffi@\nend\n"));
    EXPECT_EQ(currentPage(run), "ffi") << "the log keeps the typed bytes";
    // After one glyph, the pen has moved exactly the advance of U+FB03, the Unicode "ffi"
    // ligature.
    EXPECT_EQ(run.engine->text_display.sentence_font.pos_x,
              run.engine->text_display.sentence_font.GlyphAdvance(0xFB03))
        << "drawn as one glyph";

    TextRunner none;
    ScriptRun plain = none.run(
        game("k_ligate f_ligatures\nk_ligate none\nk_ligate bogus\npligate \"ab\",ok\n^!s0ffi@\nend\n"));
    const Fontinfo& font = plain.engine->text_display.sentence_font;
    // Without the table, "ffi" is three glyphs: two "f" advances and one "i".
    EXPECT_EQ(font.pos_x, 2 * font.GlyphAdvance('f') + font.GlyphAdvance('i'));
    EXPECT_NE(plain.err.find("Unknown ligature set `bogus'\n"), std::string::npos) << plain.err;
    EXPECT_NE(plain.err.find("Unknown character `ok'\n"), std::string::npos) << plain.err;
}

TEST(TextWindow, RenderingWordsSetTheSwitchesOrAreReported)
{
    TextRunner runner;
    ScriptRun run = runner.run(game("k_rendering light,float\nsay \"one\"\nend\n"));
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(Fonts.rendering, (GlyphRendering{1, true, true}));

    TextRunner odd;
    ScriptRun words = odd.run(game("prendering full,integer,normal\nk_rendering sharp,exact\nend\n"));
    // Words that are not known leave the values set by `prendering` before them.
    EXPECT_EQ(Fonts.rendering, (GlyphRendering{2, false, false}));
    EXPECT_NE(words.err.find("Unknown hinting mode `sharp'\n"), std::string::npos);
    EXPECT_NE(words.err.find("Unknown positioning mode `exact'\n"), std::string::npos);
    // Fonts is global, so the rendering switches go back to their defaults before the next test.
    Fonts.setRendering(GlyphRendering{});
}

// ---- Faces ----

// A style given its own face file draws (and measures) with it from its
// first use; a face the style already loaded stays, as do the other
// styles' faces.
TEST(TextWindow, MapfontGivesAStyleItsOwnFace)
{
    const char* const OTHER_FACE = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
    auto extentOf = [](const char* path) {
        Font face(path, "");
        face.set_size(24);
        // Four "M" at 24 pixels, rounded up, which matches `k_textextent "MMMM"` in a window with
        // no x pitch.
        return int(std::ceil(4 * face.advance('M')));
    };
    const int usual = extentOf(FACE);
    const int other = extentOf(OTHER_FACE);
    ASSERT_NE(usual, other) << "the two faces must tell apart";
    struct Case {
        const char* words;
        int extent;
        const char* metrics;  // the metrics file style 4 names afterwards
    } cases[] = {
        {"k_mapfont 4,\"other.ttf\"", other, ""},
        {"pmapfont 4,\"other.ttf\",\"other.afm\"", other, "other.afm"},
        {"k_mapfont 5,\"other.ttf\"", usual, ""},
        {"k_textextent %9,\"M\"\nk_mapfont 4,\"other.ttf\"", usual, ""},
        {"k_mapfont 12,\"other.ttf\"", usual, ""},  // refused, not taken as style 4
    };
    for (const Case& c : cases) {
        TextRunner runner;
        runner.dir().write("game/other.ttf", readFile(OTHER_FACE));
        ScriptRun run = runner.run(game("setwindow 8,16,20,10,24,24,0,2,0,1,1,\"#000000\",0,0,639,479\n"
                                        "k_fontstyle \"c4\"\n" + std::string(c.words) +
                                        "\nk_textextent %1,\"MMMM\"\nsay %1\nend\n"));
        ASSERT_EQ(run.status, 0) << c.words << "\n" << run.err;
        EXPECT_EQ(run.out, "\"" + std::to_string(c.extent) + "\"\n") << c.words;
        // Fonts.metrics_file is global, and each case expects only the file its own words named
        // for style 4.
        EXPECT_EQ(std::string(Fonts.metrics_file[4]), c.metrics) << c.words;
    }
    TextRunner runner;
    ScriptRun refused = runner.run(game("k_mapfont 12,\"other.ttf\"\nend\n"));
    EXPECT_NE(refused.err.find("k_mapfont: no type style 12"), std::string::npos) << refused.err;
}

// ---- Locale strings and input ----

TEST(TextWindow, LocalestringSetsTheMenuTexts)
{
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    ScriptRun run = runner.run(game("localestring message_yes, \"Ja\"\n"
                                    "localestring message_end_confirm, \"Beenden?\"\n"
                                    "localestring am_pm, \"vorm.\", \"nachm.\"\n"
                                    "localestring \"days\", \"x\"\nlocalestring weeks, \"x\"\nsay \"on\"\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    const LocaleStrings& locale = run.engine->locale;
    EXPECT_EQ(locale.message_yes, "Ja");
    // message_end_confirm is stored with a "^" before it. The months and message_save_exist keep
    // their default texts.
    EXPECT_EQ(locale.message_end_confirm, "^Beenden?");
    EXPECT_EQ(locale.am_pm[1], "nachm.");
    EXPECT_EQ(locale.months[11], "Dec");
    EXPECT_EQ(locale.message_save_exist, "^%b %d%i %k:%i%M");
    // A quoted name is refused, and so is an unknown bareword. Neither stops the script, since
    // `say` still prints "on".
    EXPECT_NE(run.err.find("localestring: improper var days (should be bareword)\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("localestring: unrecognized var 'weeks'\n"), std::string::npos);
    EXPECT_EQ(run.lines(), std::vector<std::string>{"\"on\""});
}

TEST(TextWindow, InputWithoutAPlayerStoresTheDefault)
{
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    ScriptRun run = runner.run(game("input $3, \"Name?\", \"Aki\", 10, 1\nsay $3\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    // With no player, `input` writes its notice to output and stores the default "Aki" in $3.
    EXPECT_EQ(run.out, "input: $3 is set to the default value, Aki\n\"Aki\"\n");
}

media::MediaEvent typed(const char* text)
{
    media::MediaEvent event;
    event.kind = media::MediaEvent::TEXT_INPUT;
    // snprintf cuts a longer text to the field's size and always ends it with a NUL.
    std::snprintf(event.text, sizeof event.text, "%s", text);
    return event;
}

TEST(TextWindow, InputBoxTakesTypedTextUntilEnterOrEscape)
{
    const std::string script = game("input $3, \"Name?\", \"Aki\", 10, 1\nsay $3\nend\n");
    {
        TextRunner runner;
        // Key events inside the input box go to the box, so skip_mode stays off.
        runner.keyUpAt(100, 's');  // would start skip mode outside the box
        runner.inputAt(200, typed("ra"));
        runner.inputAt(300, typed("\xE3\x81\xA1"));  // ち, as an input method commits it
        media::MediaEvent enter;
        enter.kind = media::MediaEvent::KEY_DOWN;
        enter.key = media::KEY_RETURN;
        runner.inputAt(400, enter);
        ScriptRun run = runner.run(script);
        ASSERT_EQ(run.status, 0) << run.err;
        // Typed text follows the default: "Aki" + "ra" + the committed character.
        EXPECT_EQ(run.out, "\"Akira\xE3\x81\xA1\"\n");
        EXPECT_FALSE(run.engine->waits.skip_mode);
    }
    {
        TextRunner runner;
        runner.inputAt(200, typed("zzz"));
        media::MediaEvent escape;
        escape.kind = media::MediaEvent::KEY_DOWN;
        escape.key = media::KEY_ESCAPE;
        runner.inputAt(300, escape);
        ScriptRun run = runner.run(script);
        ASSERT_EQ(run.status, 0) << run.err;
        // Escape throws away "zzz" and leaves the default in $3.
        EXPECT_EQ(run.out, "\"Aki\"\n") << "Escape keeps the default";
    }
}

TEST(TextWindow, InputBoxIsDrawnInTheTextWindow)
{
    TextRunner runner;
    runner.setTimeLimit(500);
    ScriptRun run = runner.run(game("bg \"#FFFFFF\",1\n"
                                    "setwindow 20,300,20,4,24,24,0,2,0,1,0,\"#FFFFFF\",0,0,639,479\n"
                                    "input $3, \"Name?\", \"Aki\", 10, 1\nend\n"));
    ASSERT_TRUE(run.timed_out);
    TavrelLabel& e = *run.engine;
    ASSERT_TRUE(e.line_entry.active);
    const Rect box = e.line_entry.box;
    EXPECT_GE(box.y, 300);
    // The box must lie within the window's rows, from y 300 to the bottom of the 480-pixel screen.
    EXPECT_LE(box.y + box.h, 480);
    EXPECT_GE(box.w, 400);
    recompose(e);
    // Below the box, the white window over white reads 0xFEFEFE, while inside the box the red
    // channel is dark.
    EXPECT_EQ(composedAt(e, box.x + box.w / 2, box.y + box.h + 2), WHITE_SHADE) << "below the box";
    EXPECT_LT(composedAt(e, box.x + box.w - 4, box.y + box.h / 2) >> 16, 0x40u) << "inside the box";
    // The default stands in the box, bright on its dark ground.
    const Rect typed = inkIn(e, Rect{box.x + 2, box.y + 2, box.w / 2, box.h - 4},
                             composedAt(e, box.x + box.w - 4, box.y + box.h / 2));
    // The default text is found as pixels that differ from the box's own ground, sampled near its
    // right end.
    EXPECT_GT(typed.w, 10);
}

}  // namespace
