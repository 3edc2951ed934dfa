// Presenting through the window, headless: what the renderer shows after a
// flush, at the window's own size and scaled, and the mapping of window
// positions back to logical pixels.

#include "ScriptRunner.h"

#include "media/MediaWindow.h"

namespace {

const char* const GAME = "*define\ngame\n*start\nend\n";

uint32_t shownAt(const media::ImagePixels& shown, int x, int y)
{
    return shown.pixels[size_t(y) * shown.width + x] & RGB_MASK;
}

TEST(Present, FlushShowsTheComposedScreenAtAnyWindowSize)
{
    ScriptRunner runner;
    ScriptRun run = runner.run(GAME);
    ASSERT_EQ(run.status, 0) << run.err;
    TavrelLabel& engine = *run.engine;
    ASSERT_TRUE(engine.window);
    ASSERT_TRUE(engine.compositor.accumulation_surface);
    EXPECT_EQ(engine.compositor.accumulation_surface->width(), 640);
    EXPECT_EQ(engine.compositor.accumulation_surface->height(), 480);

    engine.layers.bg_info.fill(0x10, 0x20, 0x30, 0xFF);
    engine.compositor.dirty_rect.fill(640, 480);
    engine.flush(REFRESH_BASE);
    media::ImagePixels shown;
    ASSERT_TRUE(engine.window->readScreen(shown));
    ASSERT_EQ(shown.width, 640);
    EXPECT_EQ(shownAt(shown, 0, 0), 0x102030u);
    EXPECT_EQ(shownAt(shown, 639, 479), 0x102030u);

    // Only the dirty area reaches the window.
    engine.layers.bg_info.fill(0xFF, 0, 0, 0xFF);
    Rect area{100, 50, 20, 10};
    engine.flush(REFRESH_BASE, &area);
    ASSERT_TRUE(engine.window->readScreen(shown));
    EXPECT_EQ(shownAt(shown, 100, 50), 0xFF0000u);
    EXPECT_EQ(shownAt(shown, 119, 59), 0xFF0000u);
    EXPECT_EQ(shownAt(shown, 120, 59), 0x102030u);
    EXPECT_EQ(shownAt(shown, 99, 50), 0x102030u);

    // Scaled twice over, and into a window of another shape: the same
    // logical picture, with its aspect kept.
    for (auto size : {std::pair<int, int>{1280, 960}, std::pair<int, int>{1000, 400}}) {
        engine.window->resize(size.first, size.second);
        engine.window->present();
        ASSERT_TRUE(engine.window->readScreen(shown));
        EXPECT_EQ(shownAt(shown, 110, 55), 0xFF0000u) << size.first;
        EXPECT_EQ(shownAt(shown, 300, 300), 0x102030u) << size.first;
    }
}

TEST(Present, WindowPositionsMapToLogicalPixels)
{
    ScriptRunner runner;
    ScriptRun run = runner.run(GAME);
    ASSERT_EQ(run.status, 0) << run.err;
    media::MediaWindow& window = *run.engine->window;

    struct Case {
        int window_w, window_h;
        int x, y;
        int logical_x, logical_y;
    } cases[] = {
        {640, 480, 100, 50, 100, 50},
        {1280, 960, 201, 101, 100, 50},   // twice the size
        {1280, 960, 1279, 959, 639, 479},
        {1280, 480, 330, 10, 10, 10},     // bars of 320 at the sides
        {1280, 480, 100, 10, 0, 10},      // in the bar: the nearest edge
        {640, 960, 320, 240, 320, 0},     // bars of 240 above and below
        {640, 960, 320, 480, 320, 240},
    };
    for (const Case& c : cases) {
        window.resize(c.window_w, c.window_h);
        int x = c.x, y = c.y;
        window.toLogical(x, y);
        EXPECT_EQ(x, c.logical_x) << c.window_w << "x" << c.window_h << " at " << c.x << "," << c.y;
        EXPECT_EQ(y, c.logical_y) << c.window_w << "x" << c.window_h << " at " << c.x << "," << c.y;
    }
}

TEST(Present, MenuFullAndMenuWindowSwitchOnceAndIsfullReports)
{
    ScriptRunner runner;
    ScriptRun run = runner.run(
        "*define\ngame\n*start\nisfull %1\nmenu_full\nmenu_full\nisfull %2\nmenu_window\nmenu_window\nisfull %3\n"
        "say %1, %2, %3\nend\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.lines(), std::vector<std::string>({"\"0\", \"1\", \"0\""})) << run.err;
    EXPECT_EQ(run.engine->window->fullscreenSwitches(), 2);
}

}  // namespace
