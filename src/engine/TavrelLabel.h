#pragma once

#include "engine/components/AutoplayChoices.h"
#include "engine/components/ButtonMap.h"
#include "engine/components/Compositor.h"
#include "engine/components/InputCapture.h"
#include "engine/components/InputState.h"
#include "engine/components/LineEntry.h"
#include "engine/components/LocaleStrings.h"
#include "engine/components/MoviePlayback.h"
#include "engine/components/PictureLayers.h"
#include "engine/components/ScreenCapture.h"
#include "engine/components/SystemCall.h"
#include "engine/components/TextDisplay.h"
#include "engine/components/Transitions.h"
#include "engine/components/WaitsAndModes.h"
#include "engine/SaveMessage.h"
#include "engine/SoundState.h"
#include "font/Font.h"
#include "font/Fontinfo.h"
#include "graphics/AnimationInfo.h"
#include "graphics/DirtyRect.h"
#include "graphics/PixelOps.h"
#include "interp/ScriptParser.h"
#include "media/MediaEvents.h"
#include "media/ImageDecoder.h"
#include "save/RecordSync.h"
#include "save/SaveFile.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <new>
#include <set>
#include <stdexcept>
#include <memory>
#include <string>
#include <vector>

namespace media {
class AudioDevice;
class MediaSystem;
class MediaWindow;
}  // namespace media

// The one pending engine timer (0 when none). Written by the main thread
// and by the timer's own callback on the timer thread.
extern std::atomic<int> timer_id;

// The one engine object of a run. It adds to the interpreter everything
// that touches the screen, the sound and the player. Its state lives in
// the components it owns by value; the handlers read their arguments and
// act on one component. Where the named state lives (the interpreter's own
// is mapped in ScriptParser.h):
//   wait_state, remaining_time, timer_base, skip_mode, page_skip_mode,
//   ctrl_keys, shift_keys, auto_mode, automode_time, autoclick_time,
//   key_consumed, button_result, wait_input, button_down, text_wait_state,
//   text_speed_no, effect_counter, btnwait_time, skip_to_wait,
//   display_mode, resume_queued                    -> waits       (WaitsAndModes)
//   getzxc_flag .. getcursor_flag, spclclk_mode,
//   btndown_mode                                   -> capture     (InputCapture)
//   system_call_mode, in_system_call, trap_mode, trap_label, mouse_x,
//   mouse_y, edit_state, edit_num, edit_sign, edit_index,
//   autoplay_statements, autoplay_waits, rerun_statement
//                                                  -> input       (InputState)
//   bg_info, tachi_info, human_order, sprite_info, sprite2_info,
//   all_sprite_hide_flag, all_sprite2_hide_flag, sentence_font_info,
//   text_info, nega_mode, monocro_flag, monocro_color, monocro_color_lut,
//   bar_info, prnum_info, cursor_info, text_pen_x, text_pen_y
//                                                  -> layers      (PictureLayers)
//   button_map, current_button, shortcut_button, exbtn_d_button,
//   btndef_info, btntime_value, btntime2_flag, btnwait_start_time,
//   select_links, select_return_point            -> buttons     (ButtonMap)
//   dirty_rect, text_refresh_mode, accumulation_surface, backup_surface,
//   effect_src_surface, effect_dst_surface, animation_batch,
//   animation_repainted, overlay_layers            -> compositor  (Compositor)
//   sentence_font (with the window's colour), current_font_is_sentence,
//   chars_since_wait, pretext_state, cursor_shown, no_newline,
//   speed_percent, saveon_flag, snapshot_pending, indent_chars,
//   break_chars, last_glyph                        -> text_display (TextDisplay)
//   window_defs                                    -> text_display (TextDisplay)
//   effect_timer_resolution, effect_start_time, erase_pending,
//   erase_text_window                              -> transition  (Transitions)
//   the texts of the system menus                  -> locale      (LocaleStrings)
//   the entry box of `input`                       -> line_entry  (LineEntry)
//   confirm_caller, confirm_slot, the shelter of a system call, menu_font,
//   lookback_images                                -> system_call (SystemCall)
//   the answers of unattended play at buttons and choices
//                                                  -> autoplay_choices (AutoplayChoices)
//   screen_surface, screenshot_surface             -> screen_capture (ScreenCapture)
//   the movie that plays, its subtitles and overlays -> movie      (MoviePlayback)
//   screen_width, screen_height, window_title, the media handles and the
//   volumes                                        -> here
class TavrelLabel : public ScriptParser {
public:
    using EngineCommandHandler = int (TavrelLabel::*)(const CBString& word);
    using sfunc_lut_t = std::map<CBString, CommandEntry<EngineCommandHandler>>;

    TavrelLabel();

