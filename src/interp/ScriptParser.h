#pragma once

#include "archive/DirPaths.h"
#include "common/StringUtil.h"
#include "graphics/AnimationInfo.h"
#include "script/Expression.h"
#include "script/ScriptHandler.h"

#include <map>
#include <set>
#include <vector>

// What a command tells the execution loop (bits; they combine).
enum CommandResult {
    RESULT_NO_MATCH = 0,   // the base class did not handle the statement
    RESULT_SKIP_LINE = 1,  // skip the rest of the line
    RESULT_CONTINUE = 2,   // the command is finished
    RESULT_WAIT = 4,       // return to the event loop now
    RESULT_NO_READ = 8,    // the command has positioned the reader itself
    RESULT_REREAD = 16,    // run the same command again after the wait
};

// The interpreter base: owns the script store and the state of the script
// being run (call stack, modes, settings of the define section), and holds
// the commands that need no screen. The engine class derives from it and
// adds a second command table.
class ScriptParser {
public:
    using CommandHandler = int (ScriptParser::*)(const CBString& word);
    using func_lut_t = std::map<CBString, CommandHandler>;

    // One entry of the call stack, shared by subroutines, loops and text
    // subroutines.
    struct NestInfo {
        enum { LABEL = 0, FOR = 1, TEXT_SUBROUTINE = 2 };
        int nest_mode = LABEL;
        const char* return_address = nullptr;
        Expression loop_var;
        int to = 0;  // loop end, or the text offset to resume at
        int step = 0;

        explicit NestInfo(ScriptHandler& owner) : loop_var(owner) {}
    };

    // One transition: a defined effect of the define section, the text
    // window's, or one given in place. For quakes `no` is the amplitude.
    struct Effect {
        int no = 0;
        int kind = 10;
        int duration = 0;  // ms
        AnimationInfo anim;  // the mask picture of the mask fades
    };

    ScriptParser();
    virtual ~ScriptParser() = default;
    ScriptParser(const ScriptParser&) = delete;
    ScriptParser& operator=(const ScriptParser&) = delete;

    // Opens the game over `archive_path`: copies the "--gameid" identifier
    // into the store and reads and indexes the script. 0, or -1 when no
    // script was found.
    int open(const CBString& script_name);

    // Derives the mode-3 key table from an EXE found in the search
    // directories and installs it in the script store.
    void createKeyTable(const CBString& exe_name);

    // The interpreter's error paths: "Error at line %d: %s", an optional
    // "; detail", then the current label and line. errorAndExit stops the
    // program with status -1; errorAndCont returns.
    [[noreturn]] void errorAndExit(const CBString& message, const CBString& detail = CBString()) const;
    void errorAndCont(const CBString& message, const CBString& detail = CBString()) const;

    // Reads the next statement head; text tokens get the line-page wait.
    void readToken();
    // Dispatches a statement through the base table; 0 when it is not one
    // of the base class's.
    int parseLine();
    void setCurrentLabel(const CBString& label);
    // Positions at an address inside the script: read position, label and
    // line all follow it.
    void positionAt(const char* address);
    int getSystemCallNo(const CBString& name) const;
    void gosubReal(const CBString& label, const char* return_address);
    void gosubDoTextgosub();
    void gosubDoPretextgosub();
    // Restores every interpreter setting to its default (part of definereset).
    void reset();

    static const func_lut_t& commandTable();
    // Reports a command whose part of the engine is not built yet, skips
    // the statement and goes on.
    int unsupportedCommand(const CBString& word);

