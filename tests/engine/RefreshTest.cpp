// Screen composition of the picture layers, headless: the engine's layers
// are set in C++ and composed into accumulation_surface, whose pixels are
// read at chosen points. Also the dirty-area flush, the screen effects, the
// text window shading, the sprite-visibility refresh and the timed
// animation of the layers.

#include "engine/SmallScreen.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

constexpr uint32_t RED = 0xFF0000, GREEN = 0x00FF00, BLUE = 0x0000FF, WHITE = 0xFFFFFF, GREY = 0x808080;
constexpr uint32_t YELLOW = 0xFFFF00, CYAN = 0x00FFFF, MAGENTA = 0xFF00FF;

// A small headless engine: no window, only the work surfaces and layers.
class Scene : public ::testing::Test {
protected:
    void SetUp() override { engine_ = makeSmallScreenEngine(); }

    TavrelLabel& e() { return *engine_; }

    // Gives a record an opaque image of `cells` cells of w x h at (x, y),
    // cell k filled with colours[k], and shows it.
    static void place(AnimationInfo& anim, Rect r, std::initializer_list<uint32_t> colours)
    {
        anim.image_name = "test";
        anim.num_of_cells = int(colours.size());
        anim.allocImage(r.w * anim.num_of_cells, r.h);
        int k = 0;
        for (uint32_t colour : colours) {
            for (int y = 0; y < r.h; ++y)
                for (int x = 0; x < r.w; ++x) anim.image_surface->at(k * r.w + x, y) = ALPHA_MASK | colour;
            ++k;
        }
        anim.pos.x = r.x;
        anim.pos.y = r.y;
        anim.visible = true;
        anim.update_showing();
    }

    void background(uint32_t colour) { paintBackground(e(), colour); }

    void composeAll(int mode = REFRESH_BASE)
    {
        e().refreshSurface(e().compositor.accumulation_surface->view(), nullptr, mode);
    }

    uint32_t at(int x, int y) { return composedAt(e(), x, y); }

    std::unique_ptr<TavrelLabel> engine_;
};

struct Probe {
    int x, y;
    uint32_t colour;
    const char* why;
};

void expectProbes(const std::function<uint32_t(int, int)>& read, std::initializer_list<Probe> probes)
{
    for (const Probe& p : probes) EXPECT_EQ(read(p.x, p.y), p.colour) << p.why << " at " << p.x << "," << p.y;
}

TEST_F(Scene, LayersComposeBottomToTop)
{
    background(GREY);
    e().settings.humanz = 499;
    place(e().layers.sprite_info[600], {0, 0, 20, 20}, {RED});      // behind the characters
    place(e().layers.tachi_info[1], {10, 0, 20, 20}, {GREEN});      // centre character
    place(e().layers.sprite_info[499], {20, 0, 20, 20}, {BLUE});    // in front (z itself)
    place(e().layers.sprite2_info[3], {40, 30, 10, 10}, {YELLOW});  // affine: centred on its pos
    e().layers.sprite2_info[3].scale_x = e().layers.sprite2_info[3].scale_y = 100;
    e().layers.sprite2_info[3].calcAffineMatrix();
    place(e().layers.sprite_info[0], {33, 28, 4, 4}, {CYAN});
    e().layers.bar_info[0] = std::make_unique<AnimationInfo>();
    place(*e().layers.bar_info[0], {35, 30, 4, 4}, {MAGENTA});
    auto button_image = std::make_shared<AnimationInfo>();
    place(*button_image, {0, 40, 8, 8}, {WHITE});
    e().buttons.button_map[1].anim[0] = button_image;
    e().buttons.button_map[1].show_flag = 1;

    composeAll();
    expectProbes([this](int x, int y) { return at(x, y); },
                 {{5, 5, RED, "sprite above humanz alone"},
                  {15, 5, GREEN, "character over the rear sprite"},
                  {25, 5, BLUE, "front sprite over the character"},
                  {50, 10, GREY, "background"},
                  {40, 34, YELLOW, "second table"},
                  {34, 29, CYAN, "sprite 0"},
                  {35, 29, YELLOW, "second table over sprite 0"},
                  {36, 31, MAGENTA, "bar above the second table"},
                  {3, 43, WHITE, "button on top"}});

    // A hidden set and a button without a shown state draw nothing.
    e().layers.all_sprite_hide_flag = true;
    e().buttons.button_map[1].show_flag = 0;
    composeAll();
    expectProbes([this](int x, int y) { return at(x, y); },
                 {{5, 5, GREY, "hidden rear sprite"}, {25, 5, GREEN, "hidden front sprite"}, {3, 43, GREY, "button off"}});
}