    static const sfunc_lut_t& commandTable();
    // Runs statements until a command asks to wait; ends the program after
    // the last label.
    void executeLabel();
    // Dispatches a statement that the base table did not claim.
    int parseLine();
    // One statement through both tables; an allocation that fails in it is
    // a script error, not an abort. A command word whose row was noted on
    // its reading runs at once; the rest goes through the full dispatch.
    int runStatement()
    {
        // The full dispatch prints the statement it parses at this level.
        const void* note = debug_level <= 1 && !script_h.isText() ? script_h.wordNote() : nullptr;
        // The full dispatch guards itself: with it inside this guard the
        // common path measured about 4 % slower.
        if (!note) return runStatementInFull();
        try {
            return runCachedCommand(*static_cast<const CommandCache::Command*>(note));
        } catch (const std::bad_alloc&) {
            outOfMemory();
        } catch (const std::length_error&) {
            // What a container throws for a size it can never hold.
            outOfMemory();
        }
    }
    int runStatementInFull();
    [[noreturn]] void outOfMemory();
    // The table row of a command word read for the first time at its
    // address, looked up and noted on the word's reading; null for anything
    // the full dispatch must see (separators, voice words, unknown words).
    const CommandCache::Command* lookUpCommand();
    // Runs a remembered row as the two tables' dispatch would: a user
    // subroutine of that name first, then the row.
    int runCachedCommand(const CommandCache::Command& command)
    {
        const CBString& word = *command.word;
        const bool builtin_forced = script_h.token()[0] == '_';
        if (!builtin_forced && !interp.user_subroutines.empty() && interp.user_subroutines.count(word)) {
            gosubReal(word, script_h.getNext());
            return RESULT_CONTINUE;
        }
        return runCommand(word, command.row);
    }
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
    // Posts the timer event that runs the script on, unless a long run that
    // handed the event loop its turn has queued it already: a second one
    // would end the first wait the script then reaches.
    void postTimerEvent();
    void setSkipMode(bool on) { waits.skip_mode = on; }
    // The waits, modes and answers as a fresh game has them (engine reset).
    void resetWaitState();
    void setAutoMode(bool on);
    // Handles one sound event (types 25 to 30); flushEvent drains the queue
    // through it.
    void flushEventSub(const media::MediaEvent& event);
    void flushEvent();

    // ---- Input: keys, mouse and wheel into the answers of waits
    // (TavrelLabel_input.cpp), the pointer, trap, key-capture and cursor
    // commands (TavrelLabel_pointer.cpp), the variable editor
    // (TavrelLabel_edit.cpp) ----
    // Shift and Ctrl bits; a Ctrl press also ends the current wait.
    void keyDownEvent(const media::MediaEvent& event);
    void keyUpEvent(const media::MediaEvent& event);
    // Key releases, and presses in button-down mode.
    void keyPressEvent(const media::MediaEvent& event);
    // Button releases, and presses in button-down mode; the wheel arrives as
    // the release of button 4 or 5.
    void mousePressEvent(const media::MediaEvent& event);
    void mouseMoveEvent(const media::MediaEvent& event);
    // Ends the current wait: stop the cursor animation, drop the pending
    // timer, post a timer event; the waiting command then reads the answer.
    void answerWait();
    // The one place where keys could be remapped.
    int32_t transKey(int32_t key) const { return key; }
    // Jumps to trap_label at once, abandoning whatever wait was running.
    void trapHandler();
    // Moves the pointer to the next button (diff < 0) or the previous one
    // (diff > 0) of the button map, by number, wrapping around.
    void shiftCursorOnButton(int diff);
    void variableEditMode(const media::MediaEvent& event);
    // The capture switches, spclclk and button-down mode end together.
    void disableGetButtonFlag();
    // The button whose select area holds (x, y), searched from the highest
    // number down; 0 when none.
    int buttonAt(int x, int y) const;
    // Updates the hovered button and the looks of the old and the new one.
    void mouseOverCheck(int x, int y);
    // Right click or Esc in a wait that allows menus.
    void requestSystemMenu();
    bool lookbackActive() const { return input.in_system_call && input.system_call_mode == SYSTEM_LOOKBACK; }
    void loadCursor(int number, const CBString& image, int x, int y, bool absolute);

    int btndownCommand(const CBString& word);
    int getcursorposCommand(const CBString& word);
    int getkeyCommand(const CBString& word);  // getzxc, gettab, getpageup, getpage, getinsert, getfunction, getenter, getcursor
    int getmouseposCommand(const CBString& word);
    int isdownCommand(const CBString& word);
    int movemousecursorCommand(const CBString& word);
    int setcursorCommand(const CBString& word);  // also abssetcursor
    int spclclkCommand(const CBString& word);
    int trapCommand(const CBString& word);       // also lr_trap

