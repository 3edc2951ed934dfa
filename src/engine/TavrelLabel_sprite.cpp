// The sprite commands of both numbered sets: loading, removing, showing,
// moving, cells, recolouring, and what the script may ask about a sprite.
// Commands change only the model and record what they touched in
// dirty_rect; the next flush or transition shows it. A sprite number
// outside its set is a warning and changes nothing.

#include "common/Coordinates.h"
#include "engine/TavrelLabel.h"
#include "graphics/SpriteRules.h"

#include <algorithm>

namespace {

// Sprite commands work on two sets: layers.sprite_info, and layers.sprite2_info for words
// containing '2', whose sprites also carry scale and rotation. A command reads all its arguments
// first and converts script positions to screen units with toScreen. It then looks the sprite up
// through checkedSprite, which warns and returns null for a bad number, so the statement is still
// consumed whole. The affected area is marked through markSpriteDirty, before and after a change,
// so both the old and the new place get redrawn. Commands that alter the display first call
// leaveTextDisplayMode and return its result when it is nonzero.
int toScreen(int v)
{
    return int(int64_t(v) * screen_ratio1 / screen_ratio2);
}

// This is the inverse of toScreen, used for sizes the script reads back, and both widen to 64 bits
// so the product cannot overflow int. With ratios 2 and 1, toScreen(100) is 200 and toScript(201)
// is 100, because the division truncates.
int toScript(int v)
{
    return int(int64_t(v) * screen_ratio2 / screen_ratio1);
}

// The commands of the second set carry a 2 in their word (lsp2, vsp2_when).
bool namesSecondSet(const CBString& word)
{
    // A '2' anywhere in the word selects the second set.
    return word.find('2') != CBString::npos;
}

int clampOpacity(int trans)
{
    // The upper bound is 256, which is the full opacity lsp uses by default.
    return std::clamp(trans, 0, 256);
}

// A relative move adds in 64 bits and holds the sum to what an absolute
// value can be (any int; opacity is held to 0..256 afterwards), so a large
// change never wraps round to the other end of the range.
int addHeld(int value, int change)
{
    // For example, addHeld(INT32_MAX - 5, 10) gives INT32_MAX instead of a negative number.
    return int(std::clamp<int64_t>(int64_t(value) + change, INT32_MIN, INT32_MAX));
}

}  // namespace

std::vector<AnimationInfo>& TavrelLabel::spriteSet(bool second)
{
    return second ? layers.sprite2_info : layers.sprite_info;
}

void TavrelLabel::markSpriteDirty(const AnimationInfo& sprite, bool second)
{
    // Second-set sprites are measured by bounding_rect, which takes in their scaling and rotation;
    // first-set sprites are measured by pos.
    compositor.dirty_rect.add(second ? sprite.bounding_rect : sprite.pos);
}

AnimationInfo* TavrelLabel::checkedSprite(const CBString& word, bool second, int number)
{
    std::vector<AnimationInfo>& set = spriteSet(second);
    // The set size is passed in, so one check serves both sets.
    if (isSpriteNumber(number, int(set.size()))) return &set[size_t(number)];
    warnSpriteIndex(word, int(set.size()), number);
    return nullptr;
}

void TavrelLabel::warnSpriteIndex(const CBString& word, int count, int number) const
{
    // The range is printed as 0..count-1, which reads 0..-1 for an empty set.
    script_h.errorWarning(
        formatString("index for %s out of range: expected 0..%d, got %d", word.c_str(), count - 1, number));
}

int TavrelLabel::lspCommand(const CBString& word)
{
    // A nonzero result returns before any argument is read, so the whole statement can be read
    // again later.
    if (int result = leaveTextDisplayMode()) return result;
    const bool second = namesSecondSet(word);
    // Only words beginning "lsph" load the sprite hidden.
    const bool hidden = word.compare(0, 4, "lsph") == 0;
    const int number = script_h.readIntValue();
    const CBString image = script_h.readStrValue();
    const int x = toScreen(script_h.readIntValue());
    const int y = toScreen(script_h.readIntValue());
    // The first set takes no scale or rotation arguments, so these defaults are used only by the
    // second set.
    int scale_x = 100, scale_y = 100, rotation = 0;
    if (second) {
        scale_x = script_h.readIntValue();
        scale_y = script_h.readIntValue();
        rotation = script_h.readIntValue();
    }
    // The opacity argument is optional and defaults to full opacity, 256.
    const int trans = script_h.hasMoreArgs() ? script_h.readIntValue() : 256;
    // The lookup comes after every argument is read, so a bad number still consumes the whole
    // statement.
    AnimationInfo* sprite = checkedSprite(word, second, number);
    if (sprite == nullptr) return RESULT_CONTINUE;

    // The old area is marked before the image changes, because the new image may differ in size or
    // place.
    if (sprite->showing) markSpriteDirty(*sprite, second);
    sprite->visible = !hidden;
    sprite->image_name = image;
    sprite->pos.x = x;
    sprite->pos.y = y;
    if (second) {
        sprite->scale_x = scale_x;
        sprite->scale_y = scale_y;
        sprite->rot = rotation;
    }
    // Opacity beyond 0..256 would overflow the blend's weights.
    sprite->trans = clampOpacity(trans);
    parseTaggedString(sprite);
    setupAnimationInfo(sprite);
    if (second) sprite->calcAffineMatrix();
    sprite->update_showing();
    if (sprite->showing) markSpriteDirty(*sprite, second);
    return RESULT_CONTINUE;
}

