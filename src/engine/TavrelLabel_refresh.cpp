// The screen refresh: dirty areas are recomposed from the picture layers in
// one fixed order into accumulation_surface and handed to the window, which
// uploads them and presents. Composition is pure pixel work on ARGB
// surfaces; only the window knows the media layer.

#include "common/Coordinates.h"
#include "engine/TavrelLabel.h"
#include "media/MediaWindow.h"

#include <algorithm>

namespace {

bool drawable(const AnimationInfo& anim) { return anim.image_surface && anim.showing; }

Rect surfaceRect(const SurfaceView& surface) { return Rect{0, 0, surface.width_px, surface.height_px}; }

// Rectangles a and b share at least one pixel.
bool meets(const Rect& a, const Rect* b)
{
    if (b == nullptr) return false;
    Rect cut = a;
    return AnimationInfo::doClipping(&cut, *b, nullptr) == 0;
}

}  // namespace

void TavrelLabel::createWorkSurfaces()
{
    accumulation_surface = ImageBuffer::create(screen_width, screen_height);
    backup_surface = ImageBuffer::create(screen_width, screen_height);
    effect_src_surface = ImageBuffer::create(screen_width, screen_height);
    effect_dst_surface = ImageBuffer::create(screen_width, screen_height);
    // Opaque black until the first composition.
    for (auto* surface : {&accumulation_surface, &backup_surface, &effect_src_surface, &effect_dst_surface})
        if (*surface) std::fill_n((*surface)->pixels(), size_t(screen_width) * screen_height, ALPHA_MASK);
}

int TavrelLabel::refreshMode() const { return display_mode == 1 ? text_refresh_mode : int(REFRESH_BASE); }

Rect TavrelLabel::placedRect(const AnimationInfo& anim, const Rect& rect) const
{
    Rect placed = rect;
    if (!anim.is_absolute) {
        // Multiply first: the text position is in script coordinates.
        placed.x += int(int64_t(text_pen_x) * screen_ratio1 / screen_ratio2);
        placed.y += int(int64_t(text_pen_y) * screen_ratio1 / screen_ratio2);
    }
    return placed;
}

void TavrelLabel::drawTaggedSurface(const SurfaceView& target, AnimationInfo* anim, const Rect& clip)
{
    if (anim == nullptr || !anim->image_surface) return;
    const Rect at = placedRect(*anim, anim->pos);
    if (anim->use_affine)
        anim->blendOnSurface2(target, at.x, at.y, clip, anim->trans);
    else
        anim->blendOnSurface(target, at.x, at.y, clip, anim->trans);
}

AnimationInfo* TavrelLabel::waitCursor(int click_state)
{
    if (click_state == 1) return &cursor_info[0];
    if (click_state == 2) return &cursor_info[1];
    return nullptr;
}

void TavrelLabel::shadowTextDisplay(const SurfaceView& surface, const Rect& clip)
{
    if (!window_is_color) {
        // The window image is shown whenever the window is; its record's
        // own visibility is not consulted.
        drawTaggedSurface(surface, &sentence_font_info, clip);
        return;
    }
    Rect area = current_font_is_sentence ? sentence_font_info.pos : surfaceRect(surface);
    if (AnimationInfo::doClipping(&area, clip, nullptr) != 0) return;
    if (!clipToSurface(surface, area, &area)) return;
    const uint32_t r = window_color.r, g = window_color.g, b = window_color.b;
    for (int y = area.y; y < area.y + area.h; ++y) {
        uint32_t* p = surface.row(y) + area.x;
        for (int x = 0; x < area.w; ++x) {
            const uint32_t c = p[x];
            p[x] = (c & ALPHA_MASK) | ((((c >> 16) & 0xFF) * r >> 8) << 16) | ((((c >> 8) & 0xFF) * g >> 8) << 8) |
                   ((c & 0xFF) * b >> 8);
        }
    }
}

namespace {

// The screen effects of nega and monocro, in their fixed order.
void applyScreenEffects(const SurfaceView& surface, const Rect& area, int nega_mode, bool monocro,
                        const MonochromeTable& lut)
{
    if (nega_mode == 1) makeNegaSurface(surface, area);
    if (monocro) makeMonochromeSurface(surface, area, lut);
    if (nega_mode == 2) makeNegaSurface(surface, area);
}

}  // namespace

