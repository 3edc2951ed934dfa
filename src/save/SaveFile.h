#pragma once

#include "common/StringUtil.h"
#include "save/FileIOBuffer.h"
#include "save/SaveSerializer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A saved game ("save%d.dat") as a staging record: every field of the file,
// in file order and in file form (flags as the 0/1 integers written, colours
// as bytes), with coordinates in screen units. The engine fills one from
// its state before a snapshot and applies one after a successful parse;
// parsing never touches live state, so a refused file changes nothing.
//
// Coordinates (converted through ScreenRatio): the text window rectangle,
// cursor positions, standing-character and sprite positions, the
// transformable sprites' positions, bar position and size, number-sprite
// position. The text area, font sizes and pitches are kept in script units
// by the text layout and are stored as they are.

// The version this engine writes: major 2, minor 6.
constexpr int SAVE_VERSION_MAJOR = 2;
constexpr int SAVE_VERSION_MINOR = 6;
constexpr int SAVE_VERSION = SAVE_VERSION_MAJOR * 100 + SAVE_VERSION_MINOR;
constexpr int SAVE_OLDEST_VERSION = 200;
constexpr int SAVE_MAGIC_BYTES = 5;

constexpr int SAVE_SPRITE_COUNT = 1000;
constexpr int SAVE_TRANSFORMED_SPRITE_COUNT = 256;
constexpr int SAVE_BAR_COUNT = 100;
constexpr int SAVE_NUMBER_COUNT = 100;
constexpr int SAVE_STANDING_COUNT = 3;
constexpr int SAVE_TYPE_STYLES = 8;  // default_encoding is 0..7
// Stack entries a file may hold: far beyond any script's nesting, small
// enough that a hostile count allocates nothing of note.
constexpr int SAVE_MAX_NEST_DEPTH = 65536;

// Kind of file (the loader's SaveFileType).
enum SaveFileKind {
    SAVE_KIND_FAMILY = 0,    // the script family's own layout, no magic
    SAVE_KIND_ANCESTOR = 1,  // magic "MRH"
    SAVE_KIND_TAVREL = 2,    // magic "TVL"
};

// Visibility bits of a sprite record: bit 0 visible, bit 1 mode_visible,
// bits 2 and up visible_when.
int32_t spriteVisibilityBits(bool visible, bool mode_visible, int visible_when);
inline bool visibleFromBits(int32_t bits) { return bits & 1; }
inline bool modeVisibleFromBits(int32_t bits) { return (bits >> 1) & 1; }
inline int visibleWhenFromBits(int32_t bits) { return int(uint32_t(bits) >> 2); }

struct SaveSprite {
    CBString image_name;  // tagged name; empty: no image
    int32_t x = 0, y = 0;
    int32_t visibility_bits = 0;
    int32_t current_cell = 0;
    int32_t trans = 256;  // stored as -1 when 256 (version 203 on)
};

struct SaveTransformedSprite {
    CBString image_name;
    int32_t x = 0, y = 0;
    int32_t scale_x = 0, scale_y = 0;
    int32_t rot = 0;
    int32_t visibility_bits = 0;
    int32_t trans = 256;  // stored as -1 when 256
    int32_t blending_mode = 0;
};

struct SaveVariable {
    int32_t num = 0;
    CBString str;
};

// One ScriptParser::NestInfo entry. return_offset is the return position as
// an offset from the script buffer's start.
struct SaveNest {
    enum { LABEL = 0, FOR = 1, TEXT_SUBROUTINE = 2 };
    int32_t nest_mode = LABEL;
    int32_t return_offset = 0;
    int32_t var_no = 0;  // FOR: the loop variable's number
    int32_t to = 0;      // FOR: end value; TEXT_SUBROUTINE: text position to resume
    int32_t step = 0;    // FOR
};

// A bar: absent ones are written as 0, -1, 0, 0, 0, 0, 0 and one whose value
// is 0 is not restored, so `exists` after a parse is value != 0.
struct SaveBar {
    bool exists = false;
    int32_t value = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t max_value = 0;
    uint8_t blue = 0, green = 0, red = 0;
};

struct SaveNumber {
    bool exists = false;
    int32_t value = 0;
    int32_t x = 0, y = 0;
    int32_t glyph_width = 0, glyph_height = 0;
    uint8_t blue = 0, green = 0, red = 0;
};

struct SaveArray {
    int32_t array_no = 0;
    std::vector<int32_t> data;  // storage order
};

