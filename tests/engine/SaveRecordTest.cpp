// The components' syncs name every field of a saved game once for both
// directions: a record with its own value in every field the engine keeps,
// applied to a running game and captured again, is the same record. A
// field that one direction forgets shows up here by its name.
//
// Each field of the record also differs from what the game held before
// the load in at least one of the records, so no field comes back only
// because the game already had its value.

#include "ScriptRunner.h"

#include "save/SaveFile.h"

#include <set>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// Two arrays, and a line of three statements for the resume point. The
// game waits at `click` while the record goes in and out.
const char* const GAME = "*define\ndim ?1[3]\ndim ?2[2]\ngame\n*start\nclick\nmov %1,1:mov %2,2:end\nend\n";
constexpr int RESUME_LINE = 6;  // "mov %1,1:mov %2,2:end", resumed after its second ':'

// What cannot be had at once in one record: looping MIDI holds the track
// at -2, the window's picture is loaded only for a picture window, a switch
// is either on or off. `seed` shifts the values of the numbered entries.
struct Variant {
    const char* name;
    int seed;
    bool midi_loops;      // else a CD track plays
    bool window_picture;  // else a colour window that names a picture
    bool text_cursors;    // else placed on the screen
    bool bold;
};
const Variant VARIANTS[] = {
    {"MidiPictureWindowScreenCursors", 0, true, true, false, false},
    {"CdTrackColourWindowTextCursors", 1, false, false, true, true},
};

// A tagged rectangle picture: loads without a file.
CBString rectangle(int cells, int width, int height, int seed)
{
    return formatString(":c/%d,0,3;>%d,%d,#%02x%02x%02x", cells, width, height, seed & 0xff, (seed * 7) & 0xff,
                        (seed * 13) & 0xff);
}

// Visibility bits as the engine keeps them with the auto mode off: the
// mode bit follows visible_when, it is not the file's to decide.
int32_t bitsFor(int i)
{
    const int when = i % 3;
    return spriteVisibilityBits((i / 3) % 2 == 0, when != 1, when);
}

