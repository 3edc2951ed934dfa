// String sprites: a record whose picture is its text, drawn once per colour
// cell with the text renderer. Choice lines, number displays and the text
// sprites of the script (image tags, logsp, strsp) are all built here.

#include "common/Coordinates.h"
#include "engine/TavrelLabel.h"
#include "text/Tags.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

int toScriptUnits(int v) { return int(int64_t(v) * screen_ratio2 / screen_ratio1); }
int toScreenUnits(int v) { return int(int64_t(v) * screen_ratio1 / screen_ratio2); }

const Rgb WHITE{0xFF, 0xFF, 0xFF};

const Rgb& cellColour(const AnimationInfo& anim, int cell)
{
    if (cell >= 0 && cell < int(anim.color_list.size())) return anim.color_list[size_t(cell)];
    return anim.color_list.empty() ? WHITE : anim.color_list.front();
}

}  // namespace

void TavrelLabel::setupStringSprite(AnimationInfo* anim, Fontinfo* font)
{
    // A ":s" tag without colours names no cell: nothing to draw.
    if (anim->num_of_cells < 1) return;
    Fontinfo copy = font ? *font : text_display.sentence_font;
    anim->file_name = parseTags(anim->file_name);
    const CBString& text = anim->file_name;

    if (anim->font_size_x >= 0) {
        copy.top_x = toScriptUnits(anim->pos.x);
        copy.top_y = toScriptUnits(anim->pos.y);
        copy.vertical = false;
        copy.clear();
        copy.base_size = std::clamp(anim->font_size_y, 1, Fontinfo::MAX_SIZE_PX);
        copy.size_override = 0;
        if (anim->font_pitch >= 0) copy.pitch_x = anim->font_pitch;
        if (anim->fit_to_text) {
            // One line exactly as long as the text (the advance rounded up).
            const float advance = std::fabs(copy.StringAdvance(text));
            copy.setLineArea(int(std::ceil(std::min(advance, float(MAX_IMAGE_SIDE_PX)))));
        }
        if (anim->center_text) {
            anim->pos.x -= toScreenUnits(copy.area_width) / 2;
            copy.top_x = toScriptUnits(anim->pos.x);
        }
    }

    // The extent: what the text covers when drawn, or the whole area.
    Rect extent;
    drawString(text, cellColour(*anim, anim->current_cell), &copy, false, SurfaceView(), &extent, nullptr);
    if (!anim->size_to_drawn_text) extent = Rect{0, 0, copy.area_width, copy.area_height};
    // The caller's font goes on from where the text ended.
    if (font) {
        font->pos_x = copy.pos_x;
        font->pos_y = copy.pos_y;
    }

    const int cells = anim->num_of_cells;
    const int64_t cell_w = std::max(0, toScreenUnits(extent.w));
    const int64_t height = std::max(0, toScreenUnits(extent.h));
    // A text longer than any picture may be is left without one.
    if (cell_w <= 0 || height <= 0 || cell_w * cells > MAX_IMAGE_SIDE_PX || height > MAX_IMAGE_SIDE_PX) {
        anim->pos.w = int(cell_w);
        anim->pos.h = int(height);
        return;
    }
    anim->allocImage(int(cell_w * cells), int(height));
    if (!anim->image_surface) return;
    anim->fill(0, 0, 0, 0);
    copy.top_x = copy.top_y = 0;

    // Glyphs land in the current cell's columns: draw every colour with
    // cell 0 current, shifting the area right by one cell each time.
    const int shown_cell = anim->current_cell;
    anim->current_cell = 0;
    for (int i = 0; i < cells; ++i) {
        copy.clear();
        drawString(text, cellColour(*anim, i), &copy, false, SurfaceView(), nullptr, anim);
        copy.top_x += toScriptUnits(anim->pos.w);
    }
    anim->current_cell = shown_cell;
}

// ---- Text sprites made from a string with explicit type: logsp, logsp2,
// logsp2utf and strsp. Each colour argument is a cell. ----

void TavrelLabel::readTextSpriteColours(AnimationInfo& sprite)
{
    sprite.color_list.clear();
    while (script_h.hasMoreArgs()) {
        const RGBColor colour = readColour(script_h.readStrValue());
        sprite.color_list.push_back(Rgb{colour.r, colour.g, colour.b});
    }
    if (sprite.color_list.empty()) sprite.color_list.push_back(WHITE);
    sprite.num_of_cells = int(sprite.color_list.size());
}