void TavrelLabel::refreshSurface(const SurfaceView& surface, const Rect* clip, int mode)
{
    if (mode == 0 || surface.empty()) return;
    Rect area = clip ? *clip : surfaceRect(surface);
    if (!clipToSurface(surface, area, &area)) return;

    // The boundary between the sprites behind and in front of the standing
    // characters, kept inside the table whatever the script set.
    int z = std::min(MAX_SPRITE_NUM - 1, std::max(-1, settings.humanz));
    const bool erased = (mode & REFRESH_WINDOW_ERASED) != 0;
    if (erased && z <= 9) z = 9;
    const int front_end = erased ? 10 : 0;
    const bool sprites_shown = !all_sprite_hide_flag && int(sprite_info.size()) == MAX_SPRITE_NUM;

    if (bg_info.image_surface) {
        drawTaggedSurface(surface, &bg_info, area);
    } else {
        for (int y = area.y; y < area.y + area.h; ++y) std::fill_n(surface.row(y) + area.x, area.w, ALPHA_MASK);
    }
    if (sprites_shown) {
        for (int i = MAX_SPRITE_NUM - 1; i > z; --i)
            if (drawable(sprite_info[i])) drawTaggedSurface(surface, &sprite_info[i], area);
    }
    for (int i = 2; i >= 0; --i) {
        const int which = human_order[i];
        if (which >= 0 && which < 3 && drawable(tachi_info[which]))
            drawTaggedSurface(surface, &tachi_info[which], area);
    }
    auto drawSecondTable = [&] {
        if (all_sprite2_hide_flag || int(sprite2_info.size()) != MAX_SPRITE2_NUM) return;
        for (int i = MAX_SPRITE2_NUM - 1; i >= 0; --i)
            if (drawable(sprite2_info[i])) drawTaggedSurface(surface, &sprite2_info[i], area);
    };
    auto drawTextWindow = [&] {
        if (mode & REFRESH_WINDOW) shadowTextDisplay(surface, area);
        if ((mode & REFRESH_TEXT) && text_info.image_surface) text_info.blendOnSurface(surface, 0, 0, area, 256);
    };
    if (settings.windowback) {
        applyScreenEffects(surface, area, nega_mode, monocro_flag, monocro_color_lut);
        drawSecondTable();
        drawTextWindow();
    }
    if (sprites_shown) {
        for (int i = z; i >= front_end; --i)
            if (drawable(sprite_info[i])) drawTaggedSurface(surface, &sprite_info[i], area);
    }
    if (!settings.windowback) {
        drawSecondTable();
        applyScreenEffects(surface, area, nega_mode, monocro_flag, monocro_color_lut);
    }
    if (!erased) {
        for (auto& bar : bar_info)
            if (bar && drawable(*bar)) drawTaggedSurface(surface, bar.get(), area);
        for (auto& number : prnum_info)
            if (number && drawable(*number)) drawTaggedSurface(surface, number.get(), area);
    }
    if (!settings.windowback) drawTextWindow();
    if ((mode & REFRESH_CURSOR) && interp.textgosub_label.empty()) {
        AnimationInfo* cursor = waitCursor(text_wait_state);
        if (cursor && drawable(*cursor)) drawTaggedSurface(surface, cursor, area);
    }
    for (auto& entry : button_map) {
        ButtonElt& button = entry.second;
        if (button.show_flag <= 0 || button.show_flag > 2) continue;
        AnimationInfo* image = button.anim[button.show_flag - 1].get();
        if (image) drawTaggedSurface(surface, image, area);
    }
}

void TavrelLabel::flushDirect(const Rect& rect, int mode, bool update)
{
    if (!accumulation_surface) return;
    const SurfaceView screen = accumulation_surface->view();
    refreshSurface(screen, &rect, mode);
    if (!window) return;
    window->upload(screen, &rect, 1);
    if (update) window->present();
}

