#pragma once

#include "common/StringUtil.h"
#include "save/RecordSync.h"

#include <array>
#include <tuple>
#include <vector>

// A colour read by readColour ("#RRGGBB").
struct RGBColor {
    unsigned char r = 0, g = 0, b = 0;
    bool operator==(const RGBColor& other) const { return r == other.r && g == other.g && b == other.b; }
    bool operator!=(const RGBColor& other) const { return !(*this == other); }
};

// The three texts of the save and load menus.
struct SaveNames {
    CBString save = "Save";
    CBString load = "Load";
    CBString slot = "Slot";
    bool operator==(const SaveNames& o) const { return std::tie(save, load, slot) == std::tie(o.save, o.load, o.slot); }
};

// Choice colours of the main text window, until the text layout takes
// them over.
struct SentenceFontSettings {
    RGBColor select_on_color{0xFF, 0xFF, 0xFF};
    RGBColor select_off_color{0xAA, 0xAA, 0xAA};
    bool operator==(const SentenceFontSettings& o) const
    {
        return select_on_color == o.select_on_color && select_off_color == o.select_off_color;
    }
};

// Colours and metrics of the system menus' font.
struct MenuFontSettings {
    RGBColor select_on_color{0xFF, 0xFF, 0xFF};
    RGBColor select_off_color{0xAA, 0xAA, 0xAA};
    RGBColor nofile_color{0x55, 0x55, 0x99};
    RGBColor window_color{0xCC, 0xCC, 0xCC};
    int base_size = 26;
    int size_override = 0;
    int top_x = 0, top_y = 16;
    int area_width = 832, area_height = 23;
    int pitch_x = 0, pitch_y = 0;
    bool bold = true;
    bool shadow = true;

    auto tied() const
    {
        return std::tie(select_on_color, select_off_color, nofile_color, window_color, base_size, size_override, top_x,
                        top_y, area_width, area_height, pitch_x, pitch_y, bold, shadow);
    }
    bool operator==(const MenuFontSettings& o) const { return tied() == o.tied(); }
};

// One entry of the right-click menu: its label and system call number.
struct RMenuElt {
    CBString label;
    int system_call_no = -1;
    bool operator==(const RMenuElt& o) const { return label == o.label && system_call_no == o.system_call_no; }
};

// What the definition section configures. Each keeps its value until the
// next definereset; the defaults are written here once and nowhere else.
struct DefineSettings {
    bool rmode = true;           // right click and Esc may open the system menu
    bool windowback = false;     // text window drawn behind the sprites
    bool usewheel = false;
    bool useescspc = false;
    bool mode_wave_demo = false; // sound effects also play while skipping
    bool mode_saya = false;
    bool mode_ext = false;       // the auto-mode key works
    bool zenkakko = false;       // the full-width bracket also opens a line tag
    int humanz = 499;            // sprites above it are drawn behind the characters
    int underline = 479;         // screen pixels; set from the screen height when the window opens
    int transmode = 2;           // default transparency of untagged images (2: left-up)
    std::array<int, 2> shadedistance{1, 1};
    std::array<int, 3> default_speed{40, 20, 10};  // ms per character of the speed classes
    int max_text_buffer = 17;    // pages of the text log
    int clickstr_line = 0;       // page wait after this many lines at click characters
    int line_page_mode = 0;      // 1: "\\" after each text line, 2: "@"
    int savenumber = 9;
    SaveNames savename;
    CBString default_env_font;   // kept with the environment data only
    SentenceFontSettings sentence_font_settings;
    MenuFontSettings menu_font_settings;
    // The text log's highlight (system menu).
    std::array<int, 2> lookback_sp{-1, -1};
    RGBColor lookback_color{0xFF, 0xFF, 0x00};
    std::vector<RMenuElt> rmenu_entries;
    int effect_blank = 10;
    bool effect_cut_flag = false;
    // Read-state and log switches.
    bool labellog_flag = false;
    bool filelog_flag = false;
    bool kidokuskip_flag = false;
    bool kidokumode_flag = false;
    bool globalon_flag = false;  // "global.sav" is written (globalon)

    auto tied() const
    {
        return std::tie(rmode, windowback, usewheel, useescspc, mode_wave_demo, mode_saya, mode_ext, zenkakko, humanz,
                        underline, transmode, shadedistance, default_speed, max_text_buffer, clickstr_line,
                        line_page_mode, savenumber, savename, default_env_font, sentence_font_settings,
                        menu_font_settings, lookback_sp, lookback_color, rmenu_entries, effect_blank,
                        effect_cut_flag, labellog_flag, filelog_flag, kidokuskip_flag, kidokumode_flag,
                        globalon_flag);
    }
    bool operator==(const DefineSettings& o) const { return tied() == o.tied(); }
    bool operator!=(const DefineSettings& o) const { return !(*this == o); }

    // Back to the defaults, as definereset does. Three settings survive it:
    // the baseline is derived from the window when it opens, the font name
    // comes from the environment data, and the read-state mode (kidokumode)
    // is not among the switches that definereset clears.
    void reset()
    {
        DefineSettings fresh;
        fresh.underline = underline;
        fresh.default_env_font = default_env_font;
        fresh.kidokumode_flag = kidokumode_flag;
        *this = fresh;
    }

    // Of all these, a saved game keeps only rmode.
    void sync(RecordSync& s, SaveFileRecord& r) { s.anyFlag(r.rmode, rmode); }
};
