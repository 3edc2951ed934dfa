// The execution loop and the commands that switch the interpreter between
// the definition section and the game, restart it or end it.

#include "common/ProgramExit.h"
#include "engine/TavrelLabel.h"
#include "platform/QuitSignals.h"
#include "text/Ligatures.h"

#include <chrono>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <string_view>

namespace {

// Repeating one statement this often at one position is taken for a hang.
constexpr int INFINITE_LOOP_REPEATS = 31;

// A run of statements that reaches no wait hands the event loop its turn
// after this much real time (not the engine's clock, which a test may hold
// still): the window is then redrawn, moved and closed, and a quit request
// is heard, whatever the script does.
constexpr auto EXECUTION_SLICE = std::chrono::milliseconds(10);

// Where a run of statements hands the loop its turn: after the real-time
// slice, or after a number of statements when one is set (tests on a
// virtual clock), or when a quit signal came. Reading the clock costs more
// than a simple statement, so it is read once every CLOCK_STRIDE
// statements: far less than the slice even for slow statements; the
// signal flag is looked at then too.
class ExecutionSlice {
public:
    explicit ExecutionSlice(int statements)
        : end_(std::chrono::steady_clock::now() + EXECUTION_SLICE),
          counted_(statements > 0),
          countdown_(statements > 0 ? statements + 1 : 1)
    {
    }

    // Asked before each statement; a counted slice runs its statements.
    bool over()
    {
        if (--countdown_ > 0) return false;
        if (counted_) return true;
        countdown_ = CLOCK_STRIDE;
        return platform::quitSignalled() || std::chrono::steady_clock::now() >= end_;
    }

private:
    static constexpr int CLOCK_STRIDE = 64;
    std::chrono::steady_clock::time_point end_;
    bool counted_;
    // Statements before the next look: the rest of a counted slice, or of
    // the stride (the first statement of a real-time slice looks at once).
    int countdown_;
};

bool isCommandWordStart(char c) { return (c >= 'a' && c <= 'z') || c == '_'; }

// An engine row in the form the dispatch runs.
CommandEntry<ScriptParser::CommandHandler> baseRow(const CommandEntry<TavrelLabel::EngineCommandHandler>& row)
{
    return {static_cast<ScriptParser::CommandHandler>(row.handler), row.place, row.refusal};
}

CBString traceToken(const CBString& token)
{
    CBString cut = token.substr(0, 32);
    size_t end = cut.find_first_of(" \n");
    return end == CBString::npos ? cut : cut.substr(0, end);
}

}  // namespace

void TavrelLabel::traceStatement(int& repeat_count, const char*& last_address, int& last_offset)
{
    if (script_h.getCurrent() == last_address && interp.string_buffer_offset == last_offset) {
        if (repeat_count++ == INFINITE_LOOP_REPEATS) errorAndExit("Likely infinite loop detected.");
    } else {
        last_address = script_h.getCurrent();
        last_offset = interp.string_buffer_offset;
        repeat_count = 0;
    }
    std::printf("*****  executeLabel %s:%d/%d:%d:%d [%s] *****\n", interp.current_label_info.name.c_str(),
                interp.current_line, interp.current_label_info.num_of_lines, interp.string_buffer_offset,
                waits.display_mode, traceToken(script_h.token()).c_str());
    std::fflush(stdout);
}