    // Commands of the base table.
    int breakCommand(const CBString& word);
    int defsubCommand(const CBString& word);
    int filelogCommand(const CBString& word);
    int forCommand(const CBString& word);
    int getparamCommand(const CBString& word);
    int gosubCommand(const CBString& word);
    int gotoCommand(const CBString& word);
    int ifCommand(const CBString& word);
    int jumpbCommand(const CBString& word);
    int jumpfCommand(const CBString& word);
    int kidokumodeCommand(const CBString& word);
    int kidokuskipCommand(const CBString& word);
    int labellogCommand(const CBString& word);
    int loadgosubCommand(const CBString& word);
    int nextCommand(const CBString& word);
    int pretextgosubCommand(const CBString& word);
    int returnCommand(const CBString& word);
    int skipCommand(const CBString& word);
    int tablegotoCommand(const CBString& word);
    int textgosubCommand(const CBString& word);

    // Archive selection.
    int arcCommand(const CBString& word);
    int qpkCommand(const CBString& word);
    int qpkdirCommand(const CBString& word);
    int soundpressplginCommand(const CBString& word);

    // ---- Arithmetic, string and utility commands; definition-section settings ----
    // Assignment, arithmetic, trigonometry, random numbers, date and time
    // (ScriptParser_arith.cpp). movCommand also serves mov3..mov10, movl
    // and movz; rndCommand serves rnd2.
    int addCommand(const CBString& word);
    int cosCommand(const CBString& word);
    int dateCommand(const CBString& word);
    int decCommand(const CBString& word);
    int dimCommand(const CBString& word);
    int divCommand(const CBString& word);
    int incCommand(const CBString& word);
    int modCommand(const CBString& word);
    int movCommand(const CBString& word);
    int mulCommand(const CBString& word);
    int rndCommand(const CBString& word);
    int sinCommand(const CBString& word);
    int subCommand(const CBString& word);
    int tanCommand(const CBString& word);
    int timeCommand(const CBString& word);
    // String commands (ScriptParser_string.cpp). itoaCommand serves itoa2,
    // splitCommand serves splitstring.
    int atoiCommand(const CBString& word);
    int cmpCommand(const CBString& word);
    int itoaCommand(const CBString& word);
    int lenCommand(const CBString& word);
    int midCommand(const CBString& word);
    int splitCommand(const CBString& word);
    // Registry and plug-in files, the desktop opener, version
    // (ScriptParser_utility.cpp).
    int exec_dllCommand(const CBString& word);
    int getregCommand(const CBString& word);
    int getretCommand(const CBString& word);
    int getversionCommand(const CBString& word);
    int shellCommand(const CBString& word);
    // Definition-section settings (ScriptParser_settings.cpp).
    // mode_extCommand serves automode, linepageCommand serves linepage2.
    int clickstrCommand(const CBString& word);
    int defaultfontCommand(const CBString& word);
    int defaultspeedCommand(const CBString& word);
    int humanzCommand(const CBString& word);
    int intlimitCommand(const CBString& word);
    int linepageCommand(const CBString& word);
    int maxkaisoupageCommand(const CBString& word);
    int menuselectcolorCommand(const CBString& word);
    int menusetwindowCommand(const CBString& word);
    int mode_extCommand(const CBString& word);
    int mode_sayaCommand(const CBString& word);
    int mode_wave_demoCommand(const CBString& word);
    int numaliasCommand(const CBString& word);
    int roffCommand(const CBString& word);
    int rubyoffCommand(const CBString& word);
    int rubyonCommand(const CBString& word);
    int savenameCommand(const CBString& word);
    int savenumberCommand(const CBString& word);
    int selectcolorCommand(const CBString& word);
    int shadedistanceCommand(const CBString& word);
    int straliasCommand(const CBString& word);
    int transmodeCommand(const CBString& word);
    int underlineCommand(const CBString& word);
    int useescspcCommand(const CBString& word);
    int usewheelCommand(const CBString& word);
    int versionstrCommand(const CBString& word);
    int watch_varCommand(const CBString& word);
    int windowbackCommand(const CBString& word);
    int zenkakkoCommand(const CBString& word);