// Every field away from its default and from its neighbours. The fields
// the engine does not keep for an entry (a bar that is not there, the loop
// fields of a plain call) stay at their defaults.
SaveFileRecord distinctRecord(const TavrelLabel& engine, const Variant& v)
{
    SaveFileRecord r;
    r.default_encoding = 3;
    r.font_bold = r.font_shadow = v.bold ? 1 : 0;
    r.rmode = 0;
    r.text_red = 10, r.text_green = 20, r.text_blue = 30;
    r.click_cursor_image = rectangle(1, 6, 6, 1);
    r.page_cursor_image = rectangle(1, 7, 7, 2);
    r.window_effect_kind = 12;
    r.window_effect_duration = 345;
    r.window_effect_mask = "mask.png";
    r.text_left = 11, r.text_top = 12, r.text_width = 300, r.text_height = 200;
    r.font_size = 18;
    r.font_modified_size = 22;
    r.pitch_x = 3, r.pitch_y = 4;
    r.window_blue = 40, r.window_green = 50, r.window_red = 60;
    r.window_is_image = v.window_picture ? 255 : 0;
    r.text_speed_ms = 33;
    r.window_left = 5, r.window_top = 6, r.window_right = 400, r.window_bottom = 300;
    r.window_image = rectangle(1, 50, 40, 3);
    r.click_cursor_relative = r.page_cursor_relative = v.text_cursors ? 1 : 0;
    r.click_cursor_x = 13, r.click_cursor_y = 14, r.page_cursor_x = 15, r.page_cursor_y = 16;
    r.bg_name = "#204060";
    for (int i = 0; i < SAVE_STANDING_COUNT; ++i) {
        r.standing_image[i] = rectangle(1, 12, 12, 10 + i);
        r.standing_x[i] = 100 + i;
        r.standing_y[i] = 200 + i;
    }
    for (int i = 0; i < SAVE_SPRITE_COUNT; ++i) {
        const int k = i + v.seed;
        r.sprites[size_t(i)] = SaveSprite{rectangle(3, 24, 8, k), k + 1, -(k + 1), bitsFor(k), 1 + k % 2, k % 256};
    }
    for (int i = 0; i < engine.script_h.globalVariableBorder(); ++i)
        r.variables.push_back(SaveVariable{3 * i - 50, formatString("v%d", i)});
    r.nest_infos = {
        SaveNest{SaveNest::LABEL, 3, 0, 0, 0},
        SaveNest{SaveNest::FOR, 17, 7, 9, -2},
        SaveNest{SaveNest::TEXT_SUBROUTINE, 40, 0, 4, 0},
    };
    r.monocro_flag = 1;
    r.monocro_blue = 70, r.monocro_green = 80, r.monocro_red = 90;
    r.nega_mode = 2;
    r.midi_name = "theme.mid";
    r.wave_name = "rain.wav";
    r.cd_track = v.midi_loops ? -2 : 5;
    r.midi_looping = v.midi_loops ? 1 : 0;
    r.wave_looping = r.cd_looping = r.music_looping = r.music_saved = 1;
    r.music_name = "song.ogg";
    r.erase_text_window_mode = 2;
    for (int i = 0; i < SAVE_BAR_COUNT; ++i) {
        const int k = i + v.seed;
        if (k % 3 != 0)
            r.bars[size_t(i)] = SaveBar{true,       k + 1,              k + 2,          2 * k, 100 + k, 5 + k % 7, 200,
                                        uint8_t(k), uint8_t(2 * k + 1), uint8_t(3 * k + 2)};
        if (k % 4 != 1)
            r.numbers[size_t(i)] = SaveNumber{true,           1000 + k,       3 * k + 1,     4 * k + 1,
                                              10 + k % 20,    12 + k % 10,    uint8_t(k + 1), uint8_t(k + 2),
                                              uint8_t(k + 3)};
    }
    r.btndef_image = rectangle(1, 30, 30, 4);
    for (const auto& [number, array] : engine.script_h.arrayVariables()) {
        SaveArray saved{number, {}};
        for (size_t i = 0; i < array.data.size(); ++i) saved.data.push_back(int32_t(100 * number + i + 1));
        r.arrays.push_back(saved);
    }
    r.loopbgm_name[0] = "intro.ogg";
    r.loopbgm_name[1] = "loop.ogg";
    for (int i = 0; i < SAVE_TRANSFORMED_SPRITE_COUNT; ++i) {
        const int k = i + v.seed;
        r.transformed_sprites[size_t(i)] = SaveTransformedSprite{
            rectangle(1, 10, 10, 500 + k), 2 * k + 1, 3 * k + 1, 50 + k, 60 + k, k + 1, bitsFor(k + 1), k % 256,
            1 + k % 2};
    }
    r.log_pages = {"first page", "second page", "third page", "fourth page"};
    r.resume_line = RESUME_LINE;
    r.resume_separators = 2;
    return r;
}

// The names of the fields in which two records differ; an entry of a list
// is named by its list and field ("sprites.trans"), and a list's missing
// entries are compared as default ones.
class Differences {
public:
    template <class T>
    void field(const std::string& name, const T& a, const T& b)
    {
        compared.insert(name);
        if (!(a == b)) names.insert(name);
    }
    template <class T>
    void fields(const std::string& name, const std::vector<T>& a, const std::vector<T>& b,
                void (*each)(Differences&, const std::string&, const T&, const T&))
    {
        if (a.size() != b.size()) names.insert(name + ".size");
        for (size_t i = 0; i < a.size() || i < b.size(); ++i)
            each(*this, name, i < a.size() ? a[i] : T{}, i < b.size() ? b[i] : T{});
    }

    std::set<std::string> compared;
    std::set<std::string> names;
};

void sprite(Differences& d, const std::string& at, const SaveSprite& a, const SaveSprite& b)
{
    d.field(at + ".image_name", a.image_name, b.image_name);
    d.field(at + ".x", a.x, b.x);
    d.field(at + ".y", a.y, b.y);
    d.field(at + ".visibility_bits", a.visibility_bits, b.visibility_bits);
    d.field(at + ".current_cell", a.current_cell, b.current_cell);
    d.field(at + ".trans", a.trans, b.trans);
}

