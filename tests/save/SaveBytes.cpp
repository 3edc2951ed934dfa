/*
 * Builds the one scene the format tests share and writes its save file by hand, field by field, in
 * the order the layout table numbers. handBuiltSave picks fields by version: arrays from 202; the
 * three -1 fields and sprite transparency from 203; transformed sprites and fields 89, 91 and 93
 * from 204; the header count from 206; and an extra byte after each log page only in 203. The
 * magic, the version bytes and field 3 appear only for the "TVL" kind, while the family fields
 * appear only for other kinds above 200. Coordinates pass through s(), which halves them to script
 * units as the scene's ratio 2/1 asks. mark() records where each record begins, so the damage
 * tests can cut the file at those offsets.
 */
#include "SaveBytes.h"

Scene makeScene()
{
    Scene scene;
    SaveFileRecord& r = scene.record;
    r.default_encoding = 3;
    r.font_bold = 1;
    r.font_shadow = 0;
    r.rmode = 1;
    r.text_red = 0x12;
    r.text_green = 0x34;
    r.text_blue = 0x56;
    r.click_cursor_image = ":a/3,100,0;cursor0.bmp";
    r.page_cursor_image = "cursor1.bmp";
    r.window_effect_kind = 10;
    r.window_effect_duration = 500;
    r.window_effect_mask = "mask.bmp";
    r.text_left = 8;
    r.text_top = 16;
    r.text_width = 24;
    r.text_height = 4;
    r.font_size = 26;
    r.font_modified_size = 30;
    r.pitch_x = 1;
    r.pitch_y = 3;
    r.window_blue = 0x20;
    r.window_green = 0x40;
    r.window_red = 0x60;
    r.window_is_image = 0;
    r.text_speed_ms = 20;
    r.window_left = 10;
    r.window_top = 300;
    r.window_right = 629;
    r.window_bottom = 469;
    r.window_image = "win.png";
    r.click_cursor_relative = 1;
    r.page_cursor_relative = 0;
    r.click_cursor_x = 2;
    r.page_cursor_x = 600;
    r.click_cursor_y = 4;
    r.page_cursor_y = 440;
    r.bg_name = "bg01.png";
    // Standing slot 1 keeps its default, so an empty name and default coordinates are written for
    // it.
    r.standing_image[0] = "left.png";
    r.standing_image[2] = "right.png";
    r.standing_x[0] = 100;
    r.standing_x[2] = 540;
    r.standing_y[0] = 20;
    r.standing_y[2] = 22;
    // Only sprites 3 and 999 are set, but every slot is written, and the damage test counts 1000
    // sprite records. A transparency of 256 is written as -1.
    r.sprites[3] = SaveSprite{":a;face.png", 40, 60, spriteVisibilityBits(true, true, 0), 2, 256};
    r.sprites[999] = SaveSprite{"top.png", -20, 8, spriteVisibilityBits(true, false, 2), 0, 128};
    // Three variables, matching shapes.global_border = 3 below. The damage test refuses the file
    // when the border is 4.
    r.variables = {{7, "seven"}, {-1, ""}, {0, "two"}};
    // One entry of each nesting mode. The label entry has no extra fields, the FOR entry has three
    // and the text subroutine has one, so the entries take 8, 20 and 12 bytes.
    r.nest_infos = {
        SaveNest{SaveNest::LABEL, 120, 0, 0, 0},
        SaveNest{SaveNest::FOR, 300, 5, 10, -2},
        SaveNest{SaveNest::TEXT_SUBROUTINE, 410, 0, 6, 0},
    };
    r.monocro_flag = 1;
    r.monocro_blue = 10;
    r.monocro_green = 20;
    r.monocro_red = 30;
    r.nega_mode = 2;
    r.midi_name = "bgm.mid";
    r.wave_name = "rain.wav";
    r.cd_track = -2;
    r.midi_looping = 1;
    r.wave_looping = 1;
    r.cd_looping = 0;
    r.music_looping = 1;
    r.music_saved = 1;
    r.music_name = "theme.ogg";
    r.erase_text_window_mode = 2;
    // Only bar 7 and number 42 exist. Every other slot is written as an empty placeholder record.
    r.bars[7] = SaveBar{true, 30, 100, 200, 400, 20, 100, 0x11, 0x22, 0x33};
    r.numbers[42] = SaveNumber{true, 123, 60, 80, 16, 24, 0x44, 0x55, 0x66};
    r.btndef_image = "buttons.png";
    // Two arrays, whose start numbers and element counts match shapes.arrays below. The file
    // stores only the elements, so the reader takes the counts from the shapes.
    r.arrays = {SaveArray{1, {1, 2, 3}}, SaveArray{5, {-1, 0, 65536, 7}}};
    r.loopbgm_name[0] = "intro.ogg";
    r.loopbgm_name[1] = "loop.ogg";
    r.transformed_sprites[0] = SaveTransformedSprite{"t0.png", 2, 4, 150, 50, 45, 1, 256, 1};
    r.transformed_sprites[255] = SaveTransformedSprite{"t255.png", -2, 0, 100, 100, -90, 3, 64, 0};
    // Two log pages. The page count is checked against max_log_pages 16.
    r.log_pages = {"first page\n", "second ~~page\n"};
    r.resume_line = 57;
    r.resume_separators = 2;

    scene.shapes.global_border = 3;
    scene.shapes.arrays = {{1, 3}, {5, 4}};
    scene.shapes.script_length = 1000;
    scene.shapes.script_lines = 100;
    scene.shapes.max_log_pages = 16;
    return scene;
}

