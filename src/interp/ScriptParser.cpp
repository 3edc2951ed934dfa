#include "interp/ScriptParser.h"

#include "archive/DirectReader.h"
#include "common/ProgramExit.h"
#include "script/ScriptEncoding.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// System calls that `rmenu` and `systemcall` name. 8 (the yes/no dialog)
// has no name: only the system menu itself uses it.
const std::map<CBString, int>& systemCallNames()
{
    static const std::map<CBString, int> names = {
        {"skip", 1}, {"reset", 2},   {"save", 3},     {"load", 4}, {"lookback", 5},
        {"windowerase", 6}, {"rmenu", 7}, {"automode", 9}, {"end", 10},
    };
    return names;
}

}  // namespace

ScriptParser::ScriptParser() { init_rnd(); }

int ScriptParser::open(const CBString& script_name)
{
    script_h.cBR = std::make_unique<DirectReader>(&archive_path, script_h.keyTable());
    script_h.cBR->open();
    script_h.game_identifier = options.game_identifier_option;
    if (script_h.readScript(&archive_path, script_name) != 0) return -1;
    return 0;
}

void ScriptParser::createKeyTable(const CBString& exe_name)
{
    FILE* file = nullptr;
    for (int i = 0; i < archive_path.get_num_paths() && !file; ++i)
        file = script_h.fileopen(archive_path.get_path(i), exe_name, "rb");
    if (!file) {
        std::fprintf(stderr, "createKeyTable: can't open EXE file %s\n", exe_name.c_str());
        return;
    }
    std::vector<unsigned char> bytes;
    unsigned char block[4096];
    size_t read;
    while ((read = std::fread(block, 1, sizeof block, file)) > 0) bytes.insert(bytes.end(), block, block + read);
    std::fclose(file);

    std::array<unsigned char, 256> table{};
    if (!deriveKeyTable(bytes, table)) errorAndExit("createKeyTable: can't find a key table.");
    script_h.setKeyTable(table.data());
}

void ScriptParser::printError(const CBString& message, const CBString& detail) const
{
    int line = script_h.current_script ? script_h.getLineByAddress(script_h.current_script, true) : 0;
    std::fprintf(stderr, "Error at line %d: %s", line, message.c_str());
    if (!detail.empty()) std::fprintf(stderr, "; %s", detail.c_str());
    std::fprintf(stderr, "\n(*%s line %d)\n", interp.current_label_info.name.c_str(), interp.current_line);
}

void ScriptParser::errorAndExit(const CBString& message, const CBString& detail) const
{
    printError(message, detail);
    exitProgram(-1);
}

void ScriptParser::errorAndCont(const CBString& message, const CBString& detail) const
{
    ++script_h.warning_count;
    printError(message, detail);
}

CBString defineOnlyRefusal(const CBString& word, CommandPlace place, const char* refusal)
{
    if (refusal) return refusal;
    // The word as the message and the reason as its detail.
    if (place == DEFINE_ONLY_DETAIL) return word + "; not in the define section";
    return word + ": not in the define section";
}

void ScriptParser::refuseOutsideDefine(const CBString& word, CommandPlace place, const char* refusal) const
{
    if (place == ANYWHERE || interp.current_mode == DEFINE_MODE) return;
    errorAndExit(defineOnlyRefusal(word, place, refusal));
}

void ScriptParser::textTokenRead()
{
    interp.string_buffer_offset = 0;
    if (settings.line_page_mode == 0) return;
    // Line-page mode turns every text line into a page (or click) wait.
    const char wait = settings.line_page_mode == 1 ? '\\' : '@';
    CBString& token = script_h.editableToken();
    if (!token.empty() && token.back() == '\n')
        token.insert(token.size() - 1, 1, wait);
    else
        token += wait;
}

