// The body of a saved game, one sync function per record, in file order.
// Every function both writes and reads; fields whose stored form differs
// from the record (trans 256 as -1, a negative cd_track as -1, the music
// name only when saved) go through a local and are assigned on load.

#include "save/SaveFile.h"

#include "script/Variables.h"

#include <algorithm>

namespace {

// Fields of one kind and version of the layout.
struct Layout {
    int kind;
    int version;
    const SaveShapes& shapes;

    // Versions are major * 100 + minor, so 203 is 2.3. From 203 on, sprites carry their opacity
    // and three -1 fields follow the standing characters.
    bool hasTransFields() const { return version >= 203; }
    bool hasArrays() const { return version >= 202; }
    bool hasTransformedSprites() const { return version >= 204; }
    bool hasHeaderCount() const { return version >= 206; }
    // Only 203 files add a byte after each text log page, so this tests equality rather than a
    // lower bound.
    bool hasLogPageExtraByte() const { return version == 203; }
    // Family and ancestor files past 200 carry three zero ints and a string after the loop music
    // names. Family files always get SAVE_VERSION from detectSaveKind, so they always have these
    // fields.
    bool hasFamilyFields() const { return kind != SAVE_KIND_TAVREL && version > 200; }
};

// Opacity 256 (opaque) is stored as -1.
void syncTrans(SaveSerializer& s, int32_t& trans)
{
    // Example: 256 is stored as -1 and 128 as 128. On loading, -1 turns back into 256, and trans
    // keeps its old value if the read failed.
    int32_t stored = trans == 256 ? -1 : trans;
    s.syncInt(stored);
    if (s.isLoading() && !s.failed()) trans = stored == -1 ? 256 : stored;
}

void syncHeader(SaveSerializer& s, SaveFileRecord& r, const Layout& layout)
{
    s.enter("header");
    int32_t ignored = 1;  // always 1, and ignored on reading even in our own files
    s.syncInt(ignored);
    // Headers of other kinds end after this first int, so default_encoding keeps its prior value
    // for them.
    if (layout.kind != SAVE_KIND_TAVREL) return;
    int32_t count = 1;
    if (layout.hasHeaderCount()) {
        s.syncInt(count);
        // From 206 on the header holds an int count that includes default_encoding, so a count of
        // 3 means the encoding plus two later ints that are read and dropped. The count must be at
        // least 1 and fit in the bytes left at four each, so a huge count fails here.
        if (s.isLoading() && (count < 1 || size_t(count) > s.remaining() / 4))
            s.fail(SaveError::DAMAGED, "the header count does not fit the file");
    }
    s.syncInt(r.default_encoding);
    for (int32_t i = 1; i < count && !s.failed(); ++i) s.syncInt(ignored);  // a later writer's values
    // Only 0..7 is accepted, and only on loading.
    if (s.isLoading() && (r.default_encoding < 0 || r.default_encoding >= SAVE_TYPE_STYLES))
        s.fail(SaveError::DAMAGED, "the default type style is out of range");
}

void syncTextWindow(SaveSerializer& s, SaveFileRecord& r)
{
    s.enter("text window");
    s.syncInt(r.font_bold);
    s.syncInt(r.font_shadow);
    s.skipInt(0);
    s.syncInt(r.rmode);
    s.syncInt(r.text_red);
    s.syncInt(r.text_green);
    s.syncInt(r.text_blue);
    s.syncStr(r.click_cursor_image);
    s.syncStr(r.page_cursor_image);
    s.syncInt(r.window_effect_kind);
    s.syncInt(r.window_effect_duration);
    s.syncStr(r.window_effect_mask);
    s.syncInt(r.text_left);
    s.syncInt(r.text_top);
    s.syncInt(r.text_width);
    s.syncInt(r.text_height);
    s.syncInt(r.font_size);
    s.syncInt(r.font_modified_size);
    s.syncInt(r.pitch_x);
    s.syncInt(r.pitch_y);
    s.syncByte(r.window_blue);
    s.syncByte(r.window_green);
    s.syncByte(r.window_red);
    s.syncByte(r.window_is_image);
    s.syncInt(r.text_speed_ms);
    // The window corners go through the screen ratio, while the text area, font and pitch fields
    // above are stored as they are.
    s.syncCoord(r.window_left);
    s.syncCoord(r.window_top);
    s.syncCoord(r.window_right);
    s.syncCoord(r.window_bottom);
    s.syncStr(r.window_image);
}

void syncCursorsAndBackground(SaveSerializer& s, SaveFileRecord& r, const Layout& layout)
{
    s.enter("cursors and background");
    s.syncInt(r.click_cursor_relative);
    s.syncInt(r.page_cursor_relative);
    s.syncCoord(r.click_cursor_x);
    s.syncCoord(r.page_cursor_x);
    s.syncCoord(r.click_cursor_y);
    s.syncCoord(r.page_cursor_y);
    s.syncStr(r.bg_name);
    for (CBString& image : r.standing_image) s.syncStr(image);
    for (int32_t& x : r.standing_x) s.syncCoord(x);
    for (int32_t& y : r.standing_y) s.syncCoord(y);
    // These are three fixed zeros, then from 203 on three fixed -1 values. On reading they are
    // compared only in Tavrel files.
    for (int i = 0; i < 3; ++i) s.skipInt(0);
    if (layout.hasTransFields())
        for (int i = 0; i < 3; ++i) s.skipInt(-1);
}

void syncSprite(SaveSerializer& s, SaveSprite& sprite, const Layout& layout)
{
    s.syncStr(sprite.image_name);
    s.syncCoord(sprite.x);
    s.syncCoord(sprite.y);
    s.syncInt(sprite.visibility_bits);
    s.syncInt(sprite.current_cell);
    if (layout.hasTransFields()) syncTrans(s, sprite.trans);
}

void syncSprites(SaveSerializer& s, std::vector<SaveSprite>& sprites, const Layout& layout)
{
    // Loading first resets all 1000 records, so the slots after a failure keep their defaults.
    // Saving writes as many records as the vector holds.
    if (s.isLoading()) sprites.assign(SAVE_SPRITE_COUNT, SaveSprite{});
    for (size_t i = 0; i < sprites.size() && !s.failed(); ++i) {
        s.enter("sprite record", int(i));
        syncSprite(s, sprites[i], layout);
    }
}

void syncVariables(SaveSerializer& s, std::vector<SaveVariable>& variables, const Layout& layout)
{
    if (s.isLoading()) {
        // The count comes from the running game and not from the file: global_border clamped to
        // 0..VARIABLE_RANGE.
        const int border = std::clamp(layout.shapes.global_border, 0, VARIABLE_RANGE);
        // Each record takes at least five bytes.
        if (size_t(border) > s.remaining() / 5) {
            s.enter("variable block");
            s.fail(SaveError::DAMAGED, "the file ends");
            return;
        }
        variables.assign(size_t(border), SaveVariable{});
    }
    // On saving, the vector's own size is written and never stored as a count, so the reader must
    // be given the same border.
    for (size_t i = 0; i < variables.size() && !s.failed(); ++i) {
        s.enter("variable", int(i));
        s.syncInt(variables[i].num);
        s.syncStr(variables[i].str);
    }
}

void checkNest(SaveSerializer& s, const SaveNest& nest, const Layout& layout)
{
    // A return offset may equal script_length. var_no and to are checked only for the modes that
    // use them.
    if (nest.return_offset < 0 || size_t(nest.return_offset) > layout.shapes.script_length)
        s.fail(SaveError::DAMAGED, "a return position lies outside the script");
    else if (nest.nest_mode == SaveNest::FOR && (nest.var_no < 0 || nest.var_no > VARIABLE_RANGE))
        s.fail(SaveError::DAMAGED, "a loop variable number is out of range");
    else if (nest.nest_mode == SaveNest::TEXT_SUBROUTINE && nest.to < 0)
        s.fail(SaveError::DAMAGED, "a text position is negative");
}

void syncNest(SaveSerializer& s, SaveNest& nest, const Layout& layout)
{
    s.syncInt(nest.nest_mode);
    if (s.failed()) return;
    // Reading an unknown mode and writing one give different errors, which messageFor reports word
    // for word. Nothing after the mode is synced.
    if (nest.nest_mode != SaveNest::LABEL && nest.nest_mode != SaveNest::FOR &&
        nest.nest_mode != SaveNest::TEXT_SUBROUTINE) {
        if (s.isLoading()) s.fail(SaveError::UNKNOWN_NESTING_MODE, "encountered unknown nesting mode");
        else s.fail(SaveError::UNHANDLED_NESTING_MODE, "encountered unhandled nesting mode");
        return;
    }
    s.syncInt(nest.return_offset);
    // A LABEL entry takes 8 bytes (mode and offset), a FOR entry 20 and a TEXT_SUBROUTINE entry
    // 12.
    if (nest.nest_mode == SaveNest::FOR) {
        s.syncInt(nest.var_no);
        s.syncInt(nest.to);
        s.syncInt(nest.step);
    } else if (nest.nest_mode == SaveNest::TEXT_SUBROUTINE) {
        s.syncInt(nest.to);
    }
    if (s.isLoading() && !s.failed()) checkNest(s, nest, layout);
}

void syncStack(SaveSerializer& s, std::vector<SaveNest>& nests, const Layout& layout)
{
    s.enter("stack block");
    // Saving uses the same cap as reading, so no file is written that the reader would refuse for
    // its depth.
    if (s.isSaving() && nests.size() > size_t(SAVE_MAX_NEST_DEPTH)) {
        s.fail(SaveError::TOO_LARGE, "the stack is too deep");
        return;
    }
    // The depth is stored negated, so three entries are written as -3. On reading, a positive
    // count marks the family stack layout and is refused, and zero means an empty stack.
    int32_t count = -int32_t(nests.size());
    s.syncInt(count);
    if (s.failed()) return;
    if (s.isLoading()) {
        if (count > 0) {
            s.fail(SaveError::FOREIGN_STACK_LAYOUT, "the stack uses the family layout");
            return;
        }
        // Negating in 64 bits keeps INT32_MIN from overflowing. Both bounds are checked before
        // assign allocates anything.
        const int64_t depth = -int64_t(count);
        // Each entry takes at least eight bytes.
        if (depth > SAVE_MAX_NEST_DEPTH || uint64_t(depth) > s.remaining() / 8) {
            s.fail(SaveError::DAMAGED, "the stack count does not fit the file");
            return;
        }
        nests.assign(size_t(depth), SaveNest{});
    }
    for (size_t i = 0; i < nests.size() && !s.failed(); ++i) {
        s.enter("stack entry", int(i));
        syncNest(s, nests[i], layout);
    }
}

void syncEffectsAndSound(SaveSerializer& s, SaveFileRecord& r)
{
    s.enter("monochrome and sound");
    s.syncInt(r.monocro_flag);
    s.syncInt(r.monocro_blue);
    s.syncInt(r.monocro_green);
    s.syncInt(r.monocro_red);
    s.syncInt(r.nega_mode);
    s.syncStr(r.midi_name);
    s.syncStr(r.wave_name);
    // Any negative track is written as -1, and on loading the value read is taken as it is.
    int32_t cd_track = r.cd_track < 0 ? -1 : r.cd_track;
    s.syncInt(cd_track);
    if (s.isLoading()) r.cd_track = cd_track;
    s.syncInt(r.midi_looping);
    s.syncInt(r.wave_looping);
    s.syncInt(r.cd_looping);
    s.syncInt(r.music_looping);
    s.syncInt(r.music_saved);
    // The name is written empty unless music_saved is nonzero. On loading it is taken as read,
    // whatever the flag says.
    CBString music_name = r.music_saved ? r.music_name : CBString();
    s.syncStr(music_name);
    if (s.isLoading()) r.music_name = music_name;
}

// Written in the fixed "absent" form when the bar does not exist.
void syncBar(SaveSerializer& s, SaveBar& bar)
{
    if (s.isSaving() && !bar.exists) {
        // The absent form and a present record are both 28 bytes, seven ints against six ints and
        // four bytes, so the records after it stay aligned.
        for (int32_t value : {0, -1, 0, 0, 0, 0, 0}) s.skipInt(value);
        return;
    }
    s.syncInt(bar.value);
    s.syncCoord(bar.x);
    s.syncCoord(bar.y);
    s.syncCoord(bar.width);
    s.syncCoord(bar.height);
    s.syncInt(bar.max_value);
    s.syncByte(bar.blue);
    s.syncByte(bar.green);
    s.syncByte(bar.red);
    s.skipByte(0);
    // A value of 0 marks the bar absent and resets the whole record, dropping the -1 that the
    // absent form puts into x.
    if (s.isLoading() && !s.failed()) {
        bar.exists = bar.value != 0;
        if (!bar.exists) bar = SaveBar{};
    }
}

void syncNumber(SaveSerializer& s, SaveNumber& number)
{
    if (s.isSaving() && !number.exists) {
        // Both forms are 24 bytes here: six ints against five ints and four bytes.
        for (int32_t value : {0, -1, 0, 0, 0, 0}) s.skipInt(value);
        return;
    }
    s.syncInt(number.value);
    s.syncCoord(number.x);
    s.syncCoord(number.y);
    s.syncInt(number.glyph_width);
    s.syncInt(number.glyph_height);
    s.syncByte(number.blue);
    s.syncByte(number.green);
    s.syncByte(number.red);
    s.skipByte(0);
    if (s.isLoading() && !s.failed()) {
        number.exists = number.value != 0;
        if (!number.exists) number = SaveNumber{};
    }
}

void syncBarsAndNumbers(SaveSerializer& s, SaveFileRecord& r)
{
    s.enter("erase flag");
    // Mode 0..2 is split over two flags. This int is 1 for modes 1 and 2, and syncTail's byte is 1
    // only for mode 2. Loading sets 1 here and raises it to 2 there, so syncTail must run after
    // this function.
    int32_t erased = r.erase_text_window_mode > 0 ? 1 : 0;
    s.syncInt(erased);
    s.skipInt(1);
    if (s.isLoading()) {
        r.bars.assign(SAVE_BAR_COUNT, SaveBar{});
        r.numbers.assign(SAVE_NUMBER_COUNT, SaveNumber{});
        r.erase_text_window_mode = erased > 0 ? 1 : 0;
    }
    for (size_t i = 0; i < r.bars.size() && !s.failed(); ++i) {
        s.enter("bar record", int(i));
        syncBar(s, r.bars[i]);
    }
    for (size_t i = 0; i < r.numbers.size() && !s.failed(); ++i) {
        s.enter("number record", int(i));
        syncNumber(s, r.numbers[i]);
    }
    s.enter("button definition");
    s.skipInt(1);
    s.skipInt(0);
    s.skipInt(1);
    s.syncStr(r.btndef_image);
}

void syncArrays(SaveSerializer& s, std::vector<SaveArray>& arrays, const Layout& layout)
{
    if (s.isLoading()) {
        // Shapes come from the running game in ascending number. The file stores only the
        // elements, four bytes each, with no numbers or counts.
        arrays.clear();
        arrays.reserve(layout.shapes.arrays.size());
        for (const SaveShapes::Array& shape : layout.shapes.arrays) {
            s.enter("array", shape.array_no);
            // This is checked before the vector is sized, so a shape larger than the bytes left
            // allocates nothing.
            if (shape.element_count > s.remaining() / 4) {
                s.fail(SaveError::DAMAGED, "the file ends");
                return;
            }
            arrays.push_back(SaveArray{shape.array_no, std::vector<int32_t>(shape.element_count)});
            for (int32_t& element : arrays.back().data) s.syncInt(element);
        }
        return;
    }
    // Saving writes the record's arrays in their own order and size, and the reader must be given
    // matching shapes.
    for (SaveArray& array : arrays) {
        s.enter("array", array.array_no);
        for (int32_t& element : array.data) s.syncInt(element);
    }
}

void syncTail(SaveSerializer& s, SaveFileRecord& r, const Layout& layout)
{
    s.enter("erase flag");
    s.skipInt(0);
    uint8_t fully_erased = r.erase_text_window_mode == 2 ? 1 : 0;
    s.syncByte(fully_erased);
    // Only a byte of exactly 1 raises the mode to 2; syncBarsAndNumbers has already set 0 or 1.
    if (s.isLoading() && fully_erased == 1) r.erase_text_window_mode = 2;
    for (int i = 0; i < 3; ++i) s.skipByte(0);
    s.enter("loop music");
    s.syncStr(r.loopbgm_name[0]);
    s.syncStr(r.loopbgm_name[1]);
    if (layout.hasFamilyFields()) {
        for (int i = 0; i < 3; ++i) s.skipInt(0);
        s.skipStr();
    }
}

void syncTransformedSprites(SaveSerializer& s, SaveFileRecord& r)
{
    // A fixed zero comes before the 256 records and six fixed zeros come after them.
    s.skipInt(0);
    if (s.isLoading()) r.transformed_sprites.assign(SAVE_TRANSFORMED_SPRITE_COUNT, SaveTransformedSprite{});
    for (size_t i = 0; i < r.transformed_sprites.size() && !s.failed(); ++i) {
        s.enter("transformable sprite record", int(i));
        SaveTransformedSprite& sprite = r.transformed_sprites[i];
        s.syncStr(sprite.image_name);
        s.syncCoord(sprite.x);
        s.syncCoord(sprite.y);
        s.syncInt(sprite.scale_x);
        s.syncInt(sprite.scale_y);
        s.syncInt(sprite.rot);
        s.syncInt(sprite.visibility_bits);
        syncTrans(s, sprite.trans);
        s.syncInt(sprite.blending_mode);
    }
    s.enter("transformable sprites");
    for (int i = 0; i < 6; ++i) s.skipInt(0);
}

void syncTextLog(SaveSerializer& s, std::vector<CBString>& pages, const Layout& layout)
{
    s.enter("text log");
    int32_t count = int32_t(std::min(pages.size(), size_t(INT32_MAX)));
    s.syncInt(count);
    if (s.failed()) return;
    if (s.isLoading()) {
        // A page takes at least its terminator, plus the extra byte in 203 files. Example: 100
        // pages in a 203 file need 200 bytes left.
        const size_t page_bytes = layout.hasLogPageExtraByte() ? 2 : 1;
        if (count < 0 || count > layout.shapes.max_log_pages || size_t(count) > s.remaining() / page_bytes) {
            s.fail(SaveError::DAMAGED, "the text log page count does not fit");
            return;
        }
        pages.assign(size_t(count), CBString());
    }
    for (size_t i = 0; i < pages.size() && !s.failed(); ++i) {
        s.enter("text log page", int(i));
        s.syncStr(pages[i]);
        uint8_t extra = 0;  // of unknown meaning; never used
        if (layout.hasLogPageExtraByte()) s.syncByte(extra);
    }
}

void syncResumePoint(SaveSerializer& s, SaveFileRecord& r, const Layout& layout)
{
    s.enter("resume point");
    s.syncInt(r.resume_line);
    s.syncInt(r.resume_separators);
    if (!s.isLoading() || s.failed()) return;
    // The resume line must lie in 0..script_lines-1 and the separator count in 0..script_length.
    // With script_lines 0, every file is refused here.
    if (r.resume_line < 0 || r.resume_line >= layout.shapes.script_lines)
        s.fail(SaveError::DAMAGED, "the resume line lies outside the script");
    else if (r.resume_separators < 0 || size_t(r.resume_separators) > layout.shapes.script_length)
        s.fail(SaveError::DAMAGED, "the separator count is out of range");
}

}  // namespace

