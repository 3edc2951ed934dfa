/*
 * Tracks the pen and type of a piece of text over the shared face chosen by style through
 * Fonts.font. Size belongs to that shared face, so every measurement first sets the effective
 * size. processCode applies inline tags: moving the pen, changing style or size, and setting the
 * indent. StringAdvance measures by running the same steps and then undoing them. Layout handles
 * horizontal text, right-to-left (the pen starts at area_width and moves left) and vertical text
 * (pos_y runs along a column; new columns move pos_x left).
 */
#include "font/Fontinfo.h"

#include "font/FontsStruct.h"
#include "text/Tags.h"

#include <cmath>

// Shared by every Fontinfo; reset and clear take their style from it.
int Fontinfo::default_encoding = 0;

namespace {

// A zero r2 leaves the value unscaled; otherwise it truncates, so 21 at 3/2 is 31.
int scaled(int value, int r1, int r2) { return r2 ? value * r1 / r2 : value; }

}  // namespace

Fontinfo::Fontinfo()
{
    // The choice colours are set only here, so reset leaves them alone.
    reset();
    select_on_color = Rgb{0xFF, 0xFF, 0xFF};
    select_off_color = Rgb{0xAA, 0xAA, 0xAA};
    nofile_color = Rgb{0x55, 0x55, 0x99};
}

// Leaves the area's place and size, the pitches, the speed and the window colour untouched.
void Fontinfo::reset()
{
    indent = 0;
    pos_x = 0;
    pos_y = 0;
    size_override = 0;
    vertical = false;
    right_to_left = false;
    base_size = 26;
    text_color = Rgb{0xFF, 0xFF, 0xFF};
    bold = shadow = window_is_color = true;
    accepts_newlines = false;
    style = default_encoding;
}

Font* Fontinfo::font() const { return Fonts.font(style); }

int Fontinfo::doSize() const
{
    // Set on every call, since another Fontinfo sharing the face may have left another size.
    int size = effectiveSize();
    font()->set_size(size);
    return size;
}

float Fontinfo::GlyphAdvance(uint16_t code, uint16_t) const
{
    if (isControlCode(code)) return 0;
    doSize();
    return font()->advance(code) + pitch_x;
}

float Fontinfo::em_width() const
{
    doSize();
    return font()->advance('M');
}

int Fontinfo::line_space() const
{
    doSize();
    return font()->lineskip();
}

bool Fontinfo::has_char(uint16_t code) const { return font()->has_char(code); }

float Fontinfo::StringAdvance(const CBString& s)
{
    // Pen, size override and style are saved and restored at the end, so tags inside the string
    // leave the layout as it was.
    const float start_x = pos_x;
    const int32_t start_y = pos_y;
    const int32_t start_override = size_override;
    const int32_t start_style = style;
    const char* p = s.data();
    const char* end = p + s.size();
    while (p < end && *p) {
        if (processCode(p, end)) {
            p += file_encoding->Charsz(p, end, this);
            continue;
        }
        int length = 0;
        uint16_t code = file_encoding->DecodeWithLigatures(p, end, this, length);
        // A character that decodes to no bytes stops the walk, which could otherwise never
        // advance.
        if (length <= 0) break;
        float advance = GlyphAdvance(code);
        pos_x += right_to_left ? -advance : advance;
        p += length;
    }
    float width = pos_x - start_x;
    pos_x = start_x;
    pos_y = start_y;
    size_override = start_override;
    style = start_style;
    return width;
}

bool Fontinfo::processCode(const char* p, const char* end)
{
    if (p >= end) return false;
    const unsigned char code = static_cast<unsigned char>(*p);
    if (!file_encoding->tags_enabled || !isControlCode(code)) return false;
    if (code == CODE_INDENT) {
        // The indent tag is two bytes; a truncated or unknown sub-code leaves it unprocessed.
        if (p + 1 >= end) return false;
        const unsigned char sub = static_cast<unsigned char>(p[1]);
        if (sub == CODE_INDENT_SET) {
            // The indent is measured from the line's starting side, so right-to-left text counts
            // it from area_width.
            indent = vertical ? pos_y : right_to_left ? area_width - pos_x : pos_x;
        } else if (sub == CODE_INDENT_CLEAR) {
            indent = 0;
        } else {
            return false;
        }
        return true;
    }
    int value = 0;
    if (code >= CODE_SIZE_SET) {
        if (p + 2 >= end) return false;
        value = controlCodeValue(static_cast<unsigned char>(p[1]), static_cast<unsigned char>(p[2]));
    }
    // Computed in 64 bits so adjustments and percentages cannot overflow before the clamp; base 26
    // at 150 percent gives 39.
    int64_t size = size_override;
    switch (code) {
    case CODE_STYLE_DEFAULT: style = 0; break;
    case CODE_ITALIC_OFF: style &= ~STYLE_ITALIC; break;
    case CODE_ITALIC_TOGGLE: style ^= STYLE_ITALIC; break;
    case CODE_BOLD_OFF: style &= ~STYLE_BOLD; break;
    case CODE_BOLD_TOGGLE: style ^= STYLE_BOLD; break;
    case CODE_SANS_OFF: style &= ~STYLE_SANS; break;
    case CODE_SANS_TOGGLE: style ^= STYLE_SANS; break;
    case CODE_SIZE_SET: size = value; break;
    case CODE_SIZE_ADJUST: size = int64_t(effectiveSize()) + value - CONTROL_VALUE_BIAS; break;
    case CODE_SIZE_PERCENT: size = int64_t(base_size) * value / 100; break;
    case CODE_X_MOVE: pos_x += value - CONTROL_VALUE_BIAS; break;
    case CODE_X_SET: pos_x = static_cast<float>(value); break;
    case CODE_Y_MOVE: pos_y += value - CONTROL_VALUE_BIAS; break;
    case CODE_Y_SET: pos_y = value; break;
    case CODE_STYLE_SET: style = value & (NUM_FONT_STYLES - 1); break;
    default: return false;
    }
    // A size of zero or less cannot be set on a face: it reads as the base.
    // Relative sizes compound, so the bound is kept at every step.
    size_override = static_cast<int32_t>(std::clamp<int64_t>(size, 0, MAX_SIZE_PX));
    return true;
}