    // System calls that input requests (run by the system menu).
    enum {
        SYSTEM_LOOKBACK = InputState::SYSTEM_LOOKBACK,
        SYSTEM_WINDOWERASE = InputState::SYSTEM_WINDOWERASE,
        SYSTEM_MENU = InputState::SYSTEM_MENU
    };
    // ---- end of input ----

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
    // picture leaves it without one. A string sprite is laid out with
    // `font` (none: a copy of the text window's), whose pen then stands at
    // the end of the text.
    void setupAnimationInfo(AnimationInfo* anim, Fontinfo* font = nullptr);
    // The string sprite part of setupAnimationInfo (TavrelLabel_textsprite.cpp).
    void setupStringSprite(AnimationInfo* anim, Fontinfo* font);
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
    // Draws the character at text (end bounds it) and moves the pen; with
    // log, appends its bytes to the current log page. Returns the bytes
    // taken. surface may be empty (draw into cache_info only).
    int drawChar(const char* text, const char* end, Fontinfo* info, bool flush, bool log,
                 const SurfaceView& surface, AnimationInfo* cache_info, const Rect* clip = nullptr);
    void drawGlyph(const SurfaceView& surface, Fontinfo* info, const Rgb& color, uint16_t code, float x, int y,
                   bool shadow, AnimationInfo* cache_info, const Rect* clip, Rect& out_rect);
    const RenderedGlyph& renderGlyph(Font* font, uint16_t code, int size, float x_fraction);
    void drawString(const CBString& text, const Rgb& color, Fontinfo* info, bool flush, const SurfaceView& surface,
                    Rect* out_rect, AnimationInfo* cache_info);
    void newPage();
    void clearCurrentTextBuffer();
    void restoreTextBuffer();
    // The engine's part of the reset: window defaults, waits, character sets.
    void resetTextDisplay();
    // Skipping: skip mode, page-at-once or a Ctrl key held.
    bool isSkipping() const { return waits.isSkipping(); }
    // Text comes at once, page by page: while skipping, and in unattended
    // play, where every click and page wait inside the text is counted as
    // answered.
    bool textAtOnce() const { return isSkipping() || options.autoplay_flag; }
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

    // ---- The text window and typography commands: the window's shape and
    // background, showing and hiding it (TavrelLabel_window.cpp); the pen,
    // direction, speed, faces, measuring and character sets
    // (TavrelLabel_typography.cpp); the locale strings and `input` with its
    // entry box (TavrelLabel_locale.cpp) ----
    using WindowDef = ::WindowDef;
    using LocaleStrings = ::LocaleStrings;
    // Reads the setwindow arguments into a definition and applies it.
    void setwindowCore();
    // The definition's text area, type and speed go to sentence_font, its
    // background to the window record (colour) or image.
    void DoSetwindow(const WindowDef& def);
    void initLocale();
    // The common tail of the window words: no pre-text subroutine pending,
    // the window down, its rectangle shown anew.
    void finishWindowChange();
    int windowChangeResult(int result);
    // The entry box of `input`: opening it, one key or text event for it
    // (true when the box took the event), drawing it above the picture.
    void openLineEntry(const CBString& prompt, const CBString& fallback, int width, int height);
    bool lineEntryEvent(const media::MediaEvent& event);
    void closeLineEntry();
    void drawLineEntry(const SurfaceView& surface, const Rect& clip);

    int bidirectCommand(const CBString& word);
    int erasetextwindowCommand(const CBString& word);
    int gettextspeedCommand(const CBString& word);
    int indentCommand(const CBString& word);
    int inputCommand(const CBString& word);
    int korvane_centre_lineCommand(const CBString& word);    // also pcenterline
    int korvane_char_setCommand(const CBString& word);       // k_breakstr, k_indentstr, pbreakstr, pindentstr
    int korvane_defwindowCommand(const CBString& word);      // also pdefwindow
    int korvane_font_styleCommand(const CBString& word);     // also pfontstyle
    int korvane_hinting_modeCommand(const CBString& word);   // k_rendering, prendering
    int korvane_ligate_controlCommand(const CBString& word); // also pligate
    int korvane_map_fontCommand(const CBString& word);       // also pmapfont
    int korvane_speedpercentCommand(const CBString& word);   // also pspeedpercent
    int korvane_text_extentCommand(const CBString& word);    // also gettextextent
    int korvane_text_heightCommand(const CBString& word);    // also gettextheight
    int korvane_usewindowCommand(const CBString& word);      // k_usewindow(3), pusewindow(3)
    int localestringCommand(const CBString& word);
    int locateCommand(const CBString& word);                 // also k_locate, plocate
    int puttextCommand(const CBString& word);
    int setwindowCommand(const CBString& word);              // also setwindow3
    int setwindow2Command(const CBString& word);
    int tateyokoCommand(const CBString& word);
    int texecCommand(const CBString& word);
    int texthideCommand(const CBString& word);
    int textoffCommand(const CBString& word);
    int textonCommand(const CBString& word);
    int textshowCommand(const CBString& word);
    int textspeedCommand(const CBString& word);
    // ---- end of the text window and typography commands ----
    // ---- Picture layers: what the screen is composed from ----
    static constexpr int MAX_SPRITE_NUM = PictureLayers::MAX_SPRITE_NUM;
    static constexpr int MAX_SPRITE2_NUM = PictureLayers::MAX_SPRITE2_NUM;
    static constexpr int MAX_PARAM_NUM = PictureLayers::MAX_PARAM_NUM;
    using ButtonElt = ::ButtonElt;
    using SelectElt = ::SelectElt;