// What an opaque picture covers is left out of the composition; once its
// pixels change (a hole is made in it), the next composition draws what is
// below the hole again.
TEST_F(Scene, AHoleMadeInACoveringPictureShowsWhatIsBelow)
{
    background(GREY);
    e().settings.humanz = 499;
    place(e().layers.sprite_info[600], {0, 0, 30, 30}, {BLUE});  // behind the character
    place(e().layers.tachi_info[1], {5, 5, 20, 20}, {GREEN});
    place(e().layers.sprite_info[0], {10, 10, 10, 10}, {RED});
    composeAll();
    expectProbes([this](int x, int y) { return at(x, y); },
                 {{2, 2, BLUE, "rear sprite"}, {7, 7, GREEN, "character"}, {12, 12, RED, "front sprite"}});

    e().layers.sprite_info[0].image_surface->at(2, 2) = 0;  // transparent
    e().layers.tachi_info[1].image_surface->at(7, 7) = 0;
    composeAll();
    expectProbes([this](int x, int y) { return at(x, y); },
                 {{12, 12, BLUE, "through both holes"}, {13, 13, RED, "front sprite"}, {7, 7, GREEN, "character"}});
}

// Parts that draw above the picture join the composition as overlay
// layers: drawn after the buttons, in the order added, within the clip.
TEST_F(Scene, OverlayLayersDrawAboveButtonsWithinTheClip)
{
    background(GREY);
    auto button_image = std::make_shared<AnimationInfo>();
    place(*button_image, {0, 40, 8, 8}, {WHITE});
    e().buttons.button_map[1].anim[0] = button_image;
    e().buttons.button_map[1].show_flag = 1;
    std::vector<Rect> clips;
    auto fill = [&clips](uint32_t colour, Rect box) {
        return [&clips, colour, box](const SurfaceView& surface, const Rect& clip, int) {
            clips.push_back(clip);
            for (int y = std::max(box.y, clip.y); y < std::min(box.y + box.h, clip.y + clip.h); ++y)
                for (int x = std::max(box.x, clip.x); x < std::min(box.x + box.w, clip.x + clip.w); ++x)
                    surface.row(y)[x] = ALPHA_MASK | colour;
        };
    };
    composeAll();
    e().compositor.overlay_layers.push_back(fill(RED, {0, 40, 8, 8}));
    e().compositor.overlay_layers.push_back(fill(BLUE, {2, 40, 1, 8}));

    const Rect clip{0, 40, 6, 8};
    e().refreshSurface(e().compositor.accumulation_surface->view(), &clip, REFRESH_BASE);
    expectProbes([this](int x, int y) { return at(x, y); },
                 {{1, 43, RED, "the overlay covers the button"},
                  {2, 43, BLUE, "the later overlay is on top"},
                  {5, 43, RED, "the overlay up to the clip's edge"},
                  {7, 43, WHITE, "outside the clip the earlier picture stays"},
                  {20, 43, GREY, "background"}});
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0].x, 0);
    EXPECT_EQ(clips[0].w, 6) << "each overlay receives the composition's clip";
}