int TavrelLabel::cspCommand(const CBString& word)
{
    if (int result = leaveTextDisplayMode()) return result;
    const bool second = namesSecondSet(word);
    const int first = script_h.readIntValue();
    const int last = script_h.hasMoreArgs() ? script_h.readIntValue() : first;
    std::vector<AnimationInfo>& set = spriteSet(second);
    auto removeSprite = [&](int i, bool whole_set) {
        AnimationInfo& sprite = set[size_t(i)];
        if (sprite.showing) markSpriteDirty(sprite, second);
        // Only first-set sprite numbers have buttons bound to them.
        if (!second) deleteSpriteButtons(i);
        const bool had_image = !sprite.image_name.empty();
        sprite.remove();
        sprite.update_showing();
        // When the whole set is cleared, sprites that had an image are moved to -1000 script units
        // in screen terms. With ratios 2 and 1 that is -2000.
        if (whole_set && had_image) sprite.pos.x = sprite.pos.y = -1000 * screen_ratio1 / screen_ratio2;
    };
    // A first number of -1 clears the whole set and ignores any second number.
    if (first == -1) {
        for (int i = 0; i < int(set.size()); ++i) removeSprite(i, true);
        return RESULT_CONTINUE;
    }
    const SpriteRange range = normaliseSpriteRange(first, last, int(set.size()));
    // When normaliseSpriteRange reports the range as not valid, nothing is removed.
    for (int i = range.first; range.valid && i <= range.last; ++i) removeSprite(i, false);
    return RESULT_CONTINUE;
}

int TavrelLabel::vspCommand(const CBString& word)
{
    if (int result = leaveTextDisplayMode()) return result;
    const bool second = namesSecondSet(word);
    // With two numbers the second is the flag; with three, the middle one ends the range. For
    // example, "vsp 5,1" shows sprite 5 and "vsp 5,8,0" hides sprites 5 to 8.
    int first = script_h.readIntValue();
    int last = first;
    int flag = script_h.readIntValue();
    if (script_h.hasMoreArgs()) {
        last = flag;
        flag = script_h.readIntValue();
    }
    std::vector<AnimationInfo>& set = spriteSet(second);
    // A range may run past the end of the set (it is cut there), but not
    // start outside it or hold a negative number.
    const int low = std::min(first, last);
    if (!isSpriteNumber(low, int(set.size()))) {
        warnSpriteIndex(word, int(set.size()), low);
        return RESULT_CONTINUE;
    }
    const SpriteRange range = normaliseSpriteRange(first, last, int(set.size()));
    for (int i = range.first; i <= range.last; ++i) {
        AnimationInfo& sprite = set[size_t(i)];
        // Any nonzero flag makes the sprites visible.
        sprite.visible = flag != 0;
        sprite.update_showing();
        markSpriteDirty(sprite, second);
    }
    return RESULT_CONTINUE;
}