void TavrelLabel::executeLabel()
{
    int repeat_count = 0;
    const char* last_address = nullptr;
    int last_offset = -1;
    ExecutionSlice slice(options.execution_slice_statements);
    for (;;) {
        while (interp.current_line < interp.current_label_info.num_of_lines) {
            // The statement read last has not run yet: after the event loop's
            // turn, the next timer event starts here again.
            if (slice.over()) {
                advancePhase(0);
                waits.resume_queued = true;
                return;
            }
            if (debug_level >= 1) traceStatement(repeat_count, last_address, last_offset);
            const CBString& token = script_h.token();
            const char head = token.c_str()[0];  // the terminating zero when empty
            // Past the last byte nothing can advance the line count.
            if (token.empty() && *script_h.getNext() == '\0' && !script_h.isText()) break;

            if (head == '~') {
                interp.last_tilde_address = script_h.getNext();
                readToken();
                continue;
            }
            if (interp.break_flag && token != "next") {
                char c = script_h.readStrBuf(interp.string_buffer_offset);
                if (c == '\n') ++interp.current_line;
                if (c != ':' && c != ';' && c != '\n') script_h.skipToken();
                readToken();
                continue;
            }
            if (settings.kidokuskip_flag && settings.kidokumode_flag && waits.skip_mode && !script_h.isKidoku())
                waits.skip_mode = false;

            const char* statement = script_h.getCurrent();
            // Commands and text lines, each once however often it waits.
            bool separator = !script_h.isText() && (head == '\0' || head == ';' || head == '*' || head == ':' || head == '\n');
            if (!separator && statement != input.rerun_statement) ++input.autoplay_statements;
            input.rerun_statement = nullptr;
            // A separator (line end, ":", comment, label) only ends what came
            // before it; the dispatcher would answer the same, after printing
            // it for -d -d.
            int result = separator && debug_level <= 1 ? int(RESULT_CONTINUE) : runStatement();
            if (result != RESULT_CONTINUE) {
                // A text line takes one pass per character and a waiting
                // command runs again: the next pass at the same place goes
                // on with it.
                if (result & (RESULT_REREAD | RESULT_NO_READ)) input.rerun_statement = statement;
                if (result & RESULT_SKIP_LINE) {
                    script_h.skipLine(1);
                    if (++interp.current_line >= interp.current_label_info.num_of_lines) break;
                }
                if (result & RESULT_REREAD) script_h.setCurrent(statement);
            }
            if (!(result & RESULT_NO_READ)) {
                if (script_h.readStrBuf(interp.string_buffer_offset) == '\n') {
                    waits.skip_to_wait = false;
                    interp.string_buffer_offset = 0;
                    if (++interp.current_line >= interp.current_label_info.num_of_lines) break;
                }
                readToken();
            }
            if (result & RESULT_WAIT) return;
        }

        // Labels have no end marker: go on with the next one in the file.
        ScriptHandler::LabelInfo next = script_h.lookupLabelNext(interp.current_label_info.name);
        if (!next.start_address) {
            std::fprintf(stderr, " ***** End *****\n");
            endCommand("end");
        }
        // Counted as a jump to the label counts it: the label's own line is
        // line 0, its first statement usually line 1.
        interp.current_label_info = next;
        interp.current_line = script_h.getLineByAddress(next.start_address, false);
        script_h.setCurrent(next.start_address);
        readToken();
    }
}

int TavrelLabel::runStatementInFull()
{
    try {
        if (debug_level <= 1 && !script_h.isText())
            if (const CommandCache::Command* command = lookUpCommand()) return runCachedCommand(*command);
        int result = ScriptParser::parseLine();
        return result == RESULT_NO_MATCH ? parseLine() : result;
    } catch (const std::bad_alloc&) {
        outOfMemory();
    } catch (const std::length_error&) {
        outOfMemory();
    }
}

void TavrelLabel::outOfMemory() { errorAndExit("out of memory"); }

// The table row of the command word just read, noted on the word's reading
// so that the next run of the statement finds it at once; null for what
// the full dispatch must look at (user subroutines are checked on each run).
const CommandCache::Command* TavrelLabel::lookUpCommand()
{
    const CBString& token = script_h.token();
    if (token.empty() || !isCommandWordStart(token[0])) return nullptr;
    std::string_view word(token);
    if (word[0] == '_') word.remove_prefix(1);

    // The order of the full dispatch: the base table, voice words, then the
    // engine table.
    const CBString key(word);
    const CommandCache::Command* command = nullptr;
    const func_lut_t& base = ScriptParser::commandTable();
    const sfunc_lut_t& engine = commandTable();
    if (auto base_row = base.find(key); base_row != base.end()) {
        command = &interp.commands.remember(base_row->first, base_row->second);
    } else if (!::sound::voiceFileName(key).empty()) {
        return nullptr;
    } else if (auto engine_row = engine.find(key); engine_row != engine.end()) {
        command = &interp.commands.remember(engine_row->first, baseRow(engine_row->second));
    } else {
        return nullptr;
    }
    script_h.setWordNote(command);
    return command;
}

