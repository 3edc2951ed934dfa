// Running transitions. setEffect keeps what is on the screen as the old
// picture, composes the new one and enters the effect wait; every re-run of
// the waiting command then draws one step from the time that has passed,
// until the duration is over and the new picture is shown exactly. Progress
// follows the clock, so a slow machine shows fewer steps, not a slower
// transition; a fast one takes a step per frame the display can show.

#include "common/Coordinates.h"
#include "engine/TavrelLabel.h"
#include "graphics/TransitionDraw.h"
#include "media/MediaSystem.h"
#include "media/MediaWindow.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace {

// Kinds that draw the whole screen whatever changed.
bool drawsWholeScreen(int kind)
{
    return (kind >= EFFECT_SCROLL_RIGHT && kind <= EFFECT_SCROLL_UP) || kind == EFFECT_MOSAIC_OUT ||
           kind == EFFECT_MOSAIC_IN;
}

void copyArea(ImageBuffer& dst, ImageBuffer& src, const Rect& box)
{
    drawEffect(dst.view(), box, nullptr, src.view(), box);
}

}  // namespace

int TavrelLabel::effectKindInForce(const Effect& effect) const
{
    return (settings.effect_cut_flag && waits.skip_mode) ? int(EFFECT_INSTANT) : effect.kind;
}

bool TavrelLabel::endsEffectsAtOnce() const
{
    return waits.ctrl_keys != 0 || waits.skip_to_wait || options.autoplay_flag;
}

int TavrelLabel::setEffect(Effect& effect, bool generate_new, bool update_backup)
{
    if (effect.kind == EFFECT_NONE) return RESULT_CONTINUE;
    if (!compositor.accumulation_surface || !compositor.backup_surface || !compositor.effect_src_surface ||
        !compositor.effect_dst_surface)
        return RESULT_CONTINUE;
    const Rect box = compositor.dirty_rect.bounding_box;
    if (update_backup) refreshSurface(compositor.backup_surface->view(), &box, refreshMode());
    const int kind = effectKindInForce(effect);
    if (!isImplementedEffectKind(kind))
        std::fprintf(stderr, "effect No. %d is not implemented. Crossfade is substituted for that.\n", kind);

    copyArea(*compositor.effect_src_surface, *compositor.accumulation_surface, Rect{0, 0, screen_width, screen_height});
    if (generate_new) {
        // The backup holds the new picture over the dirty box; kinds that
        // draw the whole screen need all of it.
        if (update_backup && !drawsWholeScreen(kind))
            copyArea(*compositor.effect_dst_surface, *compositor.backup_surface, box);
        else
            refreshSurface(compositor.effect_dst_surface->view(), kind == EFFECT_INSTANT ? &box : nullptr,
                           refreshMode());
    }
    // The mask is loaded on first use and kept with the effect.
    if ((kind == EFFECT_MASK_FADE || kind == EFFECT_SOFT_MASK_FADE) && !effect.anim.image_surface &&
        !effect.anim.image_name.empty()) {
        parseTaggedString(&effect.anim, true);
        setupAnimationInfo(&effect.anim);
    }
    if (drawsWholeScreen(kind)) compositor.dirty_rect.fill(screen_width, screen_height);

    waits.effect_counter = 0;
    transition.effect_start_time = media::getTicks();
    transition.next_step_ms = 0;
    waits.wait_state = WAIT_EFFECT;
    advancePhase(0);
    return RESULT_WAIT | RESULT_REREAD;
}

