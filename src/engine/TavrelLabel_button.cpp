// The commands that build the button map (pictures cut from the button
// definition image, sprites as buttons, text lines as buttons), the control
// strings that hovered buttons run, and the time limit of button waits.
// Building changes only the model; the wait shows it.

#include "common/Coordinates.h"
#include "engine/TavrelLabel.h"
#include "graphics/SpriteRules.h"
#include "sound/SoundFormat.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace {

// Scales a script coordinate by screen_ratio1/screen_ratio2 in 64 bits, so the product cannot
// overflow an int, then truncates toward zero; with ratios 1 and 2, 101 becomes 50.
int toScreen(int v) { return int(int64_t(v) * screen_ratio1 / screen_ratio2); }

// Unsigned decimal digits; a number too long for an int stops growing (it
// is out of every range anyway).
int readDigits(const char*& p)
{
    // With no digit at p the result is 0 and p does not move.
    int64_t value = 0;
    while (*p >= '0' && *p <= '9') {
        // Once value reaches 100000000, later digits are still consumed but ignored, so the result
        // stays below 10^9; "1234567890123" gives 123456789.
        if (value < 100000000) value = value * 10 + (*p - '0');
        ++p;
    }
    return int(value);
}

// Sprite buttons draw through their sprite and get no picture of their own in anim[0].
bool isSpriteKind(const ButtonElt& button)
{
    return button.button_type == ButtonElt::SPRITE_BUTTON || button.button_type == ButtonElt::EX_SPRITE_BUTTON;
}

}  // namespace

void TavrelLabel::deleteButtons()
{
    // What a picture or text button showed goes at the next recomposition.
    for (const auto& entry : buttons.button_map)
        if (!isSpriteKind(entry.second)) compositor.dirty_rect.add(entry.second.image_rect);
    // The rects are marked dirty before clearing, because afterwards the map no longer holds them.
    buttons.clearMap();
}

// Every path empties the button map, zeroes the last result and disables the get-button flag, so
// old buttons never outlive a new definition.
int TavrelLabel::btndefCommand(const CBString&)
{
    Expression image = script_h.readStrExpr();
    // The bareword clear keeps the current definition picture and only empties the map below.
    if (!image.is_bareword("clear")) {
        AnimationInfo& definition = buttons.btndef_info;
        // Removed before the name check, so an empty name leaves no definition picture and later
        // btn cuts give buttons without pictures.
        definition.remove();
        const CBString name = image.as_string();
        if (!name.empty()) {
            definition.image_name = name;
            parseTaggedString(&definition, true);
            // Set after the tags are parsed, so this copy mode is the one setupAnimationInfo sees.
            definition.trans_mode = AnimationInfo::TRANS_COPY;
            setupAnimationInfo(&definition);
            if (!definition.image_surface) {
                std::fprintf(stderr, "Could not create button: %s not found\n", name.c_str());
                // A missing picture also drops any button time limit.
                buttons.btntime_value = 0;
            }
        }
    }
    // Runs after loading, so the dirty rects of the old picture and text buttons are still added.
    deleteButtons();
    waits.button_result = 0;
    disableGetButtonFlag();
    return RESULT_CONTINUE;
}

int TavrelLabel::btnCommand(const CBString&)
{
    // Reads seven values: button number, area x, y, w, h, and the top-left corner of the cut in
    // the definition picture, all but the number scaled to the screen.
    const int number = script_h.readIntValue();
    Rect area;
    area.x = toScreen(script_h.readIntValue());
    area.y = toScreen(script_h.readIntValue());
    area.w = std::max(0, toScreen(script_h.readIntValue()));
    area.h = std::max(0, toScreen(script_h.readIntValue()));
    const int src_x = toScreen(script_h.readIntValue());
    const int src_y = toScreen(script_h.readIntValue());

    // An entry already under this number is reused and keeps its other fields; only its rects and
    // picture are replaced.
    ButtonElt& button = buttons.button_map[number];  // a new button is NORMAL_BUTTON
    button.select_rect = button.image_rect = area;
    // Reset before any early return, so a failed cut still leaves a button with its hit area but
    // no picture.
    button.anim[0].reset();

    const SurfaceView definition = buttons.btndef_info.imageView();
    if (definition.empty()) return RESULT_CONTINUE;
    // The cut stays inside the definition picture: a corner past it (or
    // before it) gives an empty area, never a negative size.
    const bool inside = src_x >= 0 && src_y >= 0 && src_x < definition.width_px && src_y < definition.height_px;
    // With a 640-pixel-wide definition, src_x 600 and area.w 100, the cut is 40 wide; src_x -5
    // gives 0 and no picture.
    const int w = inside ? std::min(area.w, definition.width_px - src_x) : 0;
    const int h = inside ? std::min(area.h, definition.height_px - src_y) : 0;
    if (w <= 0 || h <= 0) return RESULT_CONTINUE;

    // The cut gets its own one-cell copy, so a later btndef does not change pictures already made.
    auto image = std::make_shared<AnimationInfo>();
    image->num_of_cells = 1;
    image->trans_mode = AnimationInfo::TRANS_COPY;
    image->allocImage(w, h);
    if (!image->image_surface) return RESULT_CONTINUE;
    const Rect source{src_x, src_y, w, h};
    image->copySurface(definition, &source, nullptr);
    // The picture is placed at the hit area's corner, so what is drawn and what is hovered match.
    image->pos.x = area.x;
    image->pos.y = area.y;
    image->visible = true;
    image->update_showing();
    button.anim[0] = std::move(image);
    return RESULT_CONTINUE;
}