    // The one random generator of the program (Park-Miller, multiplier
    // 48271), shared by rnd, rnd2 and the effects. init_rnd seeds it from
    // the clock; get_rnd answers an integer from low to high.
    static void init_rnd();
    static int get_rnd(int low, int high);
    static int32_t rnd_seed;
    // "#RRGGBB" as a colour; anything else is a fatal script error.
    struct RGBColor {
        unsigned char r = 0, g = 0, b = 0;
        bool operator==(const RGBColor& other) const { return r == other.r && g == other.g && b == other.b; }
    };
    RGBColor readColour(const CBString& text) const;
    // The leading decimal number of text (optional blanks and sign, then
    // digits); 0 when there is none.
    static int leadingInteger(const CBString& text);
    // After a "Too many arguments" warning: the extra arguments are passed
    // over so that they are not read as the next statement.
    void skipRemainingArguments();
    // ---- end of the arithmetic, string, utility and settings commands ----

    // ---- Transition definitions (ScriptParser_effect.cpp) ----
    // effectCommand also serves windoweffect.
    int effectCommand(const CBString& word);
    int effectblankCommand(const CBString& word);
    int effectcutCommand(const CBString& word);
    // Reads "kind [, duration [, mask image]]" into effect; answers how many
    // of the three were given. With the duration but no mask the mask
    // record is emptied; a lone kind outside 0..255 becomes 0.
    int readEffect(Effect& effect);
    // The effect a command's trailing arguments name: a lone kind of 2 or
    // more is the number of a defined effect (a missing one ends the
    // program); anything else is tmp_effect. `init` empties tmp_effect's
    // mask first (a command's first run; re-runs keep the loaded mask).
    Effect& parseEffect(bool init);
    std::vector<Effect> effect_list;  // in definition order; first match wins
    Effect tmp_effect;
    Effect window_effect;
    // ---- end of the transition definitions ----

    ScriptHandler script_h;
    DirPaths archive_path;
    CBString game_identifier_option;
    int debug_level = 0;

    // Interpreter state.
    enum { NORMAL_MODE = 0, DEFINE_MODE = 1 };
    int current_mode = DEFINE_MODE;
    ScriptHandler::LabelInfo current_label_info;
    int current_line = 0;
    int string_buffer_offset = 0;
    const char* last_tilde_address = nullptr;
    bool break_flag = false;
    std::set<CBString> user_subroutines;
    std::vector<NestInfo> nest_infos;
    CBString textgosub_label;
    CBString pretextgosub_label;
    CBString loadgosub_label;
    int string_buffer_restore = -1;

    // Read-state and log switches.
    bool labellog_flag = false;
    bool filelog_flag = false;
    bool kidokuskip_flag = false;
    bool kidokumode_flag = false;

    // The folder prefix of the QPK archives ("" or a name ending in "\\").
    CBString qpk_dir;

    // Define-section settings read by the interpreter itself.
    int line_page_mode = 0;  // 1: "\\" after each text line, 2: "@"

    // ---- Settings of the definition section and results of utility commands ----
    // Each keeps its value until the next definereset (reset() restores
    // the defaults). Those that belong to the text window, the menus and
    // the saves are plain values here until those parts adopt them.
    bool rmode = true;           // right click and Esc may open the system menu
    bool windowback = false;     // text window drawn behind the sprites
    bool usewheel = false;
    bool useescspc = false;
    bool mode_wave_demo = false; // sound effects also play while skipping
    bool mode_saya = false;
    bool mode_ext = false;       // the auto-mode key works
    bool zenkakko = false;       // the full-width bracket also opens a line tag
    int humanz = 499;            // sprites above it are drawn behind the characters
    int underline = 479;         // screen pixels; set from the screen height when the window opens
    int transmode = 2;           // default transparency of untagged images (2: left-up)
    int shadedistance[2] = {1, 1};
    int default_speed[3] = {40, 20, 10};  // ms per character of the speed classes
    int max_text_buffer = 17;    // pages of the text log
    int clickstr_line = 0;       // page wait after this many lines at click characters
    int savenumber = 9;
    struct SaveNames {
        CBString save = "Save";
        CBString load = "Load";
        CBString slot = "Slot";
    } savename;
    CBString default_env_font;   // kept with the environment data only