    // Empties every layer: black background, no standing characters,
    // sprites, bars, numbers or buttons, a clear text layer, no effects.
    void resetPictureLayers();
    // Draws anim at its place (moved by the text position when it is not
    // is_absolute) with its own opacity, within clip.
    void drawTaggedSurface(const SurfaceView& target, AnimationInfo* anim, const Rect& clip);
    // Applies the auto-mode condition of vsp_when to every sprite.
    void updateModeVisibility();
    // ---- end of the picture layers ----

    // ---- Screen refresh (TavrelLabel_refresh.cpp) and timed animation
    // (TavrelLabel_animation.cpp) ----
    // The refresh mode bits (REFRESH_BASE ...) are declared with the
    // compositor.

    // Creates the work surfaces at the screen size (start-up).
    void createWorkSurfaces();
    int refreshMode() const;
    // Presents changes: `rect` (when given) joins dirty_rect, and the dirty
    // areas are composed and shown; with `direct`, only `rect` (or the whole
    // screen) is, at once. `clear` empties dirty_rect afterwards.
    void flush(int mode, const Rect* rect = nullptr, bool clear = true, bool direct = false);
    // Composes rect into accumulation_surface, hands it to the window and,
    // with `update`, shows it. Leaves dirty_rect alone.
    void flushDirect(const Rect& rect, int mode, bool update = true);
    // Composes the layers into `surface` within `clip` (the whole surface
    // when none), bottom to top.
    void refreshSurface(const SurfaceView& surface, const Rect* clip, int mode);
    // Changes a sprite's visibility and cell; marks it dirty when that can
    // change the picture.
    void refreshSprite(int number, bool visible, int cell, const Rect* first_clip, const Rect* second_clip);
    // The text window background within clip.
    void shadowTextDisplay(const SurfaceView& surface, const Rect& clip);
    // The cursor record of a text-wait state (1 click, 2 page), if any.
    AnimationInfo* waitCursor(int click_state);
    // Where a record is drawn: its pos, moved by the text position when it
    // is not is_absolute.
    Rect placedRect(const AnimationInfo& anim, const Rect& rect) const;

    // Timed animation of the layers, driven by the engine timer.
    int proceedAnimation();
    void resetRemainingTime(int elapsed);
    void stopAnimation(int click_state);

    int menu_fullCommand(const CBString& word);
    int menu_windowCommand(const CBString& word);
    int isfullCommand(const CBString& word);
    // ---- end of the screen refresh ----

    // ---- Transitions (TavrelLabel_effect.cpp) ----
    // Prepares a transition from what is on the screen to the changed
    // model and enters the effect wait (kind 0: nothing to do, continue).
    int setEffect(Effect& effect, bool generate_new, bool update_backup);
    // Draws one step from the time that has passed; continue once the new
    // picture is shown whole.
    int doEffect(Effect& effect, bool clear_dirty);
    // The kind that runs: instant while skipping when effectcut is set.
    int effectKindInForce(const Effect& effect) const;
    // Ctrl, the end of a skip and unattended play finish transitions at once.
    bool endsEffectsAtOnce() const;
    // A command's transition tail: start it after the change, or step it
    // while the command is run again during the effect wait.
    int startCommandEffect();
    int stepCommandEffect();
    // Takes the text window off before a picture change (with its own
    // transition); 0 when nothing had to be done.
    int leaveTextDisplayMode(bool force = false);
    // ---- end of the transitions ----

