#pragma once

#include "archive/DirPaths.h"
#include "common/StringUtil.h"
#include "graphics/AnimationInfo.h"
#include "interp/CommandEntry.h"
#include "interp/components/DefineSettings.h"
#include "interp/components/EffectDefinitions.h"
#include "interp/components/InterpreterState.h"
#include "interp/components/SaveFiles.h"
#include "interp/components/StartupOptions.h"
#include "interp/components/TextLog.h"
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

// What a definition-only word prints when it runs after `game` (the
// refusal the dispatcher gives, and the script checker reports).
CBString defineOnlyRefusal(const CBString& word, CommandPlace place, const char* refusal);

// The interpreter base: owns the script store and the state of the script
// being run, and holds the commands that need no screen. The engine class
// derives from it and adds a second command table.
//
// Where the named state lives:
//   current_mode, current_label_info, current_line, string_buffer_offset,
//   string_buffer_restore, last_tilde_address, break_flag, user_subroutines,
//   nest_infos, textgosub_label, pretextgosub_label, loadgosub_label,
//   textgosub_state, qpk_dir, dll_str, dll_ret     -> interp   (InterpreterState)
//   rmode, windowback, usewheel, useescspc, mode_wave_demo, mode_saya,
//   mode_ext, zenkakko, humanz, underline, transmode, shadedistance,
//   default_speed, max_text_buffer, clickstr_line, line_page_mode,
//   savenumber, savename, default_env_font, sentence_font_settings,
//   menu_font_settings, lookback_sp, lookback_color, rmenu_entries,
//   effect_blank, effect_cut_flag, labellog_flag, filelog_flag,
//   kidokuskip_flag, kidokumode_flag               -> settings (DefineSettings)
//   registry_file, dll_file, force_button_shortcut_flag, save_path,
//   game_identifier_option and the other start-up switches
//                                                  -> options  (StartupOptions)
//   effect_list, tmp_effect, window_effect         -> effects  (EffectDefinitions)
//   text_buffer, start_text_buffer, current_text_buffer,
//   shelter_text_buffer                            -> text_log (TextLog)
//   io_buffer, io_position, snapshot_buffer,
//   snapshot_length, the envdata reserved fields   -> save_files (SaveFiles)
//   script_h, archive_path, debug_level            -> here
class ScriptParser {
public:
    using CommandHandler = int (ScriptParser::*)(const CBString& word);
    using func_lut_t = std::map<CBString, CommandEntry<CommandHandler>>;

    using NestInfo = ::NestInfo;
    using Effect = ::Effect;
    using TextBuffer = TextLog::TextBuffer;
    using RGBColor = ::RGBColor;
    using RMenuElt = ::RMenuElt;
    using SaveNames = ::SaveNames;
    using SaveFileInfo = ::SaveFileInfo;
    enum { NORMAL_MODE = InterpreterState::NORMAL_MODE, DEFINE_MODE = InterpreterState::DEFINE_MODE };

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
    void readToken()
    {
        script_h.readToken();
        if (script_h.isText()) textTokenRead();
    }
    void textTokenRead();
    // Dispatches a statement through the base table; 0 when it is not one
    // of the base class's.
    int parseLine();
    void setCurrentLabel(const CBString& label);
    // Goes to the first statement of a label found in the script store.
    void enterLabel(const ScriptHandler::LabelInfo& label);
    // Positions at an address inside the script: read position, label and
    // line all follow it.
    void positionAt(const char* address);
    int getSystemCallNo(const CBString& name) const;
    void gosubReal(const CBString& label, const char* return_address);
    // Every call and loop entry goes on the call stack here; past the call
    // depth limit the script stops with an error naming it.
    void pushNest(const NestInfo& entry);
    void gosubDoTextgosub();
    void gosubDoPretextgosub();
    // Restores every interpreter setting to its default (part of definereset).
    void reset();

    static const func_lut_t& commandTable();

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
    // linepageCommand serves linepage2. The words that only switch a
    // setting on (or rmode off) share defineSwitchCommand.
    int defineSwitchCommand(const CBString& word);
    int clickstrCommand(const CBString& word);
    int defaultfontCommand(const CBString& word);
    int defaultspeedCommand(const CBString& word);
    int humanzCommand(const CBString& word);
    int intlimitCommand(const CBString& word);
    int linepageCommand(const CBString& word);
    int maxkaisoupageCommand(const CBString& word);
    int menuselectcolorCommand(const CBString& word);
    int menusetwindowCommand(const CBString& word);
    int numaliasCommand(const CBString& word);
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
    int versionstrCommand(const CBString& word);
    int watch_varCommand(const CBString& word);

