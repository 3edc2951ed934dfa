// The background, the standing characters and the whole-screen commands.
// Each command with a transition tail makes its change and starts the
// transition; while the transition runs the same statement is run again
// and only steps it (its own arguments are read and passed over).

#include "common/Coordinates.h"
#include "engine/TavrelLabel.h"
#include "graphics/SpriteRules.h"
#include "graphics/TransitionDraw.h"
#include "interp/InlineTag.h"

#include <algorithm>
#include <cstdint>

// Erases, in one pass over button_map, every button built from a sprite (plain or extended sprite
// button) whose sprite_no matches. Buttons of other types are kept even when their sprite_no holds
// the same number.
void TavrelLabel::deleteSpriteButtons(int sprite_no)
{
    for (auto it = buttons.button_map.begin(); it != buttons.button_map.end();) {
        const ButtonElt& button = it->second;
        const bool made_from_sprite = button.button_type == ButtonElt::SPRITE_BUTTON ||
                                      button.button_type == ButtonElt::EX_SPRITE_BUTTON;
        // erase returns the iterator after the removed entry, so the loop moves on only when
        // nothing was erased; incrementing after an erase would skip an entry or run past end.
        if (made_from_sprite && button.sprite_no == sprite_no)
            it = buttons.button_map.erase(it);
        else
            ++it;
    }
}

void TavrelLabel::markWholeScreenDirty()
{
    // A filled dirty rect makes the next flush recompose the whole screen in one pass over its
    // bounding box, not rectangle by rectangle.
    compositor.dirty_rect.fill(screen_width, screen_height);
}

int TavrelLabel::bgCommand(const CBString&)
{
    // Every command here leaves text display first and returns early on a nonzero result. bg also
    // passes whether the transition erases the text window.
    if (int result = leaveTextDisplayMode(transition.erase_text_window != 0)) return result;
    const CBString name = script_h.readStrValue();
    // The name is read before this test so that, while the transition is stepped, the statement's
    // argument is still passed over.
    if (waits.wait_state & WAIT_EFFECT) return stepCommandEffect();

    // A new background also takes away all three standing characters.
    for (AnimationInfo& tachi : layers.tachi_info) {
        tachi.remove();
        tachi.update_showing();
    }
    layers.bg_info.remove();
    layers.bg_info.file_name = name;
    createBackground(&layers.bg_info);
    layers.bg_info.visible = true;
    layers.bg_info.update_showing();
    markWholeScreenDirty();
    return startCommandEffect();
}

int TavrelLabel::ldCommand(const CBString&)
{
    if (int result = leaveTextDisplayMode()) return result;
    // standingIndex gives a negative index for a word it does not know; the statement then changes
    // nothing but still starts its transition.
    const int index = standingIndex(script_h.readStrValue());
    // The image is read even after an unknown position word, so that it is
    // not taken for the transition that follows it.
    const CBString image = script_h.readStrValue();
    if (waits.wait_state & WAIT_EFFECT) return stepCommandEffect();

    if (index >= 0) {
        AnimationInfo& tachi = layers.tachi_info[index];
        // The old area is marked first, so the character being replaced is erased even if the new
        // image is larger, smaller or fails to load.
        compositor.dirty_rect.add(tachi.pos);
        tachi.image_name = image;
        parseTaggedString(&tachi);
        setupAnimationInfo(&tachi);
        // The character is placed and shown only when its image loaded.
        if (tachi.image_surface) {
            // The position comes from the slot index, the image size, the screen width and
            // settings.underline.
            const Point at = standingPosition(index, tachi.pos.w, tachi.pos.h, screen_width, settings.underline);
            tachi.pos.x = at.x;
            tachi.pos.y = at.y;
            tachi.visible = true;
            tachi.update_showing();
            compositor.dirty_rect.add(tachi.pos);
        }
    }
    return startCommandEffect();
}

int TavrelLabel::clCommand(const CBString&)
{
    if (int result = leaveTextDisplayMode()) return result;
    const CBString where = script_h.readStrValue();
    if (waits.wait_state & WAIT_EFFECT) return stepCommandEffect();

    // Each cleared slot marks its area before removal, so the flush erases it.
    auto clear = [this](int i) {
        compositor.dirty_rect.add(layers.tachi_info[i].pos);
        layers.tachi_info[i].remove();
        layers.tachi_info[i].update_showing();
    };
    // "a" or "A" clears all three slots; any other word clears one slot or, if unknown, none.
    if (where == "a" || where == "A") {
        for (int i = 0; i < 3; ++i) clear(i);
    } else if (const int index = standingIndex(where); index >= 0) {
        clear(index);
    }
    return startCommandEffect();
}

int TavrelLabel::talCommand(const CBString&)
{
    if (int result = leaveTextDisplayMode()) return result;
    const int index = standingIndex(script_h.readStrValue());
    const int opacity = script_h.readIntValue();
    if (waits.wait_state & WAIT_EFFECT) return stepCommandEffect();

    if (index >= 0) {
        // Opacity is kept within 0..256, with 256 as full opacity (the value the text layer is
        // drawn with): 300 becomes 256, -5 becomes 0.
        layers.tachi_info[index].trans = std::clamp(opacity, 0, 256);
        compositor.dirty_rect.add(layers.tachi_info[index].pos);
    }
    return startCommandEffect();
}

