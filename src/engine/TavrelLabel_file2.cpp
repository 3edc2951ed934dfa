// A saved game's record built from the engine's components, checked, and
// applied back to them. The file's layout fixes the order of the fields;
// here each component fills and takes its own part.

#include "engine/TavrelLabel.h"

#include "graphics/ImageTag.h"
#include "sound/SoundChannels.h"
#include "sound/SoundFormat.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// ---- Capture ----

int32_t visibilityBits(const AnimationInfo& sprite)
{
    return spriteVisibilityBits(sprite.visible, sprite.mode_visible, sprite.visible_when);
}

void captureSprites(const PictureLayers& layers, SaveFileRecord& r)
{
    r.bg_name = layers.bg_info.file_name;
    for (int i = 0; i < SAVE_STANDING_COUNT; ++i) {
        r.standing_image[i] = layers.tachi_info[i].image_name;
        r.standing_x[i] = layers.tachi_info[i].pos.x;
        r.standing_y[i] = layers.tachi_info[i].pos.y;
    }
    for (size_t i = 0; i < r.sprites.size() && i < layers.sprite_info.size(); ++i) {
        const AnimationInfo& sprite = layers.sprite_info[i];
        r.sprites[i] = SaveSprite{sprite.image_name, sprite.pos.x, sprite.pos.y, visibilityBits(sprite),
                                  sprite.current_cell, sprite.trans};
    }
    for (size_t i = 0; i < r.transformed_sprites.size() && i < layers.sprite2_info.size(); ++i) {
        const AnimationInfo& sprite = layers.sprite2_info[i];
        r.transformed_sprites[i] =
            SaveTransformedSprite{sprite.image_name, sprite.pos.x, sprite.pos.y,    sprite.scale_x,
                                  sprite.scale_y,    sprite.rot,   visibilityBits(sprite), sprite.trans,
                                  sprite.blending_mode};
    }
    r.monocro_flag = layers.monocro_flag ? 1 : 0;
    r.monocro_red = layers.monocro_color.r;
    r.monocro_green = layers.monocro_color.g;
    r.monocro_blue = layers.monocro_color.b;
    r.nega_mode = layers.nega_mode;
    for (int i = 0; i < SAVE_BAR_COUNT; ++i) {
        if (const AnimationInfo* bar = layers.bar_info[i].get()) {
            r.bars[i] = SaveBar{true, bar->param, bar->pos.x, bar->pos.y, bar->max_width, bar->pos.h,
                                bar->max_param, bar->fill_color.b, bar->fill_color.g, bar->fill_color.r};
        }
        if (const AnimationInfo* number = layers.prnum_info[i].get()) {
            const Rgb colour = number->color_list.empty() ? Rgb{} : number->color_list.front();
            r.numbers[i] = SaveNumber{true, number->param, number->pos.x, number->pos.y, number->font_size_x,
                                      number->font_size_y, colour.b, colour.g, colour.r};
        }
    }
}

void captureTextWindow(const TextDisplay& text, const PictureLayers& layers, SaveFileRecord& r)
{
    const Fontinfo& f = text.sentence_font;
    r.default_encoding = Fontinfo::default_encoding;
    r.font_bold = f.bold ? 1 : 0;
    r.font_shadow = f.shadow ? 1 : 0;
    r.text_red = f.text_color.r;
    r.text_green = f.text_color.g;
    r.text_blue = f.text_color.b;
    r.text_left = f.top_x;
    r.text_top = f.top_y;
    r.text_width = f.area_width;
    r.text_height = f.area_height;
    r.font_size = f.base_size;
    r.font_modified_size = f.size_override;
    r.pitch_x = f.pitch_x;
    r.pitch_y = f.pitch_y;
    r.window_blue = f.window_color.b;
    r.window_green = f.window_color.g;
    r.window_red = f.window_color.r;
    r.window_is_image = f.window_is_color ? 0 : 255;
    r.text_speed_ms = f.wait_time;
    const Rect& window = layers.sentence_font_info.pos;
    r.window_left = window.x;
    r.window_top = window.y;
    r.window_right = window.x + window.w - 1;
    r.window_bottom = window.y + window.h - 1;
    r.window_image = layers.sentence_font_info.image_name;
    const AnimationInfo* cursors[2] = {&layers.cursor_info[0], &layers.cursor_info[1]};
    r.click_cursor_image = cursors[0]->image_name;
    r.page_cursor_image = cursors[1]->image_name;
    r.click_cursor_relative = cursors[0]->is_absolute ? 0 : 1;
    r.page_cursor_relative = cursors[1]->is_absolute ? 0 : 1;
    r.click_cursor_x = cursors[0]->pos.x;
    r.click_cursor_y = cursors[0]->pos.y;
    r.page_cursor_x = cursors[1]->pos.x;
    r.page_cursor_y = cursors[1]->pos.y;
}

