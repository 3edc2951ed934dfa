// Commands of the definition section: switches, colours, the menu font,
// save-menu texts, text speeds, click characters, aliases, variable limits
// and watches. Most refuse to run once `game` has started the story,
// because the parts that read them have been set up by then.

#include "interp/ScriptParser.h"

#include "common/Coordinates.h"

#include <cstdint>
#include <map>

namespace {

// The text log ring is allocated with this many pages when the game
// starts; a script must not be able to ask for gigabytes.
constexpr int MAX_TEXT_LOG_PAGES = 10000;

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

ScriptParser::RGBColor ScriptParser::readColour(const CBString& text) const
{
    if (text.empty() || text[0] != '#') errorAndExit("readColour: no preceeding #.");
    unsigned char bytes[3];
    for (int i = 0; i < 3; ++i) {
        size_t at = 1 + 2 * static_cast<size_t>(i);
        int high = at < text.size() ? hexValue(text[at]) : -1;
        int low = at + 1 < text.size() ? hexValue(text[at + 1]) : -1;
        if (high < 0 || low < 0) errorAndExit("convHexToDec: not valid character for color.");
        bytes[i] = static_cast<unsigned char>(high * 16 + low);
    }
    return RGBColor{bytes[0], bytes[1], bytes[2]};
}

// ---- Switches ----

namespace {

// The words that only turn one setting on (roff: rmode off). useescspc is
// not among them: the start-up switch can forbid it.
struct SwitchRow {
    bool DefineSettings::*setting;
    bool value;
};

const std::map<CBString, SwitchRow>& switchTable()
{
    static const std::map<CBString, SwitchRow> table = {
        {"automode", {&DefineSettings::mode_ext, true}},
        {"effectcut", {&DefineSettings::effect_cut_flag, true}},
        {"labellog", {&DefineSettings::labellog_flag, true}},
        {"mode_ext", {&DefineSettings::mode_ext, true}},
        {"mode_saya", {&DefineSettings::mode_saya, true}},
        {"mode_wave_demo", {&DefineSettings::mode_wave_demo, true}},
        {"roff", {&DefineSettings::rmode, false}},
        {"usewheel", {&DefineSettings::usewheel, true}},
        {"windowback", {&DefineSettings::windowback, true}},
        {"zenkakko", {&DefineSettings::zenkakko, true}},
    };
    return table;
}

}  // namespace

int ScriptParser::defineSwitchCommand(const CBString& word)
{
    const auto& table = switchTable();
    auto row = table.find(word);
    if (row != table.end()) settings.*(row->second.setting) = row->second.value;
    return RESULT_CONTINUE;
}

// The start-up switch that forces the button shortcuts off wins over the
// script.
int ScriptParser::useescspcCommand(const CBString&)
{
    if (!options.force_button_shortcut_flag) settings.useescspc = true;
    return RESULT_CONTINUE;
}

// ---- Numbers of the display ----

int ScriptParser::humanzCommand(const CBString&)
{
    settings.humanz = script_h.readIntValue();
    return RESULT_CONTINUE;
}

// The baseline is given in script coordinates and kept in screen pixels.
int ScriptParser::underlineCommand(const CBString&)
{
    int64_t y = script_h.readIntValue();
    int64_t divisor = screen_ratio2 != 0 ? screen_ratio2 : 1;
    settings.underline =
        static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(y * screen_ratio1 / divisor)));
    return RESULT_CONTINUE;
}

// Any word other than the four leaves the mode as it was.
int ScriptParser::transmodeCommand(const CBString&)
{
    CBString mode = script_h.readStrValue();
    if (mode == "leftup") settings.transmode = 2;
    else if (mode == "copy") settings.transmode = 3;
    else if (mode == "alpha") settings.transmode = 1;
    else if (mode == "rightup") settings.transmode = 7;
    return RESULT_CONTINUE;
}

int ScriptParser::shadedistanceCommand(const CBString&)
{
    settings.shadedistance[0] = script_h.readIntValue();
    settings.shadedistance[1] = script_h.readIntValue();
    return RESULT_CONTINUE;
}

int ScriptParser::defaultspeedCommand(const CBString&)
{
    for (int& speed : settings.default_speed) speed = script_h.readIntValue();
    return RESULT_CONTINUE;
}

// The page count is bounded: the log ring is allocated from it.
int ScriptParser::maxkaisoupageCommand(const CBString&)
{
    int pages = script_h.readIntValue();
    settings.max_text_buffer = pages < 1 ? 1 : (pages > MAX_TEXT_LOG_PAGES ? MAX_TEXT_LOG_PAGES : pages);
    return RESULT_CONTINUE;
}

// ---- Click waits ----

int ScriptParser::clickstrCommand(const CBString&)
{
    script_h.setClickstr(script_h.readStrValue());
    settings.clickstr_line = script_h.readIntValue();
    return RESULT_CONTINUE;
}

