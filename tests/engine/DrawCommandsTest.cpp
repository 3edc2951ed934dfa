// Drawing by hand, blt, the screen copies, bars and number displays, read
// the way an author would: each script ends by taking a screenshot with
// getscreenshot and savescreenshot, and the test decodes the bitmap file
// from the save folder with the media layer's picture loader.

#include "ScriptRunner.h"

#include "media/MediaWindow.h"

#include <algorithm>
#include <fstream>

namespace {

// Colours as 0xRRGGBB; at() masks each pixel with RGB_MASK, so these match whatever the other bits
// hold.
constexpr uint32_t RED = 0xFF0000, GREEN = 0x00FF00, BLUE = 0x0000FF, BLACK = 0;

std::string game(const std::string& body) { return "*define\ngame\n*start\n" + body + "\nend\n"; }

// One screenshot run: the script's outcome and the decoded bitmap that at() and count() read.
struct Shot {
    ScriptRun run;
    media::ImagePixels picture;
    bool loaded = false;

    // Pixels are stored row by row, so (x, y) sits at y × width + x, computed in size_t; only the
    // bits in RGB_MASK are kept.
    uint32_t at(int x, int y) const { return picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)] & RGB_MASK; }
    // Pixels of `colour` in the rectangle.
    int count(const Rect& r, uint32_t colour) const
    {
        int n = 0;
        // The rectangle is half-open: Rect{68, 76, 64, 48} covers x 68 to 131 and y 76 to 123.
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) n += at(x, y) == colour;
        return n;
    }
};

// Runs `body`, then takes a whole-screen screenshot into "shot.bmp".
Shot shoot(ScriptRunner& runner, const std::string& body)
{
    Shot shot;
    // The screenshot commands come after the body, so the shot shows the screen as the body left
    // it; savescreenshot writes into the save folder that the load below reads.
    shot.run = runner.run(game(body + "\ngetscreenshot 640, 480\nsavescreenshot \"shot.bmp\""));
    EXPECT_EQ(shot.run.status, 0) << shot.run.err;
    shot.loaded = media::loadImageFile(runner.dir().path() + "save/shot.bmp", shot.picture);
    EXPECT_TRUE(shot.loaded);
    EXPECT_EQ(shot.picture.width, 640);
    EXPECT_EQ(shot.picture.height, 480);
    return shot;
}

// Makes a runner of its own for this one shot.
Shot shoot(const std::string& body)
{
    ScriptRunner runner;
    return shoot(runner, body);
}

// A two-cell sprite picture: cell 0 red, cell 1 green, 20 x 10 each.
const std::string TWO_CELLS = "\":c/2,100,0;>40,10,#ff0000#00ff00\"";

TEST(DrawCommands, CanvasIsShownOnlyByDraw)
{
    // The fill changes only the canvas: the screen keeps the blue
    // background until draw shows the canvas whole.
    Shot before = shoot("bg \"#0000ff\",1\ndrawfill 255,0,0");
    // Before draw the screen still shows the blue background, though the canvas is already red.
    EXPECT_EQ(before.at(5, 5), BLUE);
    Shot filled = shoot("bg \"#0000ff\",1\ndrawfill 255,0,0\ndraw");
    EXPECT_EQ(filled.at(5, 5), RED);
    EXPECT_EQ(filled.at(639, 479), RED);
    // drawclear turns the canvas black; in the last case drawbg then copies the green background
    // into it.
    Shot cleared = shoot("bg \"#0000ff\",1\ndrawfill 255,0,0\ndrawclear\ndraw");
    EXPECT_EQ(cleared.at(320, 240), BLACK);
    Shot background = shoot("bg \"#00ff00\",1\ndrawclear\ndrawbg\ndraw");
    EXPECT_EQ(background.at(320, 240), GREEN);
}

