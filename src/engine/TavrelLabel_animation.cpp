// Timed animation of the picture layers. The event loop asks
// proceedAnimation() how long until the next cell change, arms the engine
// timer for it and, when it fires, subtracts the elapsed time from every
// animated record; a record whose time is up steps one cell and is
// repainted at once.

#include "engine/TavrelLabel.h"
#include "media/MediaWindow.h"

namespace {

bool animating(const AnimationInfo& anim) { return anim.showing && anim.is_animatable; }

}  // namespace

int TavrelLabel::estimateNextDuration(AnimationInfo* anim, const Rect& rect, int minimum)
{
    if (anim == nullptr) return minimum;
    // A time below 0 (a timer that fired late) is due as well; waiting for
    // exactly 0 would never step it again.
    if (anim->remaining_time <= 0) {
        const size_t cell = size_t(anim->current_cell);
        const int duration = cell < anim->duration_list.size() ? anim->duration_list[cell] : 0;
        if (minimum == -1 || minimum > duration) minimum = duration;
        if (anim->proceedAnimation()) {
            const bool cursor_drawn = text_display.cursor_shown && interp.textgosub_label.empty() &&
                                      waitCursor(waits.text_wait_state) != nullptr;
            // Inside proceedAnimation the window is presented once for all
            // the records that stepped on this tick.
            flushDirect(rect, refreshMode() | (cursor_drawn ? int(REFRESH_CURSOR) : 0), !compositor.animation_batch);
            compositor.animation_repainted = true;
        }
    } else if (minimum == -1 || minimum > anim->remaining_time) {
        minimum = anim->remaining_time;
    }
    return minimum;
}

int TavrelLabel::proceedAnimation()
{
    int minimum = -1;
    compositor.animation_batch = true;
    compositor.animation_repainted = false;
    for (AnimationInfo& tachi : layers.tachi_info)
        if (animating(tachi)) minimum = estimateNextDuration(&tachi, tachi.pos, minimum);
    for (int i = int(layers.sprite_info.size()) - 1; i >= 0; --i)
        if (animating(layers.sprite_info[i]))
            minimum = estimateNextDuration(&layers.sprite_info[i], layers.sprite_info[i].pos, minimum);
    for (int i = int(layers.sprite2_info.size()) - 1; i >= 0; --i)
        if (animating(layers.sprite2_info[i]))
            minimum = estimateNextDuration(&layers.sprite2_info[i], layers.sprite2_info[i].bounding_rect, minimum);
    if (interp.textgosub_label.empty()) {
        AnimationInfo* cursor = waitCursor(waits.text_wait_state);
        if (cursor && animating(*cursor))
            minimum = estimateNextDuration(cursor, placedRect(*cursor, cursor->pos), minimum);
    }
    compositor.animation_batch = false;
    if (compositor.animation_repainted && window) window->present();
    return minimum == -1 ? 0 : minimum;
}

void TavrelLabel::resetRemainingTime(int elapsed)
{
    auto reduce = [elapsed](AnimationInfo& anim) {
        if (animating(anim)) anim.remaining_time -= elapsed;
    };
    for (AnimationInfo& tachi : layers.tachi_info) reduce(tachi);
    for (AnimationInfo& sprite : layers.sprite_info) reduce(sprite);
    for (AnimationInfo& sprite : layers.sprite2_info) reduce(sprite);
    if (interp.textgosub_label.empty()) {
        if (AnimationInfo* cursor = waitCursor(waits.text_wait_state)) reduce(*cursor);
    }
}

void TavrelLabel::stopAnimation(int click_state)
{
    if (!(waits.wait_state & WAIT_TIMER)) return;
    waits.wait_state &= ~WAIT_TIMER;
    waits.remaining_time = -1;
    if (!interp.textgosub_label.empty()) return;
    AnimationInfo* cursor = waitCursor(click_state);
    // Recomposing without the cursor flag takes the cursor off the screen.
    if (cursor && cursor->image_surface) flushDirect(placedRect(*cursor, cursor->pos), refreshMode());
}
