#pragma once

#include "graphics/AnimationInfo.h"
#include "graphics/PixelOps.h"

#include <memory>
#include <vector>

// What the screen is composed from: the background, the standing
// characters, both sprite sets, the text window image and text layer, the
// bars and number displays, the text-wait cursors and the screen effects.
// The records live as long as the engine; reset() empties them. Numbers
// coming from scripts are checked by the commands; code here only indexes
// within these sizes.
struct PictureLayers {
    static constexpr int MAX_SPRITE_NUM = 1000;
    static constexpr int MAX_SPRITE2_NUM = 256;
    static constexpr int MAX_PARAM_NUM = 100;  // bars and number displays

    AnimationInfo bg_info;        // screen-size background, copy mode
    AnimationInfo tachi_info[3];  // standing characters: 0 left, 1 centre, 2 right
    // Drawing order of the standing characters: entry 2 first, entry 0 on
    // top; each is 0, 1, 2 or -1 (none).
    int human_order[3] = {0, 1, 2};
    std::vector<AnimationInfo> sprite_info;   // MAX_SPRITE_NUM records
    std::vector<AnimationInfo> sprite2_info;  // MAX_SPRITE2_NUM records, all use_affine
    bool all_sprite_hide_flag = false;
    bool all_sprite2_hide_flag = false;
    AnimationInfo sentence_font_info;  // text window image; its pos is the window rectangle
    AnimationInfo text_info;           // screen-size text layer, transparent where no text is
    // The part of text_info that may hold glyphs since it was last emptied
    // whole: clearing a page clears only that much of the screen-size layer.
    Rect text_ink;
    int nega_mode = 0;                 // 0 off, 1 invert before monochrome, 2 after
    bool monocro_flag = false;
    Rgb monocro_color{0xFF, 0xFF, 0xFF};
    MonochromeTable monocro_color_lut = makeMonochromeTable(Rgb{0xFF, 0xFF, 0xFF});
    // Bars and number displays, created on demand by their commands.
    std::unique_ptr<AnimationInfo> bar_info[MAX_PARAM_NUM];
    std::unique_ptr<AnimationInfo> prnum_info[MAX_PARAM_NUM];
    // The text-wait cursors: 0 click wait, 1 page wait. A cursor that is not
    // is_absolute sits relative to the text output position.
    AnimationInfo cursor_info[2];
    // The text output position in script coordinates (window left + pen x,
    // window top + pen y), kept by the text display.
    int text_pen_x = 0;
    int text_pen_y = 0;

    PictureLayers() : sprite_info(MAX_SPRITE_NUM), sprite2_info(MAX_SPRITE2_NUM)
    {
        for (AnimationInfo& sprite : sprite2_info) sprite.use_affine = true;
    }
    // The records point at images that blends may be reading: never copied.
    PictureLayers(const PictureLayers&) = delete;
    PictureLayers& operator=(const PictureLayers&) = delete;

    // Empties every layer of the picture: no standing characters, sprites,
    // bars or numbers, no screen effects, the background named "black" (its
    // image is the engine's to build) and a clear screen-size text layer.
    // Each record is reset in place, which waits for blends still drawing
    // it. The monochrome colour is kept for the next monocro.
    void reset(int screen_width, int screen_height)
    {
        if (int(sprite_info.size()) != MAX_SPRITE_NUM) sprite_info = std::vector<AnimationInfo>(MAX_SPRITE_NUM);
        if (int(sprite2_info.size()) != MAX_SPRITE2_NUM) sprite2_info = std::vector<AnimationInfo>(MAX_SPRITE2_NUM);
        for (AnimationInfo& sprite : sprite_info) sprite.reset();
        for (AnimationInfo& sprite : sprite2_info) {
            sprite.reset();
            sprite.use_affine = true;
        }
        for (AnimationInfo& tachi : tachi_info) tachi.reset();
        for (auto& bar : bar_info) bar.reset();
        for (auto& number : prnum_info) number.reset();
        human_order[0] = 0;
        human_order[1] = 1;
        human_order[2] = 2;
        all_sprite_hide_flag = all_sprite2_hide_flag = false;
        nega_mode = 0;
        monocro_flag = false;

        bg_info.reset();
        bg_info.file_name = "black";

        text_info.reset();
        text_info.num_of_cells = 1;
        text_info.trans_mode = AnimationInfo::TRANS_STRING;
        text_info.allocImage(screen_width, screen_height);
        text_info.fill(0, 0, 0, 0);
        text_ink = Rect{};
        text_info.visible = true;
        text_info.update_showing();
    }

    // The engine reset's part: the text-wait cursors, the pen at the
    // origin and the window image covering the screen.
    void resetWindow(int screen_width, int screen_height)
    {
        for (AnimationInfo& cursor : cursor_info) cursor.reset();
        text_pen_x = text_pen_y = 0;
        sentence_font_info.reset();
        sentence_font_info.pos = Rect{0, 0, screen_width, screen_height};
    }
};