    // The one random generator of the program (Park-Miller, multiplier
    // 48271), shared by rnd, rnd2 and the effects. init_rnd seeds it from
    // the clock; get_rnd answers an integer from low to high.
    static void init_rnd();
    static int get_rnd(int low, int high);
    static int32_t rnd_seed;
    // "#RRGGBB" as a colour; anything else is a fatal script error.
    RGBColor readColour(const CBString& text) const;
    // The leading decimal number of text (optional blanks and sign, then
    // digits); 0 when there is none.
    static int leadingInteger(const CBString& text);
    // After a "Too many arguments" warning: the extra arguments are passed
    // over so that they are not read as the next statement.
    void skipRemainingArguments();
    // ---- end of the arithmetic, string, utility and settings commands ----

    // ---- Transition definitions (ScriptParser_effect.cpp) ----
    // effectCommand also serves windoweffect; effectcut is a switch.
    int effectCommand(const CBString& word);
    int effectblankCommand(const CBString& word);
    // Reads "kind [, duration [, mask image]]" into effect; answers how many
    // of the three were given. With the duration but no mask the mask
    // record is emptied; a lone kind outside 0..255 becomes 0.
    int readEffect(Effect& effect);
    // The effect a command's trailing arguments name: a lone kind of 2 or
    // more is the number of a defined effect (a missing one ends the
    // program); anything else is tmp_effect. `init` empties tmp_effect's
    // mask first (a command's first run; re-runs keep the loaded mask).
    Effect& parseEffect(bool init);
    // ---- end of the transition definitions ----

    ScriptHandler script_h;
    DirPaths archive_path;
    int debug_level = 0;

    // The state, by owner (see the map above the class).
    InterpreterState interp;
    DefineSettings settings;
    StartupOptions options;
    EffectDefinitions effects;
    TextLog text_log;
    SaveFiles save_files;

    // ---- Variables in files: "global.sav" and the variable block of a
    // saved game (ScriptParser_file.cpp) ----
    // The variables from..to-1 as records, and back. Reading prints the
    // watch message of a watched variable before it changes (limits do not
    // apply: the file holds values the script once had).
    std::vector<SaveVariable> writeVariables(int from, int to);
    void readVariables(int from, const std::vector<SaveVariable>& values);
    // Writes "global.sav" when globalon is set; false (after one line on
    // standard error) when it could not be written.
    bool saveGlobalData();
    // Reads "global.sav" into the variables from the global border up; a
    // missing file changes nothing, a damaged one is reported and changes
    // nothing.
    void loadGlobalData();
    // The save folder + name.
    std::string saveFolderPath(const CBString& name) const;
    // ---- end of the variables in files ----

    // ---- The text log: a ring of pages (ScriptParser_textlog.cpp) ----
    // Builds the ring of max_text_buffer pages (at least 1), all empty, with
    // the oldest and current page at the first one. `game` calls it.
    void allocateTextBuffer() { text_log.allocate(settings.max_text_buffer); }
    void freeTextBuffer() { text_log.free(); }
    TextBuffer* textBufferBack(int steps, bool* complete) const { return text_log.back(steps, complete); }
    void appendTextBuffer(const CBString& bytes) { text_log.append(bytes); }
    void appendTextBuffer(char byte) { text_log.append(CBString(1, byte)); }
    bool advanceTextBuffer() { return text_log.advance(); }
    // ---- end of the text log ----

protected:
    // Stops the program when a definition-only word runs after `game`, with
    // the message its table row gives.
    void refuseOutsideDefine(const CBString& word, CommandPlace place, const char* refusal) const;
    // Runs the table row a command word resolved to, as every dispatch
    // does: the note of a forced builtin ("_word") under -d, the refusal of
    // a definition-only word after `game`, then the handler. The engine's
    // rows come in this form too (its handlers are members of the derived
    // class and only ever run on it).
    // Inline: every statement that runs a command passes here.
    int runCommand(const CBString& word, const CommandEntry<CommandHandler>& row)
    {
        if (debug_level >= 1 && script_h.token()[0] == '_') noteForcedBuiltin(word);
        if (row.place != ANYWHERE) refuseOutsideDefine(word, row.place, row.refusal);
        return (this->*(row.handler))(word);
    }

private:
    void noteForcedBuiltin(const CBString& word) const;
    void printError(const CBString& message, const CBString& detail) const;
    void callTextSubroutine(const CBString& label);
    // Stops the script when `word` would divide by zero or overflow.
    void checkDivision(const CBString& word, int dividend, int divisor) const;
    bool evaluateCondition(bool negate);
    NestInfo& topLoop(const char* error);
};