TEST(DrawCommands, AFlushAfterDrawRecomposesOnlyItsArea)
{
    // print 1 after draw recomposes only the sprite's 20 x 10 area at (100, 100), so the canvas's
    // red stays at (125, 105), just right of the sprite.
    Shot shot = shoot("bg \"#0000ff\",1\ndrawfill 255,0,0\ndraw\nlsp 1,\":c;>20,10,#00ff00\",100,100\nprint 1");
    EXPECT_EQ(shot.at(105, 105), GREEN);
    EXPECT_EQ(shot.at(5, 5), RED) << "the hand-made picture stays around the sprite";
    EXPECT_EQ(shot.at(125, 105), RED);
}

TEST(DrawCommands, TurnedAndScaledBackground)
{
    // A tenth of the 640 x 480 background, centred on (100, 100).
    Shot shot = shoot("bg \"#00ff00\",1\ndrawclear\ndrawbg2 100,100,10,10,0\ndraw");
    // A 64 x 48 box centred on (100, 100) spans x 68 to 131 and y 76 to 123, and every pixel in it
    // is green.
    EXPECT_EQ(shot.count(Rect{68, 76, 64, 48}, GREEN), 64 * 48);
    // These points lie a little outside that box, so the edge pixels themselves are not tested.
    EXPECT_EQ(shot.at(66, 100), BLACK);
    EXPECT_EQ(shot.at(134, 100), BLACK);
    EXPECT_EQ(shot.at(100, 74), BLACK);
    EXPECT_EQ(shot.at(320, 240), BLACK);
}

TEST(DrawCommands, SpritesInAnyCellAndOpacityKeepTheirOwnCell)
{
    ScriptRunner runner;
    Shot shot = shoot(runner, "lsph 1," + TWO_CELLS +
                                  ",0,0\ndrawclear\ndrawsp 1,1,256,50,60\ndrawsp 1,0,128,50,80\ndraw");
    // Cell 1, drawn fully opaque at (50, 60), fills all 20 x 10 pixels green and nothing beside
    // them.
    EXPECT_EQ(shot.count(Rect{50, 60, 20, 10}, GREEN), 200);
    EXPECT_EQ(shot.at(49, 60), BLACK);
    EXPECT_EQ(shot.at(70, 60), BLACK);
    // Half-opaque red over black: k = 255 x 128 >> 8 = 127, red = 255 x 127 >> 8.
    EXPECT_EQ(shot.at(60, 85), 0x7E0000u);
    // Drawing a chosen cell with drawsp leaves the sprite's own current cell as it was.
    EXPECT_EQ(shot.run.engine->layers.sprite_info[1].current_cell, 0);
}

TEST(DrawCommands, TransformedSprites)
{
    ScriptRunner runner;
    // drawsp2: twice as wide (40 x 10) around (100, 100); the place, scale
    // and turn stay with the sprite. drawsp3: a matrix of three times the
    // width around (300, 100), though the sprite was never scaled; a flat
    // matrix afterwards keeps the inverse.
    Shot shot = shoot(runner, "lsph 1," + TWO_CELLS + ",0,0\nlsph 2," + TWO_CELLS +
                                  ",0,0\ndrawclear\ndrawsp2 1,0,256,100,100,200,100,0\n"
                                  "drawsp3 2,1,256,300,100,3000,0,0,1000\n"
                                  "drawsp3 2,1,256,300,200,1000,2000,500,1000\ndraw");
    // Scale 200 on the 20-wide cell gives 40 x 10 centred on (100, 100), covering x 80 to 119 and
    // y 95 to 104, all red from cell 0.
    EXPECT_EQ(shot.count(Rect{80, 95, 40, 10}, RED), 400);
    EXPECT_EQ(shot.at(78, 100), BLACK);
    EXPECT_EQ(shot.at(121, 100), BLACK);
    // The 3000 entry makes the green cell 60 wide around (300, 100); the count leaves a pixel of
    // margin and takes the 58 x 8 inside.
    EXPECT_EQ(shot.count(Rect{271, 96, 58, 8}, GREEN), 58 * 8);
    EXPECT_EQ(shot.at(268, 100), BLACK);
    EXPECT_EQ(shot.at(332, 100), BLACK);
    const AnimationInfo& second = shot.run.engine->layers.sprite_info[1];
    EXPECT_EQ(second.pos.x, 100);
    EXPECT_EQ(second.scale_x, 200);
    const AnimationInfo& third = shot.run.engine->layers.sprite_info[2];
    EXPECT_EQ(third.mat[0][1], 2000) << "the matrix is kept";
    // The second matrix has determinant 1000 × 1000 − 2000 × 500 = 0, so the inverse stays that of
    // the first: 1000 × 1000 / 3000 = 333 in integer division.
    EXPECT_EQ(third.inv_mat[0][0], 333) << "the flat matrix left the inverse of the first";
    EXPECT_EQ(third.scale_x, 0) << "the sprite's own scale is untouched";
    EXPECT_EQ(third.current_cell, 0);
}

