#pragma once

#include "common/StringUtil.h"
#include "graphics/AnimationInfo.h"

#include <map>
#include <memory>

// One button of the button map. Kinds 0 and 4 own their images; kinds 1
// and 2 act on sprites and draw nothing themselves.
struct ButtonElt {
    enum { NORMAL_BUTTON = 0, SPRITE_BUTTON = 1, EX_SPRITE_BUTTON = 2, LOOKBACK_BUTTON = 3, TEXT_BUTTON = 4 };
    int button_type = NORMAL_BUTTON;
    int sprite_no = -1;
    CBString exbtn_ctl;
    Rect select_rect;  // reacts to the pointer
    Rect image_rect;   // marked dirty when the state changes
    std::shared_ptr<AnimationInfo> anim[2];
    int show_flag = 0;  // 0 none, 1 anim[0], 2 anim[1]
};

// The buttons on the screen and which of them the pointer and the keyboard
// cursor are on.
struct ButtonMap {
    std::map<int, ButtonElt> button_map;  // by button number, drawn in this order
    int current_button = 0;               // hovered button, 0 none
    int shortcut_button = 0;              // button number of the keyboard cursor's entry, 0 none
    // The picture of `btndef` that buttons cut their looks from; its
    // image_name is the tag the script gave.
    AnimationInfo btndef_info;

    // The map is emptied with the picture layers; the hover and shortcut
    // numbers with the engine reset.
    void clearMap() { button_map.clear(); }
    void clearSelection() { current_button = shortcut_button = 0; }
};