struct SaveFileRecord {
    int32_t default_encoding = 0;  // type style 0..7
    int32_t font_bold = 0;         // 1 = on
    int32_t font_shadow = 0;
    int32_t rmode = 1;
    int32_t text_red = 0xff, text_green = 0xff, text_blue = 0xff;
    CBString click_cursor_image, page_cursor_image;
    int32_t window_effect_kind = 0, window_effect_duration = 0;
    CBString window_effect_mask;
    int32_t text_left = 0, text_top = 0, text_width = 0, text_height = 0;
    int32_t font_size = 0;
    int32_t font_modified_size = 0;  // 0: the font size
    int32_t pitch_x = 0, pitch_y = 0;
    uint8_t window_blue = 0, window_green = 0, window_red = 0;
    uint8_t window_is_image = 0;  // 0 plain colour, 255 image
    int32_t text_speed_ms = 0;
    int32_t window_left = 0, window_top = 0, window_right = 0, window_bottom = 0;
    CBString window_image;
    int32_t click_cursor_relative = 1, page_cursor_relative = 1;
    int32_t click_cursor_x = 0, page_cursor_x = 0;
    int32_t click_cursor_y = 0, page_cursor_y = 0;
    CBString bg_name;
    CBString standing_image[SAVE_STANDING_COUNT];
    int32_t standing_x[SAVE_STANDING_COUNT] = {};
    int32_t standing_y[SAVE_STANDING_COUNT] = {};
    std::vector<SaveSprite> sprites = std::vector<SaveSprite>(SAVE_SPRITE_COUNT);
    std::vector<SaveVariable> variables;  // 0 .. global border - 1
    std::vector<SaveNest> nest_infos;     // bottom of the stack first
    int32_t monocro_flag = 0;
    int32_t monocro_blue = 0, monocro_green = 0, monocro_red = 0;
    int32_t nega_mode = 0;
    CBString midi_name, wave_name;
    int32_t cd_track = -1;  // stored as -1 when negative
    int32_t midi_looping = 0, wave_looping = 0, cd_looping = 0, music_looping = 0;
    int32_t music_saved = 0;
    CBString music_name;  // stored only when music_saved
    int32_t erase_text_window_mode = 0;  // 0..2, stored as two flags
    std::vector<SaveBar> bars = std::vector<SaveBar>(SAVE_BAR_COUNT);
    std::vector<SaveNumber> numbers = std::vector<SaveNumber>(SAVE_NUMBER_COUNT);
    CBString btndef_image;
    std::vector<SaveArray> arrays;  // ascending array number (version 202 on)
    CBString loopbgm_name[2];
    std::vector<SaveTransformedSprite> transformed_sprites =
        std::vector<SaveTransformedSprite>(SAVE_TRANSFORMED_SPRITE_COUNT);  // version 204 on
    std::vector<CBString> log_pages;  // oldest first, before the current page
    int32_t resume_line = 0;
    int32_t resume_separators = 0;
};

// What the reader must know from the running game, because the file does
// not say it: the global border, the arrays' shapes, and the script
// against which offsets and lines are checked.
struct SaveShapes {
    struct Array {
        int32_t array_no = 0;
        size_t element_count = 0;
    };
    int global_border = 200;       // clamped to 0..4096
    std::vector<Array> arrays;     // ascending array number
    size_t script_length = 0;      // bytes: return offsets lie in 0..length
    int script_lines = 0;          // the resume line lies in 0..lines-1
    int max_log_pages = 4096;      // the text log ring's size is enough
};

// Kind, version and where the body starts, from the first bytes.
struct SaveKind {
    int kind = SAVE_KIND_TAVREL;
    int version = SAVE_VERSION;
    size_t body_offset = SAVE_MAGIC_BYTES;
};
SaveKind detectSaveKind(const uint8_t* data, size_t size);

struct ParsedSave {
    int kind = SAVE_KIND_TAVREL;
    int version = SAVE_VERSION;
    SaveFileRecord record;
};

// Writes magic and body into io with a measuring and a writing pass;
// io.io_position ends at the total size, ready for captureSnapshot() or
// saveFileIOBuf(). The record's shapes are its own (variables.size() is
// the global border). Refused, with nothing usable in io: a stack entry of
// an unknown mode ("encountered unhandled nesting mode"), a string or a
// file beyond the caps.
SaveResult writeSaveFile(const SaveFileRecord& record, FileIOBuffer& io, const ScreenRatio& ratio);

// Reads the whole file (kind, version, body) into `out`, which is assigned
// only when everything was read and checked. A trailer after the body of a
// "TVL" file must be the name trailer ("name"*).
SaveResult parseSaveFile(const uint8_t* data, size_t size, const SaveShapes& shapes, const ScreenRatio& ratio,
                         ParsedSave& out);

// The body of one kind and version, both directions; used by the two
// functions above. Exposed for tests of older layouts.
void syncSaveBody(SaveSerializer& s, SaveFileRecord& record, int kind, int version, const SaveShapes& shapes);