TEST(DrawCommands, TextLayerOnTheCanvas)
{
    ScriptRunner runner;
    // The click ends the wait at "@", so the script goes on to drawclear, drawtext and draw.
    runner.clickAt(2000);
    // The text waits with its glyphs on the text layer; after the click
    // only the text layer is drawn, on black, without the window's shade.
    Shot shot = shoot(runner, "bg \"#0000ff\",1\nsetwindow 20,20,20,2,24,24,0,0,0,1,0,\"#808080\",0,0,639,99\n"
                              "^HHHHHHHH@\ndrawclear\ndrawtext\ndraw");
    // The window's text area starts at (20, 20); more than 50 white pixels there show that glyphs
    // were drawn.
    EXPECT_GT(shot.count(Rect{20, 20, 300, 40}, 0xFFFFFF), 50);
    EXPECT_EQ(shot.count(Rect{0, 0, 640, 480}, BLUE), 0);
    // (600, 90) lies inside the window's grey shade rectangle, 0..639 by 0..99, yet is black, so
    // drawtext leaves the shade out.
    EXPECT_EQ(shot.at(600, 90), BLACK);
}

TEST(DrawCommands, BltCopiesAtOnceOrStretchesThroughTheCanvas)
{
    // The button picture: 100 red columns, then 100 green ones, 40 high.
    const std::string pictures = "bg \"#0000ff\",1\nbtndef \":c;>200,40,#ff0000#00ff00\"\n";
    ScriptRunner runner;
    Shot plain = shoot(runner, pictures + "blt 10,10,50,20,100,0,50,20");
    // The source starts at column 100, where the green half begins, so all 50 x 20 copied pixels
    // are green.
    EXPECT_EQ(plain.count(Rect{10, 10, 50, 20}, GREEN), 1000);
    EXPECT_EQ(plain.at(9, 10), BLUE);
    EXPECT_EQ(plain.at(60, 10), BLUE);
    EXPECT_EQ(plain.run.engine->compositor.accumulation_surface->at(20, 20) & RGB_MASK, BLUE)
        << "the same size goes past the canvas";

    // Twice the size; then mirrored: x = 399 reads column 1 (red), x = 300
    // column 100 (green).
    Shot stretched = shoot(runner, pictures + "blt 10,100,100,80,0,0,50,40\nblt 400,100,-200,40,0,0,200,40");
    // 50 x 40 of red columns stretched to 100 x 80 gives 8000 red pixels, ending before x = 110
    // and y = 180.
    EXPECT_EQ(stretched.count(Rect{10, 100, 100, 80}, RED), 8000);
    EXPECT_EQ(stretched.at(110, 100), BLUE);
    EXPECT_EQ(stretched.at(10, 180), BLUE);
    EXPECT_EQ(stretched.at(399, 120), RED);
    EXPECT_EQ(stretched.at(301, 120), RED);
    EXPECT_EQ(stretched.at(300, 120), GREEN);
    EXPECT_EQ(stretched.at(201, 120), GREEN);
    EXPECT_EQ(stretched.at(401, 120), BLUE);

    Shot nothing = shoot(runner, "bg \"#0000ff\",1\nblt 10,10,50,20,0,0,50,20\nbtndef \":c;>10,10,#ff0000\"\n"
                                 "blt 10,10,0,20,0,0,50,20");
    // Neither blt changes the screen: the first comes before this run's btndef, and the second has
    // width 0.
    EXPECT_EQ(nothing.at(20, 20), BLUE);
}

