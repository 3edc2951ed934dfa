#pragma once

#include "engine/components/ButtonMap.h"
#include "font/Fontinfo.h"
#include "graphics/AnimationInfo.h"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

// What a system call (the right-click menu, the save and load menus, the
// text log viewer, window erase, the yes/no dialogs) sets aside of the
// interrupted game and gives back when it ends, and the menus' own text
// layout. The request itself (system_call_mode, in_system_call) is input's.
struct SystemCall {
    int confirm_caller = 0;  // the call that asked the yes/no question (2, 3, 4, 10); 7 while the menu shows
    int confirm_slot = 0;    // the slot the question is about
    uint32_t shelter_wait_state = 0;
    int shelter_display_mode = 0;
    bool shelter_cursor_shown = false;
    std::map<int, ButtonElt> shelter_button_map;
    std::vector<SelectElt> shelter_select_links;
    int32_t shelter_mouse_x = 0, shelter_mouse_y = 0;
    // The menus' layout; colours and sizes come from the menu definition
    // commands each time a menu is built, the area from the menu's layout.
    Fontinfo menu_font;
    bool menu_font_current = false;  // menus and dialogs draw with menu_font
    // The viewer's built-in page buttons: older hovered, older normal,
    // newer hovered, newer normal.
    std::array<AnimationInfo, 4> lookback_images;

    // A fresh game: nothing set aside. The viewer's images belong to the
    // definition section and stay.
    void reset()
    {
        confirm_caller = 0;
        confirm_slot = 0;
        shelter_wait_state = 0;
        shelter_display_mode = 0;
        shelter_cursor_shown = false;
        shelter_button_map.clear();
        shelter_select_links.clear();
        shelter_mouse_x = shelter_mouse_y = 0;
        menu_font_current = false;
    }
};
