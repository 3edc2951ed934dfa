// Bars and number displays: generated records drawn above the sprites
// (the "bars and number displays" step of the layer order). A bar is a
// solid rectangle whose width follows its value; a number display is a
// string sprite of the number in three columns. Their fields are what a
// saved game records of them: value, place, full width, height, full value
// and colour of a bar; number, place, glyph size and colour of a number.

#include "common/Coordinates.h"
#include "engine/TavrelLabel.h"
#include "graphics/ScriptDrawing.h"

namespace {

int toScreen(int v) { return int(int64_t(v) * screen_ratio1 / screen_ratio2); }

// Deletes the record, marking where it was.
void clearSlot(std::unique_ptr<AnimationInfo>& slot, DirtyRect& dirty)
{
    if (!slot) return;
    dirty.add(slot->pos);
    slot.reset();
}

}  // namespace

std::unique_ptr<AnimationInfo>* TavrelLabel::checkedParamSlot(const CBString& word,
                                                              std::unique_ptr<AnimationInfo>* table, int number)
{
    if (number >= 0 && number < MAX_PARAM_NUM) return &table[number];
    warnSpriteIndex(word, MAX_PARAM_NUM, number);
    return nullptr;
}

int TavrelLabel::barCommand(const CBString& word)
{
    const int number = script_h.readIntValue();
    const int value = script_h.readIntValue();
    const int x = toScreen(script_h.readIntValue());
    const int y = toScreen(script_h.readIntValue());
    const int full_width = toScreen(script_h.readIntValue());
    const int height = toScreen(script_h.readIntValue());
    const int full_value = script_h.readIntValue();
    const RGBColor colour = readColour(script_h.readStrValue());
    std::unique_ptr<AnimationInfo>* slot = checkedParamSlot(word, layers.bar_info, number);
    if (slot == nullptr) return RESULT_CONTINUE;

    if (*slot) {
        compositor.dirty_rect.add((*slot)->pos);
        (*slot)->remove();
    } else {
        *slot = std::make_unique<AnimationInfo>();
    }
    AnimationInfo& bar = **slot;
    bar.trans_mode = AnimationInfo::TRANS_COPY;
    bar.num_of_cells = 1;
    bar.param = value;
    bar.max_param = full_value;
    bar.max_width = full_width;
    bar.pos = Rect{x, y, 0, height};
    bar.fill_color = Rgb{colour.r, colour.g, colour.b};
    bar.visible = true;
    bar.update_showing();
    // A bar of width 0 (or a full value of 0) has no picture and draws nothing.
    const int width = barWidthPx(full_width, value, full_value);
    if (width <= 0 || height <= 0) return RESULT_CONTINUE;
    bar.allocImage(width, height);
    if (!bar.image_surface) return RESULT_CONTINUE;
    bar.fill(colour.r, colour.g, colour.b, 0xFF);
    compositor.dirty_rect.add(bar.pos);
    return RESULT_CONTINUE;
}

int TavrelLabel::barclearCommand(const CBString&)
{
    for (auto& bar : layers.bar_info) clearSlot(bar, compositor.dirty_rect);
    return RESULT_CONTINUE;
}

int TavrelLabel::prnumCommand(const CBString& word)
{
    if (int result = leaveTextDisplayMode()) return result;
    const int number = script_h.readIntValue();
    const int value = script_h.readIntValue();
    const int x = toScreen(script_h.readIntValue());
    const int y = toScreen(script_h.readIntValue());
    const int glyph_width = script_h.readIntValue();
    const int glyph_height = script_h.readIntValue();
    const RGBColor colour = readColour(script_h.readStrValue());
    std::unique_ptr<AnimationInfo>* slot = checkedParamSlot(word, layers.prnum_info, number);
    if (slot == nullptr) return RESULT_CONTINUE;

    clearSlot(*slot, compositor.dirty_rect);
    *slot = std::make_unique<AnimationInfo>();
    AnimationInfo& display = **slot;
    display.trans_mode = AnimationInfo::TRANS_STRING;
    display.num_of_cells = 1;
    display.current_cell = 0;
    display.color_list = {Rgb{colour.r, colour.g, colour.b}};
    display.param = value;
    display.pos.x = x;
    display.pos.y = y;
    display.font_size_x = glyph_width;
    display.font_size_y = glyph_height;
    display.file_name = script_h.stringFromInteger(value, 3);
    setupAnimationInfo(&display);
    display.visible = true;
    display.update_showing();
    compositor.dirty_rect.add(display.pos);
    return RESULT_CONTINUE;
}

int TavrelLabel::prnumclearCommand(const CBString&)
{
    if (int result = leaveTextDisplayMode()) return result;
    for (auto& display : layers.prnum_info) clearSlot(display, compositor.dirty_rect);
    return RESULT_CONTINUE;
}