    // ---- Sprite and picture commands (TavrelLabel_sprite.cpp,
    // TavrelLabel_picture.cpp) ----
    // allsp*/allsp2* share hideSpriteSet; the 2 forms share the handler of
    // the first set.
    int allsp2hideCommand(const CBString& word);
    int allsp2resumeCommand(const CBString& word);
    int allsphideCommand(const CBString& word);
    int allspresumeCommand(const CBString& word);
    int bgCommand(const CBString& word);
    int cellCommand(const CBString& word);
    int clCommand(const CBString& word);
    int cspCommand(const CBString& word);
    int getspmodeCommand(const CBString& word);
    int getspsizeCommand(const CBString& word);
    int gettagCommand(const CBString& word);
    int humanorderCommand(const CBString& word);
    int ldCommand(const CBString& word);
    int lspCommand(const CBString& word);
    int monocroCommand(const CBString& word);
    int mspCommand(const CBString& word);
    int negaCommand(const CBString& word);
    int printCommand(const CBString& word);
    int quakeCommand(const CBString& word);
    int repaintCommand(const CBString& word);
    int sp_rgb_gradationCommand(const CBString& word);
    int spreloadCommand(const CBString& word);
    int talCommand(const CBString& word);
    int vspCommand(const CBString& word);
    int vsp_whenCommand(const CBString& word);
    // The first (1000) or second (256) sprite set.
    std::vector<AnimationInfo>& spriteSet(bool second);
    // Adds the sprite's area (its pos; the bounding rectangle of the turned
    // and scaled second set) to dirty_rect.
    void markSpriteDirty(const AnimationInfo& sprite, bool second);
    // The sprite numbered `number`, or none after a warning naming `word`.
    AnimationInfo* checkedSprite(const CBString& word, bool second, int number);
    void warnSpriteIndex(const CBString& word, int count, int number) const;
    void hideSpriteSet(bool second, bool hide);
    // Removes the buttons that act on a sprite of the first set.
    void deleteSpriteButtons(int sprite_no);
    void markWholeScreenDirty();
    // ---- end of the sprite and picture commands ----

    // ---- Buttons and choices: building the button map, control strings,
    // text buttons (TavrelLabel_button.cpp); the button waits and the
    // choice menus (TavrelLabel_select.cpp). State in `buttons`. ----
    // Runs a control string: C hides sprites, P shows one in a cell, S plays
    // a sound on a channel, M moves a sprite. `word` names the command in
    // the warning about a sprite number outside the set.
    void decodeExbtnControl(const CBString& control, const Rect* first_clip, const Rect* second_clip,
                            const CBString& word);
    // current_button = 0, then the hover check at the pointer.
    void refreshMouseOverButton();
    // A text button for one line at the font's pen; the pen then stands at
    // the start of the next line.
    ButtonElt getSelectableSentence(const CBString& text, Fontinfo* font, bool nofile);
    // Empties the map (the leave control string too); pictures and text
    // lines that were shown go at the next recomposition.
    void deleteButtons();
    bool makeSpriteButton(int button_number, int sprite_number, int min_cells, int kind, const CBString& control);
    AnimationInfo* controlSprite(const CBString& word, int number);
    bool skippingButtonWait() const;
    // The looks that buttons have while a wait starts.
    void showButtonsForWait();
    void continueArgumentsOnNextLine();
    void readSelectEntries(const CBString& word, bool with_labels);
    void applySelectColours(Fontinfo& font) const;
    // Entry `index` of the current choice; out of the list is a script error.
    const SelectElt& selectLink(const CBString& word, int index) const;

    int btnCommand(const CBString& word);
    int btndefCommand(const CBString& word);
    int btntimeCommand(const CBString& word);    // also btntime2
    int btnwaitCommand(const CBString& word);    // also btnwait2, selectbtnwait, textbtnwait
    int cselbtnCommand(const CBString& word);
    int cselgotoCommand(const CBString& word);
    int exbtnCommand(const CBString& word);      // also cellcheckexbtn
    int exbtn_dCommand(const CBString& word);
    int getcselnumCommand(const CBString& word);
    int getcselstrCommand(const CBString& word);
    int lookbackspCommand(const CBString& word);
    int selectCommand(const CBString& word);     // also selgosub, selnum, csel
    int spbtnCommand(const CBString& word);      // also existspbtn, cellcheckspbtn
    int spstrCommand(const CBString& word);
    // ---- end of buttons and choices ----

    // ---- Drawing by hand, bars, numbers, text sprites and screenshots:
    // the draw family, blt and the screen copies (TavrelLabel_draw.cpp),
    // bars and number displays (TavrelLabel_bars.cpp), logsp and strsp
    // (TavrelLabel_textsprite.cpp), the screenshot words
    // (TavrelLabel_screenshot.cpp). The canvas is accumulation_surface; the
    // screen copy and the screenshot live in `screen_capture`. ----
    // The whole screen as a rectangle.
    Rect screenRect() const { return Rect{0, 0, screen_width, screen_height}; }
    // Hands `rect` of `source` (a screen-size picture) to the window and
    // keeps it as what the screen shows; presents it with `update`.
    void presentRect(const SurfaceView& source, const Rect& rect, bool update);
    // The bar or number display numbered `number`, or none after a warning
    // naming `word`.
    std::unique_ptr<AnimationInfo>* checkedParamSlot(const CBString& word, std::unique_ptr<AnimationInfo>* table,
                                                     int number);
    // Reads the colours that end a text sprite's arguments into its
    // colour list (one white cell when none is given).
    void readTextSpriteColours(AnimationInfo& sprite);

