#pragma once

#include "font/Font.h"
#include "font/Fontinfo.h"
#include "save/RecordSync.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>

// A text window as `setwindow` reads it or `k_defwindow` names it: the text
// area (script coordinates, size in pixels), its type and speed, and the
// window background behind it.
struct WindowDef {
    int32_t left = 0, top = 0;
    int32_t width = 0, height = 0;
    int32_t font_size = 0;
    int32_t pitch_x = 0, pitch_y = 0;
    int32_t speed = 0;
    int32_t bold = 0, shadow = 0;
    CBString backdrop;  // "#RRGGBB" for a shaded window, else a tagged image name
    int32_t window_left = 0, window_top = 0;
    int32_t window_right = 0, window_bottom = 0;  // inclusive; 0 when not given
};

// The state of the character-by-character display of the main text
// window: its layout (sentence_font, which also holds the window's colour),
// the progress of the current line, and the character sets of line breaking.
struct TextDisplay {
    Fontinfo sentence_font;
    bool current_font_is_sentence = true;  // the main text window is current
    int chars_since_wait = 0;
    int pretext_state = 0;       // 0 pre-text subroutine due, 1 it ran, 2 the line is shown
    bool cursor_shown = false;
    bool no_newline = false;     // the line ended with "/"
    int speed_percent = 100;     // set at construction only
    bool saveon_flag = true;
    bool snapshot_pending = false;
    std::set<uint16_t> indent_chars;
    std::set<uint16_t> break_chars{' '};
    // The newest glyph drawn, held while it is composited (its face's cache
    // keeps the recent ones for drawing again).
    std::shared_ptr<const RenderedGlyph> last_glyph;
    // Named windows of k_defwindow; the definition section fills them, so
    // they survive the reset like the speed percentage.
    std::map<CBString, WindowDef> window_defs;
    // Where the text layer holds glyphs since it was last cleared (screen
    // pixels): text that ran past its window must go with the page too.
    Rect inked_area;

    // The text display's part of the engine reset. The speed percentage is
    // fixed at construction, the save switch belongs to the save commands,
    // the named windows to the definition section that made them, and the
    // last glyph is only a render buffer: all four are kept. The
    // window's layout record goes through its own reset, which leaves the
    // choice colours alone.
    void reset()
    {
        TextDisplay fresh;
        fresh.sentence_font = std::move(sentence_font);
        fresh.speed_percent = speed_percent;
        fresh.saveon_flag = saveon_flag;
        fresh.last_glyph = std::move(last_glyph);
        fresh.window_defs = std::move(window_defs);
        *this = std::move(fresh);
        // The default style of k_fontstyle is the type's own global: a
        // fresh game starts upright again before the window takes it.
        Fontinfo::default_encoding = 0;
        resetSentenceFont();
    }

    // The main text window's defaults: 23 characters of the effective size
    // per line, 16 lines, at (21, 16), on a grey colour window.
    void resetSentenceFont()
    {
        sentence_font.reset();
        const int size = sentence_font.base_size;
        sentence_font.top_x = 21;
        sentence_font.top_y = 16;
        sentence_font.area_width = 23 * size;
        sentence_font.area_height = (size + 2) * 16;
        sentence_font.pitch_x = 0;
        sentence_font.pitch_y = 2;
        sentence_font.wait_time = 20;
        sentence_font.window_color = Rgb{0x99, 0x99, 0x99};
        sentence_font.window_is_color = true;
    }

    // The saved game's part of the main text window, both directions: its
    // type (style, bold, shadow, size, colour), text area, pitches, speed
    // and the window's colour or picture switch. The picture and rectangle
    // of the window are the picture layers'. On load the saved style is
    // also the one pages start from.
    void sync(RecordSync& s, SaveFileRecord& r)
    {
        Fontinfo& f = sentence_font;
        s.value(r.default_encoding, Fontinfo::default_encoding);
        if (s.applying()) f.style = Fontinfo::default_encoding;
        s.flag(r.font_bold, f.bold);
        s.flag(r.font_shadow, f.shadow);
        s.clampedColour(r.text_red, r.text_green, r.text_blue, f.text_color);
        s.value(r.text_left, f.top_x);
        s.value(r.text_top, f.top_y);
        s.value(r.text_width, f.area_width);
        s.value(r.text_height, f.area_height);
        s.value(r.font_size, f.base_size);
        s.value(r.font_modified_size, f.size_override);
        s.value(r.pitch_x, f.pitch_x);
        s.value(r.pitch_y, f.pitch_y);
        s.colour(r.window_red, r.window_green, r.window_blue, f.window_color);
        s.flag(r.window_is_image, f.window_is_color, 0, 255);
        s.value(r.text_speed_ms, f.wait_time);
    }
};
