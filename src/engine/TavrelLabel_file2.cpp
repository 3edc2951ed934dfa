// A saved game's record taken from the engine's components, checked, and
// applied back to them. One list of sync calls serves both directions:
// each component names its saved fields once (RecordSync), and the fields
// that need the engine's services (the call stack's script offsets, the
// variables, the text log ring, the resume point) have a sync here.

#include "engine/TavrelLabel.h"

#include "graphics/ImageTag.h"
#include "sound/SoundChannels.h"
#include "sound/SoundFormat.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The address `separators` ":" past the start of `line`, or null when the
// line has fewer.
const char* resumeAddress(const ScriptHandler& script, int line, int separators)
{
    const char* p = script.getAddressByLine(line);
    const char* end = script.scriptEnd();
    bool quoted = false;
    for (int found = 0; found < separators; ++p) {
        if (p >= end || *p == '\n') return nullptr;
        if (*p == '"') quoted = !quoted;
        else if (*p == ':' && !quoted && ++found == separators) return p + 1;
    }
    return p;
}

// ---- Checks ----

// Reads a tag's numbers as the script's readers would, but only the forms
// that cannot stop the program: a plain integer or a variable (%n, $n)
// followed by no operator. Anything else marks the name unsafe.
struct LoadedTagReader {
    ScriptHandler& script;
    bool safe = true;

    static const char* skipBlanks(const char* p)
    {
        while (*p == ' ' || *p == '\t') ++p;
        return p;
    }
    static bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    // No operator or word follows the number, so an expression reader
    // would stop where this one does.
    static bool endsPlainly(const char* p)
    {
        p = skipBlanks(p);
        return *p == '\0' || (!std::strchr("+-*/(%", *p) && !isAsciiLetter(*p));
    }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    int readInt(const char** pp)
    {
        const char* p = skipBlanks(*pp);
        const bool variable = *p == '%';
        if (variable) ++p;
        else if (*p == '-' || *p == '+') ++p;
        const char* digits = p;
        while (isDigit(*p)) ++p;
        if (p == digits || p - digits > 9 || !endsPlainly(p)) safe = false;
        *pp = p;
        return 0;
    }
    CBString readStr(const char** pp)
    {
        const char* p = *pp + 1;  // the '$'
        const char* digits = p;
        while (isDigit(*p)) ++p;
        if (p == digits || p - digits > 9 || *skipBlanks(p) != '\0') safe = false;
        *pp = p;
        return CBString();
    }
};

// A picture name from a file must not stop the game when it is set up: a
// bad colour in its tag or rectangle, or an expression the script's readers
// would refuse, is a damaged file.
bool isSafePictureName(ScriptHandler& script, const CBString& name, int trans_mode)
{
    if (name.empty()) return true;
    LoadedTagReader reader{script};
    ImageTagContext context;
    context.default_trans_mode = trans_mode;
    context.read_int = [&reader](const char** p) { return reader.readInt(p); };
    context.read_str = [&reader](const char** p) { return reader.readStr(p); };
    AnimationInfo scratch;
    scratch.image_name = name;
    const ImageTagResult result = parseTaggedString(scratch, context);
    if (result.status == ImageTagResult::BAD_COLOUR || !reader.safe) return false;
    if (!scratch.file_name.empty() && scratch.file_name[0] == '>' &&
        parseRectangleSpec(scratch.file_name).status == RectangleParse::BAD_COLOUR)
        return false;
    return true;
}

bool isSafeBackgroundName(ScriptHandler& script, const CBString& name, int trans_mode)
{
    if (!name.empty() && name[0] == '#') {
        Rgb colour;
        return readHexColour(name.c_str(), colour);
    }
    return isSafePictureName(script, name, trans_mode);
}

bool inRange(int64_t value, int64_t low, int64_t high)
{
    return value >= low && value <= high;
}

// Far beyond any screen, small enough that no size computed from it
// overflows or allocates much.
constexpr int32_t MAX_COORD = 1 << 20;

bool checkPictures(ScriptHandler& script, int transmode, const SaveFileRecord& r, CBString& reason)
{
    auto bad = [&reason](const CBString& what) {
        reason = "the picture name [" + what + "] cannot be set up";
        return false;
    };
    if (!isSafeBackgroundName(script, r.bg_name, transmode)) return bad(r.bg_name);
    std::vector<const CBString*> names = {&r.click_cursor_image, &r.page_cursor_image, &r.window_effect_mask,
                                          &r.window_image, &r.btndef_image};
    for (const CBString& image : r.standing_image) names.push_back(&image);
    for (const SaveSprite& sprite : r.sprites) names.push_back(&sprite.image_name);
    for (const SaveTransformedSprite& sprite : r.transformed_sprites) names.push_back(&sprite.image_name);
    for (const CBString* name : names)
        if (!isSafePictureName(script, *name, transmode)) return bad(*name);
    return true;
}