// linepage: a page wait after every text line; linepage2 n: a click wait,
// and a page wait at click characters after n lines.
int ScriptParser::linepageCommand(const CBString& word)
{
    if (word == "linepage2") {
        settings.line_page_mode = 2;
        settings.clickstr_line = script_h.readIntValue();
    } else {
        settings.line_page_mode = 1;
    }
    script_h.setLinepage(true);
    return RESULT_CONTINUE;
}

// ---- Menus and saves ----

int ScriptParser::savenumberCommand(const CBString&)
{
    settings.savenumber = script_h.readIntValue();
    return RESULT_CONTINUE;
}

int ScriptParser::savenameCommand(const CBString&)
{
    settings.savename.save = script_h.readStrValue();
    settings.savename.load = script_h.readStrValue();
    settings.savename.slot = script_h.readStrValue();
    return RESULT_CONTINUE;
}

int ScriptParser::selectcolorCommand(const CBString&)
{
    settings.sentence_font_settings.select_on_color = readColour(script_h.readStrValue());
    settings.sentence_font_settings.select_off_color = readColour(script_h.readStrValue());
    return RESULT_CONTINUE;
}

int ScriptParser::menuselectcolorCommand(const CBString&)
{
    settings.menu_font_settings.select_on_color = readColour(script_h.readStrValue());
    settings.menu_font_settings.select_off_color = readColour(script_h.readStrValue());
    settings.menu_font_settings.nofile_color = readColour(script_h.readStrValue());
    return RESULT_CONTINUE;
}

int ScriptParser::menusetwindowCommand(const CBString&)
{
    int size_x = script_h.readIntValue();
    int size_y = script_h.readIntValue();
    settings.menu_font_settings.base_size = size_x > size_y ? size_x : size_y;
    settings.menu_font_settings.size_override = 0;
    settings.menu_font_settings.pitch_x = script_h.readIntValue();
    settings.menu_font_settings.pitch_y = script_h.readIntValue();
    settings.menu_font_settings.bold = script_h.readIntValue() != 0;
    settings.menu_font_settings.shadow = script_h.readIntValue() != 0;
    CBString colour = script_h.hasMoreArgs() ? script_h.readStrValue() : CBString();
    settings.menu_font_settings.window_color = colour.empty() ? RGBColor{0x99, 0x99, 0x99} : readColour(colour);
    return RESULT_CONTINUE;
}

int ScriptParser::defaultfontCommand(const CBString&)
{
    settings.default_env_font = script_h.readStrValue();
    return RESULT_CONTINUE;
}

// ---- Aliases and variables ----

// A code page 932 script that asks for the alias "tavrel" learns that it
// runs on this engine, whatever value it gave.
int ScriptParser::numaliasCommand(const CBString&)
{
    CBString name = toLowerAscii(script_h.readStrValue());
    int value = script_h.readIntValue();
    if (!script_h.isUtf8File() && name == "tavrel") value = 1;
    script_h.checkalias(name);
    script_h.num_alias[name] = value;
    return RESULT_CONTINUE;
}

int ScriptParser::straliasCommand(const CBString&)
{
    CBString name = script_h.readStrValue();
    CBString text = script_h.readStrValue();
    script_h.checkalias(name);
    script_h.str_alias[name] = text;
    return RESULT_CONTINUE;
}

int ScriptParser::intlimitCommand(const CBString&)
{
    int no = script_h.readIntValue();
    int low = script_h.readIntValue();
    int high = script_h.readIntValue();
    VariableData& record = script_h.getVariableData(no);
    record.limit_flag = true;
    record.lower_limit = low;
    record.upper_limit = high;
    return RESULT_CONTINUE;
}

int ScriptParser::watch_varCommand(const CBString& word)
{
    Expression variable = script_h.readExpr();
    if (script_h.hasMoreArgs()) {
        errorAndCont("Too many arguments to " + word);
        skipRemainingArguments();
    }
    if (variable.is_numeric()) {
        int no = variable.var_no();
        script_h.getVariableData(no).watch_no = no;
    } else {
        errorAndCont("watch_var not implemented for string variables");
    }
    return RESULT_CONTINUE;
}

// ---- Accepted for compatibility; nothing reads them at run time ----

// The game identifier is formed from these strings by scanning the script
// text at start-up, before anything runs.
int ScriptParser::versionstrCommand(const CBString&)
{
    script_h.readStrValue();
    script_h.readStrValue();
    return RESULT_CONTINUE;
}

int ScriptParser::rubyonCommand(const CBString&)
{
    script_h.readIntValue();
    script_h.readIntValue();
    if (script_h.hasMoreArgs()) script_h.readStrValue();
    return RESULT_CONTINUE;
}

int ScriptParser::rubyoffCommand(const CBString&) { return RESULT_CONTINUE; }

void ScriptParser::skipRemainingArguments()
{
    script_h.setCurrent(script_h.getNext());
    script_h.skipToken();
}