int32_t spriteVisibilityBits(bool visible, bool mode_visible, int visible_when)
{
    // Example: visible, not mode_visible and visible_when 3 give 1 | 0 | 12 = 13.
    // visibleWhenFromBits shifts back unsigned, so 13 gives 3.
    return int32_t(uint32_t(visible ? 1 : 0) | uint32_t(mode_visible ? 2 : 0) | (uint32_t(visible_when) << 2));
}

void syncSaveBody(SaveSerializer& s, SaveFileRecord& r, int kind, int version, const SaveShapes& shapes)
{
    const Layout layout{kind, version, shapes};
    // The fixed fields of the other kinds are only as far known as their
    // position, so only our own files are held to their values.
    s.checkFixedFields(kind == SAVE_KIND_TAVREL);
    // The calls follow file order. Once s has failed, each later sync does nothing, so the first
    // failure's message is the one kept.
    syncHeader(s, r, layout);
    syncTextWindow(s, r);
    syncCursorsAndBackground(s, r, layout);
    syncSprites(s, r.sprites, layout);
    syncVariables(s, r.variables, layout);
    syncStack(s, r.nest_infos, layout);
    syncEffectsAndSound(s, r);
    syncBarsAndNumbers(s, r);
    // Arrays come from 202 on, and the transformable sprites and the two zeros after the text log
    // from 204 on. The text log itself is present in every version.
    if (layout.hasArrays()) syncArrays(s, r.arrays, layout);
    syncTail(s, r, layout);
    if (layout.hasTransformedSprites()) syncTransformedSprites(s, r);
    syncTextLog(s, r.log_pages, layout);
    if (layout.hasTransformedSprites()) {
        s.enter("text log");
        s.skipInt(0);
        s.skipInt(0);
    }
    syncResumePoint(s, r, layout);
}