void Fontinfo::advanceBy(float d)
{
    if (vertical) pos_y = static_cast<int32_t>(pos_y + d);
    else if (right_to_left) pos_x -= d;
    else pos_x += d;
}

void Fontinfo::newLine()
{
    if (vertical) {
        // Vertical: one column left by size plus pitch_x, and back to the indent along the column.
        pos_x -= effectiveSize() + pitch_x;
        pos_y = static_cast<int32_t>(std::lround(indent));
    } else {
        // Horizontal: back to the indent (from the right edge in right-to-left) and down by line
        // space plus pitch_y, e.g. 30 + 2 = 32.
        pos_x = right_to_left ? area_width - indent : indent;
        pos_y += line_space() + pitch_y;
    }
}

void Fontinfo::setLineArea(int length)
{
    if (vertical) {
        area_width = effectiveSize();
        area_height = length;
    } else {
        area_width = length;
        area_height = line_space();
    }
}

bool Fontinfo::isNoRoomFor(float width) const
{
    // width runs along the line: at area_width 598 and pos_x 580, a 26-pixel glyph needs 606 and
    // has no room.
    if (vertical) return area_height < pos_y + width;
    if (right_to_left) return pos_x - width < 0;
    return area_width < pos_x + width;
}

bool Fontinfo::isNoRoomForLines(int n) const
{
    if (vertical) return pos_x - float(effectiveSize() + pitch_x) * n < 0;
    return area_height < (line_space() + pitch_y) * n + pos_y;
}

bool Fontinfo::isLineEmpty() const
{
    if (vertical) return pos_y <= indent;
    if (right_to_left) return area_width - indent <= pos_x;
    return pos_x <= indent;
}

void Fontinfo::SetXY(float x, float y)
{
    if (x != -1) pos_x = x;
    if (y != -1) pos_y = static_cast<int32_t>(y);
}

void Fontinfo::clear()
{
    // Vertical text starts its first column one column in from the right edge.
    if (vertical) pos_x = static_cast<float>(area_width - effectiveSize() - pitch_x);
    else if (right_to_left) pos_x = static_cast<float>(area_width);
    else pos_x = 0;
    pos_y = 0;
    indent = 0;
    size_override = 0;
    style = default_encoding;
}

Rect Fontinfo::getFullArea(int r1, int r2) const
{
    return Rect{scaled(top_x, r1, r2), scaled(top_y, r1, r2), scaled(area_width, r1, r2),
                scaled(area_height, r1, r2)};
}

Rect Fontinfo::calcUpdatedArea(float start_x, int start_y, int r1, int r2) const
{
    Rect r;
    // On the same line the change spans start_x to pos_x; once the pen has moved down it spans the
    // whole width. The height runs through the pen's line: start_y 0, pos_y 32 and line space 30
    // give 62.
    if (pos_y == start_y) {
        r.x = top_x + static_cast<int>(std::floor(start_x));
        r.w = static_cast<int>(std::ceil(pos_x - start_x));
    } else {
        r.x = top_x;
        r.w = area_width;
    }
    r.y = top_y + start_y;
    r.h = pos_y - start_y + line_space();
    return Rect{scaled(r.x, r1, r2), scaled(r.y, r1, r2), scaled(r.w, r1, r2), scaled(r.h, r1, r2)};
}

void Fontinfo::addShadeArea(Rect& rect, const int distance[2]) const
{
    if (!shadow) return;
    // The box grows toward the shadow: (2, 2) adds 2 to width and height; (-2, 0) moves x left 2
    // and widens by 2.
    if (distance[0] > 0) {
        rect.w += distance[0];
    } else {
        rect.x += distance[0];
        rect.w -= distance[0];
    }
    if (distance[1] > 0) {
        rect.h += distance[1];
    } else {
        rect.y += distance[1];
        rect.h -= distance[1];
    }
}