bool checkRanges(const SaveFileRecord& r, CBString& reason)
{
    struct Check {
        bool ok;
        const char* what;
    };
    // The window effect's kind and time and the inversion mode are taken
    // as the commands took them: any value runs (an unknown kind as a
    // crossfade, a time of 0 or less at once, an unknown mode as none).
    // The text window's font size, text area, window rectangle and speed
    // are taken as setwindow takes them from a script (any size is held to
    // the largest face when used; areas are computed in 64 bits), so a game
    // saved after any setwindow loads back.
    const Check checks[] = {
        {inRange(r.erase_text_window_mode, 0, 2), "the window erase mode"},
    };
    for (const Check& check : checks) {
        if (!check.ok) {
            reason = formatString("%s is out of range", check.what);
            return false;
        }
    }
    auto fail = [&reason](const char* what, size_t index) {
        reason = formatString("%s %zu is out of range", what, index);
        return false;
    };
    for (size_t i = 0; i < r.sprites.size(); ++i) {
        const SaveSprite& sprite = r.sprites[i];
        if (sprite.current_cell < 0 || !inRange(sprite.trans, 0, 256) ||
            !inRange(visibleWhenFromBits(sprite.visibility_bits), 0, 2) || !inRange(sprite.x, -MAX_COORD, MAX_COORD) ||
            !inRange(sprite.y, -MAX_COORD, MAX_COORD))
            return fail("sprite", i);
    }
    for (size_t i = 0; i < r.transformed_sprites.size(); ++i) {
        const SaveTransformedSprite& sprite = r.transformed_sprites[i];
        if (!inRange(sprite.trans, 0, 256) || !inRange(sprite.blending_mode, 0, 2) ||
            !inRange(visibleWhenFromBits(sprite.visibility_bits), 0, 2) || !inRange(sprite.x, -MAX_COORD, MAX_COORD) ||
            !inRange(sprite.y, -MAX_COORD, MAX_COORD) || !inRange(sprite.scale_x, -MAX_COORD, MAX_COORD) ||
            !inRange(sprite.scale_y, -MAX_COORD, MAX_COORD))
            return fail("transformable sprite", i);
    }
    for (size_t i = 0; i < r.bars.size(); ++i) {
        const SaveBar& bar = r.bars[i];
        if (bar.exists && (!inRange(bar.width, 0, MAX_COORD) || !inRange(bar.height, 0, MAX_COORD) ||
                           !inRange(bar.x, -MAX_COORD, MAX_COORD) || !inRange(bar.y, -MAX_COORD, MAX_COORD)))
            return fail("bar", i);
    }
    for (size_t i = 0; i < r.numbers.size(); ++i) {
        const SaveNumber& number = r.numbers[i];
        if (number.exists && (!inRange(number.glyph_width, 0, Fontinfo::MAX_SIZE_PX) ||
                              !inRange(number.glyph_height, 0, Fontinfo::MAX_SIZE_PX) ||
                              !inRange(number.x, -MAX_COORD, MAX_COORD) || !inRange(number.y, -MAX_COORD, MAX_COORD)))
            return fail("number display", i);
    }
    return true;
}

}  // namespace


bool TavrelLabel::checkSaveRecord(const SaveFileRecord& r, CBString& reason)
{
    if (!checkRanges(r, reason) || !checkPictures(script_h, settings.transmode, r, reason)) return false;
    const auto& labels = script_h.labels();
    if (labels.empty() || r.resume_line < labels.front().start_line) {
        reason = "the resume point lies before the first label";
        return false;
    }
    if (!resumeAddress(script_h, r.resume_line, r.resume_separators)) {
        reason = "the resume point names no statement";
        return false;
    }
    return true;
}

// ---- Both directions ----

void TavrelLabel::captureSaveRecord(SaveFileRecord& r)
{
    RecordSync s(RecordSync::Direction::CAPTURE);
    syncSaveRecord(s, r);
}

void TavrelLabel::applySaveRecord(SaveFileRecord& r)
{
    // The sound's sync takes the saved game over silence.
    stopCommand("stop");
    loopbgmstopCommand("loopbgmstop");
    RecordSync s(RecordSync::Direction::APPLY);
    syncSaveRecord(s, r);
    waits.wait_state = 0;
    waits.text_wait_state = 0;
    waits.remaining_time = -1;
    waits.display_mode = 0;
    text_display.cursor_shown = false;
    text_display.chars_since_wait = 0;
}

