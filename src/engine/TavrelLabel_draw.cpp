// Painting by hand: the draw commands compose a picture on
// accumulation_surface without touching the layer model, and `draw` shows
// it whole. blt copies (or stretches) part of the button picture to the
// screen; ofscopy and bgcopy take what the screen shows back into the
// canvas, bgcopy also into the background. The canvas keeps its contents
// until a flush recomposes the same area from the model.

#include "common/Coordinates.h"
#include "engine/TavrelLabel.h"
#include "graphics/ScriptDrawing.h"

#include <algorithm>

namespace {

int toScreen(int v) { return int(int64_t(v) * screen_ratio1 / screen_ratio2); }

// Draws `sprite` through `draw` with `cell` shown; its own cell comes back.
template <typename Draw>
void drawInCell(AnimationInfo& sprite, int cell, Draw draw)
{
    const int shown = sprite.current_cell;
    sprite.setCell(cell);
    draw();
    sprite.current_cell = shown;
}

}  // namespace

int TavrelLabel::drawclearCommand(const CBString&)
{
    if (compositor.accumulation_surface) {
        ImageBuffer& canvas = *compositor.accumulation_surface;
        std::fill_n(canvas.pixels(), size_t(canvas.width()) * size_t(canvas.height()), ALPHA_MASK);
    }
    return RESULT_CONTINUE;
}

int TavrelLabel::drawfillCommand(const CBString&)
{
    const int r = script_h.readIntValue();
    const int g = script_h.readIntValue();
    const int b = script_h.readIntValue();
    if (compositor.accumulation_surface) {
        ImageBuffer& canvas = *compositor.accumulation_surface;
        const uint32_t colour =
            ALPHA_MASK | (uint32_t(r & 0xFF) << 16) | (uint32_t(g & 0xFF) << 8) | uint32_t(b & 0xFF);
        std::fill_n(canvas.pixels(), size_t(canvas.width()) * size_t(canvas.height()), colour);
    }
    return RESULT_CONTINUE;
}

int TavrelLabel::drawbgCommand(const CBString&)
{
    if (compositor.accumulation_surface) {
        AnimationInfo& bg = layers.bg_info;
        bg.blendOnSurface(compositor.accumulation_surface->view(), bg.pos.x, bg.pos.y, screenRect(), 256);
    }
    return RESULT_CONTINUE;
}

int TavrelLabel::drawbg2Command(const CBString&)
{
    const int x = toScreen(script_h.readIntValue());
    const int y = toScreen(script_h.readIntValue());
    AnimationInfo& bg = layers.bg_info;
    bg.scale_x = script_h.readIntValue();
    bg.scale_y = script_h.readIntValue();
    bg.rot = script_h.readIntValue();
    bg.calcAffineMatrix();
    if (!compositor.accumulation_surface) return RESULT_CONTINUE;
    // The turned picture stands around (x, y): its corners are placed there
    // on a copy, while the background's own position stays.
    AnimationInfo placed = bg;
    placed.pos.x = x;
    placed.pos.y = y;
    placed.calcAffineMatrix();
    placed.blendOnSurface2(compositor.accumulation_surface->view(), x, y, screenRect(), 256);
    return RESULT_CONTINUE;
}

int TavrelLabel::drawspCommand(const CBString& word)
{
    const int number = script_h.readIntValue();
    const int cell = script_h.readIntValue();
    const int opacity = script_h.readIntValue();
    const int x = toScreen(script_h.readIntValue());
    const int y = toScreen(script_h.readIntValue());
    AnimationInfo* sprite = checkedSprite(word, false, number);
    if (sprite == nullptr || !compositor.accumulation_surface) return RESULT_CONTINUE;
    const SurfaceView canvas = compositor.accumulation_surface->view();
    drawInCell(*sprite, cell, [&] { sprite->blendOnSurface(canvas, x, y, screenRect(), opacity); });
    return RESULT_CONTINUE;
}

int TavrelLabel::drawsp2Command(const CBString& word)
{
    const int number = script_h.readIntValue();
    const int cell = script_h.readIntValue();
    const int opacity = script_h.readIntValue();
    const int x = toScreen(script_h.readIntValue());
    const int y = toScreen(script_h.readIntValue());
    const int scale_x = script_h.readIntValue();
    const int scale_y = script_h.readIntValue();
    const int rotation = script_h.readIntValue();
    AnimationInfo* sprite = checkedSprite(word, false, number);
    if (sprite == nullptr) return RESULT_CONTINUE;
    // The place, scale and turn stay with the sprite.
    sprite->pos.x = x;
    sprite->pos.y = y;
    sprite->scale_x = scale_x;
    sprite->scale_y = scale_y;
    sprite->rot = rotation;
    sprite->calcAffineMatrix();
    if (!compositor.accumulation_surface) return RESULT_CONTINUE;
    const SurfaceView canvas = compositor.accumulation_surface->view();
    drawInCell(*sprite, cell, [&] { sprite->blendOnSurface2(canvas, x, y, screenRect(), opacity); });
    return RESULT_CONTINUE;
}

