// The pen, the writing direction and the speed of the text window, text
// drawn from a command (`puttext`), and the typography words: faces,
// rendering switches, the default style, ligatures, centring, measuring
// and the character sets of line breaking.

#include "common/Coordinates.h"
#include "engine/TavrelLabel.h"
#include "font/FontsStruct.h"
#include "font/TextMeasure.h"
#include "text/Encoding.h"
#include "text/Ligatures.h"

#include <cmath>
#include <cstdio>

namespace {

CBString withoutTextMarker(const CBString& text)
{
    if (!text.empty() && text[0] == file_encoding->text_marker) return text.substr(1);
    return text;
}

// The codes of every character of text, as the script's encoding reads them.
std::set<uint16_t> charactersOf(const CBString& text)
{
    std::set<uint16_t> codes;
    const char* p = text.c_str();
    const char* end = p + text.size();
    while (p < end && *p) {
        int length = 0;
        const uint16_t code = file_encoding->DecodeChar(p, end, length);
        if (length <= 0) break;
        codes.insert(code);
        p += length;
    }
    return codes;
}

// Characters that open a hanging indent, and the places where lines break.
const std::set<uint16_t> BASIC_INDENT_CHARS{0x0028, 0x2014, 0x2018, 0x201C, 0x300C, 0x300E, 0xFF08, 0xFF5E, 0xFF62};
const std::set<uint16_t> BASIC_BREAK_CHARS{0x0020, 0x002D, 0x2013, 0x2014};

// The style a default-style string names: "c" and a digit 0..7 set it
// whole, other letters change it as the style tags do.
int parseDefaultStyle(const CBString& text)
{
    int style = 0;
    const CBString s = withoutTextMarker(text);
    for (size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (c == '\0' || c == '"' || c == file_encoding->text_marker) break;
        if (c == 'c') {
            if (i + 1 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '7') style = s[i + 1] - '0';
            i += 2;
            continue;
        }
        Encoding::SetStyle(style, c);
        ++i;
    }
    return style;
}

}  // namespace

int TavrelLabel::locateCommand(const CBString& word)
{
    const int x = script_h.readIntValue();
    const int y = script_h.readIntValue();
    Fontinfo& font = text_display.sentence_font;
    if (word == "locate") {
        font.SetXY(float(x * (font.effectiveSize() + font.pitch_x)), float(y * (font.line_space() + font.pitch_y)));
        return RESULT_CONTINUE;
    }
    // The pixel forms leave their move in the log, so a page redrawn from
    // it puts the text where it was. Code-page-932 pages hold no codes.
    if (file_encoding->tags_enabled) {
        for (const CBString& tag : {formatString("x%d", x), formatString("y%d", y)}) {
            int count = 0;
            appendTextBuffer(file_encoding->TranslateTag(tag.c_str(), tag.c_str() + tag.size(), count));
        }
    }
    font.SetXY(float(x), float(y));
    return RESULT_CONTINUE;
}

int TavrelLabel::puttextCommand(const CBString&)
{
    const CBString text = script_h.readStrValue();
    // Once the window's transition has ended, the string is drawn at once.
    if (int result = windowChangeResult(enterTextDisplayMode(false)); result != 0 && result != RESULT_CONTINUE)
        return result;
    // The string stands in for the token of a text line, and the command
    // runs again for each character: the offset keeps the progress.
    const CBString word = script_h.token();
    script_h.editableToken() = withoutTextMarker(text) + "\n";
    int result = processText();
    if (script_h.readStrBuf(interp.string_buffer_offset) == '\n') {
        result = RESULT_CONTINUE;
        if (!text_display.sentence_font.isLineEmpty() && !text_display.no_newline) {
            appendTextBuffer('\n');
            text_display.sentence_font.newLine();
        }
    }
    if (result == RESULT_CONTINUE) {
        interp.string_buffer_offset = 0;
        // The statement is a command again: its line ends where the
        // script's does, not at the end of the string.
        script_h.editableToken() = word;
        return RESULT_CONTINUE;
    }
    if (result & RESULT_NO_READ) result = (result & ~RESULT_NO_READ) | RESULT_REREAD;
    return result;
}

int TavrelLabel::indentCommand(const CBString&)
{
    script_h.readIntValue();
    std::fprintf(stderr, " warning: [indent] command is broken\n");
    return RESULT_CONTINUE;
}

int TavrelLabel::tateyokoCommand(const CBString&)
{
    Fontinfo& font = text_display.sentence_font;
    font.vertical = script_h.readIntValue() != 0;
    font.right_to_left = false;
    font.clear();
    return RESULT_CONTINUE;
}

int TavrelLabel::bidirectCommand(const CBString&)
{
    Fontinfo& font = text_display.sentence_font;
    font.right_to_left = script_h.readIntValue() != 0;
    font.vertical = false;
    font.clear();
    return RESULT_CONTINUE;
}

int TavrelLabel::textspeedCommand(const CBString&)
{
    text_display.sentence_font.wait_time = script_h.readIntValue();
    return RESULT_CONTINUE;
}

int TavrelLabel::gettextspeedCommand(const CBString&)
{
    Expression destination = script_h.readIntExpr();
    destination.mutate(text_display.sentence_font.wait_time);
    return RESULT_CONTINUE;
}

int TavrelLabel::korvane_speedpercentCommand(const CBString&)
{
    // 0 or less cannot divide a delay: the display then keeps full speed
    // times (100 %).
    text_display.speed_percent = script_h.readIntValue();
    return RESULT_CONTINUE;
}

