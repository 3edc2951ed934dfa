// The screen refresh: dirty areas are recomposed from the picture layers in
// one fixed order into accumulation_surface and handed to the window, which
// uploads them and presents. Composition is pure pixel work on ARGB
// surfaces; only the window knows the media layer.

#include "common/Coordinates.h"
#include "engine/TavrelLabel.h"
#include "graphics/DrawList.h"
#include "graphics/ScriptDrawing.h"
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
    compositor.accumulation_surface = ImageBuffer::create(screen_width, screen_height);
    compositor.backup_surface = ImageBuffer::create(screen_width, screen_height);
    compositor.effect_src_surface = ImageBuffer::create(screen_width, screen_height);
    compositor.effect_dst_surface = ImageBuffer::create(screen_width, screen_height);
    screen_capture.screen_surface = ImageBuffer::create(screen_width, screen_height);
    // Opaque black until the first composition.
    for (auto* surface : {&compositor.accumulation_surface, &compositor.backup_surface, &compositor.effect_src_surface,
                          &compositor.effect_dst_surface, &screen_capture.screen_surface})
        if (*surface) std::fill_n((*surface)->pixels(), size_t(screen_width) * screen_height, ALPHA_MASK);
}

int TavrelLabel::refreshMode() const
{
    return waits.display_mode == 1 ? compositor.text_refresh_mode : int(REFRESH_BASE);
}