void transformedSprite(Differences& d, const std::string& at, const SaveTransformedSprite& a,
                       const SaveTransformedSprite& b)
{
    d.field(at + ".image_name", a.image_name, b.image_name);
    d.field(at + ".x", a.x, b.x);
    d.field(at + ".y", a.y, b.y);
    d.field(at + ".scale_x", a.scale_x, b.scale_x);
    d.field(at + ".scale_y", a.scale_y, b.scale_y);
    d.field(at + ".rot", a.rot, b.rot);
    d.field(at + ".visibility_bits", a.visibility_bits, b.visibility_bits);
    d.field(at + ".trans", a.trans, b.trans);
    d.field(at + ".blending_mode", a.blending_mode, b.blending_mode);
}

void variable(Differences& d, const std::string& at, const SaveVariable& a, const SaveVariable& b)
{
    d.field(at + ".num", a.num, b.num);
    d.field(at + ".str", a.str, b.str);
}

void nest(Differences& d, const std::string& at, const SaveNest& a, const SaveNest& b)
{
    d.field(at + ".nest_mode", a.nest_mode, b.nest_mode);
    d.field(at + ".return_offset", a.return_offset, b.return_offset);
    d.field(at + ".var_no", a.var_no, b.var_no);
    d.field(at + ".to", a.to, b.to);
    d.field(at + ".step", a.step, b.step);
}

void bar(Differences& d, const std::string& at, const SaveBar& a, const SaveBar& b)
{
    d.field(at + ".exists", a.exists, b.exists);
    d.field(at + ".value", a.value, b.value);
    d.field(at + ".x", a.x, b.x);
    d.field(at + ".y", a.y, b.y);
    d.field(at + ".width", a.width, b.width);
    d.field(at + ".height", a.height, b.height);
    d.field(at + ".max_value", a.max_value, b.max_value);
    d.field(at + ".colour", Rgb{a.red, a.green, a.blue}, Rgb{b.red, b.green, b.blue});
}

void number(Differences& d, const std::string& at, const SaveNumber& a, const SaveNumber& b)
{
    d.field(at + ".exists", a.exists, b.exists);
    d.field(at + ".value", a.value, b.value);
    d.field(at + ".x", a.x, b.x);
    d.field(at + ".y", a.y, b.y);
    d.field(at + ".glyph_width", a.glyph_width, b.glyph_width);
    d.field(at + ".glyph_height", a.glyph_height, b.glyph_height);
    d.field(at + ".colour", Rgb{a.red, a.green, a.blue}, Rgb{b.red, b.green, b.blue});
}

void array(Differences& d, const std::string& at, const SaveArray& a, const SaveArray& b)
{
    d.field(at + ".array_no", a.array_no, b.array_no);
    d.field(at + ".data", a.data, b.data);
}

void text(Differences& d, const std::string& at, const CBString& a, const CBString& b) { d.field(at, a, b); }