int TavrelLabel::vsp_whenCommand(const CBString& word)
{
    const bool second = namesSecondSet(word);
    const CBString condition = script_h.readStrValue();
    const int first = script_h.readIntValue();
    const int last = script_h.hasMoreArgs() ? script_h.readIntValue() : first;
    int when;
    if (condition == "auto") when = 1;
    else if (condition == "manual") when = 2;
    else if (condition == "always") when = 0;
    else {
        script_h.errorWarning(formatString("Expected `auto', `manual', or `always' after %s, found `%s'",
                                           word.c_str(), condition.c_str()));
        return RESULT_CONTINUE;
    }
    std::vector<AnimationInfo>& set = spriteSet(second);
    // Unlike vsp, the whole range must lie inside the set. The warning names the low end when it
    // is negative and the high end otherwise, so with 10 sprites, 3..12 warns with 12.
    const int low = std::min(first, last), high = std::max(first, last);
    if (low < 0 || high >= int(set.size())) {
        warnSpriteIndex(word, int(set.size()), low < 0 ? low : high);
        return RESULT_CONTINUE;
    }
    for (int i = low; i <= high; ++i) {
        AnimationInfo& sprite = set[size_t(i)];
        sprite.visible_when = when;
        // When is 1 shows the sprite only in auto mode, 2 only outside it, and 0 at any time.
        sprite.mode_visible = when == 1 ? waits.auto_mode : when == 2 ? !waits.auto_mode : true;
        // The area is marked only when update_showing returns true.
        if (sprite.update_showing()) markSpriteDirty(sprite, second);
    }
    return RESULT_CONTINUE;
}

int TavrelLabel::mspCommand(const CBString& word)
{
    if (int result = leaveTextDisplayMode()) return result;
    const bool second = namesSecondSet(word);
    // Words starting with 'a' set absolute values, and the others add to the current ones.
    const bool absolute = word[0] == 'a';
    const int number = script_h.readIntValue();
    const int first_value = script_h.readIntValue();
    AnimationInfo* sprite = nullptr;
    if (!script_h.hasMoreArgs()) {
        // Two arguments: the second is the opacity (or its change).
        sprite = checkedSprite(word, second, number);
        if (sprite == nullptr) return RESULT_CONTINUE;
        markSpriteDirty(*sprite, second);
        // For example, trans 200 with a change of 100 gives 300, which is held to 256.
        sprite->trans = clampOpacity(absolute ? first_value : addHeld(sprite->trans, first_value));
        markSpriteDirty(*sprite, second);
        return RESULT_CONTINUE;
    }
    const int x = toScreen(first_value);
    const int y = toScreen(script_h.readIntValue());
    int scale_x = 0, scale_y = 0, rotation = 0;
    if (second) {
        scale_x = script_h.readIntValue();
        scale_y = script_h.readIntValue();
        rotation = script_h.readIntValue();
    }
    const bool has_alpha = script_h.hasMoreArgs();
    // Without an opacity argument, the relative form adds 0 and the absolute form leaves trans as
    // it is.
    const int alpha = has_alpha ? script_h.readIntValue() : 0;
    sprite = checkedSprite(word, second, number);
    if (sprite == nullptr) return RESULT_CONTINUE;

    markSpriteDirty(*sprite, second);
    if (absolute) {
        sprite->pos.x = x;
        sprite->pos.y = y;
        if (has_alpha) sprite->trans = alpha;
    } else {
        sprite->pos.x = addHeld(sprite->pos.x, x);
        sprite->pos.y = addHeld(sprite->pos.y, y);
        sprite->trans = addHeld(sprite->trans, alpha);
    }
    if (second) {
        // Relative scale and rotation add to the current values, so a scale of 100 plus 50 gives
        // 150.
        sprite->scale_x = absolute ? scale_x : addHeld(sprite->scale_x, scale_x);
        sprite->scale_y = absolute ? scale_y : addHeld(sprite->scale_y, scale_y);
        sprite->rot = absolute ? rotation : addHeld(sprite->rot, rotation);
        sprite->calcAffineMatrix();
    }
    // Both forms reach this clamp, so an absolute alpha is also held to 0..256.
    sprite->trans = clampOpacity(sprite->trans);
    markSpriteDirty(*sprite, second);
    return RESULT_CONTINUE;
}

int TavrelLabel::cellCommand(const CBString& word)
{
    const int first = script_h.readIntValue();
    const int second_value = script_h.readIntValue();
    // Two arguments set one first-set sprite's cell, and more arguments set cells over a range.
    if (!script_h.hasMoreArgs()) {
        // The arguments are read already: when the window's leave has just
        // finished, go on here rather than run the statement again.
        const int left = leaveTextDisplayMode();
        if (left != 0 && left != (RESULT_CONTINUE | RESULT_NO_READ)) return left;
        AnimationInfo* sprite = checkedSprite(word, false, first);
        if (sprite == nullptr) return RESULT_CONTINUE;
        sprite->setCell(second_value);
        markSpriteDirty(*sprite, false);
        return RESULT_CONTINUE;
    }
    // first, last, chosen [, chosen_cell [, other_cell]]
    const int chosen = script_h.readIntValue();
    const int chosen_cell = script_h.hasMoreArgs() ? script_h.readIntValue() : 1;
    const int other_cell = script_h.hasMoreArgs() ? script_h.readIntValue() : 0;
    // The range is bounded by MAX_SPRITE_NUM.
    const SpriteRange range = normaliseSpriteRange(first, second_value, MAX_SPRITE_NUM);
    for (int i = range.first; range.valid && i <= range.last; ++i) {
        AnimationInfo& sprite = layers.sprite_info[size_t(i)];
        // For example, "cell 10,12,11" gives sprite 11 cell 1 and sprites 10 and 12 cell 0.
        sprite.setCell(i == chosen ? chosen_cell : other_cell);
        markSpriteDirty(sprite, false);
    }
    return RESULT_CONTINUE;
}