int TavrelLabel::humanorderCommand(const CBString&)
{
    if (int result = leaveTextDisplayMode()) return result;
    const CBString order = script_h.readStrValue();
    if (waits.wait_state & WAIT_EFFECT) return stepCommandEffect();

    // drawStandingCharacters draws human_order[2] first and human_order[0] last, so the first slot
    // named ends up on top; entries outside 0..2 are skipped there.
    const std::array<int, 3> parsed = parseHumanOrder(order);
    std::copy(parsed.begin(), parsed.end(), layers.human_order);
    // The order changes overlaps, so all three character areas are redrawn.
    for (const AnimationInfo& tachi : layers.tachi_info) compositor.dirty_rect.add(tachi.pos);
    return startCommandEffect();
}

// Takes no arguments: it only runs a transition over whatever earlier commands changed.
int TavrelLabel::printCommand(const CBString&)
{
    if (int result = leaveTextDisplayMode()) return result;
    if (waits.wait_state & WAIT_EFFECT) return stepCommandEffect();
    return startCommandEffect();
}

int TavrelLabel::quakeCommand(const CBString& word)
{
    // Unlike the commands above, quake does not leave text display mode and reads its arguments on
    // every run.
    effects.tmp_effect.no = script_h.readIntValue();
    // 64 bits: four times a huge amplitude must not wrap.
    effects.tmp_effect.duration = int(std::clamp<int64_t>(
        std::max<int64_t>(script_h.readIntValue(), 4 * int64_t(effects.tmp_effect.no)), INT32_MIN, INT32_MAX));
    effects.tmp_effect.kind = word == "quakex" ? EFFECT_QUAKE_HORIZONTAL
                      : word == "quakey" ? EFFECT_QUAKE_VERTICAL
                                         : EFFECT_QUAKE_RANDOM;
    // Copying the composed screen into effect_dst_surface lets the shake move the current picture.
    auto keepScreenAsNew = [this] {
        markWholeScreenDirty();
        if (compositor.accumulation_surface && compositor.effect_dst_surface)
            std::copy_n(compositor.accumulation_surface->pixels(), size_t(screen_width) * screen_height,
                        compositor.effect_dst_surface->pixels());
    };
    // When effects end at once, the screen is kept as it is and the wait is cleared, so nothing
    // shakes.
    if (endsEffectsAtOnce()) {
        keepScreenAsNew();
        waits.wait_state = 0;
        return RESULT_CONTINUE;
    }
    if (waits.wait_state & WAIT_EFFECT) return doEffect(effects.tmp_effect, true);
    keepScreenAsNew();
    return setEffect(effects.tmp_effect, false, true);
}

int TavrelLabel::negaCommand(const CBString&)
{
    // 1 inverts before monocro and 2 after it (see drawScreenEffects); 0 turns inversion off. The
    // change is shown at once, with no transition.
    layers.nega_mode = script_h.readIntValue();
    markWholeScreenDirty();
    flush(refreshMode());
    return RESULT_CONTINUE;
}

int TavrelLabel::monocroCommand(const CBString&)
{
    if (int result = leaveTextDisplayMode()) return result;
    const CBString colour = script_h.readStrValue();
    // "off" keeps the last colour and its table; any other colour rebuilds the table used by
    // makeMonochromeSurface.
    if (colour == "off") {
        layers.monocro_flag = false;
    } else {
        const RGBColor read = readColour(colour);
        layers.monocro_flag = true;
        layers.monocro_color = Rgb{read.r, read.g, read.b};
        layers.monocro_color_lut = makeMonochromeTable(layers.monocro_color);
    }
    markWholeScreenDirty();
    flush(refreshMode());
    return RESULT_CONTINUE;
}

int TavrelLabel::repaintCommand(const CBString&)
{
    markWholeScreenDirty();
    flush(refreshMode());
    return RESULT_CONTINUE;
}

int TavrelLabel::gettagCommand(const CBString&)
{
    // Only the subroutine run before a text line has a line to read from.
    if (interp.nest_infos.empty() || interp.nest_infos.back().nest_mode != NestInfo::TEXT_SUBROUTINE)
        errorAndExit("gettag: not in a subroutine, e.g. pretextgosub");
    std::vector<Expression> targets;
    std::vector<InlineTagValue> values;
    do {
        // Targets are read until the argument list ends; each value is typed as text or number to
        // match its target.
        targets.push_back(script_h.readExpr());
        InlineTagValue value;
        value.is_string = targets.back().is_textual();
        values.push_back(value);
    } while (script_h.hasMoreArgs());

    NestInfo& call = interp.nest_infos.back();
    const char* end = script_h.scriptEnd();
    // readInlineTag parses the tag at the return address and returns how far it read, so the text
    // line resumes after the tag. Without a line to read, the values keep their defaults and are
    // still stored.
    if (call.return_address != nullptr && call.return_address < end)
        call.return_address += readInlineTag(call.return_address, end, script_h.isUtf8File(), values);
    for (size_t i = 0; i < targets.size(); ++i) {
        if (values[i].is_string)
            targets[i].mutate(values[i].text);
        else
            targets[i].mutate(values[i].number);
    }
    return RESULT_CONTINUE;
}