// Makes sprite `number` a sprite button; false when it has too few cells.
bool TavrelLabel::makeSpriteButton(int button_number, int sprite_number, int min_cells, int kind,
                                   const CBString& control)
{
    // The caller must have checked sprite_number against MAX_SPRITE_NUM; both callers here do so
    // before calling.
    AnimationInfo& sprite = layers.sprite_info[size_t(sprite_number)];
    // The cellcheck variants pass 2 here, so one-cell sprites are refused.
    if (sprite.num_of_cells < min_cells) return false;
    ButtonElt button;
    button.button_type = kind;
    button.sprite_no = sprite_number;
    button.exbtn_ctl = control;
    const bool string_sprite = sprite.trans_mode == AnimationInfo::TRANS_STRING && !sprite.file_name.empty();
    // A plain sprite button always takes the sprite's rect; an extended one only when the sprite
    // has a picture or is a text sprite with text, otherwise its rects stay at their defaults.
    if (kind == ButtonElt::SPRITE_BUTTON || sprite.image_surface || string_sprite) {
        button.select_rect = button.image_rect = sprite.pos;
        sprite.visible = true;
        // The sprite's area is marked dirty only when update_showing returns true.
        if (sprite.update_showing()) compositor.dirty_rect.add(sprite.pos);
    }
    // Replaces any earlier button under this number whole, including its type.
    buttons.button_map[button_number] = std::move(button);
    return true;
}

int TavrelLabel::spbtnCommand(const CBString& word)
{
    const int first_sprite = script_h.readIntValue();
    int last_sprite = first_sprite;
    int number = script_h.readIntValue();
    // Two forms: sprite and button number, or first sprite, last sprite and first button number.
    if (script_h.hasMoreArgs()) {
        last_sprite = number;
        number = script_h.readIntValue();
    }
    const int min_cells = word == "cellcheckspbtn" ? 2 : 1;
    // Only the two ends are checked, which covers every sprite between them; when last is below
    // first the loop below makes nothing.
    for (int sprite : {first_sprite, last_sprite}) {
        if (!isSpriteNumber(sprite, MAX_SPRITE_NUM)) {
            warnSpriteIndex(word, MAX_SPRITE_NUM, sprite);
            return RESULT_CONTINUE;
        }
    }
    // A sprite without cells is passed over but still uses up its number.
    for (int sprite = first_sprite; sprite <= last_sprite; ++sprite)
        makeSpriteButton(number + (sprite - first_sprite), sprite, min_cells, ButtonElt::SPRITE_BUTTON, CBString());
    return RESULT_CONTINUE;
}

int TavrelLabel::exbtnCommand(const CBString& word)
{
    const int sprite = script_h.readIntValue();
    const int number = script_h.readIntValue();
    // Read before the range check, so every argument is consumed even when the sprite is refused.
    const CBString control = script_h.readStrValue();
    if (!isSpriteNumber(sprite, MAX_SPRITE_NUM)) {
        warnSpriteIndex(word, MAX_SPRITE_NUM, sprite);
        return RESULT_CONTINUE;
    }
    makeSpriteButton(number, sprite, word == "cellcheckexbtn" ? 2 : 1, ButtonElt::EX_SPRITE_BUTTON, control);
    return RESULT_CONTINUE;
}

int TavrelLabel::exbtn_dCommand(const CBString&)
{
    buttons.exbtn_d_button.exbtn_ctl = script_h.readStrValue();
    return RESULT_CONTINUE;
}

int TavrelLabel::spstrCommand(const CBString& word)
{
    // Runs the control string at once, with no clipping rects.
    decodeExbtnControl(script_h.readStrValue(), nullptr, nullptr, word);
    return RESULT_CONTINUE;
}

int TavrelLabel::btntimeCommand(const CBString& word)
{
    // Every call sets the flag, so a plain btntime turns off btntime2 mode.
    buttons.btntime2_flag = word == "btntime2";
    buttons.btntime_value = script_h.readIntValue();
    return RESULT_CONTINUE;
}