TEST_F(Scene, HumanzAndHumanOrderDecideWhatIsInFront)
{
    background(GREY);
    place(e().layers.tachi_info[0], {0, 0, 30, 10}, {RED});
    place(e().layers.tachi_info[1], {10, 0, 30, 10}, {GREEN});
    place(e().layers.tachi_info[2], {20, 0, 30, 10}, {BLUE});
    place(e().layers.sprite_info[500], {0, 20, 10, 10}, {CYAN});

    composeAll();
    // Entry 0 ends on top: left over centre over right.
    EXPECT_EQ(at(25, 5), RED);
    EXPECT_EQ(at(35, 5), GREEN);

    // "rl": right on top of left, the centre nowhere.
    e().layers.human_order[0] = 2;
    e().layers.human_order[1] = 0;
    e().layers.human_order[2] = -1;
    composeAll();
    EXPECT_EQ(at(25, 5), BLUE);
    EXPECT_EQ(at(15, 5), RED);
    EXPECT_EQ(at(5, 5), RED);

    // Sprite 500 lies behind the characters with humanz 499, in front with 500.
    place(e().layers.tachi_info[0], {0, 20, 10, 10}, {RED});
    e().settings.humanz = 499;
    composeAll();
    EXPECT_EQ(at(5, 25), RED);
    e().settings.humanz = 500;
    composeAll();
    EXPECT_EQ(at(5, 25), CYAN);
    // A humanz far outside the table stays inside it.
    e().settings.humanz = 1 << 30;
    composeAll();
    EXPECT_EQ(at(5, 25), CYAN);
    e().settings.humanz = -50;
    composeAll();
    EXPECT_EQ(at(5, 25), RED);
}

TEST_F(Scene, WindowbackPutsSecondTableAndTextWindowBelowFrontSprites)
{
    background(WHITE);
    e().text_display.sentence_font.window_color = Rgb{0x80, 0x80, 0x80};
    e().layers.sentence_font_info.pos = Rect{0, 0, 32, 48};
    place(e().layers.sprite_info[5], {0, 0, 10, 10}, {BLUE});
    place(e().layers.sprite2_info[0], {10, 10, 10, 10}, {RED});  // affine: covers 5..14
    e().layers.sprite2_info[0].scale_x = e().layers.sprite2_info[0].scale_y = 100;
    e().layers.sprite2_info[0].calcAffineMatrix();
    const int mode = REFRESH_BASE | REFRESH_WINDOW;

    composeAll(mode);
    EXPECT_EQ(at(2, 2), 0x00007F) << "the shaded window lies over the front sprite";
    EXPECT_EQ(at(6, 6), 0x7F0000) << "the second table lies over the front sprite, then is shaded";
    EXPECT_EQ(at(40, 40), WHITE) << "outside the main window nothing is shaded";

    e().settings.windowback = true;
    composeAll(mode);
    EXPECT_EQ(at(6, 6), BLUE) << "with windowback the front sprite covers both";
    EXPECT_EQ(at(9, 9), BLUE);
    EXPECT_EQ(at(11, 11), 0x7F0000);
    EXPECT_EQ(at(20, 20), 0x7F7F7F);

    // Another current window shades the whole screen.
    e().text_display.current_font_is_sentence = false;
    composeAll(mode);
    EXPECT_EQ(at(40, 40), 0x7F7F7F);
}

TEST_F(Scene, ImageWindowDrawsItsPictureInsteadOfShading)
{
    background(WHITE);
    e().text_display.sentence_font.window_is_color = false;
    place(e().layers.sentence_font_info, {8, 8, 4, 4}, {BLUE});
    e().layers.sentence_font_info.visible = false;  // the window's own record flag does not matter
    e().layers.sentence_font_info.update_showing();
    composeAll(REFRESH_BASE | REFRESH_WINDOW);
    EXPECT_EQ(at(9, 9), BLUE);
    EXPECT_EQ(at(20, 20), WHITE) << "no shading around an image window";
    composeAll(REFRESH_BASE);
    EXPECT_EQ(at(9, 9), WHITE);
}