void captureSound(const SoundState& sound, SaveFileRecord& r)
{
    r.midi_name = sound.midi_name;
    r.wave_name = sound.wave_name;
    r.cd_track = sound.cd_track;
    r.midi_looping = sound.midi_looping ? 1 : 0;
    r.wave_looping = sound.wave_looping ? 1 : 0;
    r.cd_looping = sound.cd_looping ? 1 : 0;
    r.music_looping = sound.music_looping ? 1 : 0;
    r.music_saved = sound.music_saved ? 1 : 0;
    r.music_name = sound.music_name;
    r.loopbgm_name[0] = sound.loopbgm_names[0];
    r.loopbgm_name[1] = sound.loopbgm_names[1];
}

// The current line of the script (from 0) and, for a command, the ":"
// separators between that line's start and the position, quoted text not
// counted; a text line resumes at its start.
void captureResumePoint(const ScriptHandler& script, const InterpreterState& interp, SaveFileRecord& r)
{
    r.resume_line = interp.current_label_info.start_line + interp.current_line;
    r.resume_separators = 0;
    const char* at = script.getCurrent();
    const char* p = script.getAddressByLine(r.resume_line);
    if (script.isText() || !at || at < p) return;
    bool quoted = false;
    int separators = 0;
    for (; p < at && *p != '\n'; ++p) {
        if (*p == '"') quoted = !quoted;
        else if (*p == ':' && !quoted) ++separators;
    }
    if (p == at) r.resume_separators = separators;
}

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

// ---- The engine's side ----

void TavrelLabel::captureSaveRecord(SaveFileRecord& r)
{
    captureTextWindow(text_display, layers, r);
    r.rmode = settings.rmode ? 1 : 0;
    r.window_effect_kind = effects.window_effect.kind;
    r.window_effect_duration = effects.window_effect.duration;
    r.window_effect_mask = effects.window_effect.anim.image_name;
    captureSprites(layers, r);
    r.variables = writeVariables(0, script_h.globalVariableBorder());
    r.nest_infos.clear();
    for (const NestInfo& nest : interp.nest_infos) {
        SaveNest saved;
        saved.nest_mode = nest.nest_mode;
        saved.return_offset = nest.return_address ? script_h.getOffset(nest.return_address) : 0;
        if (nest.nest_mode == NestInfo::FOR) {
            saved.var_no = nest.loop_var.var_no();
            saved.to = nest.to;
            saved.step = nest.step;
        } else if (nest.nest_mode == NestInfo::TEXT_SUBROUTINE) {
            saved.to = nest.to;
        }
        r.nest_infos.push_back(saved);
    }
    captureSound(sound, r);
    r.erase_text_window_mode = transition.erase_text_window;
    r.btndef_image = buttons.btndef_info.image_name;
    r.arrays.clear();
    for (const auto& [number, array] : script_h.arrayVariables()) r.arrays.push_back(SaveArray{number, array.data});
    r.log_pages.clear();
    const size_t ring = text_log.text_buffer.size();
    for (const TextBuffer* page = text_log.start_text_buffer;
         page && page != text_log.current_text_buffer && r.log_pages.size() < ring; page = page->next)
        r.log_pages.push_back(page->contents);
    captureResumePoint(script_h, interp, r);
}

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

namespace {

uint8_t colourByte(int32_t value)
{
    return uint8_t(std::clamp(value, 0, 255));
}

constexpr int EFFECT_FORMATS = sound::SND_WAVE | sound::SND_OGG;
constexpr int MUSIC_FORMATS = sound::SND_WAVE | sound::SND_OGG_STREAM | sound::SND_MP3 | sound::SND_MIDI;

}  // namespace

