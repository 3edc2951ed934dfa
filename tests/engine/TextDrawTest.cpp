// Drawing text without the event loop: whole strings onto a surface (as
// string sprites use it), a page redrawn from its log, the text layer
// cleared for a new page, and glyphs drawn again after the type changed.

#include "ScriptRunner.h"

#include "archive/DirPaths.h"
#include "font/FontsStruct.h"
#include "graphics/Surface.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Pixels of the surface that text touched (anything but the fill).
Rect inkBounds(const SurfaceView& surface, uint32_t fill)
{
    int x0 = surface.width_px, y0 = surface.height_px, x1 = -1, y1 = -1;
    for (int y = 0; y < surface.height_px; ++y)
        for (int x = 0; x < surface.width_px; ++x)
            if ((surface.at(x, y) & RGB_MASK) != fill) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    return x1 < 0 ? Rect{} : Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// An engine drawing with DejaVu Sans as its only face, outside any game.
class TextDrawOnAFace : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitialiseFontSystem(&paths_);
        Fonts.system_fallback = false;
        MapFont(0, "DejaVuSans.ttf");
    }
    void TearDown() override
    {
        Fonts.clearFaces();
        Fonts.system_fallback = true;
    }

private:
    DirPaths paths_{"/usr/share/fonts/truetype/dejavu/"};
};

std::vector<uint32_t> layerPixels(const SurfaceView& layer)
{
    return std::vector<uint32_t>(layer.pixels, layer.pixels + layer.pitch_px * layer.height_px);
}

TEST_F(TextDrawOnAFace, StringLandsInsideTheRectangleItReports)
{
    TavrelLabel engine;
    engine.resetPictureLayers();
    engine.resetTextDisplay();
    Fontinfo info;
    info.area_width = 300;
    info.area_height = 200;
    info.accepts_newlines = true;
    auto image = ImageBuffer::create(320, 240);
    ASSERT_TRUE(image);
    const uint32_t fill = 0x203040;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) image->at(x, y) = 0xFF000000u | fill;

    Rect area;
    engine.drawString("  ^Two\\lines", Rgb{0xFF, 0xFF, 0}, &info, false, image->view(), &area, nullptr);
    const Rect ink = inkBounds(image->view(), fill);
    ASSERT_GT(ink.w, 0);
    EXPECT_GE(ink.x, area.x);
    EXPECT_GE(ink.y, area.y);
    EXPECT_LE(ink.x + ink.w, area.x + area.w);
    EXPECT_LE(ink.y + ink.h, area.y + area.h);
    EXPECT_GT(ink.h, info.line_space()) << "the backslash started a second line";
    EXPECT_EQ(info.text_color, (Rgb{0xFF, 0xFF, 0xFF})) << "the colour is put back";
    bool yellow = false;
    const SurfaceView view = image->view();
    for (int y = ink.y; y < ink.y + ink.h && !yellow; ++y)
        for (int x = ink.x; x < ink.x + ink.w; ++x)
            // Full coverage reaches the colour to within the blend's rounding.
            if (((view.at(x, y) >> 16) & 0xFF) >= 0xF0 && ((view.at(x, y) >> 8) & 0xFF) >= 0xF0 &&
                (view.at(x, y) & 0xFF) < 0x10)
                yellow = true;
    EXPECT_TRUE(yellow);
}

TEST(TextDraw, PageRedrawnFromItsLogMatchesWhatWasDrawn)
{
    ScriptRunner runner;
    runner.dir().write("game/default.ttf", readFile("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"));
    runner.setTimeLimit(1500);
    ScriptRun run = runner.run("*define\ngame\n*start\n^!s0Some ~b~bold~b~ and ~=32~large~=~ text,\n"
                               "^on two lines.@\nend\n");
    ASSERT_TRUE(run.timed_out) << run.err;
    TavrelLabel& engine = *run.engine;
    const SurfaceView layer = engine.layers.text_info.imageView();
    ASSERT_FALSE(layer.empty());
    const std::vector<uint32_t> drawn = layerPixels(layer);
    EXPECT_GT(inkBounds(layer, 0).h, engine.text_display.sentence_font.line_space()) << "two lines were drawn";
    engine.restoreTextBuffer();
    EXPECT_TRUE(drawn == layerPixels(layer));
}

// Text with shadows running off every edge of the screen-size layer: the
// page clear leaves none of it.
TEST_F(TextDrawOnAFace, PageClearLeavesTheTextLayerEmptyWhereverGlyphsFell)
{
    TavrelLabel engine;
    engine.resetPictureLayers();
    engine.resetTextDisplay();
    const SurfaceView layer = engine.layers.text_info.imageView();
    ASSERT_FALSE(layer.empty());
    const std::vector<uint32_t> empty(layerPixels(layer).size(), 0);
    struct Place { int x, y; };
    const Place places[] = {{-12, 40}, {layer.width_px - 30, 40}, {200, -10}, {200, layer.height_px - 12},
                            {-8, -8}, {100, 100}};
    for (int page = 0; page < 2; ++page) {
        for (const Place& at : places) {
            Fontinfo info;
            info.top_x = at.x;
            info.top_y = at.y;
            info.area_width = 400;
            info.area_height = 200;
            info.shadow = true;
            const std::string text = "Wide WAVES";
            const char* end = text.data() + text.size();
            for (const char* p = text.data(); p < end;) {
                const int n = engine.drawChar(p, end, &info, false, false, SurfaceView(), &engine.layers.text_info);
                ASSERT_GT(n, 0);
                p += n;
            }
        }
        ASSERT_NE(layerPixels(layer), empty) << "page " << page << " drew nothing";
        engine.clearTextLayer();
        EXPECT_EQ(layerPixels(layer), empty) << "page " << page;
    }
}

// Pages typed across changes of size, face (bold has its own file) and
// rendering switches, by an engine whose faces keep their glyphs and by
// one whose faces render every glyph anew: a glyph served from before a
// change would show.
TEST(TextDraw, GlyphsDrawnAfterTheTypeChangedAreThoseOfTheNewType)
{
    const std::string page = "^!s0Rag ~=40~Rag~=~ ~b~Rag~b~ ~=40~~b~Rag~b~~=~";
    auto layerAfter = [&](const std::string& start, int page_turns, bool keep_glyphs) {
        ScriptRunner runner;
        runner.dir().write("game/default.ttf", readFile("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"));
        runner.dir().write("game/face2.ttf", readFile("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"));
        runner.setTimeLimit(3000);
        for (int turn = 1; turn <= page_turns; ++turn) runner.clickAt(uint32_t(turn) * 500);
        if (!keep_glyphs)
            runner.afterStart([](TavrelLabel&) {
                for (int style : {0, 2}) Fonts.font(style)->setGlyphCacheBudget(0);
            });
        ScriptRun run = runner.run("*define\ngame\n*start\n" + start + "@\nend\n");
        EXPECT_TRUE(run.timed_out) << run.err;
        return layerPixels(run.engine->layers.text_info.imageView());
    };
    const std::string changes = "k_rendering none,integer\n" + page + "\\\n" + "k_rendering full,integer\n" +
                                page + "\\\n" + "k_rendering light,float\n" + page + "\\\n" +
                                "k_rendering full,integer\n" + page;
    const std::vector<uint32_t> kept = layerAfter(changes, 3, true);
    ASSERT_FALSE(kept.empty());
    EXPECT_TRUE(kept == layerAfter(changes, 3, false));
    EXPECT_FALSE(kept == layerAfter("k_rendering none,integer\n" + page, 0, true)) << "the switches change the glyphs";
}

}  // namespace
