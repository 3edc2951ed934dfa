#pragma once

#include "font/Font.h"
#include "font/Fontinfo.h"
#include "interp/ScriptParser.h"
#include "media/MediaEvents.h"
#include "media/ImageDecoder.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <memory>
#include <string>

namespace media {
class AudioDevice;
class MediaSystem;
class MediaWindow;
}  // namespace media

// The one pending engine timer (0 when none). Written by the main thread
// and by the timer's own callback on the timer thread.
extern std::atomic<int> timer_id;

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
    // The window title in UTF-8, set by `caption`: applied to the window at
    // once, and again whenever the window is opened anew.
    CBString window_title;
    // ---- end of the engine settings ----

    // ---- The running engine: window, audio, event loop, timers, modes ----
    // Window and audio (TavrelLabel_media.cpp), the loop and the timer
    // (TavrelLabel_event.cpp), input as far as waits and modes need it
    // (TavrelLabel_input.cpp), the wait and timer commands
    // (TavrelLabel_wait.cpp).
    ~TavrelLabel() override;

    // What the engine waits for (bits of wait_state).
    enum WaitState : uint32_t {
        WAIT_EFFECT = 0x001,        // a transition runs; each timer event re-runs its command
        WAIT_BUTTON = 0x002,        // a button choice
        WAIT_CLICK = 0x00C,         // a click or an accepted key (two bits, always together)
        WAIT_TEXT_PAUSE = 0x010,    // a timed pause inside text output
        WAIT_TIMER = 0x020,         // the engine timer runs for animation and/or a timed wait
        WAIT_TEXT_BUTTON = 0x040,   // the button wait came from textbtnwait
        WAIT_VOICE = 0x080,         // also until the voice channel finishes
        WAIT_MENU_ALLOWED = 0x100,  // right click and the log keys may open menus
    };

    // Starts the media layer, opens the window and the audio device; a
    // failure other than the audio device's ends the program with -1.
    void initSDL();
    // (Re)opens the audio device; false (after the message) when there is
    // none, and the game goes on silently.
    bool openAudio(int frequency, int format, int channels);
    // Sets the window title: the caption of the script, or the built-in
    // title while the script has set none.
    void applyWindowTitle();
    // Switches the window to or from full screen (Alt+Enter and `f`).
    void setFullscreen(bool on);

    // Runs until the queue wait fails (-1); the game ends inside it.
    int eventLoop();
    // Arms the one engine timer for `count` ms, or posts the timer event
    // at once when count <= 0 or no timer can be had.
    void advancePhase(int count = 0);
    // A timed wait of `count` ms that keeps animations running.
    void startTimer(int count);
    static uint32_t timerCallback(uint32_t interval, void* param);
    void timerEvent();
    // Dispatches one of the engine's own event types (24 to 30).
    void userEvent(const media::MediaEvent& event);
    // Cancels the pending engine timer and forgets its handle.
    void removeTimer();
    void setSkipMode(bool on) { skip_mode = on; }
    // The waits, modes and answers as a fresh game has them (engine reset).
    void resetWaitState();
    void setAutoMode(bool on);
    // Handles one sound event (types 25 to 30); flushEvent drains the queue
    // through it.
    void flushEventSub(const media::MediaEvent& event);
    void flushEvent();

    // Input, as far as waits and the engine modes need it.
    void keyDownEvent(const media::MediaEvent& event);
    void keyUpEvent(const media::MediaEvent& event);
    void keyPressEvent(const media::MediaEvent& event);
    void mousePressEvent(const media::MediaEvent& event);
    // Ends the current wait: stop the cursor animation, drop the pending
    // timer, post a timer event; the waiting command then reads the answer.
    void answerWait();

    // Animation hooks of the timer (no animated records exist yet).
    int proceedAnimation();
    void resetRemainingTime(int elapsed);
    void stopAnimation(int click_state);
    void playClickVoice();
    bool voiceLoaded() const;

    int autoclickCommand(const CBString& word);
    int automode_timeCommand(const CBString& word);
    int clickCommand(const CBString& word);
    int delayCommand(const CBString& word);
    int gettimerCommand(const CBString& word);  // also getbtntimer
    int isskipCommand(const CBString& word);
    int menu_automodeCommand(const CBString& word);
    int resettimerCommand(const CBString& word);
    int skipoffCommand(const CBString& word);
    int waitCommand(const CBString& word);
    int waittimerCommand(const CBString& word);

    uint32_t wait_state = 0;
    int32_t remaining_time = -1;   // ms left of the timed wait; -1: no limit
    uint32_t timer_base = 0;       // origin of gettimer and waittimer (ticks)
    bool page_skip_mode = false;   // page-at-once
    int32_t ctrl_keys = 0;         // bit 0 right Ctrl held, bit 1 left
    int32_t shift_keys = 0;        // bit 0 right Shift held, bit 1 left
    bool auto_mode = false;
    int32_t automode_time = 3000;  // negative: ms per character shown
    int32_t autoclick_time = 0;    // > 0: text waits end by themselves
    bool key_consumed = false;     // the current wait was already answered by a key
    int32_t button_result = 0;     // what the current wait returns
    int32_t wait_input = 0;        // the input that ended it; -1 asks for a system call
    int32_t mouse_x = 0, mouse_y = 0;
    bool btndown_mode = false;     // presses are delivered as well as releases
    bool button_down = false;      // the accepted input was a press
    int text_wait_state = 0;       // 0 none, 1 click wait, 2 page wait, 3 after "_"
    int effect_counter = 0;        // ms the running transition has progressed
    int btnwait_time = 0;          // duration of the last completed button wait
    bool audio_open_flag = false;
    struct AudioFormat {
        int frequency = 0;
        int format = 0;
        int channels = 0;
    } audio_format;                // what the device granted
    std::unique_ptr<media::MediaSystem> media_system;
    std::unique_ptr<media::MediaWindow> window;
    std::unique_ptr<media::AudioDevice> audio_device;
    // ---- end of the running engine ----

    // ---- Image loading and image tags (TavrelLabel_image.cpp) ----
    // Reads anim's image_name into its tag fields. A bad colour is a script
    // error; a cell part of 0 cells prints its line and leaves nothing to load.
    void parseTaggedString(AnimationInfo* anim, bool force_copy = false);
    // Builds anim's image from its parsed fields; a missing or undecodable
    // picture leaves it without one.
    void setupAnimationInfo(AnimationInfo* anim);
    // One picture (or generated rectangle) in ARGB; empty when there is none.
    // has_alpha receives whether its alpha is to be used (png_mask_type).
    media::DecodedPicture loadImage(const CBString& name, bool* has_alpha = nullptr);
    // Finds the file through the current reader (or the game folder), logs
    // it while the file log is on, and decodes it.
    media::DecodedPicture createSurfaceFromFile(const CBString& name, int* location = nullptr);
    // Steps anim when its time is up; returns the smaller of minimum (unless
    // -1) and the time until its next change.
    int estimateNextDuration(AnimationInfo* anim, const Rect& rect, int minimum);
    // Builds the screen-sized background from bg's file_name: "white",
    // "black", a "#RRGGBB" colour, or a picture centred on opaque black.
    void createBackground(AnimationInfo* bg);
    // ---- end of image loading ----

    // ---- Text display: the text line, its waits, glyphs and the log ----
    // The text branch of parseLine and the inline commands
    // (TavrelLabel_textdisplay.cpp); drawing characters and strings, the
    // window's coming and going (TavrelLabel_textdraw.cpp); the log pages
    // and their commands (TavrelLabel_textlog.cpp).
    int textCommand();
    int processText();
    int clickWait(bool display_char);
    int clickNewPage(bool display_char);
    int enterTextDisplayMode(bool text_flag = true);
    int leaveTextDisplayMode(bool force = false);
    // Draws the character at text (end bounds it) and moves the pen; with
    // log, appends its bytes to the current log page. Returns the bytes
    // taken. surface may be empty (draw into cache_info only).
    int drawChar(const char* text, const char* end, Fontinfo* info, bool flush, bool log,
                 const SurfaceView& surface, AnimationInfo* cache_info, const Rect* clip = nullptr);
    void drawGlyph(const SurfaceView& surface, Fontinfo* info, const Rgb& color, uint16_t code, float x, int y,
                   bool shadow, AnimationInfo* cache_info, const Rect* clip, Rect& out_rect);
    const glyph_bitmap& renderGlyph(Font* font, uint16_t code, int size, float x_fraction);
    void drawString(const CBString& text, const Rgb& color, Fontinfo* info, bool flush, const SurfaceView& surface,
                    Rect* out_rect, AnimationInfo* cache_info);
    void newPage();
    void clearCurrentTextBuffer();
    void restoreTextBuffer();
    // The engine's part of the reset: window defaults, waits, character sets.
    void resetTextDisplay();
    // Skipping: skip mode, page-at-once or a Ctrl key held.
    bool isSkipping() const { return skip_mode || page_skip_mode || ctrl_keys != 0; }
    // Lines and pages break: a break character whose following word does
    // not fit moves to the next line.
    void breakLineAhead();

    int brCommand(const CBString& word);  // also br2
    int checkpageCommand(const CBString& word);
    int getlogCommand(const CBString& word);
    int gettextCommand(const CBString& word);
    int ispageCommand(const CBString& word);
    int lookbackflushCommand(const CBString& word);
    int textclearCommand(const CBString& word);

    Fontinfo sentence_font;
    bool erase_pending = false;
    int chars_since_wait = 0;
    int pretext_state = 0;       // 0 pre-text subroutine due, 1 it ran, 2 the line is shown
    bool cursor_shown = false;
    bool no_newline = false;     // the line ended with "/"
    int speed_percent = 100;     // set at construction only
    int text_speed_no = 1;       // speed class 0..2
    bool saveon_flag = true;
    bool snapshot_pending = false;
    std::set<uint16_t> indent_chars;
    std::set<uint16_t> break_chars;
    glyph_bitmap last_glyph;     // only the newest rendered glyph is kept
    int erase_text_window = 1;   // picture commands remove the window
    // The wait after a click or page wait has been set up, by mode.
    void startTextWait();
    int drawClickCharacter(bool flush);
    int textLine();

    // How the text display reaches the screen: the surface characters are
    // drawn onto, presenting pending changes, one rectangle at once, marking
    // a rectangle for the next flush, the window area, the text layer.
    SurfaceView textTargetSurface();
    bool isTextTarget(const SurfaceView& surface) { return !surface.empty() && surface.pixels == textTargetSurface().pixels; }
    void presentText();
    void presentTextRect(const Rect& rect);
    void markTextDirty(const Rect& rect);
    void flushTextWindow();
    void clearTextLayer();
    // ---- end of the text display ----

    // ---- Until the screen refresh lands: the text layer ----
    AnimationInfo text_info;     // screen-sized; what the current page drew
    // ---- end ----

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

    // Testing games unattended: no window or sound card, and every wait
    // answered at once. The seed will choose among buttons and choices.
    void setHeadless() { headless_flag = true; }
    void setAutoplay(unsigned seed)
    {
        autoplay_flag = true;
        autoplay_seed = seed;
    }
    void answerWaitUnattended();
    bool headless_flag = false;
    bool autoplay_flag = false;
    unsigned autoplay_seed = 0;
    long autoplay_statements = 0;
    const char* rerun_statement = nullptr;  // a waiting command that runs again
    long autoplay_waits = 0;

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
    void setupSavePath();
    void startFontSystem();
};