namespace {

// Integer division truncates toward zero: -20 becomes -10 and 629 becomes 314.
int32_t s(int32_t screen) { return screen / 2; }  // the scene's ratio is 2/1

void mark(Boundaries* marks, const Bytes& b)
{
    // With marks null, nothing is recorded. Otherwise the offset where the next record begins is
    // recorded.
    if (marks) marks->offsets.push_back(b.size());
}

}  // namespace

std::string handBuiltSave(const Scene& scene, int version, int kind, Boundaries* marks)
{
    const SaveFileRecord& r = scene.record;
    Bytes b;
    // The magic is followed by the version split into two bytes, so 206 is written as 2 and 6.
    // This makes the first mark 5 for this kind and 0 for kind 0.
    if (kind == SAVE_KIND_TAVREL) b.raw("TVL").u8(version / 100).u8(version % 100);
    mark(marks, b);
    b.i32(1);  // 1
    if (kind == SAVE_KIND_TAVREL) {
        // Field 2 exists only from version 206. The damage test finds it at byte 9.
        if (version >= 206) b.i32(1);  // 2: n
        b.i32(r.default_encoding);     // 3
    }
    b.i32(r.font_bold).i32(r.font_shadow).i32(0).i32(r.rmode);  // 4-7
    b.i32(r.text_red).i32(r.text_green).i32(r.text_blue);       // 8-10
    b.str(r.click_cursor_image).str(r.page_cursor_image);       // 11-12
    b.i32(r.window_effect_kind).i32(r.window_effect_duration).str(r.window_effect_mask);  // 13-15
    b.i32(r.text_left).i32(r.text_top).i32(r.text_width).i32(r.text_height);             // 16-19
    b.i32(r.font_size).i32(r.font_modified_size).i32(r.pitch_x).i32(r.pitch_y);          // 20-23
    b.u8(r.window_blue).u8(r.window_green).u8(r.window_red).u8(r.window_is_image);      // 24-27
    b.i32(r.text_speed_ms);                                                              // 28
    b.i32(s(r.window_left)).i32(s(r.window_top)).i32(s(r.window_right)).i32(s(r.window_bottom));  // 29-32
    b.str(r.window_image);                                                               // 33
    b.i32(r.click_cursor_relative).i32(r.page_cursor_relative);                          // 34-35
    b.i32(s(r.click_cursor_x)).i32(s(r.page_cursor_x)).i32(s(r.click_cursor_y)).i32(s(r.page_cursor_y));  // 36-39
    b.str(r.bg_name);                                                                    // 40
    for (int i = 0; i < 3; ++i) b.str(r.standing_image[i]);                             // 41-43
    for (int i = 0; i < 3; ++i) b.i32(s(r.standing_x[i]));                              // 44-46
    for (int i = 0; i < 3; ++i) b.i32(s(r.standing_y[i]));                              // 47-49
    // Three zero fields that every version has.
    b.i32(0).i32(0).i32(0);                                                              // 50-52
    // From 203, three fields that are always -1. The damage test changes the first of them, at 12
    // bytes before the first sprite.
    if (version >= 203) b.i32(-1).i32(-1).i32(-1);                                       // 53-55
    for (const SaveSprite& sp : r.sprites) {                                             // 56
        mark(marks, b);
        b.str(sp.image_name).i32(s(sp.x)).i32(s(sp.y)).i32(sp.visibility_bits).i32(sp.current_cell);
        if (version >= 203) b.i32(sp.trans == 256 ? -1 : sp.trans);
    }
    for (const SaveVariable& v : r.variables) {                                          // 57
        mark(marks, b);
        b.i32(v.num).str(v.str);
    }
    mark(marks, b);
    // The stack count is stored negated, so three entries give -3. The damage test refuses a
    // positive count as a foreign layout.
    b.i32(-int32_t(r.nest_infos.size()));                                                // 58
    for (const SaveNest& n : r.nest_infos) {
        mark(marks, b);
        b.i32(n.nest_mode).i32(n.return_offset);
        // Mode 1 adds the variable, the limit and the step. Mode 2 adds one more value, so each
        // entry's size depends on its mode.
        if (n.nest_mode == 1) b.i32(n.var_no).i32(n.to).i32(n.step);
        if (n.nest_mode == 2) b.i32(n.to);
    }
    mark(marks, b);
    b.i32(r.monocro_flag).i32(r.monocro_blue).i32(r.monocro_green).i32(r.monocro_red);  // 59-62
    b.i32(r.nega_mode).str(r.midi_name).str(r.wave_name);                                // 63-65
    // Any negative track is written as -1, so the scene's -2 becomes -1.
    b.i32(r.cd_track < 0 ? -1 : r.cd_track);                                             // 66
    b.i32(r.midi_looping).i32(r.wave_looping).i32(r.cd_looping).i32(r.music_looping);   // 67-70
    // The music name is written only when the music was saved. Otherwise an empty string takes its
    // place.
    b.i32(r.music_saved).str(r.music_saved ? r.music_name : "");                        // 71-72
    // Any erase mode above 0 is written as 1 here. Mode 2 is told apart later, in field 83.
    b.i32(r.erase_text_window_mode > 0 ? 1 : 0).i32(1);                                  // 73-74
    for (const SaveBar& bar : r.bars) {                                                  // 75
        mark(marks, b);
        if (!bar.exists) {
            // An empty bar is seven ints with x at -1. That is 28 bytes, the same as a set bar's
            // six ints and four colour bytes.
            b.i32(0).i32(-1).i32(0).i32(0).i32(0).i32(0).i32(0);
            continue;
        }
        b.i32(bar.value).i32(s(bar.x)).i32(s(bar.y)).i32(s(bar.width)).i32(s(bar.height)).i32(bar.max_value);
        b.u8(bar.blue).u8(bar.green).u8(bar.red).u8(0);
    }
    for (const SaveNumber& n : r.numbers) {                                              // 76
        mark(marks, b);
        if (!n.exists) {
            // An empty number is six ints, which is 24 bytes, the same as a set number's five ints
            // and four bytes.
            b.i32(0).i32(-1).i32(0).i32(0).i32(0).i32(0);
            continue;
        }
        b.i32(n.value).i32(s(n.x)).i32(s(n.y)).i32(n.glyph_width).i32(n.glyph_height);
        b.u8(n.blue).u8(n.green).u8(n.red).u8(0);
    }
    mark(marks, b);
    b.i32(1).i32(0).i32(1).str(r.btndef_image);                                          // 77-80
    // Arrays exist only from 202. Each element is a 4-byte int, with no count or separator between
    // arrays.
    if (version >= 202) {                                                                // 81
        for (const SaveArray& a : r.arrays) {
            mark(marks, b);
            for (int32_t e : a.data) b.i32(e);
        }
    }
    mark(marks, b);
    // This byte is 1 only for erase mode 2.
    b.i32(0).u8(r.erase_text_window_mode == 2 ? 1 : 0).u8(0).u8(0).u8(0);                // 82-86
    b.str(r.loopbgm_name[0]).str(r.loopbgm_name[1]);                                     // 87-88
    // Kinds other than "TVL" add three zero ints and an empty string after the loop music names,
    // but only above version 200.
    if (kind != SAVE_KIND_TAVREL && version > 200) b.i32(0).i32(0).i32(0).str("");       // family fields
    if (version >= 204) {
        b.i32(0);                                                                        // 89
        for (const SaveTransformedSprite& t : r.transformed_sprites) {                   // 90
            mark(marks, b);
            // Every transformed sprite slot is written, set or not, and a transparency of 256 is
            // written as -1.
            b.str(t.image_name).i32(s(t.x)).i32(s(t.y)).i32(t.scale_x).i32(t.scale_y).i32(t.rot);
            b.i32(t.visibility_bits).i32(t.trans == 256 ? -1 : t.trans).i32(t.blending_mode);
        }
        mark(marks, b);
        for (int i = 0; i < 6; ++i) b.i32(0);                                            // 91
    }
    mark(marks, b);
    // The page count comes first, then each page as a terminated string.
    b.i32(int32_t(r.log_pages.size()));                                                  // 92
    for (const std::string& page : r.log_pages) {
        mark(marks, b);
        b.str(page);
        if (version == 203) b.u8(0xEE);  // the extra byte; its value is never read
    }
    mark(marks, b);
    // From 204, two zero fields come before the resume point.
    if (version >= 204) b.i32(0).i32(0);                                                 // 93
    // The resume line and separator count are always the last 8 bytes, which the damage test uses
    // to find them.
    b.i32(r.resume_line).i32(r.resume_separators);                                       // 94-95
    return b.data();
}