TEST_F(Scene, WindowErasedViewLeavesOutSpritesZeroToNineAndBars)
{
    background(GREY);
    e().settings.humanz = 3;
    place(e().layers.sprite_info[2], {0, 0, 8, 8}, {RED});
    place(e().layers.sprite_info[12], {10, 0, 8, 8}, {GREEN});
    place(e().layers.sprite_info[9], {20, 0, 8, 8}, {BLUE});
    place(e().layers.tachi_info[0], {40, 0, 8, 8}, {YELLOW});
    e().layers.bar_info[7] = std::make_unique<AnimationInfo>();
    place(*e().layers.bar_info[7], {30, 0, 8, 8}, {CYAN});

    composeAll(REFRESH_BASE | REFRESH_WINDOW_ERASED);
    EXPECT_EQ(at(1, 1), GREY) << "sprite 2 is left out";
    EXPECT_EQ(at(11, 1), GREEN) << "sprite 12 stays";
    // z counts as 9: sprite 9 is among the left-out front sprites; the
    // characters are drawn.
    EXPECT_EQ(at(21, 1), GREY);
    EXPECT_EQ(at(41, 1), YELLOW);
    EXPECT_EQ(at(31, 1), GREY) << "bars are left out";

    composeAll(REFRESH_BASE);
    EXPECT_EQ(at(1, 1), RED);
    EXPECT_EQ(at(21, 1), BLUE);
    EXPECT_EQ(at(31, 1), CYAN);
}

TEST_F(Scene, TextLayerCursorAndModeZero)
{
    background(GREY);
    e().layers.text_info.image_surface->at(4, 4) = ALPHA_MASK | GREEN;
    place(e().layers.cursor_info[0], {1, 2, 2, 2}, {RED});
    e().layers.cursor_info[0].is_absolute = false;
    e().layers.text_pen_x = 10;
    e().layers.text_pen_y = 20;
    e().waits.text_wait_state = 1;

    e().layers.text_info.trans = 0;  // the text layer is always drawn opaque
    composeAll(REFRESH_BASE);
    EXPECT_EQ(at(4, 4), GREY) << "the text layer needs its flag";
    composeAll(REFRESH_BASE | REFRESH_TEXT | REFRESH_CURSOR);
    EXPECT_EQ(at(4, 4), GREEN);
    EXPECT_EQ(at(11, 22), RED) << "cursor drawn relative to the text position";
    EXPECT_EQ(at(1, 2), GREY);

    // A text subroutine draws its own cursor; the page cursor is not the click cursor.
    e().interp.textgosub_label = "tg";
    composeAll(REFRESH_BASE | REFRESH_CURSOR);
    EXPECT_EQ(at(11, 22), GREY);
    e().interp.textgosub_label.clear();
    e().waits.text_wait_state = 2;
    composeAll(REFRESH_BASE | REFRESH_CURSOR);
    EXPECT_EQ(at(11, 22), GREY);

    // Mode 0 composes nothing.
    background(WHITE);
    composeAll(0);
    EXPECT_EQ(at(30, 30), GREY);
}

// Expected colour of c under the effects, from the channel formulas.
uint32_t luminanceOf(uint32_t c)
{
    const uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return ((r + b) * 85 + g * 86) >> 8;
}

uint32_t tinted(uint32_t level, Rgb tint)
{
    return ((level * tint.r >> 8) << 16) | ((level * tint.g >> 8) << 8) | (level * tint.b >> 8);
}

TEST_F(Scene, NegaAndMonocroApplyInTheirOrder)
{
    const uint32_t colour = 0x20A040;
    const Rgb tint{0xFF, 0xC0, 0x80};
    background(colour);
    e().layers.monocro_color = tint;
    e().layers.monocro_color_lut = makeMonochromeTable(tint);

    struct Case {
        int nega;
        bool monocro;
        uint32_t expected;
    } cases[] = {
        {1, false, colour ^ RGB_MASK},
        {0, true, tinted(luminanceOf(colour), tint)},
        {1, true, tinted(luminanceOf(colour ^ RGB_MASK), tint)},
        {2, true, tinted(luminanceOf(colour), tint) ^ RGB_MASK},
        {0, false, colour},
    };
    for (const Case& c : cases) {
        e().layers.nega_mode = c.nega;
        e().layers.monocro_flag = c.monocro;
        composeAll();
        EXPECT_EQ(at(10, 10), c.expected) << "nega " << c.nega << " monocro " << c.monocro;
    }
    // The effects cover the sprites of the first table but lie under bars.
    e().layers.nega_mode = 1;
    e().layers.monocro_flag = false;
    place(e().layers.sprite_info[0], {0, 0, 4, 4}, {RED});
    e().layers.bar_info[0] = std::make_unique<AnimationInfo>();
    place(*e().layers.bar_info[0], {10, 0, 4, 4}, {RED});
    composeAll();
    EXPECT_EQ(at(1, 1), CYAN);
    EXPECT_EQ(at(11, 1), RED);
}