int TavrelLabel::parseLine()
{
    CBString word = script_h.token();
    if (!word.empty() && word[0] == '_') word.erase(0, 1);

    if (script_h.isText()) {
        if (interp.current_mode == DEFINE_MODE) errorAndExit("text cannot be displayed in define section.");
        return textLine();
    }
    if (word.empty() || word[0] == '\n') return RESULT_CONTINUE;

    // "v" or "dv" followed by a digit: a voice file named by the word.
    if (!::sound::voiceFileName(word).empty()) return voiceCommand(word);

    const sfunc_lut_t& table = commandTable();
    auto entry = table.find(word);
    if (entry == table.end()) {
        errorAndCont("unknown command [" + word + "]");
        script_h.skipToken();
        return RESULT_CONTINUE;
    }
    return runCommand(word, baseRow(entry->second));
}

void TavrelLabel::resetLocalVariables()
{
    int border = script_h.globalVariableBorder();
    for (int i = 0; i < border && i < VARIABLE_RANGE; ++i) {
        script_h.setNumVariable(i, 0);
        script_h.getVariableData(i).str.clear();
    }
}

void TavrelLabel::resetSubroutineState()
{
    resetLocalVariables();
    interp.nest_infos.clear();
    interp.break_flag = false;
    ClearLigatures();
    DefaultLigatures(DEFAULT_LIGATURE_GROUPS);
    resetPictureLayers();
}

// The engine's part of definereset: each component back to a fresh game's
// state, then the sub-reset that `reset` also runs, then the text display.
void TavrelLabel::reset()
{
    compositor.reset();
    screen_capture.reset();
    layers.resetWindow(screen_width, screen_height);
    input.reset();
    system_call.reset();
    disableGetButtonFlag();
    buttons.clearSelection();
    resetWaitState();
    resetSubroutineState();
    resetTextDisplay();
    resetSound();
    loadGlobalData();
}

int TavrelLabel::defineresetCommand(const CBString&)
{
    script_h.reset();
    ScriptParser::reset();
    reset();
    setCurrentLabel("define");
    return RESULT_CONTINUE;
}

int TavrelLabel::gameCommand(const CBString&)
{
    interp.current_mode = NORMAL_MODE;
    // The text log viewer's page buttons the definition section left unset.
    const char* const lookback_defaults[] = {"uoncur.bmp", "uoffcur.bmp", "doncur.bmp", "doffcur.bmp"};
    for (int i = 0; i < 4; ++i)
        if (system_call.lookback_images[size_t(i)].image_name.empty()) loadLookbackImage(i, lookback_defaults[i]);
    allocateTextBuffer();
    clearCurrentTextBuffer();
    resetLocalVariables();
    setCurrentLabel("start");
    saveSaveFile(-1);
    return RESULT_CONTINUE;
}

int TavrelLabel::resetCommand(const CBString&)
{
    resetSubroutineState();
    interp.string_buffer_offset = 0;
    setCurrentLabel("start");
    saveSaveFile(-1);
    return RESULT_CONTINUE;
}

int TavrelLabel::endCommand(const CBString&)
{
    quit();
    exitProgram(0);
}

void TavrelLabel::quit()
{
    if (options.autoplay_flag) {
        std::printf("autoplay: %ld statements executed, %ld waits answered, %d warnings printed, %ld choices made\n",
                    input.autoplay_statements, input.autoplay_waits, script_h.warning_count,
                    autoplay_choices.choices_made);
        std::fflush(stdout);
    }
    saveAll();
    stopFadeOut();
    if (sound.mixer) sound.mixer->stopMusic();
}