TEST(DrawCommands, ScreenBackIntoTheCanvasAndTheBackground)
{
    Shot copied = shoot("bg \"#0000ff\",1\ndrawfill 255,0,0\nofscopy\ndraw");
    // ofscopy copies the screen, still blue, over the red fill, so draw shows blue.
    EXPECT_EQ(copied.at(5, 5), BLUE);

    // The sprite becomes part of the background and stays when it goes.
    Shot kept = shoot("bg \"#0000ff\",1\nlsp 1,\":c;>20,10,#00ff00\",100,100\nprint 1\nbgcopy\ncsp 1\nprint 1");
    // bgcopy takes the sprite into the background, so its 200 green pixels remain after csp
    // removes it and print 1 recomposes, while bg_info keeps its name and TRANS_COPY.
    EXPECT_EQ(kept.count(Rect{100, 100, 20, 10}, GREEN), 200);
    EXPECT_EQ(kept.at(5, 5), BLUE);
    EXPECT_EQ(kept.run.engine->layers.bg_info.file_name, "#0000ff");
    EXPECT_EQ(kept.run.engine->layers.bg_info.trans_mode, AnimationInfo::TRANS_COPY);
}

TEST(Bars, WidthFollowsTheValue)
{
    ScriptRunner runner;
    // Each bar line gives the index, value, x, y, full width, height, full value and colour.
    Shot shot = shoot(runner, "bg black,1\n"
                              "bar 0,0,100,10,200,10,100,\"#ff0000\"\n"
                              "bar 1,50,100,30,200,10,100,\"#ff0000\"\n"
                              "bar 2,100,100,50,200,10,100,\"#ff0000\"\n"
                              "bar 3,30,100,70,200,10,100,\"#00ff00\"\n"
                              "bar 4,30,100,90,200,10,0,\"#ff0000\"\n"
                              "bar 100,30,100,90,200,10,100,\"#ff0000\"\n"
                              "print 1");
    EXPECT_EQ(shot.count(Rect{100, 10, 200, 10}, RED), 0) << "value 0: nothing";
    EXPECT_EQ(shot.count(Rect{100, 30, 200, 10}, RED), 100 * 10) << "half";
    EXPECT_EQ(shot.at(200, 35), BLACK);
    EXPECT_EQ(shot.count(Rect{100, 50, 200, 10}, RED), 200 * 10) << "full";
    EXPECT_EQ(shot.at(300, 55), BLACK);
    // 30 of 100 on a width of 200 gives 200 × 30 / 100 = 60 columns.
    EXPECT_EQ(shot.count(Rect{100, 70, 200, 10}, GREEN), 60 * 10) << "30 of 100 on 200";
    EXPECT_EQ(shot.count(Rect{100, 90, 200, 10}, RED), 0) << "a full value of 0 draws nothing";
    // Index 100 is reported on standard error, but the run goes on.
    EXPECT_NE(shot.run.err.find("index for bar out of range: expected 0..99, got 100"), std::string::npos);
    // What a saved game records of a bar.
    const AnimationInfo& bar = *shot.run.engine->layers.bar_info[3];
    EXPECT_EQ(bar.param, 30);
    EXPECT_EQ(bar.max_param, 100);
    EXPECT_EQ(bar.max_width, 200);
    // pos records the drawn width, 60, while max_width keeps the full 200.
    EXPECT_EQ(bar.pos, (Rect{100, 70, 60, 10}));
    EXPECT_EQ(bar.fill_color, (Rgb{0, 0xFF, 0}));

    Shot cleared = shoot(runner, "bg black,1\nbar 2,100,100,50,200,10,100,\"#ff0000\"\nprint 1\nbarclear\nprint 1");
    EXPECT_EQ(cleared.count(Rect{100, 50, 200, 10}, RED), 0);
    // barclear empties every slot.
    for (const auto& slot : cleared.run.engine->layers.bar_info) EXPECT_FALSE(slot);
}