TEST_F(Scene, FlushRepaintsExactlyTheDirtyAreas)
{
    background(GREY);
    e().flush(REFRESH_BASE);  // the reset marked the whole screen
    EXPECT_EQ(at(0, 0), GREY);
    EXPECT_EQ(at(63, 47), GREY);
    EXPECT_EQ(e().compositor.dirty_rect.count, 0);

    // The model changes everywhere, but only the marked areas are shown.
    background(WHITE);
    Rect first{2, 2, 4, 4}, second{50, 40, 4, 4};
    e().compositor.dirty_rect.add(first);
    e().flush(REFRESH_BASE, &second);
    EXPECT_EQ(at(2, 2), WHITE);
    EXPECT_EQ(at(5, 5), WHITE);
    EXPECT_EQ(at(6, 6), GREY) << "just outside the first area";
    EXPECT_EQ(at(53, 43), WHITE);
    EXPECT_EQ(at(30, 20), GREY) << "between the two areas: no bounding box";
    EXPECT_EQ(e().compositor.dirty_rect.area, 0);

    // Without `clear` the areas stay for the next flush.
    background(BLUE);
    e().flush(REFRESH_BASE, &first, false);
    EXPECT_EQ(at(3, 3), BLUE);
    EXPECT_EQ(e().compositor.dirty_rect.count, 1);

    // Overlapping areas cover their bounding box: the whole box is redone.
    background(RED);
    e().compositor.dirty_rect.clear();
    e().compositor.dirty_rect.add(Rect{10, 10, 10, 10});
    e().compositor.dirty_rect.add(Rect{12, 12, 10, 10});
    e().flush(REFRESH_BASE);
    EXPECT_EQ(at(21, 10), RED) << "corner of the merged box, in neither rectangle";
    EXPECT_EQ(at(22, 22), GREY);

    // fill forces the whole box even with an empty list.
    background(GREEN);
    e().compositor.dirty_rect.fill(64, 48);
    e().flush(REFRESH_BASE);
    EXPECT_EQ(at(63, 47), GREEN);

    // A direct flush shows its rectangle at once and leaves dirty_rect alone.
    background(CYAN);
    e().compositor.dirty_rect.add(Rect{40, 0, 2, 2});
    Rect direct{0, 0, 2, 2};
    e().flush(REFRESH_BASE, &direct, false, true);
    EXPECT_EQ(at(1, 1), CYAN);
    EXPECT_EQ(at(40, 0), GREEN);
    EXPECT_EQ(e().compositor.dirty_rect.count, 1);

    // A rectangle reaching past the bottom-right edge after a fill leaves
    // the list's areas smaller than the box; the filled box is still redone.
    background(BLUE);
    e().compositor.dirty_rect.clear();
    e().compositor.dirty_rect.fill(64, 48);
    e().compositor.dirty_rect.add(Rect{60, 40, 20, 20});
    e().flush(REFRESH_BASE);
    EXPECT_EQ(at(5, 5), BLUE);
    EXPECT_EQ(at(63, 47), BLUE);
}

TEST_F(Scene, RefreshSpriteMarksOnlyChangesThatShow)
{
    AnimationInfo& sprite = e().layers.sprite_info[7];
    e().compositor.dirty_rect.clear();
    e().refreshSprite(7, true, 1, nullptr, nullptr);
    EXPECT_EQ(e().compositor.dirty_rect.count, 0) << "no image: nothing to refresh";

    place(sprite, {10, 10, 5, 5}, {RED, GREEN});
    e().refreshSprite(7, true, -1, nullptr, nullptr);
    EXPECT_EQ(e().compositor.dirty_rect.count, 0) << "no change";
    e().refreshSprite(7, true, 1, nullptr, nullptr);
    EXPECT_EQ(sprite.current_cell, 1);
    ASSERT_EQ(e().compositor.dirty_rect.count, 1);
    EXPECT_EQ(e().compositor.dirty_rect.rects[0], (Rect{10, 10, 5, 5}));

    e().compositor.dirty_rect.clear();
    Rect far{40, 40, 2, 2}, near{12, 12, 1, 1};
    e().refreshSprite(7, true, 1, &far, nullptr);
    EXPECT_EQ(e().compositor.dirty_rect.count, 0);
    e().refreshSprite(7, true, 1, &far, &near);
    EXPECT_EQ(e().compositor.dirty_rect.count, 1) << "an unchanged sprite under a clip area is redrawn";

    e().refreshSprite(7, false, -1, nullptr, nullptr);
    EXPECT_FALSE(sprite.showing);
    // Numbers outside the table are ignored.
    e().refreshSprite(-1, true, 0, nullptr, nullptr);
    e().refreshSprite(TavrelLabel::MAX_SPRITE_NUM, true, 0, nullptr, nullptr);
}

