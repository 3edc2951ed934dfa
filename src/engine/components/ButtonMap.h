#pragma once

#include "common/StringUtil.h"
#include "graphics/AnimationInfo.h"
#include "save/RecordSync.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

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

// One entry of a choice: the line shown and the label it leads to.
struct SelectElt {
    CBString text;
    CBString label;
};

// The buttons on the screen and which of them the pointer and the keyboard
// cursor are on; the picture buttons are cut from; the time limit of the
// next button wait; the entries of the current choice.
struct ButtonMap {
    std::map<int, ButtonElt> button_map;  // by button number, drawn in this order
    int current_button = 0;               // hovered button, 0 none
    int shortcut_button = 0;              // button number of the keyboard cursor's entry, 0 none
    // Its control string runs whenever the pointer leaves a button.
    ButtonElt exbtn_d_button;
    // The picture `btn` cuts from; its image_name is the btndef tag.
    AnimationInfo btndef_info;
    int btntime_value = 0;        // ms until the next button wait times out, 0 none
    bool btntime2_flag = false;   // the time-out also waits for the voice
    uint32_t btnwait_start_time = 0;
    std::vector<SelectElt> select_links;         // entries of the current choice
    const char* select_return_point = nullptr;   // just after the choice's arguments

    // The map is emptied with the picture layers (with the leave control
    // string); the hover and shortcut numbers with the engine reset.
    void clearMap()
    {
        button_map.clear();
        exbtn_d_button.exbtn_ctl.clear();
    }
    void clearSelection() { current_button = shortcut_button = 0; }
    // A fresh game, with the picture layers: no buttons, no button picture,
    // no time limit, no choice. The record is reset in place (it is never
    // copied: a copy would share its image).
    void reset()
    {
        clearMap();
        btndef_info.reset();
        btntime_value = 0;
        btntime2_flag = false;
        btnwait_start_time = 0;
        select_links.clear();
        select_return_point = nullptr;
    }

    // A saved game keeps the btndef picture by its tag; the engine loads it
    // again after a load. The buttons themselves are not saved.
    void sync(RecordSync& s, SaveFileRecord& r) { s.text(r.btndef_image, btndef_info.image_name); }
};