// Every saved field once, in the order a load needs: the text log before
// the window's layout (the page the game resumes on is emptied on the old
// font, which resets its size override), the pictures set up before the
// variables come back, the sounds started before the script moves.
void TavrelLabel::syncSaveRecord(RecordSync& s, SaveFileRecord& r)
{
    syncCallStack(s, r);
    syncTextLog(s, r);
    text_display.sync(s, r);
    settings.sync(s, r);
    effects.sync(s, r);
    layers.sync(s, r);
    buttons.sync(s, r);
    sound.sync(s, r);
    transition.sync(s, r);
    // A tag's %n is read as loads always read it: with the values of the
    // game that was running.
    if (s.applying()) setUpLoadedPictures();
    syncVariables(s, r);
    // A sound file that is missing is reported at the line of the load.
    if (s.applying()) restartLoadedSounds();
    syncResumePoint(s, r);
}

void TavrelLabel::syncCallStack(RecordSync& s, SaveFileRecord& r)
{
    if (s.capturing()) r.nest_infos.assign(interp.nest_infos.size(), SaveNest{});
    else interp.nest_infos.assign(r.nest_infos.size(), NestInfo(script_h));
    for (size_t i = 0; i < r.nest_infos.size(); ++i) {
        SaveNest& saved = r.nest_infos[i];
        NestInfo& nest = interp.nest_infos[i];
        s.value(saved.nest_mode, nest.nest_mode);
        s.convert(
            saved.return_offset, nest.return_address,
            [this](const char* address) { return address ? script_h.getOffset(address) : 0; },
            [this](int32_t offset) { return script_h.getAddress(offset); });
        if (saved.nest_mode == NestInfo::FOR) {
            s.convert(
                saved.var_no, nest.loop_var, [](const Expression& variable) { return variable.var_no(); },
                [this](int32_t var_no) { return Expression(script_h, Expression::ET_INT, var_no, {}); });
            s.value(saved.to, nest.to);
            s.value(saved.step, nest.step);
        } else if (saved.nest_mode == NestInfo::TEXT_SUBROUTINE) {
            s.value(saved.to, nest.to);
        }
    }
}

// The log's pages from the oldest up to the current one, which is not
// saved: a load writes them from the ring's start and resumes on an empty
// page after them.
void TavrelLabel::syncTextLog(RecordSync& s, SaveFileRecord& r)
{
    if (s.capturing()) {
        r.log_pages.clear();
        const size_t ring = text_log.text_buffer.size();
        for (const TextBuffer* page = text_log.start_text_buffer;
             page && page != text_log.current_text_buffer && r.log_pages.size() < ring; page = page->next)
            r.log_pages.push_back(page->contents);
        return;
    }
    if (!text_log.text_buffer.empty()) {
        TextBuffer* page = text_log.current_text_buffer = text_log.start_text_buffer;
        for (const CBString& contents : r.log_pages) {
            page->contents = contents;
            page = page->next;
            if (page == text_log.start_text_buffer) text_log.start_text_buffer = page->next;
        }
        text_log.current_text_buffer = page;
    }
    clearCurrentTextBuffer();
}

// The variables below the global border and every array; a load takes an
// array only in the shape the script gives it.
void TavrelLabel::syncVariables(RecordSync& s, SaveFileRecord& r)
{
    if (s.capturing()) {
        r.variables = writeVariables(0, script_h.globalVariableBorder());
        r.arrays.clear();
        for (const auto& [number, array] : script_h.arrayVariables()) r.arrays.push_back(SaveArray{number, array.data});
        return;
    }
    readVariables(0, r.variables);
    for (const SaveArray& saved : r.arrays) {
        ArrayVariable* array = script_h.getArray(saved.array_no);
        if (array && array->data.size() == saved.data.size()) array->data = saved.data;
    }
}

// The current line of the script (from 0) and, for a command, the ":"
// separators between that line's start and the position, quoted text not
// counted; a text line resumes at its start.
void TavrelLabel::syncResumePoint(RecordSync& s, SaveFileRecord& r)
{
    if (s.applying()) {
        const ScriptHandler::LabelInfo label = script_h.getLabelByLine(r.resume_line);
        interp.current_label_info = label;
        interp.current_line = r.resume_line - label.start_line;
        script_h.setCurrent(resumeAddress(script_h, r.resume_line, r.resume_separators));
        return;
    }
    r.resume_line = interp.current_label_info.start_line + interp.current_line;
    r.resume_separators = 0;
    const char* at = script_h.getCurrent();
    const char* p = script_h.getAddressByLine(r.resume_line);
    if (script_h.isText() || !at || at < p) return;
    bool quoted = false;
    int separators = 0;
    for (; p < at && *p != '\n'; ++p) {
        if (*p == '"') quoted = !quoted;
        else if (*p == ':' && !quoted) ++separators;
    }
    if (p == at) r.resume_separators = separators;
}

// ---- What a load builds from the synced values ----