TEST_F(Scene, AnimationStepsCellsAndRepaintsThem)
{
    background(GREY);
    AnimationInfo& sprite = e().layers.sprite_info[3];
    place(sprite, {0, 0, 4, 4}, {RED, GREEN});
    sprite.is_animatable = true;
    sprite.loop_mode = AnimationInfo::LOOP_CYCLE;
    sprite.duration_list = {100, 200};
    e().flush(REFRESH_BASE);
    EXPECT_EQ(at(1, 1), RED);

    // Due now: one step, repainted at once, the next change in 100 ms.
    EXPECT_EQ(e().proceedAnimation(), 100);
    EXPECT_EQ(sprite.current_cell, 1);
    EXPECT_EQ(at(1, 1), GREEN);
    EXPECT_EQ(sprite.remaining_time, 200);

    e().resetRemainingTime(50);
    EXPECT_EQ(e().proceedAnimation(), 150);
    EXPECT_EQ(sprite.current_cell, 1);
    e().resetRemainingTime(150);
    EXPECT_EQ(e().proceedAnimation(), 200);
    EXPECT_EQ(at(1, 1), RED);

    // Hidden records neither animate nor count.
    sprite.visible = false;
    sprite.update_showing();
    EXPECT_EQ(e().proceedAnimation(), 0);
}

TEST_F(Scene, AutoModeShowsAndHidesConditionalSprites)
{
    AnimationInfo& only_auto = e().layers.sprite_info[4];
    AnimationInfo& never_auto = e().layers.sprite2_info[9];
    place(only_auto, {0, 0, 4, 4}, {RED});
    place(never_auto, {20, 20, 4, 4}, {RED});
    never_auto.scale_x = never_auto.scale_y = 100;
    never_auto.calcAffineMatrix();  // its dirty area is the bounding box
    only_auto.visible_when = 1;
    never_auto.visible_when = 2;
    e().updateModeVisibility();
    EXPECT_FALSE(only_auto.showing);
    EXPECT_TRUE(never_auto.showing);

    e().compositor.dirty_rect.clear();
    e().setAutoMode(true);
    EXPECT_TRUE(only_auto.showing);
    EXPECT_FALSE(never_auto.showing);
    EXPECT_EQ(e().compositor.dirty_rect.count, 2) << "both changed sprites are marked";
    e().setAutoMode(false);
    EXPECT_FALSE(only_auto.showing);
    EXPECT_TRUE(never_auto.showing);
}

TEST_F(Scene, StopAnimationTakesTheCursorOff)
{
    background(GREY);
    place(e().layers.cursor_info[1], {20, 20, 4, 4}, {RED});
    e().waits.text_wait_state = 2;
    e().flush(REFRESH_BASE | REFRESH_CURSOR);
    EXPECT_EQ(at(21, 21), RED);

    e().stopAnimation(2);  // no timer running: nothing happens
    EXPECT_EQ(at(21, 21), RED);
    e().waits.wait_state |= TavrelLabel::WAIT_TIMER;
    e().stopAnimation(2);
    EXPECT_EQ(at(21, 21), GREY);
    EXPECT_FALSE(e().waits.wait_state & TavrelLabel::WAIT_TIMER);
    EXPECT_EQ(e().waits.remaining_time, -1);
}

}  // namespace
