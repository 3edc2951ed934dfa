// The execution loop and the commands that switch the interpreter between
// the definition section and the game, restart it or end it.

#include "common/ProgramExit.h"
#include "engine/TavrelLabel.h"
#include "text/Ligatures.h"

#include <cstdio>
#include <cstring>

namespace {

// Repeating one statement this often at one position is taken for a hang.
constexpr int INFINITE_LOOP_REPEATS = 31;

CBString traceToken(const CBString& token)
{
    CBString cut = token.substr(0, 32);
    size_t end = cut.find_first_of(" \n");
    return end == CBString::npos ? cut : cut.substr(0, end);
}

}  // namespace

void TavrelLabel::traceStatement(int& repeat_count, const char*& last_address, int& last_offset)
{
    if (script_h.getCurrent() == last_address && string_buffer_offset == last_offset) {
        if (repeat_count++ == INFINITE_LOOP_REPEATS) errorAndExit("Likely infinite loop detected.");
    } else {
        last_address = script_h.getCurrent();
        last_offset = string_buffer_offset;
        repeat_count = 0;
    }
    std::printf("*****  executeLabel %s:%d/%d:%d:%d [%s] *****\n", current_label_info.name.c_str(), current_line,
                current_label_info.num_of_lines, string_buffer_offset, display_mode,
                traceToken(script_h.string_buffer).c_str());
    std::fflush(stdout);
}

void TavrelLabel::executeLabel()
{
    int repeat_count = 0;
    const char* last_address = nullptr;
    int last_offset = -1;
    for (;;) {
        while (current_line < current_label_info.num_of_lines) {
            if (debug_level >= 1) traceStatement(repeat_count, last_address, last_offset);
            const CBString& token = script_h.string_buffer;
            // Past the last byte nothing can advance the line count.
            if (token.empty() && *script_h.getNext() == '\0' && !script_h.isText()) break;

            if (!token.empty() && token[0] == '~') {
                last_tilde_address = script_h.getNext();
                readToken();
                continue;
            }
            if (break_flag && token != "next") {
                char c = script_h.readStrBuf(string_buffer_offset);
                if (c == '\n') ++current_line;
                if (c != ':' && c != ';' && c != '\n') script_h.skipToken();
                readToken();
                continue;
            }
            if (kidokuskip_flag && kidokumode_flag && skip_mode && !script_h.isKidoku()) skip_mode = false;

            const char* statement = script_h.getCurrent();
            // Commands and text lines, each once however often it waits.
            char head = token.empty() ? '\0' : token[0];
            bool separator = !script_h.isText() && (head == '\0' || std::strchr(";*:\n", head));
            if (!separator && statement != rerun_statement) ++autoplay_statements;
            rerun_statement = nullptr;
            int result = ScriptParser::parseLine();
            if (result == RESULT_NO_MATCH) result = parseLine();
            if (result & RESULT_REREAD) rerun_statement = statement;

            if (result & RESULT_SKIP_LINE) {
                script_h.skipLine(1);
                if (++current_line >= current_label_info.num_of_lines) break;
            }
            if (result & RESULT_REREAD) script_h.setCurrent(statement);
            if (!(result & RESULT_NO_READ)) {
                if (script_h.readStrBuf(string_buffer_offset) == '\n') {
                    skip_to_wait = false;
                    string_buffer_offset = 0;
                    if (++current_line >= current_label_info.num_of_lines) break;
                }
                readToken();
            }
            if (result & RESULT_WAIT) return;
        }

        // Labels have no end marker: go on with the next one in the file.
        ScriptHandler::LabelInfo next = script_h.lookupLabelNext(current_label_info.name);
        if (!next.start_address) {
            std::fprintf(stderr, " ***** End *****\n");
            endCommand("end");
        }
        // Counted as a jump to the label counts it: the label's own line is
        // line 0, its first statement usually line 1.
        current_label_info = next;
        current_line = script_h.getLineByAddress(next.start_address, false);
        script_h.setCurrent(next.start_address);
        readToken();
    }
}

int TavrelLabel::parseLine()
{
    CBString word = script_h.string_buffer;
    if (!word.empty() && word[0] == '_') word.erase(0, 1);

    if (script_h.isText()) {
        if (current_mode == DEFINE_MODE) errorAndExit("text cannot be displayed in define section.");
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
    if (word.size() != script_h.string_buffer.size() && debug_level >= 1) {
        std::printf("** executing builtin command '%s' **\n", word.c_str());
        std::fflush(stdout);
    }
    return (this->*(entry->second))(word);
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
    nest_infos.clear();
    break_flag = false;
    ClearLigatures();
    DefaultLigatures(DEFAULT_LIGATURE_GROUPS);
    resetPictureLayers();
}

void TavrelLabel::reset()
{
    skip_mode = false;
    skip_to_wait = false;
    display_mode = 0;
    text_refresh_mode = REFRESH_BASE | REFRESH_WINDOW | REFRESH_TEXT;
    for (AnimationInfo& cursor : cursor_info) cursor.reset();
    window_is_color = true;
    window_color = Rgb{0x99, 0x99, 0x99};
    current_font_is_sentence = true;
    text_pen_x = text_pen_y = 0;
    trap_mode = 0;
    trap_label.clear();
    disableGetButtonFlag();
    current_button = shortcut_button = 0;
    system_call_mode = 0;
    in_system_call = false;
    edit_state = 0;
    sentence_font_info.reset();
    sentence_font_info.pos = Rect{0, 0, screen_width, screen_height};
    resetWaitState();
    resetSubroutineState();
    resetTextDisplay();
    resetSound();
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
    current_mode = NORMAL_MODE;
    allocateTextBuffer();
    clearCurrentTextBuffer();
    resetLocalVariables();
    setCurrentLabel("start");
    return RESULT_CONTINUE;
}

int TavrelLabel::resetCommand(const CBString&)
{
    resetSubroutineState();
    string_buffer_offset = 0;
    setCurrentLabel("start");
    return RESULT_CONTINUE;
}

int TavrelLabel::endCommand(const CBString&)
{
    quit();
    exitProgram(0);
}

void TavrelLabel::quit()
{
    if (autoplay_flag) {
        std::printf("autoplay: %ld statements executed, %ld waits answered, %d warnings printed\n",
                    autoplay_statements, autoplay_waits, script_h.warning_count);
        std::fflush(stdout);
    }
    if (filelog_flag) script_h.file_log.write(script_h);
    if (labellog_flag) script_h.label_log.write(script_h);
    if (kidokuskip_flag) script_h.saveKidokuData();
    stopFadeOut();
    if (sound.mixer) sound.mixer->stopMusic();
}