    int barCommand(const CBString& word);
    int barclearCommand(const CBString& word);
    int bgcopyCommand(const CBString& word);      // also bgcpy
    int bltCommand(const CBString& word);
    int deletescreenshotCommand(const CBString& word);
    int drawCommand(const CBString& word);
    int drawbgCommand(const CBString& word);
    int drawbg2Command(const CBString& word);
    int drawclearCommand(const CBString& word);
    int drawfillCommand(const CBString& word);
    int drawspCommand(const CBString& word);
    int drawsp2Command(const CBString& word);
    int drawsp3Command(const CBString& word);
    int drawtextCommand(const CBString& word);
    int getscreenshotCommand(const CBString& word);
    int logspCommand(const CBString& word);       // also logsp2, logsp2utf
    int ofscopyCommand(const CBString& word);     // also ofscpy
    int prnumCommand(const CBString& word);
    int prnumclearCommand(const CBString& word);
    int savescreenshotCommand(const CBString& word);  // also savescreenshot2
    int strspCommand(const CBString& word);
    // ---- end of drawing by hand ----

    // ---- Sound: voices, effects, music, MIDI and CD-track substitutes ----
    // Playing, stopping and the sound events (TavrelLabel_sound.cpp), the
    // commands (TavrelLabel_soundcmd.cpp). All state is in `sound`
    // (SoundState.h): music_volume, voice_volume, effect_volume,
    // channel_volume, wave_name, music_name, midi_name, loopbgm_names, the
    // looping flags, cd_track, fade_start/fade_duration, the click, select
    // and menu voices; channel_sound and the music sources are its mixer's.
    SoundState sound;
    // Plays `name` in the first allowed format its bytes fit, on `channel`
    // for samples. Returns the format used, SND_NONE (no audio, missing
    // file, suppressed while skipping) or SND_OTHER.
    int playSound(const CBString& name, int formats, bool loop, int channel);
    // Stops all music; without continue_flag also forgets what played.
    void stopBGM(bool continue_flag);
    // Stops and frees channels 0..49.
    void stopAllDWAVE();
    // Silences everything and forgets it (engine reset, end of the game).
    void stopAllSound();
    void resetSound();
    void playCDAudio();
    void playClickVoice();
    // Plays one of the click, select or menu voices once on CH_WAVE.
    void playVoiceOnce(const CBString& name);
    bool voiceLoaded() const;
    bool playingMusic() const;
    // The running music takes volume v (0..100) at once.
    void setCurMusicVolume(int volume);
    // Volume setters shared by the commands and the variable editor; each
    // holds the value to 0..100 and applies it to what is loaded.
    void setMusicVolume(int volume);
    void setVoiceVolume(int volume);
    void setEffectVolume(int volume);
    // Opens the mixer beside a freshly opened audio device.
    void startSoundMixer();
    // The paths of playSound; each false when the mixer refused the bytes.
    bool playWave(const ::sound::SoundBytes& bytes, int formats, bool loop, int channel);
    bool playStream(const CBString& name, std::shared_ptr<const ::sound::SoundBytes> bytes, bool loop, bool mpeg);
    bool playMIDI(const ::sound::SoundBytes& bytes, bool loop);
    // The mixer volume a sample starts at on `channel`, by its role.
    int channelMixerVolume(int channel) const;
    // The music fade-out: its 20 ms ticker, one step, the end.
    void startFadeOut(int duration_ms);
    void fadeOutTick();
    void stopFadeOut();
    // A `v` or `dv` statement: the voice file named by the word.
    int voiceCommand(const CBString& word);

    int chvolCommand(const CBString& word);
    int clickvoiceCommand(const CBString& word);
    int defmp3volCommand(const CBString& word);   // also defvoicevol, defsevol
    int dwaveCommand(const CBString& word);       // also dwaveloop
    int dwaveloadCommand(const CBString& word);
    int dwaveplayCommand(const CBString& word);   // also dwaveplayloop
    int dwavestopCommand(const CBString& word);
    int getmp3volCommand(const CBString& word);   // also getbgmvol, getvoicevol, getsevol
    int loopbgmCommand(const CBString& word);
    int loopbgmstopCommand(const CBString& word);
    int menuselectvoiceCommand(const CBString& word);
    int mp3Command(const CBString& word);         // also mp3save, mp3loop, bgm, bgmonce
    int mp3fadeoutCommand(const CBString& word);
    int mp3stopCommand(const CBString& word);     // also bgmstop, playstop
    int mp3volCommand(const CBString& word);      // also bgmvol
    int playCommand(const CBString& word);        // also playonce
    int selectvoiceCommand(const CBString& word);
    int sevolCommand(const CBString& word);
    int stopCommand(const CBString& word);
    int voicevolCommand(const CBString& word);
    int waveCommand(const CBString& word);        // also waveloop
    int wavestopCommand(const CBString& word);
    // ---- end of sound ----

