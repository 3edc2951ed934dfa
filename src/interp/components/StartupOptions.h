#pragma once

#include "common/StringUtil.h"

#include <tuple>

// What the command line and "tvl.cfg" set before start-up (and the two
// external players the environment names). definereset leaves them alone;
// only fullscreen_mode changes later, following the window when the player
// or the script switches it.
struct StartupOptions {
    bool cdaudio_flag = false;
    int cdrom_drive_number = 0;
    CBString save_path;
    CBString registry_file = "registry.txt";
    CBString dll_file = "dll.txt";
    bool force_button_shortcut_flag = false;  // useescspc and getenter do nothing
    bool current_user_appdata_flag = false;
    bool use_app_icons_flag = false;
    bool fullscreen_mode = false;
    bool window_mode = false;
    int preferred_width = 0;  // 0: unset
    int archive_offset = 0;
    bool wheeldown_advance_flag = false;
    bool disable_rescale_flag = false;
    bool edit_flag = false;
    CBString key_exe_file;
    int png_mask_type = 0;
    CBString game_identifier_option;
    // Testing games unattended: no window or sound card, and every wait
    // answered at once. The seed will choose among buttons and choices.
    bool headless_flag = false;
    bool autoplay_flag = false;
    unsigned autoplay_seed = 0;
    // Script-language work without the media layer (interpreter tests):
    // init opens no window and no sound card, and events and time come
    // from the clock in force alone.
    bool windowless_flag = false;
    // A run of statements that reaches no wait hands the event loop its
    // turn after a slice of real time. Tests on a virtual clock count the
    // slice in statements instead (when this is above 0): where a turn
    // falls then depends on the script alone, not on the machine's load.
    int execution_slice_statements = 0;
    // External music players named by the environment.
    CBString player_cmd;
    CBString music_cmd;

    auto tied() const
    {
        return std::tie(cdaudio_flag, cdrom_drive_number, save_path, registry_file, dll_file,
                        force_button_shortcut_flag, current_user_appdata_flag, use_app_icons_flag, fullscreen_mode,
                        window_mode, preferred_width, archive_offset, wheeldown_advance_flag, disable_rescale_flag,
                        edit_flag, key_exe_file, png_mask_type, game_identifier_option, headless_flag,
                        autoplay_flag, autoplay_seed, windowless_flag, execution_slice_statements, player_cmd, music_cmd);
    }
    bool operator==(const StartupOptions& o) const { return tied() == o.tied(); }
    bool operator!=(const StartupOptions& o) const { return !(*this == o); }
};