Differences compare(const SaveFileRecord& a, const SaveFileRecord& b)
{
    Differences d;
    d.field("default_encoding", a.default_encoding, b.default_encoding);
    d.field("font_bold", a.font_bold, b.font_bold);
    d.field("font_shadow", a.font_shadow, b.font_shadow);
    d.field("rmode", a.rmode, b.rmode);
    d.field("text_red", a.text_red, b.text_red);
    d.field("text_green", a.text_green, b.text_green);
    d.field("text_blue", a.text_blue, b.text_blue);
    d.field("click_cursor_image", a.click_cursor_image, b.click_cursor_image);
    d.field("page_cursor_image", a.page_cursor_image, b.page_cursor_image);
    d.field("window_effect_kind", a.window_effect_kind, b.window_effect_kind);
    d.field("window_effect_duration", a.window_effect_duration, b.window_effect_duration);
    d.field("window_effect_mask", a.window_effect_mask, b.window_effect_mask);
    d.field("text_left", a.text_left, b.text_left);
    d.field("text_top", a.text_top, b.text_top);
    d.field("text_width", a.text_width, b.text_width);
    d.field("text_height", a.text_height, b.text_height);
    d.field("font_size", a.font_size, b.font_size);
    d.field("font_modified_size", a.font_modified_size, b.font_modified_size);
    d.field("pitch_x", a.pitch_x, b.pitch_x);
    d.field("pitch_y", a.pitch_y, b.pitch_y);
    d.field("window_colour", Rgb{a.window_red, a.window_green, a.window_blue},
            Rgb{b.window_red, b.window_green, b.window_blue});
    d.field("window_is_image", a.window_is_image, b.window_is_image);
    d.field("text_speed_ms", a.text_speed_ms, b.text_speed_ms);
    d.field("window_left", a.window_left, b.window_left);
    d.field("window_top", a.window_top, b.window_top);
    d.field("window_right", a.window_right, b.window_right);
    d.field("window_bottom", a.window_bottom, b.window_bottom);
    d.field("window_image", a.window_image, b.window_image);
    d.field("click_cursor_relative", a.click_cursor_relative, b.click_cursor_relative);
    d.field("page_cursor_relative", a.page_cursor_relative, b.page_cursor_relative);
    d.field("click_cursor_x", a.click_cursor_x, b.click_cursor_x);
    d.field("click_cursor_y", a.click_cursor_y, b.click_cursor_y);
    d.field("page_cursor_x", a.page_cursor_x, b.page_cursor_x);
    d.field("page_cursor_y", a.page_cursor_y, b.page_cursor_y);
    d.field("bg_name", a.bg_name, b.bg_name);
    for (int i = 0; i < SAVE_STANDING_COUNT; ++i) {
        d.field("standing_image", a.standing_image[i], b.standing_image[i]);
        d.field("standing_x", a.standing_x[i], b.standing_x[i]);
        d.field("standing_y", a.standing_y[i], b.standing_y[i]);
    }
    d.fields("sprites", a.sprites, b.sprites, sprite);
    d.fields("variables", a.variables, b.variables, variable);
    d.fields("nest_infos", a.nest_infos, b.nest_infos, nest);
    d.field("monocro_flag", a.monocro_flag, b.monocro_flag);
    d.field("monocro_red", a.monocro_red, b.monocro_red);
    d.field("monocro_green", a.monocro_green, b.monocro_green);
    d.field("monocro_blue", a.monocro_blue, b.monocro_blue);
    d.field("nega_mode", a.nega_mode, b.nega_mode);
    d.field("midi_name", a.midi_name, b.midi_name);
    d.field("wave_name", a.wave_name, b.wave_name);
    d.field("cd_track", a.cd_track, b.cd_track);
    d.field("midi_looping", a.midi_looping, b.midi_looping);
    d.field("wave_looping", a.wave_looping, b.wave_looping);
    d.field("cd_looping", a.cd_looping, b.cd_looping);
    d.field("music_looping", a.music_looping, b.music_looping);
    d.field("music_saved", a.music_saved, b.music_saved);
    d.field("music_name", a.music_name, b.music_name);
    d.field("erase_text_window_mode", a.erase_text_window_mode, b.erase_text_window_mode);
    d.fields("bars", a.bars, b.bars, bar);
    d.fields("numbers", a.numbers, b.numbers, number);
    d.field("btndef_image", a.btndef_image, b.btndef_image);
    d.fields("arrays", a.arrays, b.arrays, array);
    d.field("loopbgm_name", a.loopbgm_name[0], b.loopbgm_name[0]);
    d.field("loopbgm_name", a.loopbgm_name[1], b.loopbgm_name[1]);
    d.fields("transformed_sprites", a.transformed_sprites, b.transformed_sprites, transformedSprite);
    d.fields("log_pages", a.log_pages, b.log_pages, text);
    d.field("resume_line", a.resume_line, b.resume_line);
    d.field("resume_separators", a.resume_separators, b.resume_separators);
    return d;
}

Names differences(const SaveFileRecord& a, const SaveFileRecord& b)
{
    const std::set<std::string> names = compare(a, b).names;
    return Names(names.begin(), names.end());
}

// The file the record makes: a field the comparison above left out still
// shows here, when the file keeps it.
std::string fileOf(const SaveFileRecord& record)
{
    FileIOBuffer io;
    const SaveResult written = writeSaveFile(record, io, ScreenRatio{});
    EXPECT_TRUE(written.ok()) << written.message;
    return io.bytes(0, io.io_position);
}