int TavrelLabel::lookbackspCommand(const CBString& word)
{
    int numbers[2];
    // Both values are read before either is checked, so a bad first value does not leave the
    // second unread.
    for (int& number : numbers) number = script_h.readIntValue();
    for (int i = 0; i < 2; ++i) {
        // The text log viewer shows these sprites: a number outside the
        // set would index past it.
        if (isSpriteNumber(numbers[i], MAX_SPRITE_NUM)) settings.lookback_sp[size_t(i)] = numbers[i];
        else warnSpriteIndex(word, MAX_SPRITE_NUM, numbers[i]);
    }
    if (settings.filelog_flag)
        for (const char* name : {"uoncur.bmp", "uoffcur.bmp", "doncur.bmp", "doffcur.bmp"})
            script_h.file_log.add(name, script_h);
    return RESULT_CONTINUE;
}

// A sprite named by a control string, or none after the sprite commands'
// warning.
AnimationInfo* TavrelLabel::controlSprite(const CBString& word, int number)
{
    return checkedSprite(word, false, number);
}

// Letters are matched case-insensitively; any other character is skipped alone, and parsing
// resumes after it.
void TavrelLabel::decodeExbtnControl(const CBString& control, const Rect* first_clip, const Rect* second_clip,
                                     const CBString& word)
{
    const char* p = control.c_str();
    while (*p) {
        const char letter = char(std::tolower(static_cast<unsigned char>(*p++)));
        if (letter == 'c') {
            // "C2-4" refreshes sprites 2, 3 and 4 with the false argument; "C7" covers sprite 7
            // alone, and a range whose end is below its start does nothing.
            const int first = readDigits(p);
            int last = first;
            if (*p == '-') {
                ++p;
                last = readDigits(p);
            }
            for (int i = first; i <= last; ++i) {
                // The first refused number ends the whole range, leaving later sprites untouched.
                if (!controlSprite(word, i)) break;
                refreshSprite(i, false, -1, nullptr, nullptr);
            }
        } else if (letter == 'p') {
            // "P5,2" refreshes sprite 5 with cell 2 and the caller's clip rects; without a comma
            // the cell is 0.
            const int number = readDigits(p);
            int cell = 0;
            if (*p == ',') {
                ++p;
                cell = readDigits(p);
            }
            if (controlSprite(word, number)) refreshSprite(number, true, cell, first_clip, second_clip);
        } else if (letter == 's') {
            // "S3,(name)" plays name on channel 3, with the channel clamped to 0..49; without ",("
            // only the channel digits are consumed.
            const int channel = std::clamp(readDigits(p), 0, 49);
            if (p[0] == ',' && p[1] == '(') {
                p += 2;
                const char* end = p;
                while (*end && *end != ')') ++end;
                const CBString name(p, size_t(end - p));
                // An unclosed name runs to the end of the string, and p stops on its terminator.
                p = *end ? end + 1 : end;
                if (!name.empty()) playSound(name, ::sound::SND_WAVE | ::sound::SND_OGG, false, channel);
            }
        } else if (letter == 'm') {
            // "M4,100,50" moves sprite 4 to the scaled point (100,50); a missing number reads as
            // 0, and readDigits takes no sign, so the point is never negative.
            const int number = readDigits(p);
            int x = 0, y = 0;
            if (*p == ',') ++p;
            x = readDigits(p);
            if (*p == ',') ++p;
            y = readDigits(p);
            if (AnimationInfo* sprite = controlSprite(word, number)) {
                // Both the old and the new position are marked dirty, so the vacated area is
                // redrawn too.
                compositor.dirty_rect.add(sprite->pos);
                sprite->pos.x = toScreen(x);
                sprite->pos.y = toScreen(y);
                sprite->visible = true;
                sprite->update_showing();
                compositor.dirty_rect.add(sprite->pos);
            }
        }
    }
}

ButtonElt TavrelLabel::getSelectableSentence(const CBString& text, Fontinfo* font, bool nofile)
{
    ButtonElt button;
    button.button_type = ButtonElt::TEXT_BUTTON;
    button.show_flag = 1;
    auto line = std::make_shared<AnimationInfo>();
    line->trans_mode = AnimationInfo::TRANS_STRING;
    line->num_of_cells = 2;
    // Cell 0 is the unselected colour (the nofile colour when nofile is set) and cell 1 the
    // selected one.
    line->color_list = {nofile ? font->nofile_color : font->select_off_color, font->select_on_color};
    line->fit_to_text = false;
    line->file_name = text;
    line->pos.x = int(std::floor((font->top_x + font->pos_x) * screen_ratio1 / screen_ratio2));
    line->pos.y = screen_ratio1 * (font->top_y + font->pos_y) / screen_ratio2;
    line->visible = true;
    line->update_showing();

    // Saved because the line is restored to this x after newLine, so the next sentence starts
    // where this one did.
    const float start_x = font->pos_x;
    setupAnimationInfo(line.get(), font);
    // Taken after setupAnimationInfo, so the rects come from the position as it stands after
    // setup.
    button.select_rect = button.image_rect = line->pos;
    button.anim[0] = std::move(line);
    font->newLine();
    font->pos_x = start_x;
    compositor.dirty_rect.add(button.image_rect);
    return button;
}
