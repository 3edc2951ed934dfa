#pragma once

#include "interp/ScriptParser.h"

#include <map>
#include <string>

// The one engine object of a run. It adds to the interpreter everything
// that touches the screen, the sound and the player, and owns the settings
// that the command line and "tvl.cfg" fill.
class TavrelLabel : public ScriptParser {
public:
    using EngineCommandHandler = int (TavrelLabel::*)(const CBString& word);
    using sfunc_lut_t = std::map<CBString, EngineCommandHandler>;

    TavrelLabel();

    static const sfunc_lut_t& commandTable();
    // Runs statements until a command asks to wait; ends the program after
    // the last label.
    void executeLabel();
    // Dispatches a statement that the base table did not claim.
    int parseLine();
    // Orderly shutdown: writes what persists between runs.
    void quit();
    // The engine's own defaults (part of definereset).
    void reset();

    int defineresetCommand(const CBString& word);
    int endCommand(const CBString& word);
    int gameCommand(const CBString& word);
    int korvane_sayCommand(const CBString& word);
    int resetCommand(const CBString& word);

    // ---- Definition-section settings of the engine (TavrelLabel_settings.cpp) ----
    int captionCommand(const CBString& word);
    int rmenuCommand(const CBString& word);
    // The window title in UTF-8, set by `caption`. The window does not
    // exist while the definition section runs, so whoever opens (or
    // reopens) the window applies this title to it and to its icon.
    CBString window_title;
    // ---- end of the engine settings ----

    // Setters used by the option parser.
    void setDebugMode() { ++debug_level; }
    void enableCDAudio() { cdaudio_flag = true; }
    void setCDNumber(int number) { cdrom_drive_number = number; }
    void setRegistryFile(const CBString& file) { registry_file = file; }
    void setDLLFile(const CBString& file) { dll_file = file; }
    // Replaces the search directories with the one directory.
    void setArchivePath(const CBString& path);
    void setSavePath(const CBString& path);
    void setUserAppData() { current_user_appdata_flag = true; }
    void setUseAppIcons() { use_app_icons_flag = true; }
    void setFullscreenMode() { fullscreen_mode = true; }
    void setWindowMode() { window_mode = true; }
    // 1 to 160 become 160; 0 or less is ignored.
    void setPreferredWidth(int width);
    void setGameIdentifier(const CBString& id) { game_identifier_option = id; }
    void setQpkOffset(int offset);
    void enableButtonShortCut() { force_button_shortcut_flag = true; }
    void enableWheelDownAdvance() { wheeldown_advance_flag = true; }
    void disableRescale() { disable_rescale_flag = true; }
    void enableEdit() { edit_flag = true; }
    void setKeyEXE(const CBString& file) { key_exe_file = file; }
    void setPngMaskType(int type) { png_mask_type = type; }

    // Start-up, in its fixed order. 0, or -1 when no script could be read.
    int init(const CBString& script_name);

    bool cdaudio_flag = false;
    int cdrom_drive_number = 0;
    CBString save_path;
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
    int screen_width = 640;
    int screen_height = 480;

    // Fast-forward: on while the player skips read text.
    bool skip_mode = false;
    // Set when a skip ends at a wait, so the screen is brought up to date.
    bool skip_to_wait = false;
    // How the text display is drawing the current line (for the trace).
    int display_mode = 0;

    // External music players named by the environment.
    CBString player_cmd;
    CBString music_cmd;

private:
    void setScreenSizeFromHeader();
    void resetSubroutineState();
    void resetLocalVariables();
    void traceStatement(int& repeat_count, const char*& last_address, int& last_offset);
    int textLine();
    void setupSavePath();
};