TEST(Numbers, NumberDisplayShowsTheNumberInItsColour)
{
    ScriptRunner runner;
    Shot shot = shoot(runner, "bg black,1\nprnum 5,7,100,100,24,24,\"#00ff00\"\nprint 1");
    const AnimationInfo& display = *shot.run.engine->layers.prnum_info[5];
    // The value 7 is right-aligned in three columns, padded with spaces.
    EXPECT_EQ(display.file_name, "  7") << "three columns";
    EXPECT_EQ(display.param, 7);
    EXPECT_EQ(display.font_size_x, 24);
    // The glyph's solid strokes in the colour, all of it inside the record.
    EXPECT_GT(shot.count(display.pos, GREEN), 10);
    EXPECT_GE(display.pos.h, 24);
    int lit = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) lit += shot.at(x, y) != BLACK;
    // Every lit pixel on the screen lies in the display's recorded rectangle: the screen's lit
    // count equals the rectangle's area minus its black pixels.
    EXPECT_EQ(lit, display.pos.w * display.pos.h - shot.count(display.pos, BLACK));

    Shot cleared = shoot(runner, "bg black,1\nprnum 5,7,100,100,24,24,\"#00ff00\"\nprint 1\nprnumclear\nprint 1");
    EXPECT_EQ(cleared.count(Rect{0, 0, 640, 480}, GREEN), 0);
}

TEST(TextSprites, LogspIsAsLargeAsTheTextAreaWithACellPerColour)
{
    ScriptRunner runner;
    Shot shot = shoot(runner, "bg black,1\nsetwindow 20,20,10,2,24,24,2,4,0,1,0,\"#808080\",0,0,639,99\n"
                              "logsp 1,\"HH\",100,200,\"#ff0000\",\"#00ff00\"\n"
                              "logsp2 2,\"HH\",100,300,20,20,2,0\nlogsp2utf 3,\"HH\",100,400,20,20,2,0\nprint 1");
    const auto& sprites = shot.run.engine->layers.sprite_info;
    // The window's area: (24 + 2) x 10 by (24 + 4) x 2.
    EXPECT_EQ(sprites[1].pos.w, 260);
    EXPECT_EQ(sprites[1].pos.h, 56);
    // Two colour arguments give two cells; the red first cell is shown, and no green appears.
    EXPECT_EQ(sprites[1].num_of_cells, 2);
    EXPECT_EQ(sprites[1].font_size_x, 24);
    EXPECT_GT(shot.count(Rect{100, 200, 260, 56}, RED), 30);
    EXPECT_EQ(shot.count(Rect{100, 200, 260, 56}, GREEN), 0);
    // For the same 20, 20, 2 arguments, logsp2 records a pitch of 22 and logsp2utf records 2.
    EXPECT_EQ(sprites[2].font_pitch, 22);
    EXPECT_EQ(sprites[3].font_pitch, 2);
    EXPECT_EQ(sprites[3].file_name.substr(0, 1), "^");
    EXPECT_GT(shot.count(Rect{100, 300, 260, 56}, 0xFFFFFF), 30) << "white without colours";
}