TEST(SaveRecord, EveryFieldTheEngineKeepsComesBackFromALoad)
{
    std::set<std::string> compared, moved;
    for (const Variant& v : VARIANTS) {
        SCOPED_TRACE(v.name);
        ScriptRunner runner;
        SaveFileRecord before, given, captured;
        bool ran = false, accepted = false;
        CBString reason;
        runner.callAt(100, [&](TavrelLabel& e) {
            ran = true;
            e.captureSaveRecord(before);
            given = distinctRecord(e, v);
            accepted = e.checkSaveRecord(given, reason);
            SaveFileRecord applied = given;
            e.applySaveRecord(applied);
            e.captureSaveRecord(captured);
        });
        // Nothing answers the click after the load: the game is then asked
        // to quit.
        runner.setTimeLimit(1000);
        runner.run(GAME);
        ASSERT_TRUE(ran);
        EXPECT_TRUE(accepted) << "a record a load could not take: " << reason;
        EXPECT_EQ(differences(given, captured), Names{});
        EXPECT_TRUE(fileOf(given) == fileOf(captured)) << "the files of the two records differ";
        const Differences load = compare(before, given);
        compared.insert(load.compared.begin(), load.compared.end());
        moved.insert(load.names.begin(), load.names.end());
    }
    // An array is found by its number, which the script gives.
    Names unmoved;
    for (const std::string& name : compared)
        if (!moved.count(name)) unmoved.push_back(name);
    EXPECT_EQ(unmoved, Names{"arrays.array_no"}) << "fields the records never changed";
}

// What the syncs leave is set up: the pictures are loaded at the places and
// cells the record gave, the window keeps its saved rectangle rather than
// its picture's size, bars and number displays are made.
TEST(SaveRecord, TheLoadSetsUpWhatTheRecordNames)
{
    ScriptRunner runner;
    bool ran = false;
    struct Seen {
        bool sprite_loaded = false, transformed_loaded = false, bar_made = false, number_drawn = false;
        bool window_loaded = false, cursor_loaded = false, btndef_loaded = false, sprite_showing = false;
        bool cursor_dropped = false;
        Rect sprite_pos, window_pos;
        int sprite_cell = -1;
    } seen;
    runner.callAt(100, [&](TavrelLabel& e) {
        ran = true;
        SaveFileRecord record = distinctRecord(e, VARIANTS[0]);
        e.applySaveRecord(record);
        const AnimationInfo& sprite = e.layers.sprite_info[5];
        seen.sprite_loaded = bool(sprite.image_surface);
        seen.sprite_pos = sprite.pos;
        seen.sprite_cell = sprite.current_cell;
        seen.sprite_showing = e.layers.sprite_info[0].showing;  // visible, in every mode
        seen.transformed_loaded = bool(e.layers.sprite2_info[7].image_surface);
        seen.bar_made = e.layers.bar_info[2] && e.layers.bar_info[2]->image_surface;
        seen.number_drawn = e.layers.prnum_info[2] && e.layers.prnum_info[2]->pos.w > 0;
        seen.window_loaded = bool(e.layers.sentence_font_info.image_surface);
        seen.window_pos = e.layers.sentence_font_info.pos;
        seen.cursor_loaded = bool(e.layers.cursor_info[1].image_surface);
        seen.btndef_loaded = bool(e.buttons.btndef_info.image_surface);
        // A record whose cursor has no picture leaves none of the one before.
        SaveFileRecord without_cursor = distinctRecord(e, VARIANTS[0]);
        without_cursor.click_cursor_image.clear();
        const bool had_cursor = bool(e.layers.cursor_info[0].image_surface);
        e.applySaveRecord(without_cursor);
        seen.cursor_dropped = had_cursor && !e.layers.cursor_info[0].image_surface;
    });
    runner.setTimeLimit(1000);
    runner.run(GAME);
    ASSERT_TRUE(ran);
    EXPECT_TRUE(seen.sprite_loaded);
    EXPECT_EQ(seen.sprite_pos, (Rect{6, -6, 8, 8})) << "the record's place, one of three cells of 24 pixels";
    EXPECT_EQ(seen.sprite_cell, 2);
    EXPECT_TRUE(seen.sprite_showing);
    EXPECT_TRUE(seen.transformed_loaded);
    EXPECT_TRUE(seen.bar_made);
    EXPECT_TRUE(seen.number_drawn);
    EXPECT_TRUE(seen.window_loaded);
    EXPECT_EQ(seen.window_pos, (Rect{5, 6, 396, 295}));
    EXPECT_TRUE(seen.cursor_loaded);
    EXPECT_TRUE(seen.btndef_loaded);
    EXPECT_TRUE(seen.cursor_dropped);
}

}  // namespace
