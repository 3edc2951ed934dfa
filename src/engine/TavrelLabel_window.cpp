// The text window's shape and background, and the words that show, hide,
// erase and clear it. The window's colour and shading switch live in
// sentence_font, its image and rectangle in the window record
// (layers.sentence_font_info): the commands here, the refresh and the save
// format all read those same fields.

#include "common/Coordinates.h"
#include "engine/TavrelLabel.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

// "#" and six hexadecimal digits: a shade colour rather than a picture.
bool isColourBackdrop(const CBString& backdrop)
{
    if (backdrop.size() < 7 || backdrop[0] != '#') return false;
    return std::all_of(backdrop.begin() + 1, backdrop.begin() + 7,
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

int scaledBy(float ratio, int32_t value) { return static_cast<int>(static_cast<float>(value) * ratio); }

}  // namespace

void TavrelLabel::setwindowCore()
{
    WindowDef def;
    def.left = script_h.readIntValue();
    def.top = script_h.readIntValue();
    const int columns = script_h.readIntValue();
    const int rows = script_h.readIntValue();
    const int glyph_width = script_h.readIntValue();
    const int glyph_height = script_h.readIntValue();
    def.pitch_x = script_h.readIntValue();
    def.pitch_y = script_h.readIntValue();
    def.speed = script_h.readIntValue();
    def.bold = script_h.readIntValue();
    def.shadow = script_h.readIntValue();
    def.backdrop = script_h.readStrValue();
    def.window_left = script_h.readIntValue();
    def.window_top = script_h.readIntValue();
    if (script_h.hasMoreArgs()) {
        def.window_right = script_h.readIntValue();
        def.window_bottom = script_h.readIntValue();
    }
    def.font_size = std::max(glyph_width, glyph_height);
    // In 64 bits: the counts come from the script, and a wrapped area would
    // be negative.
    def.width = static_cast<int32_t>(std::clamp<int64_t>(int64_t(glyph_width + def.pitch_x) * columns, INT32_MIN,
                                                         INT32_MAX));
    def.height = static_cast<int32_t>(std::clamp<int64_t>(int64_t(glyph_height + def.pitch_y) * rows, INT32_MIN,
                                                          INT32_MAX));
    DoSetwindow(def);
}

void TavrelLabel::DoSetwindow(const WindowDef& def)
{
    Fontinfo& font = text_display.sentence_font;
    font.top_x = def.left;
    font.top_y = def.top;
    font.area_width = def.width;
    font.area_height = def.height;
    font.base_size = def.font_size;
    font.size_override = 0;
    font.pitch_x = def.pitch_x;
    font.pitch_y = def.pitch_y;
    font.wait_time = def.speed;
    font.bold = def.bold != 0;
    font.shadow = def.shadow != 0;

    AnimationInfo& record = layers.sentence_font_info;
    compositor.dirty_rect.add(record.pos);
    const float ratio = float(screen_ratio1) / float(screen_ratio2);
    if (isColourBackdrop(def.backdrop)) {
        const RGBColor colour = readColour(def.backdrop);
        font.window_is_color = true;
        font.window_color = Rgb{colour.r, colour.g, colour.b};
        // Corners left out (0) or given the wrong way round make no shade
        // rather than a rectangle of negative size.
        record.pos = Rect{scaledBy(ratio, def.window_left), scaledBy(ratio, def.window_top),
                          std::max(0, scaledBy(ratio, def.window_right - def.window_left + 1)),
                          std::max(0, scaledBy(ratio, def.window_bottom - def.window_top + 1))};
        return;
    }
    font.window_is_color = false;
    font.window_color = Rgb{0xFF, 0xFF, 0xFF};
    record.image_name = def.backdrop;
    parseTaggedString(&record);
    setupAnimationInfo(&record);
    record.pos.x = scaledBy(ratio, def.window_left);
    record.pos.y = scaledBy(ratio, def.window_top);
}

void TavrelLabel::finishWindowChange()
{
    text_display.pretext_state = 0;
    waits.display_mode = 0;
    flush(refreshMode(), &layers.sentence_font_info.pos);
}

int TavrelLabel::setwindowCommand(const CBString& word)
{
    setwindowCore();
    if (word == "setwindow") {
        // A new window starts a new text: the log goes with the old one.
        lookbackflushCommand(word);
        text_display.pretext_state = 0;
    }
    waits.display_mode = 0;
    flush(refreshMode(), &layers.sentence_font_info.pos);
    return RESULT_CONTINUE;
}

int TavrelLabel::setwindow2Command(const CBString&)
{
    const CBString backdrop = script_h.readStrValue();
    Fontinfo& font = text_display.sentence_font;
    if (isColourBackdrop(backdrop)) {
        const RGBColor colour = readColour(backdrop);
        font.window_is_color = true;
        font.window_color = Rgb{colour.r, colour.g, colour.b};
    } else {
        AnimationInfo& record = layers.sentence_font_info;
        const int x = record.pos.x, y = record.pos.y;
        font.window_is_color = false;
        record.image_name = backdrop;
        parseTaggedString(&record);
        setupAnimationInfo(&record);
        record.pos.x = x;
        record.pos.y = y;
    }
    markWholeScreenDirty();
    flush(refreshMode());
    return RESULT_CONTINUE;
}

int TavrelLabel::korvane_defwindowCommand(const CBString&)
{
    const CBString name = script_h.readStrValue();
    WindowDef def;
    for (int32_t* field : {&def.left, &def.top, &def.width, &def.height, &def.font_size, &def.pitch_x, &def.pitch_y,
                           &def.speed, &def.bold, &def.shadow})
        *field = script_h.readIntValue();
    def.backdrop = script_h.readStrValue();
    def.window_left = script_h.readIntValue();
    def.window_top = script_h.readIntValue();
    if (script_h.hasMoreArgs()) {
        def.window_right = script_h.readIntValue();
        def.window_bottom = script_h.readIntValue();
    }
    text_display.window_defs[name] = def;
    return RESULT_CONTINUE;
}

int TavrelLabel::korvane_usewindowCommand(const CBString& word)
{
    const CBString name = script_h.readStrValue();
    auto found = text_display.window_defs.find(name);
    if (found == text_display.window_defs.end()) {
        // A name never defined has no numbers to apply: the window stays.
        errorAndCont(word + ": window [" + name + "] is not defined");
        return RESULT_CONTINUE;
    }
    DoSetwindow(found->second);
    // Only the "k_" word of the plain form starts a new log; the others
    // (the third form and the "p" words) clear the current page alone.
    if (word == "k_usewindow") lookbackflushCommand(word);
    else clearCurrentTextBuffer();
    finishWindowChange();
    return RESULT_CONTINUE;
}

// The window's coming and going answers "continue without reading" when
// its transition has ended: right for a text line, which is then read
// again, but a command whose arguments are read would run on past them.
// For a command the transition's end is its own end.
int TavrelLabel::windowChangeResult(int result)
{
    return result == (RESULT_CONTINUE | RESULT_NO_READ) ? RESULT_CONTINUE : result;
}

int TavrelLabel::textonCommand(const CBString&)
{
    if (int result = enterTextDisplayMode()) return windowChangeResult(result);
    return RESULT_CONTINUE;
}

int TavrelLabel::textoffCommand(const CBString&)
{
    // Run again while the window's transition runs: the picture without
    // the window was composed when it started.
    if (!(waits.wait_state & WAIT_EFFECT) && compositor.backup_surface) {
        const Rect whole{0, 0, screen_width, screen_height};
        refreshSurface(compositor.backup_surface->view(), &whole, REFRESH_BASE);
    }
    if (int result = leaveTextDisplayMode(true)) return windowChangeResult(result);
    return RESULT_CONTINUE;
}

int TavrelLabel::textshowCommand(const CBString&)
{
    compositor.text_refresh_mode = REFRESH_BASE | REFRESH_WINDOW | REFRESH_TEXT;
    markWholeScreenDirty();
    flush(refreshMode());
    return RESULT_CONTINUE;
}

int TavrelLabel::texthideCommand(const CBString&)
{
    compositor.text_refresh_mode = REFRESH_BASE | REFRESH_WINDOW;
    markWholeScreenDirty();
    flush(refreshMode());
    return RESULT_CONTINUE;
}

int TavrelLabel::erasetextwindowCommand(const CBString&)
{
    transition.erase_text_window = script_h.readIntValue();
    compositor.dirty_rect.add(layers.sentence_font_info.pos);
    return RESULT_CONTINUE;
}

int TavrelLabel::textclearCommand(const CBString&)
{
    newPage();
    return RESULT_CONTINUE;
}

int TavrelLabel::texecCommand(const CBString&)
{
    if (interp.textgosub_state == 2) {
        newPage();
        waits.text_wait_state = 0;
    } else if (interp.textgosub_state == 4 && !text_display.sentence_font.isLineEmpty() &&
               !text_display.no_newline) {
        text_display.pretext_state = 0;
        appendTextBuffer('\n');
        text_display.sentence_font.newLine();
    }
    return RESULT_CONTINUE;
}
