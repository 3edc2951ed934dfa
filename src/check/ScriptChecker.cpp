// The script checker: one walk over the script, the definition section's
// aliases and archives, then each statement against the command tables,
// its labels and its files, and last the flow between labels.

#include "check/ScriptChecker.h"

#include "archive/GameFiles.h"
#include "check/Arguments.h"
#include "check/FlowCheck.h"
#include "common/ProgramExit.h"
#include "graphics/ImageTag.h"
#include "interp/ScriptParser.h"
#include "script/ScriptHandler.h"
#include "sound/SoundChannels.h"

#include <algorithm>
#include <map>
#include <set>

namespace check {

namespace {

// Statements after which a label does not run on into the next one.
bool endsLabel(const Statement& statement)
{
    static const std::set<CBString> words = {"goto", "return", "end", "reset", "definereset",
                                             "game", "select", "csel", "jumpf", "jumpb"};
    // A conditional statement ends its label only some of the time, so it counts as falling
    // through. For example, `if %0 == 1 goto *a` lets the label run on.
    return !statement.conditional && words.count(statement.word) > 0;
}

// Subroutines and jumps that are installed rather than taken: they run
// later, from wherever the game is.
bool installsLabel(const CBString& word)
{
    // Targets of these words become subroutine entries and, after `game`, roots the game can run
    // from; they are not jumps out of the current label.
    return word == "textgosub" || word == "pretextgosub" || word == "loadgosub" || word == "trap" ||
           word == "lr_trap";
}

// Definition-section commands that change how the rest of the script is
// read: aliases, and which archives hold the game's files.
bool runsWhileChecking(ScriptParser::CommandHandler handler)
{
    static const ScriptParser::CommandHandler handlers[] = {
        &ScriptParser::numaliasCommand, &ScriptParser::straliasCommand, &ScriptParser::arcCommand,
        &ScriptParser::qpkCommand,      &ScriptParser::qpkdirCommand,   &ScriptParser::soundpressplginCommand,
    };
    // Compares member-function pointers. A null handler, which every engine-only word has, never
    // matches.
    return handler && std::find(std::begin(handlers), std::end(handlers), handler) != std::end(handlers);
}

bool isPlainWord(const CBString& text)
{
    if (text.empty()) return false;
    for (char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

// A decimal integer written as it is ("3", "-2").
bool literalInteger(const CBString& text, int& value)
{
    // At most one leading sign is allowed. A sign alone, or more than nine characters, is refused,
    // which keeps std::stoi within int range. For example, "+12" gives 12, and "1e3" gives false.
    size_t i = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    if (i == text.size() || text.size() > 9) return false;
    for (size_t j = i; j < text.size(); ++j)
        if (text[j] < '0' || text[j] > '9') return false;
    value = std::stoi(text);
    return true;
}

// One check run. Facts gathered while statements are checked (label_index_, installed_, has_game_,
// flow_) are read afterwards by finishFlow and checkFlow, so the order of steps in run() matters.
class Checker {
public:
    Checker(ScriptParser& parser, const CommandCatalog& catalog)
        : parser_(parser), script_(parser.script_h), catalog_(catalog)
    {
        const auto& labels = script_.labels();
        // A repeated label name is overwritten by its later occurrence.
        for (size_t i = 0; i < labels.size(); ++i) label_index_[labels[i].name] = static_cast<int>(i);
    }

    std::vector<Diagnostic> run()
    {
        walk_ = walkScript(script_);
        out_ = walk_.diagnostics;
        flow_.labels.resize(walk_.labels.size());
        if (labelIndex("define") < 0) out_.push_back({1, Diagnostic::ERROR, "label \"define\" is not found"});
        // defsub words are collected before any statement is checked, so a use that comes before
        // its defsub still counts as a call. The definition section runs before the checks, so its
        // aliases and archives are in place when names and files are resolved.
        collectUserSubroutines();
        runDefinitionSection();
        for (size_t i = 0; i < walk_.statements.size(); ++i) checkStatement(static_cast<int>(i));
        finishFlow();
        checkFlow(flow_, walk_, out_);
        // The stable sort keeps the findings of one line in the order they were made; the walk's
        // findings come first.
        std::stable_sort(out_.begin(), out_.end(),
                         [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
        return std::move(out_);
    }

private:
    int labelIndex(const CBString& name) const
    {
        auto found = label_index_.find(name);
        return found == label_index_.end() ? -1 : found->second;
    }

    void report(const Statement& statement, Diagnostic::Severity severity, const CBString& message)
    {
        out_.push_back({statement.line, severity, message});
    }

    // Statements before the first label have label -1 and get no flow; callers then skip the flow
    // updates.
    LabelFlow* flowOf(const Statement& statement)
    {
        return statement.label >= 0 ? &flow_.labels[static_cast<size_t>(statement.label)] : nullptr;
    }

    std::vector<CBString> arguments(const Statement& statement) const
    {
        return splitArguments(statement.args, statement.end);
    }

    // `defsub name` makes "name" a statement that calls the label *name.
    void collectUserSubroutines()
    {
        for (const Statement& statement : walk_.statements) {
            if (statement.word != "defsub") continue;
            const std::vector<CBString> args = arguments(statement);
            // A defsub whose first argument is not a plain word is skipped without a finding.
            if (args.empty() || !isPlainWord(args[0])) continue;
            const CBString name = toLowerAscii(args[0]);
            user_subroutines_.insert(name);
            const int label = labelIndex(name);
            // A found label becomes a subroutine entry, so a `return` reached from it is not
            // reported.
            if (label < 0)
                report(statement, Diagnostic::ERROR, "defsub: label \"" + name + "\" is not found");
            else
                flow_.subroutine_entries.push_back(label);
        }
    }

    // From the first statement of *define up to `game`, in file order.
    void runDefinitionSection()
    {
        const int define = labelIndex("define");
        if (define < 0) return;
        // Puts the interpreter in its definition-section mode before the handlers below are run.
        parser_.interp.current_mode = InterpreterState::DEFINE_MODE;
        auto first = std::find_if(walk_.statements.begin(), walk_.statements.end(),
                                  [define](const Statement& s) { return s.label == define; });
        // Walks in buffer order from the first statement of *define, across any later labels, and
        // stops at the first `game`. If no statement belongs to *define, `first` is the end and
        // nothing runs.
        for (auto statement = first; statement != walk_.statements.end(); ++statement) {
            if (statement->word == "game") break;
            auto info = catalog_.find(statement->word);
            // Only handlers listed in runsWhileChecking are run; every other line of the section
            // is only read.
            if (info == catalog_.end() || !runsWhileChecking(info->second.base_handler)) continue;
            // The parser reads again from the statement head. The qualified call runs
            // ScriptParser's own parseLine, not any override of it.
            script_.setCurrent(statement->head);
            try {
                parser_.readToken();
                parser_.ScriptParser::parseLine();
            } catch (const ProgramExit&) {
                // A ProgramExit from a handler becomes a finding on that line, and the loop goes
                // on with the next statement.
                report(*statement, Diagnostic::ERROR, "the engine stops on this line");
            }
        }
    }

    void checkStatement(int index)
    {
        const Statement& statement = walk_.statements[static_cast<size_t>(index)];
        LabelFlow* flow = flowOf(statement);
        // A defsub word counts as a call to its label, and its arguments are not checked. The
        // exception is a word written with a leading underscore, which the walk marks as
        // builtin_forced.
        if (!statement.builtin_forced && user_subroutines_.count(statement.word)) {
            const int label = labelIndex(statement.word);
            if (flow && label >= 0) flow->calls.push_back(label);
            return;
        }
        auto info = catalog_.find(statement.word);
        if (info == catalog_.end()) {
            // A word not in the catalog may still stand for a voice file; in that case the file is
            // checked instead of reporting an unknown command.
            const CBString voice = sound::voiceFileName(statement.word);
            if (!voice.empty())
                checkFile(statement, ArgumentKind::SOUND, voice);
            else
                report(statement, Diagnostic::ERROR, "unknown command [" + statement.word + "]");
            return;
        }
        // Define-only statements are only recorded here. checkFlow reports them only when their
        // label is reachable after `game`.
        if (flow && info->second.define_only) flow->define_only.push_back({index, info->second.refusal});
        checkArguments(statement, flow);
        checkControl(index, statement, flow);
    }

    void checkArguments(const Statement& statement, LabelFlow* flow)
    {
        const std::vector<ArgumentRule>& rules = argumentRules(statement.word);
        if (rules.empty()) return;
        const std::vector<CBString> args = arguments(statement);
        for (size_t i = 0; i < args.size(); ++i) {
            for (const ArgumentRule& rule : rules) {
                // Each rule that covers index i checks that argument, so bg checks index 0 as a
                // picture and index 3 as a mask.
                if (!rule.covers(static_cast<int>(i))) continue;
                if (rule.kind == ArgumentKind::JUMP || rule.kind == ArgumentKind::CALL)
                    checkLabelArgument(statement, rule.kind, args[i], flow);
                else
                    checkFileArgument(statement, rule.kind, args[i]);
            }
        }
    }

    void checkLabelArgument(const Statement& statement, ArgumentKind kind, const CBString& argument, LabelFlow* flow)
    {
        CBString name;
        if (!literalLabel(argument, script_, name)) {
            // A bareword is a setting ("trap off"); anything else computes
            // the label when the game runs.
            if (argument.empty() || isPlainWord(argument)) return;
            // A computed call, or a computed installed label, means any label may be a subroutine,
            // which turns off the `return` check. A computed jump marks only its own label.
            if (kind == ArgumentKind::CALL || installsLabel(statement.word)) flow_.computed_call = true;
            if (flow) flow->computed_jump = true;
            return;
        }
        const int label = labelIndex(name);
        if (label < 0) {
            report(statement, Diagnostic::ERROR, statement.word + ": label \"" + name + "\" is not found");
            return;
        }
        // An installed label is recorded even for a statement before any label, because it does
        // not depend on the current label's flow.
        if (installsLabel(statement.word)) {
            installed_.push_back(label);
            flow_.subroutine_entries.push_back(label);
            return;
        }
        // A call target becomes a subroutine entry even when the statement has no flow.
        if (kind == ArgumentKind::CALL) flow_.subroutine_entries.push_back(label);
        if (!flow) return;
        if (kind == ArgumentKind::CALL)
            flow->calls.push_back(label);
        else if (statement.word == "return")
            flow->return_jumps.push_back(label);
        else
            flow->jumps.push_back(label);
    }

    void checkFileArgument(const Statement& statement, ArgumentKind kind, const CBString& argument)
    {
        CBString name;
        if (!literalString(argument, script_, name) || name.empty()) return;
        // A sound name starting with `*` is a CD track, not a file.
        if (kind == ArgumentKind::SOUND && name[0] == '*') return;  // a CD track
        if (kind == ArgumentKind::PICTURE) {
            // Colours and the words that stand for none.
            const CBString lower = toLowerAscii(name);
            if (lower == "white" || lower == "black" || lower == "clear" || name[0] == '#') return;
            AnimationInfo anim;
            anim.image_name = name;
            // The tag parser splits the name into a file name and a mask name. A name that fails
            // to parse, or one drawn as text (TRANS_STRING), names no file, and a file name
            // starting with `>` is skipped.
            if (!parseTaggedString(anim, ImageTagContext{}).ok()) return;
            if (anim.trans_mode == AnimationInfo::TRANS_STRING) return;
            if (!anim.file_name.empty() && anim.file_name[0] != '>') checkFile(statement, kind, anim.file_name);
            if (anim.trans_mode == AnimationInfo::TRANS_MASK && !anim.mask_file_name.empty())
                checkFile(statement, kind, anim.mask_file_name);
            return;
        }
        checkFile(statement, kind, name);
    }

    void checkFile(const Statement& statement, ArgumentKind kind, const CBString& name)
    {
        // Results are cached per name, so each distinct name is looked up once per run in the game
        // folder and the archives set up by the definition section.
        auto known = file_found_.find(name);
        if (known == file_found_.end())
            known = file_found_.emplace(name, GameFiles(&parser_.archive_path, script_.cBR.get()).exists(name)).first;
        if (known->second) return;
        const char* what = kind == ArgumentKind::PICTURE ? "picture" : kind == ArgumentKind::SOUND ? "sound" : "movie";
        report(statement, Diagnostic::ERROR, CBString(what) + " \"" + name + "\" not found");
    }

    // Words whose effect on the flow is not an argument of theirs.
    void checkControl(int index, const Statement& statement, LabelFlow* flow)
    {
        const CBString& word = statement.word;
        // `game` continues at *start and `csel` at *customsel; a missing label is reported. For
        // `game` only has_game_ is set here, and finishFlow later adds *start as a root rather
        // than as a jump.
        if (word == "game" || word == "csel") {
            const CBString target = word == "game" ? "start" : "customsel";
            const int label = labelIndex(target);
            if (label < 0) report(statement, Diagnostic::ERROR, word + ": label \"" + target + "\" is not found");
            if (word == "game") has_game_ = true;
            else if (flow && label >= 0) flow->jumps.push_back(label);
        }
        if (!flow) return;
        if (word == "return") flow->returns.push_back(index);
        if (word == "jumpb") flow->jumps_to_tilde_back = true;
        if (word == "jumpf") flow->jumps_to_tilde_forward = true;
        // `reset` leads back to *start when that label exists.
        if (word == "reset" && labelIndex("start") >= 0) flow->jumps.push_back(labelIndex("start"));
        if (word == "skip") {
            const std::vector<CBString> args = arguments(statement);
            int lines = 0;
            if (args.empty() || !literalInteger(args[0], lines))
                flow->computed_jump = true;
            else
                flow->jumps.push_back(labelOfLine(statement.line + lines));
        }
    }

    // The label holding one-based buffer line `line` (the first label for
    // lines before it).
    int labelOfLine(int line) const
    {
        const auto& labels = script_.labels();
        auto after = std::upper_bound(labels.begin(), labels.end(), line - 1,
                                      [](int wanted, const ScriptHandler::LabelInfo& l) { return wanted < l.start_line; });
        // A line before every label maps to label 0.
        return after == labels.begin() ? 0 : static_cast<int>(after - labels.begin()) - 1;
    }

    void finishFlow()
    {
        for (size_t label = 0; label < flow_.labels.size(); ++label) {
            const LabelFacts& facts = walk_.labels[label];
            // A label stops falling through only when its last statement ends labels and no
            // display text follows it. A label with no statements (last_statement -1) always falls
            // through.
            if (facts.last_statement >= 0 && !facts.text_after_last &&
                endsLabel(walk_.statements[static_cast<size_t>(facts.last_statement)]))
                flow_.labels[label].falls_through = false;
        }
        // Without `game`, or without *start, there are no roots and the after-`game` check does
        // not run.
        if (!has_game_ || labelIndex("start") < 0) return;
        flow_.game_roots.push_back(labelIndex("start"));
        // Installed labels are roots as well, since once the game runs they can start from
        // anywhere.
        flow_.game_roots.insert(flow_.game_roots.end(), installed_.begin(), installed_.end());
    }

    ScriptParser& parser_;
    ScriptHandler& script_;
    const CommandCatalog& catalog_;
    std::map<CBString, int> label_index_;  // a later label of the same name wins, as for the engine
    ScriptWalk walk_;
    std::vector<Diagnostic> out_;
    Flow flow_;
    std::set<CBString> user_subroutines_;
    std::vector<int> installed_;  // text subroutines and trap labels
    std::map<CBString, bool> file_found_;
    bool has_game_ = false;
};

const char* severityName(Diagnostic::Severity severity)
{
    return severity == Diagnostic::ERROR ? "error" : "warning";
}

}  // namespace

std::vector<Diagnostic> checkScript(ScriptParser& parser, const CommandCatalog& catalog)
{
    return Checker(parser, catalog).run();
}

int printReport(const ScriptHandler& script, const std::vector<Diagnostic>& diagnostics, std::FILE* out)
{
    int errors = 0;
    int warnings = 0;
    for (const Diagnostic& diagnostic : diagnostics) {
        int line = diagnostic.line;
        // fileOfLine turns the buffer line into a file and a line within that file; when no file
        // is found, the path prints as "?".
        const ScriptHandler::ScriptFile* file = script.fileOfLine(diagnostic.line, &line);
        std::fprintf(out, "%s:%d: %s: %s\n", file ? file->path.c_str() : "?", line, severityName(diagnostic.severity),
                     diagnostic.message.c_str());
        ++(diagnostic.severity == Diagnostic::ERROR ? errors : warnings);
    }
    // For example: "check: 1 error, 0 warnings in 2 script files".
    std::fprintf(out, "check: %d error%s, %d warning%s in %zu script file%s\n", errors, errors == 1 ? "" : "s",
                 warnings, warnings == 1 ? "" : "s", script.scriptFiles().size(),
                 script.scriptFiles().size() == 1 ? "" : "s");
    std::fflush(out);
    return errors > 0 ? 1 : 0;
}

}  // namespace check