Rect TavrelLabel::placedRect(const AnimationInfo& anim, const Rect& rect) const
{
    Rect placed = rect;
    if (!anim.is_absolute) {
        // Multiply first: the text position is in script coordinates.
        placed.x += int(int64_t(layers.text_pen_x) * screen_ratio1 / screen_ratio2);
        placed.y += int(int64_t(layers.text_pen_y) * screen_ratio1 / screen_ratio2);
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
    if (click_state == 1) return &layers.cursor_info[0];
    if (click_state == 2) return &layers.cursor_info[1];
    return nullptr;
}

namespace {

// Each channel times the window colour's, over 256 (the shaded window).
inline uint32_t shadePixel(uint32_t c, uint32_t r, uint32_t g, uint32_t b)
{
    return (c & ALPHA_MASK) | ((((c >> 16) & 0xFF) * r >> 8) << 16) | ((((c >> 8) & 0xFF) * g >> 8) << 8) |
           ((c & 0xFF) * b >> 8);
}

// Whole windows are shaded at every page: eight pixels at a time, a form
// the compiler turns into vector code.
void shadeRow(uint32_t* p, int width, const Rgb& colour)
{
    const uint32_t r = colour.r, g = colour.g, b = colour.b;
    int x = 0;
    for (; x + 8 <= width; x += 8)
        for (int k = 0; k < 8; ++k) p[x + k] = shadePixel(p[x + k], r, g, b);
    for (; x < width; ++x) p[x] = shadePixel(p[x], r, g, b);
}

}  // namespace

void TavrelLabel::shadowTextDisplay(const SurfaceView& surface, const Rect& clip)
{
    const Fontinfo& window = text_display.sentence_font;
    if (!window.window_is_color) {
        // The window image is shown whenever the window is; its record's
        // own visibility is not consulted.
        drawTaggedSurface(surface, &layers.sentence_font_info, clip);
        return;
    }
    Rect area = text_display.current_font_is_sentence ? layers.sentence_font_info.pos : surfaceRect(surface);
    if (AnimationInfo::doClipping(&area, clip, nullptr) != 0) return;
    if (!clipToSurface(surface, area, &area)) return;
    for (int y = area.y; y < area.y + area.h; ++y) shadeRow(surface.row(y) + area.x, area.w, window.window_color);
}

// ---- The layer order ----

namespace {

// One composition being planned: the target, the area, the mode, the
// sprite ranges that follow from humanz and the window-erase view, and the
// list that every step adds what it draws to.
struct LayerPass {
    TavrelLabel& engine;
    const SurfaceView& surface;
    Rect area;
    int mode;
    int z;              // last sprite in front of the standing characters
    int front_end;      // first sprite drawn (10 in the window-erase view)
    bool erased;
    bool sprites_shown;
    DrawList& list;
};

// Where the text window goes decides the place of three steps: with
// windowback it is drawn before the front sprites, else after the numbers.
enum class Placement { ALWAYS, WINDOW_BACK, WINDOW_FRONT };

struct LayerStep {
    const char* name;
    Placement placement;
    void (*draw)(LayerPass& pass);
};

// A record as drawTaggedSurface draws it: at its placed position, with its
// own opacity, turned when it is affine.
void drawTagged(LayerPass& pass, AnimationInfo& anim)
{
    if (!anim.image_surface) return;
    const Rect at = pass.engine.placedRect(anim, anim.pos);
    pass.list.addPicture(anim, at.x, at.y, anim.trans, anim.use_affine);
}

void drawSprite(LayerPass& pass, AnimationInfo& sprite)
{
    if (drawable(sprite)) drawTagged(pass, sprite);
}

void drawBackground(LayerPass& pass)
{
    AnimationInfo& bg = pass.engine.layers.bg_info;
    if (bg.image_surface) {
        drawTagged(pass, bg);
        return;
    }
    const SurfaceView& surface = pass.surface;
    pass.list.addAreaStep(
        [&surface](const Rect& a) {
            for (int y = a.y; y < a.y + a.h; ++y) std::fill_n(surface.row(y) + a.x, a.w, ALPHA_MASK);
        },
        DrawList::Reach::PIXELWISE);
}

void drawBackSprites(LayerPass& pass)
{
    if (!pass.sprites_shown) return;
    for (int i = PictureLayers::MAX_SPRITE_NUM - 1; i > pass.z; --i) drawSprite(pass, pass.engine.layers.sprite_info[i]);
}

void drawStandingCharacters(LayerPass& pass)
{
    PictureLayers& layers = pass.engine.layers;
    for (int i = 2; i >= 0; --i) {
        const int which = layers.human_order[i];
        if (which >= 0 && which < 3) drawSprite(pass, layers.tachi_info[which]);
    }
}

// nega and monocro, in their fixed order.
void drawScreenEffects(LayerPass& pass)
{
    const PictureLayers& layers = pass.engine.layers;
    if (layers.nega_mode == 0 && !layers.monocro_flag) return;
    const SurfaceView& surface = pass.surface;
    pass.list.addAreaStep(
        [&layers, &surface](const Rect& clip) {
            if (layers.nega_mode == 1) makeNegaSurface(surface, clip);
            if (layers.monocro_flag) makeMonochromeSurface(surface, clip, layers.monocro_color_lut);
            if (layers.nega_mode == 2) makeNegaSurface(surface, clip);
        },
        DrawList::Reach::PIXELWISE);
}

void drawSecondSpriteSet(LayerPass& pass)
{
    PictureLayers& layers = pass.engine.layers;
    if (layers.all_sprite2_hide_flag || int(layers.sprite2_info.size()) != PictureLayers::MAX_SPRITE2_NUM) return;
    for (int i = PictureLayers::MAX_SPRITE2_NUM - 1; i >= 0; --i) drawSprite(pass, layers.sprite2_info[i]);
}

void drawTextWindow(LayerPass& pass)
{
    if (pass.mode & REFRESH_WINDOW) {
        TavrelLabel& engine = pass.engine;
        const SurfaceView& surface = pass.surface;
        pass.list.addAreaStep([&engine, &surface](const Rect& clip) { engine.shadowTextDisplay(surface, clip); },
                              DrawList::Reach::PIXELWISE);
    }
    AnimationInfo& text = pass.engine.layers.text_info;
    if ((pass.mode & REFRESH_TEXT) && text.image_surface) pass.list.addPicture(text, 0, 0, 256, false);
}

void drawFrontSprites(LayerPass& pass)
{
    if (!pass.sprites_shown) return;
    for (int i = pass.z; i >= pass.front_end; --i) drawSprite(pass, pass.engine.layers.sprite_info[i]);
}

void drawBarsAndNumbers(LayerPass& pass)
{
    if (pass.erased) return;
    for (auto& bar : pass.engine.layers.bar_info)
        if (bar) drawSprite(pass, *bar);
    for (auto& number : pass.engine.layers.prnum_info)
        if (number) drawSprite(pass, *number);
}

void drawWaitCursor(LayerPass& pass)
{
    // A text subroutine draws its own cursor.
    if (!(pass.mode & REFRESH_CURSOR) || !pass.engine.interp.textgosub_label.empty()) return;
    AnimationInfo* cursor = pass.engine.waitCursor(pass.engine.waits.text_wait_state);
    if (cursor) drawSprite(pass, *cursor);
}

void drawButtons(LayerPass& pass)
{
    for (auto& entry : pass.engine.buttons.button_map) {
        ButtonElt& button = entry.second;
        if (button.show_flag <= 0 || button.show_flag > 2) continue;
        AnimationInfo* image = button.anim[button.show_flag - 1].get();
        if (image) drawTagged(pass, *image);
    }
}

// Overlays are code we do not know: they get the whole area, once.
void drawOverlays(LayerPass& pass)
{
    const SurfaceView& surface = pass.surface;
    const int mode = pass.mode;
    for (const Compositor::OverlayLayer& overlay : pass.engine.compositor.overlay_layers)
        if (overlay)
            pass.list.addAreaStep([&overlay, &surface, mode](const Rect& clip) { overlay(surface, clip, mode); },
                                  DrawList::Reach::WHOLE_AREA);
}

// The layers, bottom to top. Every composition walks this table to plan
// what it draws and then draws the plan; a part that draws above the
// picture (menus, movies) adds an overlay layer to the compositor rather
// than a step here.
const LayerStep LAYER_STEPS[] = {
    {"background", Placement::ALWAYS, drawBackground},
    {"sprites behind the standing characters", Placement::ALWAYS, drawBackSprites},
    {"standing characters", Placement::ALWAYS, drawStandingCharacters},
    {"screen effects", Placement::WINDOW_BACK, drawScreenEffects},
    {"second sprite set", Placement::WINDOW_BACK, drawSecondSpriteSet},
    {"text window", Placement::WINDOW_BACK, drawTextWindow},
    {"sprites in front of the standing characters", Placement::ALWAYS, drawFrontSprites},
    {"second sprite set", Placement::WINDOW_FRONT, drawSecondSpriteSet},
    {"screen effects", Placement::WINDOW_FRONT, drawScreenEffects},
    {"bars and number displays", Placement::ALWAYS, drawBarsAndNumbers},
    {"text window", Placement::WINDOW_FRONT, drawTextWindow},
    {"text-wait cursor", Placement::ALWAYS, drawWaitCursor},
    {"buttons", Placement::ALWAYS, drawButtons},
    {"overlay layers", Placement::ALWAYS, drawOverlays},
};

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
    const bool sprites_shown = !layers.all_sprite_hide_flag && int(layers.sprite_info.size()) == MAX_SPRITE_NUM;
    DrawList list;
    LayerPass pass{*this, surface, area, mode, z, front_end, erased, sprites_shown, list};

    const Placement skipped = settings.windowback ? Placement::WINDOW_FRONT : Placement::WINDOW_BACK;
    for (const LayerStep& step : LAYER_STEPS)
        if (step.placement != skipped) step.draw(pass);
    list.draw(surface, area);
}

void TavrelLabel::flushDirect(const Rect& rect, int mode, bool update)
{
    if (!compositor.accumulation_surface) return;
    const SurfaceView screen = compositor.accumulation_surface->view();
    refreshSurface(screen, &rect, mode);
    presentRect(screen, rect, update);
}

void TavrelLabel::presentRect(const SurfaceView& source, const Rect& rect, bool update)
{
    // Our copy of the screen is kept without a window too, so that
    // screenshots of a headless game show what a window would.
    if (screen_capture.screen_surface && source.pixels != screen_capture.screen_surface->pixels())
        copyPixels(source, rect, screen_capture.screen_surface->view(), rect.x, rect.y);
    if (!window) return;
    window->upload(source, &rect, 1);
    if (update) window->present();
}

void TavrelLabel::flush(int mode, const Rect* rect, bool clear, bool direct)
{
    if (direct) {
        flushDirect(rect ? *rect : Rect{0, 0, screen_width, screen_height}, mode);
    } else {
        if (rect) compositor.dirty_rect.add(*rect);
        if (compositor.dirty_rect.area > 0) {
            if (!compositor.dirty_rect.filled &&
                compositor.dirty_rect.area < DirtyRect::areaOf(compositor.dirty_rect.bounding_box)) {
                for (int i = 0; i < compositor.dirty_rect.count; ++i)
                    flushDirect(compositor.dirty_rect.rects[i], mode, false);
                if (window) window->present();
            } else {
                flushDirect(compositor.dirty_rect.bounding_box, mode);
            }
        }
    }
    if (clear) compositor.dirty_rect.clear();
}

void TavrelLabel::refreshSprite(int number, bool visible, int cell, const Rect* first_clip, const Rect* second_clip)
{
    if (number < 0 || number >= int(layers.sprite_info.size())) return;
    AnimationInfo& sprite = layers.sprite_info[number];
    const bool has_text = sprite.trans_mode == AnimationInfo::TRANS_STRING && !sprite.file_name.empty();
    if (sprite.image_name.empty() && !has_text) return;
    if (sprite.visible == visible && (cell < 0 || cell == sprite.current_cell) && !meets(sprite.pos, first_clip) &&
        !meets(sprite.pos, second_clip))
        return;
    if (cell >= 0) sprite.setCell(cell);
    sprite.visible = visible;
    sprite.update_showing();
    compositor.dirty_rect.add(sprite.pos);
}

void TavrelLabel::resetPictureLayers()
{
    layers.reset(screen_width, screen_height);
    buttons.reset();
    createBackground(&layers.bg_info);
    layers.bg_info.visible = true;
    layers.bg_info.update_showing();
    compositor.dirty_rect.fill(screen_width, screen_height);
}

void TavrelLabel::updateModeVisibility()
{
    auto apply = [this](AnimationInfo& sprite, const Rect& rect) {
        if (sprite.visible_when == 1) sprite.mode_visible = waits.auto_mode;
        else if (sprite.visible_when == 2) sprite.mode_visible = !waits.auto_mode;
        else return;
        if (sprite.update_showing()) compositor.dirty_rect.add(rect);
    };
    for (AnimationInfo& sprite : layers.sprite_info) apply(sprite, sprite.pos);
    for (AnimationInfo& sprite : layers.sprite2_info) apply(sprite, sprite.bounding_rect);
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
