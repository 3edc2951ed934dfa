// String sprites: a record whose picture is its text, drawn once per colour
// cell with the text renderer. Choice lines, number displays and the text
// sprites of the script are all built here.

#include "common/Coordinates.h"
#include "engine/TavrelLabel.h"
#include "text/Tags.h"

#include <algorithm>
#include <cmath>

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