int TavrelLabel::logspCommand(const CBString& word)
{
    if (int result = leaveTextDisplayMode()) return result;
    const bool sized = word != "logsp";
    const int number = script_h.readIntValue();
    const CBString text = script_h.readStrValue();
    const int x = script_h.readIntValue();
    const int y = script_h.readIntValue();
    int size_x = text_display.sentence_font.effectiveSize();
    int size_y = size_x;
    int pitch = text_display.sentence_font.pitch_x;
    if (sized) {
        size_x = script_h.readIntValue();
        size_y = script_h.readIntValue();
        const int spacing = script_h.readIntValue();
        script_h.readIntValue();  // read and not used
        // logsp2 spaces glyphs by their width plus the spacing; the UTF-8
        // form takes the third number as the pitch itself.
        pitch = word == "logsp2utf" ? spacing
                                      : int(std::clamp<int64_t>(int64_t(size_x) + spacing, INT32_MIN, INT32_MAX));
    }
    AnimationInfo* sprite = checkedSprite(word, false, number);
    if (sprite == nullptr) {
        while (script_h.hasMoreArgs()) script_h.readStrValue();
        return RESULT_CONTINUE;
    }

    if (sprite->showing) compositor.dirty_rect.add(sprite->pos);
    sprite->remove();
    sprite->file_name = word == "logsp2utf" ? "^" + text : text;
    sprite->pos.x = x;
    sprite->pos.y = y;
    sprite->trans_mode = AnimationInfo::TRANS_STRING;
    sprite->font_size_x = size_x;
    sprite->font_size_y = size_y;
    sprite->font_pitch = pitch;
    readTextSpriteColours(*sprite);
    sprite->fit_to_text = false;
    sprite->size_to_drawn_text = false;
    // A backslash in the text starts a new line, for this sprite only.
    Fontinfo& window_font = text_display.sentence_font;
    window_font.accepts_newlines = true;
    setupAnimationInfo(sprite);
    window_font.accepts_newlines = false;
    sprite->visible = true;
    sprite->update_showing();
    compositor.dirty_rect.add(sprite->pos);
    return RESULT_CONTINUE;
}

int TavrelLabel::strspCommand(const CBString& word)
{
    if (int result = leaveTextDisplayMode()) return result;
    const int number = script_h.readIntValue();
    const CBString text = script_h.readStrValue();
    const int x = toScreenUnits(script_h.readIntValue());
    const int y = toScreenUnits(script_h.readIntValue());
    const int columns = script_h.readIntValue();
    const int rows = script_h.readIntValue();
    const int glyph_width = script_h.readIntValue();
    const int glyph_height = script_h.readIntValue();
    const int pitch_x = script_h.readIntValue();
    const int pitch_y = script_h.readIntValue();
    const int bold = script_h.readIntValue();
    const int shadow = script_h.readIntValue();
    AnimationInfo* sprite = checkedSprite(word, false, number);
    if (sprite == nullptr) {
        while (script_h.hasMoreArgs()) script_h.readStrValue();
        return RESULT_CONTINUE;
    }

    sprite->removeTag();
    sprite->file_name = text;
    Fontinfo font;
    font.accepts_newlines = true;
    // The area as setwindow computes it, in 64 bits: the counts come from
    // the script.
    font.area_width = int(std::clamp<int64_t>(int64_t(glyph_width + int64_t(pitch_x)) * columns, INT32_MIN, INT32_MAX));
    font.area_height = int(std::clamp<int64_t>(int64_t(glyph_height + int64_t(pitch_y)) * rows, INT32_MIN, INT32_MAX));
    font.base_size = std::max(glyph_width, glyph_height);
    font.size_override = 0;
    font.pitch_x = pitch_x;
    font.pitch_y = pitch_y;
    font.bold = bold != 0;
    font.shadow = shadow != 0;
    sprite->pos.x = x;
    sprite->pos.y = y;
    readTextSpriteColours(*sprite);
    sprite->trans_mode = AnimationInfo::TRANS_STRING;
    sprite->trans = 256;
    sprite->visible = true;
    sprite->update_showing();
    sprite->fit_to_text = false;
    sprite->size_to_drawn_text = false;
    // The picture is as large as the whole area. Nothing is marked: the
    // sprite appears when its area is next recomposed.
    setupAnimationInfo(sprite, &font);
    return RESULT_CONTINUE;
}
