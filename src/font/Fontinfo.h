#pragma once

#include "common/StringUtil.h"
#include "graphics/Surface.h"
#include "text/Encoding.h"

#include <algorithm>
#include <cstdint>

class Font;

// The layout state of one text area: where the area lies, the type in use,
// where the pen stands and how characters and lines advance. Horizontal
// text runs left to right, or right to left; vertical text runs in columns
// from right to left. Every measurement first sets the face of `style` to
// the effective size, since faces are shared between areas.
class Fontinfo : public GlyphCoverage {
public:
    // The style that page starts and style resets return to.
    static int default_encoding;

    float indent = 0;
    float pos_x = 0;
    int32_t pos_y = 0;
    int32_t base_size = 26;
    int32_t size_override = 0;
    bool vertical = false;
    bool right_to_left = false;
    Rgb text_color{0xFF, 0xFF, 0xFF};
    Rgb select_on_color{0xFF, 0xFF, 0xFF};
    Rgb select_off_color{0xAA, 0xAA, 0xAA};
    Rgb nofile_color{0x55, 0x55, 0x99};
    int32_t top_x = 0, top_y = 0;
    int32_t area_width = 0, area_height = 0;
    int32_t pitch_x = 0;
    int32_t pitch_y = 0;
    int32_t wait_time = 0;
    bool bold = true;
    bool shadow = true;
    bool window_is_color = true;
    bool accepts_newlines = false;
    Rgb window_color{0, 0, 0};
    int32_t style = 0;

    Fontinfo();
    void reset();

    // The largest type size in pixels: sizes come from script text, and a
    // glyph of many thousand pixels takes hundreds of megabytes to draw.
    static constexpr int32_t MAX_SIZE_PX = 2048;

    int effectiveSize() const { return std::min(size_override ? size_override : base_size, MAX_SIZE_PX); }
    Font* font() const;
    int doSize() const;
    float GlyphAdvance(uint16_t code, uint16_t next = 0) const;
    float em_width() const;
    int line_space() const;
    // Width of s, codes applied while measuring (negative right to left).
    float StringAdvance(const CBString& s);
    // Applies the control code at p (end bounds the value bytes); false
    // when p holds no control code.
    bool processCode(const char* p, const char* end);
    void advanceBy(float d);
    void newLine();
    void setLineArea(int length);
    bool isNoRoomFor(float width) const;
    bool isNoRoomForLines(int n) const;
    bool isLineEmpty() const;
    void SetXY(float x, float y);
    void clear();
    Rect getFullArea(int r1, int r2) const;
    Rect calcUpdatedArea(float start_x, int start_y, int r1, int r2) const;
    void addShadeArea(Rect& rect, const int distance[2]) const;

    bool has_char(uint16_t code) const override;
};