void TavrelLabel::applySaveRecord(const ParsedSave& save)
{
    const SaveFileRecord& r = save.record;

    interp.nest_infos.clear();
    for (const SaveNest& saved : r.nest_infos) {
        NestInfo nest(script_h);
        nest.nest_mode = saved.nest_mode;
        nest.return_address = script_h.getAddress(saved.return_offset);
        if (saved.nest_mode == NestInfo::FOR) {
            nest.loop_var = Expression(script_h, Expression::ET_INT, saved.var_no, {});
            nest.to = saved.to;
            nest.step = saved.step;
        } else if (saved.nest_mode == NestInfo::TEXT_SUBROUTINE) {
            nest.to = saved.to;
        }
        interp.nest_infos.push_back(nest);
    }

    // The text log, then the page the game resumes on, empty; the window's
    // layout is set on the cleared font.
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

    Fontinfo::default_encoding = r.default_encoding;
    Fontinfo& f = text_display.sentence_font;
    f.style = Fontinfo::default_encoding;
    f.bold = r.font_bold == 1;
    f.shadow = r.font_shadow == 1;
    f.text_color = Rgb{colourByte(r.text_red), colourByte(r.text_green), colourByte(r.text_blue)};
    f.top_x = r.text_left;
    f.top_y = r.text_top;
    f.area_width = r.text_width;
    f.area_height = r.text_height;
    f.base_size = r.font_size;
    f.size_override = r.font_modified_size;
    f.pitch_x = r.pitch_x;
    f.pitch_y = r.pitch_y;
    f.window_color = Rgb{r.window_red, r.window_green, r.window_blue};
    f.window_is_color = r.window_is_image == 0;
    f.wait_time = r.text_speed_ms;
    settings.rmode = r.rmode != 0;
    effects.window_effect.kind = r.window_effect_kind;
    effects.window_effect.duration = r.window_effect_duration;
    effects.window_effect.anim.remove();
    effects.window_effect.anim.image_name = r.window_effect_mask;
    loadCursor(0, r.click_cursor_image, r.click_cursor_x, r.click_cursor_y, r.click_cursor_relative == 0);
    loadCursor(1, r.page_cursor_image, r.page_cursor_x, r.page_cursor_y, r.page_cursor_relative == 0);
    AnimationInfo& window = layers.sentence_font_info;
    window.remove();
    window.image_name = r.window_image;
    if (!f.window_is_color && !window.image_name.empty()) {
        parseTaggedString(&window);
        setupAnimationInfo(&window);
    }
    window.pos = Rect{r.window_left, r.window_top, r.window_right - r.window_left + 1,
                      r.window_bottom - r.window_top + 1};

    applyPictures(r);
    readVariables(0, r.variables);
    for (const SaveArray& saved : r.arrays) {
        ArrayVariable* array = script_h.getArray(saved.array_no);
        if (array && array->data.size() == saved.data.size()) array->data = saved.data;
    }
    applySound(r);
    transition.erase_text_window = r.erase_text_window_mode;

    const ScriptHandler::LabelInfo label = script_h.getLabelByLine(r.resume_line);
    interp.current_label_info = label;
    interp.current_line = r.resume_line - label.start_line;
    script_h.setCurrent(resumeAddress(script_h, r.resume_line, r.resume_separators));
    waits.wait_state = 0;
    waits.text_wait_state = 0;
    waits.remaining_time = -1;
    waits.display_mode = 0;
    text_display.cursor_shown = false;
    text_display.chars_since_wait = 0;
}

void TavrelLabel::applyPictures(const SaveFileRecord& r)
{
    layers.bg_info.remove();
    layers.bg_info.file_name = r.bg_name;
    createBackground(&layers.bg_info);
    layers.bg_info.visible = true;
    layers.bg_info.update_showing();

    auto setUp = [this](AnimationInfo& anim, const CBString& name) {
        anim.remove();
        anim.image_name = name;
        if (name.empty()) return;
        parseTaggedString(&anim);
        setupAnimationInfo(&anim);
    };
    for (int i = 0; i < SAVE_STANDING_COUNT; ++i) {
        AnimationInfo& tachi = layers.tachi_info[i];
        setUp(tachi, r.standing_image[i]);
        tachi.pos.x = r.standing_x[i];
        tachi.pos.y = r.standing_y[i];
        tachi.visible = bool(tachi.image_surface);
        tachi.update_showing();
    }
    auto setVisibility = [this](AnimationInfo& sprite, int32_t bits) {
        sprite.visible = visibleFromBits(bits);
        sprite.visible_when = visibleWhenFromBits(bits);
        sprite.mode_visible = sprite.visible_when == 1   ? waits.auto_mode
                              : sprite.visible_when == 2 ? !waits.auto_mode
                                                         : true;
        sprite.update_showing();
    };
    for (size_t i = 0; i < layers.sprite_info.size() && i < r.sprites.size(); ++i) {
        AnimationInfo& sprite = layers.sprite_info[i];
        const SaveSprite& saved = r.sprites[i];
        setUp(sprite, saved.image_name);
        sprite.pos.x = saved.x;
        sprite.pos.y = saved.y;
        sprite.trans = saved.trans;
        sprite.setCell(saved.current_cell);
        setVisibility(sprite, saved.visibility_bits);
    }
    for (size_t i = 0; i < layers.sprite2_info.size() && i < r.transformed_sprites.size(); ++i) {
        AnimationInfo& sprite = layers.sprite2_info[i];
        const SaveTransformedSprite& saved = r.transformed_sprites[i];
        setUp(sprite, saved.image_name);
        sprite.use_affine = true;
        sprite.pos.x = saved.x;
        sprite.pos.y = saved.y;
        sprite.scale_x = saved.scale_x;
        sprite.scale_y = saved.scale_y;
        sprite.rot = saved.rot;
        sprite.trans = saved.trans;
        sprite.blending_mode = saved.blending_mode;
        sprite.calcAffineMatrix();
        setVisibility(sprite, saved.visibility_bits);
    }

    layers.monocro_flag = r.monocro_flag == 1;
    layers.monocro_color = Rgb{colourByte(r.monocro_red), colourByte(r.monocro_green), colourByte(r.monocro_blue)};
    layers.monocro_color_lut = makeMonochromeTable(layers.monocro_color);
    layers.nega_mode = r.nega_mode;

    for (int i = 0; i < MAX_PARAM_NUM; ++i) {
        layers.bar_info[i].reset();
        if (r.bars[i].exists) layers.bar_info[i] = makeBar(r.bars[i]);
        layers.prnum_info[i].reset();
        if (r.numbers[i].exists) layers.prnum_info[i] = makeNumber(r.numbers[i]);
    }

    AnimationInfo& btndef = buttons.btndef_info;
    btndef.remove();
    btndef.image_name = r.btndef_image;
    if (!btndef.image_name.empty()) {
        // Buttons are cut from it as they are drawn: its alpha is not used.
        parseTaggedString(&btndef);
        btndef.trans_mode = AnimationInfo::TRANS_COPY;
        setupAnimationInfo(&btndef);
    }
}

