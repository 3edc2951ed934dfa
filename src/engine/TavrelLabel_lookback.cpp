// The text log viewer: the pages written before the one being written,
// shown one at a time in the log colour, paged by the wheel, the arrow keys
// and two buttons at the window's edge; and its definition commands.

#include "engine/TavrelLabel.h"

#include <cmath>

// The first call steps back from the page being written. Later calls act on button results: 1 and
// -2 go older, -1 and anything below -3 close the viewer, 0 does nothing, and any other value goes
// newer.
void TavrelLabel::executeSystemLookback()
{
    TextBuffer* page = text_log.current_text_buffer;
    if (!(waits.wait_state & WAIT_BUTTON)) {
        // The page being written is not the log: start one page back.
        if (page) text_log.current_text_buffer = page->previous;
        if (!text_log.current_text_buffer || text_log.current_text_buffer->contents.empty()) {
            closeLookback();
            return;
        }
        waits.wait_state = WAIT_BUTTON;
        input.system_call_mode = SYSTEM_LOOKBACK;
        showLookbackPage();
        return;
    }
    const int r = waits.button_result;
    if (r == 0 || !page) return;
    const bool older = r == -2 || r == 1;
    // At the oldest page, a step older is ignored and the viewer keeps waiting.
    if (older && (page == text_log.start_text_buffer || !page->previous)) return;  // the oldest page kept
    TextBuffer* target = older ? page->previous : page->next;
    // The viewer never shows the page being written: a step newer from the
    // newest log page closes it.
    if (r == -1 || r < -3 || !target || target == text_log.shelter_text_buffer) {
        closeLookback();
        return;
    }
    text_log.current_text_buffer = target;
    showLookbackPage();
}

// The buttons are set up before the page is restored. The sentence font's colour is swapped for
// the log colour only while the page is restored, then put back.
void TavrelLabel::showLookbackPage()
{
    setupLookbackButton();
    refreshMouseOverButton();
    Fontinfo& font = text_display.sentence_font;
    const Rgb saved = font.text_color;
    const RGBColor& c = settings.lookback_color;
    font.text_color = Rgb{c.r, c.g, c.b};
    restoreTextBuffer();
    font.text_color = saved;
    markWholeScreenDirty();
    flush(refreshMode());
}

// Sprites used as buttons are hidden only when their number is within range.
void TavrelLabel::closeLookback()
{
    waits.wait_state = 0;
    deleteButtons();
    for (int sprite : settings.lookback_sp)
        if (sprite >= 0 && sprite < MAX_SPRITE_NUM) refreshSprite(sprite, false, 0, nullptr, nullptr);
    leaveSystemCall(true);
}

// Side 0 is the older button, drawn at the top, and side 1 is the newer one, drawn at the bottom.
// Without a usable sprite, the button copies the two images at 2*side and 2*side+1 and aligns them
// to the window's right edge, and image_rect ends up as the second image's position. A sprite
// button keeps the sprite's own position.
ButtonElt TavrelLabel::lookbackButton(int side, const Rect& select_rect, bool at_bottom)
{
    ButtonElt button;
    button.select_rect = select_rect;
    const int sprite = settings.lookback_sp[size_t(side)];
    const Rect& window_rect = layers.sentence_font_info.pos;
    if (sprite < 0 || sprite >= MAX_SPRITE_NUM) {
        button.button_type = ButtonElt::LOOKBACK_BUTTON;
        button.show_flag = 2;
        for (int i = 0; i < 2; ++i) {
            auto image = std::make_shared<AnimationInfo>(system_call.lookback_images[size_t(2 * side + i)]);
            image->pos.x = window_rect.x + window_rect.w - image->pos.w;
            image->pos.y = at_bottom ? window_rect.y + window_rect.h - image->pos.h : window_rect.y;
            image->visible = true;
            button.image_rect = image->pos;
            button.anim[i] = std::move(image);
        }
    } else {
        button.button_type = ButtonElt::SPRITE_BUTTON;
        button.sprite_no = sprite;
        AnimationInfo& shown = layers.sprite_info[size_t(sprite)];
        button.image_rect = shown.pos;
        refreshSprite(sprite, true, 0, nullptr, nullptr);
    }
    compositor.dirty_rect.add(button.image_rect);
    return button;
}

void TavrelLabel::setupLookbackButton()
{
    deleteButtons();
    const TextBuffer* page = text_log.current_text_buffer;
    const Rect& w = layers.sentence_font_info.pos;
    const auto hide = [this](int sprite) {
        if (sprite >= 0 && sprite < MAX_SPRITE_NUM) refreshSprite(sprite, false, 0, nullptr, nullptr);
    };
    // The conditions here match the checks in executeSystemLookback. Button 1 covers the top third
    // of the window and button 2 the bottom third, and those numbers are the results that step
    // older and newer.
    if (page && page->previous && page != text_log.start_text_buffer)
        buttons.button_map[1] = lookbackButton(0, Rect{w.x, w.y, w.w, w.h / 3}, false);
    else
        hide(settings.lookback_sp[0]);
    if (page && page->next && page->next != text_log.shelter_text_buffer)
        buttons.button_map[2] = lookbackButton(1, Rect{w.x, w.y + (2 * w.h) / 3, w.w, w.h / 3}, true);
    else
        hide(settings.lookback_sp[1]);
}

void TavrelLabel::loadLookbackImage(int index, const CBString& tag)
{
    AnimationInfo& image = system_call.lookback_images[size_t(index)];
    // The previous image is removed before the new tag is parsed and set up.
    image.remove();
    image.image_name = tag;
    parseTaggedString(&image);
    setupAnimationInfo(&image);
}

int TavrelLabel::lookbackbuttonCommand(const CBString&)
{
    // Images 0 and 1 go to the older button, and images 2 and 3 to the newer one.
    for (int i = 0; i < 4; ++i) loadLookbackImage(i, script_h.readStrValue());
    return RESULT_CONTINUE;
}

int TavrelLabel::lookbackcolorCommand(const CBString&)
{
    // The new colour shows from the next page that showLookbackPage draws.
    settings.lookback_color = readColour(script_h.readStrValue());
    return RESULT_CONTINUE;
}