    // ---- Saved games, "envdata" and "global.sav": the commands, slots
    // and snapshots (TavrelLabel_file.cpp); the record built from the
    // components and applied back to them (TavrelLabel_file2.cpp) ----
    using SaveFileType = SaveFileKind;
    // no = -1 only captures the snapshot of the page that begins; a slot
    // number writes the last snapshot to "save%d.dat" (with name as its
    // trailer) and its copy under "sav". 0, or -1 after one line.
    int saveSaveFile(int no, const CBString& name = CBString());
    // Reads, checks and applies "save%d.dat". -1 after one line when it
    // cannot be read or is refused; the game is then unchanged.
    int loadSaveFile(int no);
    void searchSaveFile(SaveFileInfo& info, int no);
    // saveEnvData, saveGlobalData, then the logs and the read-state.
    void saveAll();
    void saveEnvData();
    void loadEnvData();
    // Takes the snapshot of a page's first text when one is due.
    void takePageSnapshot();
    // The state as a saved game holds it.
    void captureSaveRecord(SaveFileRecord& record);
    // What the loader must know of the running game.
    SaveShapes saveShapes() const;
    // Refuses (with the reason) values that the engine could not apply
    // safely: pictures whose tags would stop the game, ranges the
    // components cannot hold, a resume point that names no statement.
    // Nothing else: any value a command accepts must load back, so a
    // command that widens its values widens these checks too.
    bool checkSaveRecord(const SaveFileRecord& record, CBString& reason);
    // Rebuilds every component from a checked record (which is only read:
    // the syncs take it by reference for both directions).
    void applySaveRecord(SaveFileRecord& record);
    // Both directions at once: each component's sync, and these for the
    // fields that need the engine's services. On apply it also sets the
    // pictures up and starts the sounds, where the order of a load needs.
    void syncSaveRecord(RecordSync& s, SaveFileRecord& record);
    void syncCallStack(RecordSync& s, SaveFileRecord& record);
    void syncTextLog(RecordSync& s, SaveFileRecord& record);
    void syncVariables(RecordSync& s, SaveFileRecord& record);
    void syncResumePoint(RecordSync& s, SaveFileRecord& record);
    // After the syncs of a load: every picture loaded again from its name,
    // the places and cells the syncs gave kept; the cursors, bars and
    // number displays made; the monochrome table; the sounds that loop.
    void setUpLoadedPictures();
    void restartLoadedSounds();

    int fileexistCommand(const CBString& word);
    int globalonCommand(const CBString& word);
    int loadgameCommand(const CBString& word);
    int savefileexistCommand(const CBString& word);
    int savegameCommand(const CBString& word);  // also savegame2
    int saveoffCommand(const CBString& word);
    int saveonCommand(const CBString& word);
    int savetimeCommand(const CBString& word);
    // ---- end of saved games ----
    // ---- Movies (TavrelLabel_movie.cpp): `mpegplay` plays one over the
    // game. The statement runs again on each pass of the engine timer
    // until the movie is over; the event loop hands the player's input to
    // movieEvent meanwhile. State in `movie` (MoviePlayback). ----
    int aviCommand(const CBString& word);
    int mpegplayCommand(const CBString& word);
    // A subtitle file's definitions and events; its bad lines are reported
    // in file order, a malformed colour stops the game. A missing file
    // has none.
    SubtitleDefs readSubtitleFile(const CBString& name);
    // Finds, opens and starts the movie; false (after its one line) when it
    // cannot be played.
    bool startMovie(const CBString& name, bool click_to_skip, SubtitleDefs subtitles);
    // One pass: the picture and one subtitle event that are due, then the
    // next pass armed. RESULT_CONTINUE once the movie is over.
    int stepMovie();
    // Ends the movie; after a quit request ends the program as `end` does.
    int finishMovie();
    // Stops the player, unhooks its sound, forgets the overlays; harmless
    // when no movie plays.
    void stopMovie();
    // True when the event was the movie's: input while it plays, and the
    // release of the press that skipped it.
    bool movieEvent(const media::MediaEvent& event);
    // Applies the next subtitle event when its whole second has come;
    // true when what is shown changed.
    bool applyDueSubtitle();
    // Composes the movie's screen and presents it.
    void presentMovie();
    MoviePlayback movie;
    // ---- end of movies ----