int ScriptParser::parseLine()
{
    const CBString& token = script_h.token();
    if (debug_level > 1) {
        std::printf("ScriptParser::Parseline %s\n", token.c_str());
        std::fflush(stdout);
    }
    if (script_h.isText()) return RESULT_NO_MATCH;
    if (token.empty()) return RESULT_CONTINUE;
    char first = token[0];
    if (first == ';' || first == '*' || first == ':' || first == '\n') return RESULT_CONTINUE;

    bool builtin_forced = first == '_';
    CBString word = builtin_forced ? token.substr(1) : token;
    if (!builtin_forced && interp.user_subroutines.count(word)) {
        gosubReal(word, script_h.getNext());
        return RESULT_CONTINUE;
    }
    const func_lut_t& table = commandTable();
    auto entry = table.find(word);
    if (entry == table.end()) return RESULT_NO_MATCH;
    return runCommand(word, entry->second);
}

void ScriptParser::noteForcedBuiltin(const CBString& word) const
{
    std::printf("** executing builtin command '%s' **\n", word.c_str());
    std::fflush(stdout);
}

void ScriptParser::setCurrentLabel(const CBString& label) { enterLabel(script_h.lookupLabel(label)); }

void ScriptParser::enterLabel(const ScriptHandler::LabelInfo& label)
{
    // Every record comes whole from the store, where each label has its own
    // "*": a loop within its label keeps the record it has.
    if (!label.label_header || interp.current_label_info.label_header != label.label_header)
        interp.current_label_info = label;
    // The label-relative line of its own first statement: the line ends
    // between its "*" and that statement (1, or 0 for "*label :command"),
    // counted once while jumps go to the same label.
    LabelStartLine& start = interp.label_start_line;
    if (start.header != label.label_header || start.address != label.start_address) {
        start = {label.label_header, label.start_address,
                 static_cast<int>(std::count(label.label_header, label.start_address, '\n'))};
    }
    interp.current_line = start.line;
    script_h.setCurrent(label.start_address);
}

void ScriptParser::positionAt(const char* address)
{
    script_h.setCurrent(address);
    interp.current_label_info = script_h.getLabelByAddress(address);
    interp.current_line = script_h.getLineByAddress(address, false);
}

int ScriptParser::getSystemCallNo(const CBString& name) const
{
    auto found = systemCallNames().find(name);
    if (found != systemCallNames().end()) return found->second;
    std::printf("Unsupported system call %s\n", name.c_str());
    return -1;
}

void ScriptParser::gosubReal(const CBString& label, const char* return_address)
{
    NestInfo call(script_h);
    call.nest_mode = NestInfo::LABEL;
    call.return_address = return_address;
    pushNest(call);
    setCurrentLabel(label);
}

void ScriptParser::pushNest(const NestInfo& entry)
{
    const size_t limit = script_h.limits.call_depth;
    if (interp.nest_infos.size() >= limit)
        errorAndExit(formatString("call stack passes the limit of %zu nested calls and for loops", limit));
    interp.nest_infos.push_back(entry);
}

void ScriptParser::gosubDoTextgosub()
{
    int wait_size = script_text::charSize(script_h.token().c_str() + interp.string_buffer_offset);
    char after = script_h.readStrBuf(interp.string_buffer_offset + (wait_size > 0 ? wait_size : 1));
    if (after == '\n' || after == '\0') {
        gosubReal(interp.textgosub_label, script_h.getNext());
        return;
    }
    callTextSubroutine(interp.textgosub_label);
}

void ScriptParser::gosubDoPretextgosub() { callTextSubroutine(interp.pretextgosub_label); }

// A call in the middle of a text line: its return re-reads the text token
// and the display resumes at the saved offset.
void ScriptParser::callTextSubroutine(const CBString& label)
{
    NestInfo call(script_h);
    call.nest_mode = NestInfo::TEXT_SUBROUTINE;
    call.return_address = script_h.getCurrent();
    call.to = interp.string_buffer_offset;
    pushNest(call);
    setCurrentLabel(label);
}

// definereset's part of the interpreter: the state (back in the definition
// section), the settings, the effects, then the label log reloaded.
void ScriptParser::reset()
{
    interp.reset();
    settings.reset();
    effects.reset();
    script_h.label_log.read(script_h);
}