int TavrelLabel::korvane_map_fontCommand(const CBString& word)
{
    const int style = script_h.readIntValue();
    const CBString file = script_h.readStrValue();
    const CBString metrics = script_h.hasMoreArgs() ? script_h.readStrValue() : CBString();
    if (style < 0 || style >= NUM_FONT_STYLES) {
        errorAndCont(word + ": no type style " + std::to_string(style), "styles are 0 to 7");
        return RESULT_CONTINUE;
    }
    MapFont(style, file);
    if (!metrics.empty()) MapMetrics(style, metrics);
    return RESULT_CONTINUE;
}

int TavrelLabel::korvane_hinting_modeCommand(const CBString&)
{
    GlyphRendering switches = Fonts.rendering;
    const CBString hinting = script_h.readStrValue();
    const CBString positioning = script_h.readStrValue();
    if (hinting == "none") switches.hinting = 0;
    else if (hinting == "light") switches.hinting = 1;
    else if (hinting == "full") switches.hinting = 2;
    else std::fprintf(stderr, "Unknown hinting mode `%s'\n", hinting.c_str());
    if (positioning == "integer") switches.subpixel = false;
    else if (positioning == "float") switches.subpixel = true;
    else std::fprintf(stderr, "Unknown positioning mode `%s'\n", positioning.c_str());
    if (script_h.hasMoreArgs()) switches.lightrender = script_h.readStrValue() == "light";
    else switches.lightrender = switches.hinting == 1;
    Fonts.setRendering(switches);
    return RESULT_CONTINUE;
}

int TavrelLabel::korvane_font_styleCommand(const CBString&)
{
    const int style = parseDefaultStyle(script_h.readStrValue());
    Fontinfo::default_encoding = style;
    text_display.sentence_font.style = style;
    return RESULT_CONTINUE;
}

int TavrelLabel::korvane_ligate_controlCommand(const CBString&)
{
    const Expression first = script_h.readStrExpr();
    if (first.type() == Expression::ET_BAREWORD) {
        static const std::pair<const char*, int> sets[] = {{"all", 15},   {"default", 9},     {"basic", 1},
                                                           {"punctuation", 2}, {"f_ligatures", 4}, {"specials", 8}};
        if (first.is_bareword("none")) {
            ClearLigatures();
            return RESULT_CONTINUE;
        }
        for (const auto& [name, groups] : sets)
            if (first.is_bareword(name)) {
                DefaultLigatures(groups);
                return RESULT_CONTINUE;
            }
        std::fprintf(stderr, "Unknown ligature set `%s'\n", first.as_string().c_str());
        return RESULT_CONTINUE;
    }
    const CBString key = first.as_string();
    const Expression second = script_h.readExpr();
    // An empty sequence would match everywhere: it is never a ligature.
    if (key.empty()) return RESULT_CONTINUE;
    if (second.is_bareword("remove")) {
        DeleteLigature(key);
    } else if (second.is_numeric()) {
        AddLigature(key, static_cast<uint16_t>(second.as_int()));
    } else if (second.type() == Expression::ET_STRING && !second.as_string().empty()) {
        const CBString code = second.as_string();
        int length = 0;
        AddLigature(key, file_encoding->DecodeChar(code.c_str(), code.c_str() + code.size(), length));
    } else {
        std::fprintf(stderr, "Unknown character `%s'\n", second.as_string().c_str());
    }
    return RESULT_CONTINUE;
}

int TavrelLabel::korvane_centre_lineCommand(const CBString&)
{
    const CBString text = withoutTextMarker(script_h.readStrValue());
    Fontinfo& font = text_display.sentence_font;
    // The pen is in script coordinates, so is the screen's width here.
    const float screen_width_script = float(int64_t(screen_width) * screen_ratio2 / screen_ratio1);
    font.pos_x = screen_width_script / 2 - font.StringAdvance(text) / 2 - float(font.top_x);
    return RESULT_CONTINUE;
}

int TavrelLabel::korvane_text_extentCommand(const CBString&)
{
    Expression destination = script_h.readIntExpr();
    const CBString text = script_h.readStrValue();
    Fontinfo layout = text_display.sentence_font;
    if (script_h.hasMoreArgs()) {
        const int width = script_h.readIntValue();
        const int height = script_h.hasMoreArgs() ? script_h.readIntValue() : width;
        layout.base_size = std::max(width, height);
        layout.size_override = 0;
        if (script_h.hasMoreArgs()) layout.pitch_x = script_h.readIntValue();
    }
    destination.mutate(static_cast<int>(std::ceil(layout.StringAdvance(text))));
    return RESULT_CONTINUE;
}

int TavrelLabel::korvane_text_heightCommand(const CBString&)
{
    Expression destination = script_h.readIntExpr();
    CBString text;
    while (script_h.hasMoreArgs()) text += withoutTextMarker(script_h.readStrValue()) + "\n";
    if (text.empty()) {
        errorAndCont("k_textheight: no strings");
        destination.mutate(0);
        return RESULT_CONTINUE;
    }
    const TextHeight height = measureTextHeight(text_display.sentence_font, text, text_display.break_chars);
    if (height.page_wait) errorAndExit("k_textheight: ditch the \\");
    destination.mutate(height.height_px);
    return RESULT_CONTINUE;
}

int TavrelLabel::korvane_char_setCommand(const CBString& word)
{
    const bool breaks = word.find("break") != CBString::npos;
    std::set<uint16_t>& set = breaks ? text_display.break_chars : text_display.indent_chars;
    const Expression chars = script_h.readStrExpr();
    if (chars.is_bareword("basic")) set = breaks ? BASIC_BREAK_CHARS : BASIC_INDENT_CHARS;
    else set = charactersOf(chars.as_string());
    return RESULT_CONTINUE;
}