int TavrelLabel::drawsp3Command(const CBString& word)
{
    const int number = script_h.readIntValue();
    const int cell = script_h.readIntValue();
    const int opacity = script_h.readIntValue();
    const int x = toScreen(script_h.readIntValue());
    const int y = toScreen(script_h.readIntValue());
    int mat[2][2];
    mat[0][0] = script_h.readIntValue();
    mat[0][1] = script_h.readIntValue();
    mat[1][0] = script_h.readIntValue();
    mat[1][1] = script_h.readIntValue();
    AnimationInfo* sprite = checkedSprite(word, false, number);
    if (sprite == nullptr) return RESULT_CONTINUE;
    // The matrix stays with the sprite; a flat one (determinant 0) keeps
    // the inverse it had.
    std::copy(&mat[0][0], &mat[0][0] + 4, &sprite->mat[0][0]);
    invertMatrix1000(mat, sprite->inv_mat);
    if (!compositor.accumulation_surface) return RESULT_CONTINUE;
    // The sprite is drawn as the given matrix turns it around (x, y): the
    // corners come from that matrix, on a copy, so the sprite's own scale,
    // corners and bounding box stay as the layer model has them.
    AnimationInfo placed = *sprite;
    placed.scale_x = placed.scale_y = 100;
    transformCellCorners(mat, placed.pos.w, placed.pos.h, x, y, placed.corner_xy, &placed.bounding_rect);
    const SurfaceView canvas = compositor.accumulation_surface->view();
    drawInCell(placed, cell, [&] { placed.blendOnSurface2(canvas, x, y, screenRect(), opacity); });
    return RESULT_CONTINUE;
}

int TavrelLabel::drawtextCommand(const CBString&)
{
    if (compositor.accumulation_surface)
        layers.text_info.blendOnSurface(compositor.accumulation_surface->view(), 0, 0, screenRect(), 256);
    return RESULT_CONTINUE;
}

int TavrelLabel::drawCommand(const CBString&)
{
    // Mode 0: the canvas is shown as it is, without recomposing.
    flushDirect(screenRect(), 0);
    compositor.dirty_rect.clear();
    return RESULT_CONTINUE;
}

int TavrelLabel::ofscopyCommand(const CBString&)
{
    if (compositor.accumulation_surface && screen_capture.screen_surface)
        copyPixels(screen_capture.screen_surface->view(), screenRect(), compositor.accumulation_surface->view(), 0, 0);
    return RESULT_CONTINUE;
}

int TavrelLabel::bgcopyCommand(const CBString& word)
{
    ofscopyCommand(word);
    if (!compositor.accumulation_surface) return RESULT_CONTINUE;
    AnimationInfo& bg = layers.bg_info;
    bg.num_of_cells = 1;
    bg.trans_mode = AnimationInfo::TRANS_COPY;
    bg.pos.x = bg.pos.y = 0;
    bg.allocImage(screen_width, screen_height);
    if (bg.image_surface)
        copyPixels(compositor.accumulation_surface->view(), screenRect(), bg.image_surface->view(), 0, 0);
    return RESULT_CONTINUE;
}

int TavrelLabel::bltCommand(const CBString&)
{
    Rect to, from;
    to.x = toScreen(script_h.readIntValue());
    to.y = toScreen(script_h.readIntValue());
    to.w = toScreen(script_h.readIntValue());
    to.h = toScreen(script_h.readIntValue());
    from.x = toScreen(script_h.readIntValue());
    from.y = toScreen(script_h.readIntValue());
    from.w = toScreen(script_h.readIntValue());
    from.h = toScreen(script_h.readIntValue());
    const SurfaceView button_picture = buttons.btndef_info.imageView();
    if (button_picture.empty() || to.w == 0 || to.h == 0 || from.w == 0 || from.h == 0) return RESULT_CONTINUE;

    if (to.w == from.w && to.h == from.h && to.w > 0 && to.h > 0) {
        // The same size goes straight to the screen, past the canvas.
        if (!screen_capture.screen_surface) return RESULT_CONTINUE;
        const SurfaceView screen = screen_capture.screen_surface->view();
        const Rect shown = copyPixels(button_picture, from, screen, to.x, to.y);
        if (shown.w > 0) presentRect(screen, shown, true);
        compositor.dirty_rect.clear();
        return RESULT_CONTINUE;
    }
    if (!compositor.accumulation_surface) return RESULT_CONTINUE;
    const Rect drawn = stretchPixels(button_picture, from, compositor.accumulation_surface->view(), to);
    if (drawn.w > 0) flushDirect(drawn, 0);
    return RESULT_CONTINUE;
}
