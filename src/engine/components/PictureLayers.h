#pragma once

#include "graphics/AnimationInfo.h"
#include "graphics/PixelOps.h"
#include "save/RecordSync.h"

#include <memory>
#include <vector>

// What the screen is composed from: the background, the standing
// characters, both sprite sets, the text window image and text layer, the
// bars and number displays, the text-wait cursors and the screen effects.
// The records live as long as the engine; reset() empties them. Numbers
// coming from scripts are checked by the commands; code here only indexes
// within these sizes. sync() is the saved game's part of the picture.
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

    // The saved game's part of the picture, both directions: the names,
    // places and states of every layer, the bars and number displays, the
    // cursors and the text window's picture and rectangle. Apply leaves the
    // records named and placed but not loaded: the engine then sets them up
    // (setUpLoadedPictures), keeping the places and cells given here.
    void sync(RecordSync& s, SaveFileRecord& r)
    {
        static_assert(SAVE_STANDING_COUNT == 3 && SAVE_BAR_COUNT == MAX_PARAM_NUM &&
                          SAVE_NUMBER_COUNT == MAX_PARAM_NUM,
                      "the file holds as many records as the layers");
        s.text(r.bg_name, bg_info.file_name);
        for (int i = 0; i < SAVE_STANDING_COUNT; ++i) {
            s.text(r.standing_image[i], tachi_info[i].image_name);
            s.value(r.standing_x[i], tachi_info[i].pos.x);
            s.value(r.standing_y[i], tachi_info[i].pos.y);
        }
        for (size_t i = 0; i < r.sprites.size() && i < sprite_info.size(); ++i) {
            SaveSprite& saved = r.sprites[i];
            AnimationInfo& sprite = sprite_info[i];
            s.text(saved.image_name, sprite.image_name);
            s.value(saved.x, sprite.pos.x);
            s.value(saved.y, sprite.pos.y);
            s.visibility(saved.visibility_bits, sprite.visible, sprite.mode_visible, sprite.visible_when);
            s.value(saved.current_cell, sprite.current_cell);
            s.value(saved.trans, sprite.trans);
        }
        for (size_t i = 0; i < r.transformed_sprites.size() && i < sprite2_info.size(); ++i) {
            SaveTransformedSprite& saved = r.transformed_sprites[i];
            AnimationInfo& sprite = sprite2_info[i];
            s.text(saved.image_name, sprite.image_name);
            s.value(saved.x, sprite.pos.x);
            s.value(saved.y, sprite.pos.y);
            s.value(saved.scale_x, sprite.scale_x);
            s.value(saved.scale_y, sprite.scale_y);
            s.value(saved.rot, sprite.rot);
            s.visibility(saved.visibility_bits, sprite.visible, sprite.mode_visible, sprite.visible_when);
            s.value(saved.trans, sprite.trans);
            s.value(saved.blending_mode, sprite.blending_mode);
        }
        s.flag(r.monocro_flag, monocro_flag);
        s.clampedColour(r.monocro_red, r.monocro_green, r.monocro_blue, monocro_color);
        s.value(r.nega_mode, nega_mode);
        for (int i = 0; i < MAX_PARAM_NUM; ++i) {
            SaveBar& bar = r.bars[i];
            if (s.present(bar.exists, bar_info[i])) {
                AnimationInfo& live = *bar_info[i];
                s.value(bar.value, live.param);
                s.value(bar.x, live.pos.x);
                s.value(bar.y, live.pos.y);
                s.value(bar.width, live.max_width);
                s.value(bar.height, live.pos.h);
                s.value(bar.max_value, live.max_param);
                s.colour(bar.red, bar.green, bar.blue, live.fill_color);
            }
            SaveNumber& number = r.numbers[i];
            if (s.present(number.exists, prnum_info[i])) {
                AnimationInfo& live = *prnum_info[i];
                s.value(number.value, live.param);
                s.value(number.x, live.pos.x);
                s.value(number.y, live.pos.y);
                s.value(number.glyph_width, live.font_size_x);
                s.value(number.glyph_height, live.font_size_y);
                // One colour, the first cell's (black when it has none).
                Rgb colour = live.color_list.empty() ? Rgb{} : live.color_list.front();
                s.colour(number.red, number.green, number.blue, colour);
                if (s.applying()) live.color_list = {colour};
            }
        }
        struct SavedCursor {
            CBString& image;
            int32_t& relative;  // 1: placed from the text's end, 0: on the screen
            int32_t& x;
            int32_t& y;
        };
        const SavedCursor cursors[2] = {
            {r.click_cursor_image, r.click_cursor_relative, r.click_cursor_x, r.click_cursor_y},
            {r.page_cursor_image, r.page_cursor_relative, r.page_cursor_x, r.page_cursor_y},
        };
        for (int i = 0; i < 2; ++i) {
            AnimationInfo& cursor = cursor_info[i];
            s.text(cursors[i].image, cursor.image_name);
            s.flag(cursors[i].relative, cursor.is_absolute, 0, 1);
            s.value(cursors[i].x, cursor.pos.x);
            s.value(cursors[i].y, cursor.pos.y);
        }
        s.text(r.window_image, sentence_font_info.image_name);
        s.edges(r.window_left, r.window_top, r.window_right, r.window_bottom, sentence_font_info.pos);
    }
};