    // Colours and metrics of the main text window and the menu font, until
    // the text layout takes them over.
    struct SentenceFontSettings {
        RGBColor select_on_color{0xFF, 0xFF, 0xFF};
        RGBColor select_off_color{0xAA, 0xAA, 0xAA};
    } sentence_font_settings;
    struct MenuFontSettings {
        RGBColor select_on_color{0xFF, 0xFF, 0xFF};
        RGBColor select_off_color{0xAA, 0xAA, 0xAA};
        RGBColor nofile_color{0x55, 0x55, 0x99};
        RGBColor window_color{0xCC, 0xCC, 0xCC};
        int base_size = 26;
        int size_override = 0;
        int top_x = 0, top_y = 16;
        int area_width = 832, area_height = 23;
        int pitch_x = 0, pitch_y = 0;
        bool bold = true;
        bool shadow = true;
    } menu_font_settings;
    // The text log's highlight (system menu).
    int lookback_sp[2] = {-1, -1};
    RGBColor lookback_color{0xFF, 0xFF, 0x00};
    // The right-click menu: label and system call number of each entry.
    struct RMenuElt {
        CBString label;
        int system_call_no = -1;
    };
    std::vector<RMenuElt> rmenu_entries;
    int effect_blank = 10;
    bool effect_cut_flag = false;

    // Start-up settings the commands read (command line, "tvl.cfg").
    CBString registry_file = "registry.txt";
    CBString dll_file = "dll.txt";
    bool force_button_shortcut_flag = false;  // useescspc and getenter do nothing
    // The results of the last exec_dll, read by getret.
    CBString dll_str;
    int dll_ret = 0;
    // ---- end of the settings ----

    // ---- The text log: a ring of pages (ScriptParser_textlog.cpp) ----
    // One page of the log: the text as it was drawn, in the script's
    // encoding, with the control codes applied, LF at each line end and
    // every "~" doubled.
    struct TextBuffer {
        TextBuffer* next = nullptr;
        TextBuffer* previous = nullptr;
        CBString contents;
    };
    // Builds the ring of max_text_buffer pages (at least 1), all empty, with
    // the oldest and current page at the first one. `game` calls it.
    void allocateTextBuffer();
    // Frees the ring; nothing is logged until the next allocation.
    void freeTextBuffer();
    // The page `steps` back from the current one, never past the oldest;
    // whether all the steps could be taken goes to *complete.
    TextBuffer* textBufferBack(int steps, bool* complete) const;
    // Appends bytes to the current page, when there is a log.
    void appendTextBuffer(const CBString& bytes);
    void appendTextBuffer(char byte) { appendTextBuffer(CBString(1, byte)); }
    // Moves to the next page when the current one holds text, dropping the
    // oldest page when the ring is full. False when nothing moved.
    bool advanceTextBuffer();
    std::vector<TextBuffer> text_buffer;
    TextBuffer* start_text_buffer = nullptr;
    TextBuffer* current_text_buffer = nullptr;
    TextBuffer* shelter_text_buffer = nullptr;
    // Which wait called the text subroutine last: 1 a click wait inside a
    // line, 4 a click wait at a line end, 2 a page wait.
    int textgosub_state = 0;
    // ---- end of the text log ----

protected:
    // Stops the program when a definition-only command runs after `game`.
    void requireDefineMode(const CBString& message, const CBString& detail = CBString()) const;

private:
    void printError(const CBString& message, const CBString& detail) const;
    void callTextSubroutine(const CBString& label);
    // Stops the script when `word` would divide by zero or overflow.
    void checkDivision(const CBString& word, int dividend, int divisor) const;
    bool evaluateCondition(bool negate);
    NestInfo& topLoop(const char* error);
};