void TavrelLabel::hideSpriteSet(bool second, bool hide)
{
    (second ? layers.all_sprite2_hide_flag : layers.all_sprite_hide_flag) = hide;
    for (AnimationInfo& sprite : spriteSet(second))
        if (sprite.showing) markSpriteDirty(sprite, second);
}

int TavrelLabel::allsphideCommand(const CBString&)
{
    hideSpriteSet(false, true);
    return RESULT_CONTINUE;
}

int TavrelLabel::allspresumeCommand(const CBString&)
{
    hideSpriteSet(false, false);
    return RESULT_CONTINUE;
}

int TavrelLabel::allsp2hideCommand(const CBString&)
{
    hideSpriteSet(true, true);
    return RESULT_CONTINUE;
}

int TavrelLabel::allsp2resumeCommand(const CBString&)
{
    hideSpriteSet(true, false);
    return RESULT_CONTINUE;
}

int TavrelLabel::spreloadCommand(const CBString& word)
{
    if (int result = leaveTextDisplayMode()) return result;
    const int number = script_h.readIntValue();
    // The number -1 selects the sentence font's sprite instead of a numbered one.
    AnimationInfo* sprite = number == -1 ? &layers.sentence_font_info : checkedSprite(word, false, number);
    if (sprite == nullptr) return RESULT_CONTINUE;
    parseTaggedString(sprite);
    setupAnimationInfo(sprite);
    if (sprite->showing) markSpriteDirty(*sprite, false);
    return RESULT_CONTINUE;
}

int TavrelLabel::sp_rgb_gradationCommand(const CBString& word)
{
    if (int result = leaveTextDisplayMode()) return result;
    const int number = script_h.readIntValue();
    // The ten values are three colours of three components each, then one last value, and each is
    // held to 0..255. For example, 300 becomes 255 and -4 becomes 0.
    int v[10];
    for (int& value : v) value = script_h.readIntValue();
    auto byte = [](int value) { return uint8_t(std::clamp(value, 0, 255)); };
    AnimationInfo* sprite = number == -1 ? &layers.sentence_font_info : checkedSprite(word, false, number);
    // A sprite without an image surface is left unchanged.
    if (sprite == nullptr || !sprite->image_surface) return RESULT_CONTINUE;
    rgbGradation(sprite->image_surface->view(), Rgb{byte(v[0]), byte(v[1]), byte(v[2])},
                 Rgb{byte(v[3]), byte(v[4]), byte(v[5])}, Rgb{byte(v[6]), byte(v[7]), byte(v[8])}, byte(v[9]));
    if (sprite->showing) markSpriteDirty(*sprite, false);
    return RESULT_CONTINUE;
}

int TavrelLabel::getspmodeCommand(const CBString& word)
{
    Expression destination = script_h.readIntExpr();
    const int number = script_h.readIntValue();
    AnimationInfo* sprite = checkedSprite(word, false, number);
    // A bad number warns and writes 0, the same value a sprite that is not showing gives.
    destination.mutate(sprite != nullptr && sprite->showing ? 1 : 0);
    return RESULT_CONTINUE;
}

int TavrelLabel::getspsizeCommand(const CBString& word)
{
    // The sprite number comes before the variables here, unlike getspmode.
    const int number = script_h.readIntValue();
    Expression width = script_h.readIntExpr();
    Expression height = script_h.readIntExpr();
    AnimationInfo* sprite = checkedSprite(word, false, number);
    // Sizes are returned in script units, and a bad number gives 0 for the width, the height and
    // the cell count.
    const int w = sprite ? toScript(sprite->pos.w) : 0;
    const int h = sprite ? toScript(sprite->pos.h) : 0;
    width.mutate(w);
    height.mutate(h);
    // The cell count is written only when a third variable is given.
    if (script_h.hasMoreArgs()) {
        Expression cells = script_h.readIntExpr();
        cells.mutate(sprite ? sprite->num_of_cells : 0);
    }
    return RESULT_CONTINUE;
}