TEST(TextSprites, StrspIsAsLargeAsItsColumnsAndRows)
{
    // strsp marks nothing: the sprite shows when its area is next
    // recomposed, here by the new background.
    Shot shot = shoot("strsp 4,\"HH\",100,300,5,2,20,20,2,4,0,0,\"#0000ff\"\nbg black,1");
    const AnimationInfo& sprite = shot.run.engine->layers.sprite_info[4];
    // 5 columns of 20 + 2 make 110, and 2 rows of 20 + 4 make 48.
    EXPECT_EQ(sprite.pos, (Rect{100, 300, 110, 48}));
    EXPECT_GT(shot.count(Rect{100, 300, 110, 48}, BLUE), 30);
    // No blue appears above y = 300, so the sprite stays inside its own area.
    EXPECT_EQ(shot.count(Rect{0, 0, 640, 300}, BLUE), 0);
}

TEST(Screenshots, ScaledSizesAndTheSizesThatAreRefused)
{
    ScriptRunner runner;
    // The upper-case extension in small.BMP is accepted.
    ScriptRun run = runner.run(game("bg \"#00ff00\",1\ngetscreenshot 64,48\nsavescreenshot \"small.BMP\"\n"
                                    "getscreenshot 0,-5\nsavescreenshot2 \"tiny.bmp\"\n"
                                    "getscreenshot 100000,100000\nsavescreenshot \"still.bmp\"\n"
                                    "deletescreenshot\nsavescreenshot \"none.bmp\""));
    ASSERT_EQ(run.status, 0) << run.err;
    media::ImagePixels small, tiny, still;
    ASSERT_TRUE(media::loadImageFile(runner.dir().path() + "save/small.BMP", small));
    EXPECT_EQ(small.width, 64);
    EXPECT_EQ(small.height, 48);
    for (uint32_t p : small.pixels) EXPECT_EQ(p & RGB_MASK, GREEN);
    ASSERT_TRUE(media::loadImageFile(runner.dir().path() + "save/tiny.bmp", tiny));
    // Sizes below 1 give a 1 x 1 shot.
    EXPECT_EQ(tiny.width, 1);
    EXPECT_EQ(tiny.height, 1);
    // Refused before anything was allocated: the 1 x 1 shot stays.
    EXPECT_NE(run.err.find("getscreenshot: 100000 x 100000 is too large for a screenshot; none taken.\n"),
              std::string::npos);
    ASSERT_TRUE(media::loadImageFile(runner.dir().path() + "save/still.bmp", still));
    EXPECT_EQ(still.width, 1);
    // After deletescreenshot there is no shot, so savescreenshot writes no file.
    EXPECT_FALSE(std::ifstream(runner.dir().path() + "save/none.bmp").good());
}

TEST(Screenshots, NamesThatLeaveTheSaveFolderOrAreNotBitmapsAreRefused)
{
    ScriptRunner runner;
    runner.dir().makeDir("save/shots");
    // Of the six names, only the last one, inside save/shots, may be written.
    ScriptRun run = runner.run(game("getscreenshot 8,8\n"
                                    "savescreenshot \"../out.bmp\"\n"
                                    "savescreenshot \"shots\\..\\..\\out.bmp\"\n"
                                    "savescreenshot \"" + runner.dir().path() + "abs.bmp\"\n"
                                    "savescreenshot \"C:\\out.bmp\"\n"
                                    "savescreenshot \"shot.png\"\n"
                                    "savescreenshot \"shots\\in.bmp\""));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(std::ifstream(runner.dir().path() + "out.bmp").good());
    EXPECT_FALSE(std::ifstream(runner.dir().path() + "abs.bmp").good());
    EXPECT_NE(run.err.find("savescreenshot: [../out.bmp] is not a file in the save folder; nothing written.\n"),
              std::string::npos);
    EXPECT_NE(run.err.find("savescreenshot: [C:\\out.bmp] is not a file in the save folder"), std::string::npos);
    EXPECT_NE(run.err.find("savescreenshot: png files are not supported.\n"), std::string::npos);
    // Five refusals of one line each: the four names outside the save folder and the png.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 5) << run.err;
    EXPECT_TRUE(std::ifstream(runner.dir().path() + "save/shots/in.bmp").good()) << "a backslash separates folders";
}

}  // namespace