std::unique_ptr<AnimationInfo> TavrelLabel::makeBar(const SaveBar& saved)
{
    auto bar = std::make_unique<AnimationInfo>();
    bar->num_of_cells = 1;
    bar->trans_mode = AnimationInfo::TRANS_COPY;
    bar->param = saved.value;
    bar->max_param = saved.max_value;
    bar->max_width = saved.width;
    bar->pos = Rect{saved.x, saved.y, 0, saved.height};
    bar->fill_color = Rgb{saved.red, saved.green, saved.blue};
    // A full value of 0 gives no width rather than a division by zero.
    const int64_t width = saved.max_value != 0 ? int64_t(saved.width) * saved.value / saved.max_value : 0;
    if (width > 0 && width <= saved.width && saved.height > 0) {
        bar->allocImage(int(width), saved.height);
        bar->fill(saved.red, saved.green, saved.blue, 0xFF);
    }
    bar->pos.x = saved.x;
    bar->pos.y = saved.y;
    bar->visible = true;
    bar->update_showing();
    return bar;
}

std::unique_ptr<AnimationInfo> TavrelLabel::makeNumber(const SaveNumber& saved)
{
    auto number = std::make_unique<AnimationInfo>();
    number->num_of_cells = 1;
    number->trans_mode = AnimationInfo::TRANS_STRING;
    number->color_list = {Rgb{saved.red, saved.green, saved.blue}};
    number->param = saved.value;
    number->pos.x = saved.x;
    number->pos.y = saved.y;
    number->font_size_x = saved.glyph_width;
    number->font_size_y = saved.glyph_height;
    number->file_name = script_h.stringFromInteger(saved.value, 3);
    setupAnimationInfo(number.get());
    number->visible = true;
    number->update_showing();
    return number;
}

void TavrelLabel::applySound(const SaveFileRecord& r)
{
    stopCommand("stop");
    loopbgmstopCommand("loopbgmstop");
    sound.midi_name = r.midi_name;
    sound.wave_name = r.wave_name;
    if (r.cd_track >= 0) sound.cd_track = r.cd_track;
    if (r.midi_looping == 1) {
        sound.midi_looping = true;
        sound.cd_track = -2;
        playSound(sound.midi_name, sound::SND_MIDI, true, sound::CH_VOICE);
    }
    sound.wave_looping = r.wave_looping == 1;
    if (sound.wave_looping && !sound.wave_name.empty())
        playSound(sound.wave_name, EFFECT_FORMATS, true, sound::CH_WAVE);
    sound.cd_looping = r.cd_looping == 1;
    if (sound.cd_track >= 0) playCDAudio();
    sound.music_looping = r.music_looping == 1;
    sound.music_saved = r.music_saved == 1;
    sound.music_name = r.music_name;
    if (!sound.music_name.empty()) playSound(sound.music_name, MUSIC_FORMATS, sound.music_looping, sound::CH_MUSIC);
    sound.loopbgm_names[0] = r.loopbgm_name[0];
    sound.loopbgm_names[1] = r.loopbgm_name[1];
}