namespace {

constexpr int EFFECT_FORMATS = sound::SND_WAVE | sound::SND_OGG;
constexpr int MUSIC_FORMATS = sound::SND_WAVE | sound::SND_OGG_STREAM | sound::SND_MP3 | sound::SND_MIDI;

// A bar's image: its value's share of the full width, in its colour.
void setUpBar(AnimationInfo& bar)
{
    bar.num_of_cells = 1;
    bar.trans_mode = AnimationInfo::TRANS_COPY;
    // A full value of 0 gives no width rather than a division by zero.
    const int64_t width = bar.max_param != 0 ? int64_t(bar.max_width) * bar.param / bar.max_param : 0;
    if (width > 0 && width <= bar.max_width && bar.pos.h > 0) {
        bar.allocImage(int(width), bar.pos.h);
        bar.fill(bar.fill_color.r, bar.fill_color.g, bar.fill_color.b, 0xFF);
    }
    bar.visible = true;
    bar.update_showing();
}

}  // namespace

void TavrelLabel::setUpLoadedPictures()
{
    // The old image and tag go; a named picture is loaded again. Loading
    // parses the tag, which resets the cell, and sizes the record.
    auto reload = [this](AnimationInfo& anim, bool load) {
        const CBString name = anim.image_name;
        anim.remove();
        anim.image_name = name;
        if (!load || name.empty()) return;
        parseTaggedString(&anim);
        setupAnimationInfo(&anim);
    };
    auto reloadInPlace = [&reload](AnimationInfo& anim) {
        const int x = anim.pos.x, y = anim.pos.y;
        reload(anim, true);
        anim.pos.x = x;
        anim.pos.y = y;
    };
    // Whether a sprite shows in this mode follows the auto mode now.
    auto showInThisMode = [this](AnimationInfo& sprite) {
        sprite.mode_visible = sprite.visible_when == 1   ? waits.auto_mode
                              : sprite.visible_when == 2 ? !waits.auto_mode
                                                         : true;
        sprite.update_showing();
    };

    for (int i = 0; i < 2; ++i) {
        AnimationInfo& cursor = layers.cursor_info[i];
        // A cursor saved without a picture has none: the files of the one
        // shown before the load are not to be read again.
        if (cursor.image_name.empty()) cursor.removeTag();
        loadCursor(i, CBString(cursor.image_name), cursor.pos.x, cursor.pos.y, cursor.is_absolute);
    }
    AnimationInfo& window = layers.sentence_font_info;
    const Rect window_rect = window.pos;
    reload(window, !text_display.sentence_font.window_is_color);
    window.pos = window_rect;

    AnimationInfo& bg = layers.bg_info;
    const CBString bg_name = bg.file_name;
    bg.remove();
    bg.file_name = bg_name;
    createBackground(&bg);
    bg.visible = true;
    bg.update_showing();

    for (AnimationInfo& tachi : layers.tachi_info) {
        reloadInPlace(tachi);
        tachi.visible = bool(tachi.image_surface);
        tachi.update_showing();
    }
    for (AnimationInfo& sprite : layers.sprite_info) {
        const int cell = sprite.current_cell;
        reloadInPlace(sprite);
        sprite.setCell(cell);
        showInThisMode(sprite);
    }
    for (AnimationInfo& sprite : layers.sprite2_info) {
        reloadInPlace(sprite);
        sprite.use_affine = true;
        sprite.calcAffineMatrix();
        showInThisMode(sprite);
    }

    layers.monocro_color_lut = makeMonochromeTable(layers.monocro_color);

    for (int i = 0; i < MAX_PARAM_NUM; ++i) {
        if (AnimationInfo* bar = layers.bar_info[i].get()) setUpBar(*bar);
        if (AnimationInfo* number = layers.prnum_info[i].get()) {
            number->num_of_cells = 1;
            number->trans_mode = AnimationInfo::TRANS_STRING;
            number->file_name = script_h.stringFromInteger(number->param, 3);
            setupAnimationInfo(number);
            number->visible = true;
            number->update_showing();
        }
    }

    AnimationInfo& btndef = buttons.btndef_info;
    const CBString btndef_name = btndef.image_name;
    btndef.remove();
    btndef.image_name = btndef_name;
    if (!btndef.image_name.empty()) {
        // Buttons are cut from it as they are drawn: its alpha is not used.
        parseTaggedString(&btndef);
        btndef.trans_mode = AnimationInfo::TRANS_COPY;
        setupAnimationInfo(&btndef);
    }
}

void TavrelLabel::restartLoadedSounds()
{
    if (sound.midi_looping) playSound(sound.midi_name, sound::SND_MIDI, true, sound::CH_VOICE);
    if (sound.wave_looping && !sound.wave_name.empty())
        playSound(sound.wave_name, EFFECT_FORMATS, true, sound::CH_WAVE);
    if (sound.cd_track >= 0) playCDAudio();
    if (!sound.music_name.empty()) playSound(sound.music_name, MUSIC_FORMATS, sound.music_looping, sound::CH_MUSIC);
}