void TavrelLabel::flush(int mode, const Rect* rect, bool clear, bool direct)
{
    if (direct) {
        flushDirect(rect ? *rect : Rect{0, 0, screen_width, screen_height}, mode);
    } else {
        if (rect) dirty_rect.add(*rect);
        if (dirty_rect.area > 0) {
            if (!dirty_rect.filled && dirty_rect.area < DirtyRect::areaOf(dirty_rect.bounding_box)) {
                for (int i = 0; i < dirty_rect.count; ++i) flushDirect(dirty_rect.rects[i], mode, false);
                if (window) window->present();
            } else {
                flushDirect(dirty_rect.bounding_box, mode);
            }
        }
    }
    if (clear) dirty_rect.clear();
}

void TavrelLabel::refreshSprite(int number, bool visible, int cell, const Rect* first_clip, const Rect* second_clip)
{
    if (number < 0 || number >= int(sprite_info.size())) return;
    AnimationInfo& sprite = sprite_info[number];
    const bool has_text = sprite.trans_mode == AnimationInfo::TRANS_STRING && !sprite.file_name.empty();
    if (sprite.image_name.empty() && !has_text) return;
    if (sprite.visible == visible && (cell < 0 || cell == sprite.current_cell) && !meets(sprite.pos, first_clip) &&
        !meets(sprite.pos, second_clip))
        return;
    if (cell >= 0) sprite.setCell(cell);
    sprite.visible = visible;
    sprite.update_showing();
    dirty_rect.add(sprite.pos);
}

void TavrelLabel::resetPictureLayers()
{
    if (int(sprite_info.size()) != MAX_SPRITE_NUM) sprite_info = std::vector<AnimationInfo>(MAX_SPRITE_NUM);
    if (int(sprite2_info.size()) != MAX_SPRITE2_NUM) sprite2_info = std::vector<AnimationInfo>(MAX_SPRITE2_NUM);
    for (AnimationInfo& sprite : sprite_info) sprite.reset();
    for (AnimationInfo& sprite : sprite2_info) {
        sprite.reset();
        sprite.use_affine = true;
    }
    for (AnimationInfo& tachi : tachi_info) tachi.reset();
    for (auto& bar : bar_info) bar.reset();
    for (auto& number : prnum_info) number.reset();
    button_map.clear();
    human_order[0] = 0;
    human_order[1] = 1;
    human_order[2] = 2;
    all_sprite_hide_flag = all_sprite2_hide_flag = false;
    nega_mode = 0;
    monocro_flag = false;

    bg_info.reset();
    bg_info.file_name = "black";
    createBackground(&bg_info);
    bg_info.visible = true;
    bg_info.update_showing();

    text_info.reset();
    text_info.num_of_cells = 1;
    text_info.trans_mode = AnimationInfo::TRANS_STRING;
    text_info.allocImage(screen_width, screen_height);
    text_info.fill(0, 0, 0, 0);
    text_info.visible = true;
    text_info.update_showing();

    dirty_rect.fill(screen_width, screen_height);
}

void TavrelLabel::updateModeVisibility()
{
    auto apply = [this](AnimationInfo& sprite, const Rect& rect) {
        if (sprite.visible_when == 1) sprite.mode_visible = auto_mode;
        else if (sprite.visible_when == 2) sprite.mode_visible = !auto_mode;
        else return;
        if (sprite.update_showing()) dirty_rect.add(rect);
    };
    for (AnimationInfo& sprite : sprite_info) apply(sprite, sprite.pos);
    for (AnimationInfo& sprite : sprite2_info) apply(sprite, sprite.bounding_rect);
}

int TavrelLabel::menu_fullCommand(const CBString&)
{
    if (!options.fullscreen_mode) setFullscreen(true);
    return RESULT_CONTINUE;
}

int TavrelLabel::menu_windowCommand(const CBString&)
{
    if (options.fullscreen_mode) setFullscreen(false);
    return RESULT_CONTINUE;
}

int TavrelLabel::isfullCommand(const CBString&)
{
    Expression destination = script_h.readIntExpr();
    destination.mutate(options.fullscreen_mode ? 1 : 0);
    return RESULT_CONTINUE;
}