int TavrelLabel::doEffect(Effect& effect, bool clear_dirty)
{
    int duration = effect.duration;
    if (endsEffectsAtOnce()) {
        waits.effect_counter = 1;
        duration = 1;
    }
    const uint32_t now = media::getTicks();
    transition.effect_timer_resolution = int(now - transition.effect_start_time);
    transition.effect_start_time = now;
    const int kind = effectKindInForce(effect);

    int longest_step = INT_MAX;
    if ((kind == EFFECT_QUAKE_VERTICAL || kind == EFFECT_QUAKE_HORIZONTAL) && effect.no > 0) {
        // At least four samples per period; never a step of 0 ms, which
        // would hold a short quake still for ever.
        longest_step = std::max(1, duration / 4 / effect.no);
        transition.effect_timer_resolution = std::min(transition.effect_timer_resolution, longest_step);
    }

    if (kind != EFFECT_NONE && kind != EFFECT_INSTANT && compositor.accumulation_surface &&
        compositor.effect_src_surface && compositor.effect_dst_surface) {
        EffectStep step;
        step.kind = kind;
        step.amplitude = effect.no;
        step.counter_ms = waits.effect_counter;
        step.duration_ms = duration;
        step.ratio1 = screen_ratio1;
        step.ratio2 = screen_ratio2;
        step.box = compositor.dirty_rect.bounding_box;
        if (kind == EFFECT_QUAKE_RANDOM) {
            step.random_x = get_rnd(-1, 1);
            step.random_y = get_rnd(-1, 1);
        }
        const SurfaceView mask = effect.anim.imageView();
        drawEffectStep(step,
                       EffectSurfaces{compositor.effect_src_surface->view(), compositor.effect_dst_surface->view(),
                                      compositor.accumulation_surface->view(), mask.empty() ? nullptr : &mask});
    }

    waits.effect_counter += transition.effect_timer_resolution;
    if (waits.effect_counter < duration && kind != EFFECT_INSTANT) {
        if (kind != EFFECT_NONE) flush(0, nullptr, false);
        // One step per frame the display can show, and one at the end of
        // the duration, so that the transition ends on time; quakes keep
        // their samples per period (their frames are held back instead).
        const int frame_ms = window ? int(window->msUntilNextFrame()) : 0;
        transition.next_step_ms = std::max(0, std::min({frame_ms, duration - waits.effect_counter, longest_step}));
        return RESULT_WAIT | RESULT_REREAD;
    }
    transition.next_step_ms = 0;

    if (compositor.accumulation_surface && compositor.effect_dst_surface)
        copyArea(*compositor.accumulation_surface, *compositor.effect_dst_surface, compositor.dirty_rect.bounding_box);
    if (kind != EFFECT_NONE) flush(0, nullptr, clear_dirty);
    if (kind == EFFECT_INSTANT) waits.effect_counter = 0;
    waits.wait_state = 0;
    return RESULT_CONTINUE;
}

int TavrelLabel::stepCommandEffect()
{
    return doEffect(parseEffect(false), true);
}

int TavrelLabel::startCommandEffect()
{
    return setEffect(parseEffect(true), true, true);
}

int TavrelLabel::leaveTextDisplayMode(bool force)
{
    if (!force && (waits.skip_mode || waits.page_skip_mode || waits.ctrl_keys)) {
        // The window stays up through skipped passages.
        transition.erase_pending = true;
        return 0;
    }
    if (force) transition.erase_pending = false;
    if (transition.erase_pending || waits.display_mode == 0 || (!force && transition.erase_text_window == 0)) return 0;
    if (waits.wait_state & WAIT_EFFECT) {
        if (doEffect(effects.window_effect, true) != RESULT_CONTINUE) return RESULT_WAIT | RESULT_REREAD;
        waits.display_mode = 0;
        return RESULT_CONTINUE | RESULT_NO_READ;
    }
    compositor.dirty_rect.add(layers.sentence_font_info.pos);
    if (!compositor.backup_surface || !compositor.effect_dst_surface || !compositor.accumulation_surface) return 0;
    // The picture without the window becomes the new one; what is on the
    // screen now is kept as the backup.
    refreshSurface(compositor.backup_surface->view(), &compositor.dirty_rect.bounding_box, REFRESH_BASE);
    std::copy_n(compositor.backup_surface->pixels(), size_t(screen_width) * screen_height,
                compositor.effect_dst_surface->pixels());
    std::copy_n(compositor.accumulation_surface->pixels(), size_t(screen_width) * screen_height,
                compositor.backup_surface->pixels());
    const int result = setEffect(effects.window_effect, false, false);
    // A window transition of kind 0 is over at once. Handing its "continue"
    // to the caller would make every picture command return before its
    // change, and with the window still up the next one too.
    if (result == RESULT_CONTINUE) {
        waits.display_mode = 0;
        return 0;
    }
    return result;
}