    // ---- System calls: the game set aside while the right-click menu,
    // skip, auto mode, window erase and the questions run
    // (TavrelLabel_sysmenu.cpp), the save and load menus
    // (TavrelLabel_savemenu.cpp), the text log viewer
    // (TavrelLabel_lookback.cpp). State in `system_call`; the request in
    // `input`. ----
    enum {
        SYSTEM_SKIP = 1,
        SYSTEM_RESET = 2,
        SYSTEM_SAVE = 3,
        SYSTEM_LOAD = 4,
        SYSTEM_YESNO = 8,
        SYSTEM_AUTOMODE = 9,
        SYSTEM_END = 10
    };
    // One step of the pending call (the timer event runs it).
    void executeSystemCall();
    void enterSystemCall();
    // Without restore only after a reset or a load, which replace the game.
    void leaveSystemCall(bool restore);
    void executeWindowErase();
    void executeSystemMenu();
    void executeSystemYesNo();
    void executeSystemSave();
    void executeSystemLoad();
    void executeSystemLookback();
    void showSystemMenu(Fontinfo& font);
    void showYesNoDialog(Fontinfo& font);
    CBString confirmQuestion();
    void answerYes();
    void createSaveLoadMenu(bool save);
    SaveMenuLayout measureSaveMenu(Fontinfo& font, SaveMessageColumns& label_columns, SaveMessageColumns& date_columns);
    CBString saveMenuGap(Fontinfo& font, float label_width);
    // The slot format language with the menu font (or the text window's
    // outside a menu) measuring.
    float processSaveMessage(CBString& out, const CBString& format, const SaveFileInfo& info,
                             SaveMessageColumns* columns, bool measuring);
    void showLookbackPage();
    void closeLookback();
    void setupLookbackButton();
    ButtonElt lookbackButton(int side, const Rect& select_rect, bool at_bottom);
    void loadLookbackImage(int index, const CBString& tag);
    // The menu font with the menu definition commands' colours and sizes.
    Fontinfo& menuFont();
    void playMenuVoice(int index);
    int scriptScreenWidth() const;
    int scriptScreenHeight() const;

    int lookbackbuttonCommand(const CBString& word);
    int lookbackcolorCommand(const CBString& word);
    int rmodeCommand(const CBString& word);
    int systemcallCommand(const CBString& word);
    // ---- end of system calls ----

    // Setters used by the option parser.
    void setDebugMode() { ++debug_level; }
    void enableCDAudio() { options.cdaudio_flag = true; }
    void setCDNumber(int number) { options.cdrom_drive_number = number; }
    void setRegistryFile(const CBString& file) { options.registry_file = file; }
    void setDLLFile(const CBString& file) { options.dll_file = file; }
    // Replaces the search directories with the one directory.
    void setArchivePath(const CBString& path);
    void setSavePath(const CBString& path);
    void setUserAppData() { options.current_user_appdata_flag = true; }
    void setUseAppIcons() { options.use_app_icons_flag = true; }
    void setFullscreenMode() { options.fullscreen_mode = true; }
    void setWindowMode() { options.window_mode = true; }
    // 1 to 160 become 160; 0 or less is ignored.
    void setPreferredWidth(int width);
    void setGameIdentifier(const CBString& id) { options.game_identifier_option = id; }
    void setQpkOffset(int offset);
    void enableButtonShortCut() { options.force_button_shortcut_flag = true; }
    void enableWheelDownAdvance() { options.wheeldown_advance_flag = true; }
    void disableRescale() { options.disable_rescale_flag = true; }
    void enableEdit() { options.edit_flag = true; }
    void setKeyEXE(const CBString& file) { options.key_exe_file = file; }
    void setPngMaskType(int type) { options.png_mask_type = type; }

    // Testing games unattended: no window or sound card, and every wait
    // answered at once. The seed will choose among buttons and choices.
    void setHeadless() { options.headless_flag = true; }
    void setAutoplay(unsigned seed)
    {
        options.autoplay_flag = true;
        options.autoplay_seed = seed;
    }
    void answerWaitUnattended();
    // Unattended play's answer to a wait that offers buttons: one of them,
    // picked by autoplay_choices. False when the wait offers none.
    bool chooseUnattended();
    void setWindowless() { options.windowless_flag = true; }
    void setStatementSlice(int statements) { options.execution_slice_statements = statements; }

    // Start-up, in its fixed order. 0, or -1 when no script could be read.
    int init(const CBString& script_name);
    // Its first steps, all that reading the script needs (the checker stops
    // there): default search directories, the key table, the script.
    int openScript(const CBString& script_name);

    int screen_width = 640;
    int screen_height = 480;

    // The state, by owner (see the map above the class).
    WaitsAndModes waits;
    InputCapture capture;
    InputState input;
    PictureLayers layers;
    ButtonMap buttons;
    Compositor compositor;
    TextDisplay text_display;
    Transitions transition;
    LocaleStrings locale;
    LineEntry line_entry;
    AutoplayChoices autoplay_choices;
    ScreenCapture screen_capture;
    SystemCall system_call;


private:
    void setScreenSizeFromHeader();
    void resetSubroutineState();
    void resetLocalVariables();
    void traceStatement(int& repeat_count, const char*& last_address, int& last_offset);
    void setupSavePath();
    void startFontSystem();
};
