// Jumps, subroutines, loops and conditions.

#include "interp/ScriptParser.h"
#include "script/LabelScanner.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace {

// A newline, ":", ";" or the end of the script ends a statement; return uses this to tell a bare
// return from "return *label".
bool atStatementEnd(char c) { return c == '\n' || c == ':' || c == ';' || c == '\0'; }

enum Comparison { LT, GT, EQ, NE, LE, GE };

// The comparison operator at p and the position after it; none at all
// compares for equality, as "=" and "==" do.
const char* readComparison(const char* p, Comparison& op)
{
    op = EQ;
    // Two-character operators are tested before their one-character prefixes, so "<=" is not read
    // as "<" followed by a stray "=". "<>" and "!=" both mean NE.
    if (p[0] == '>' && p[1] == '=') op = GE, p += 2;
    else if (p[0] == '<' && p[1] == '=') op = LE, p += 2;
    else if (p[0] == '=' && p[1] == '=') op = EQ, p += 2;
    else if ((p[0] == '!' && p[1] == '=') || (p[0] == '<' && p[1] == '>')) op = NE, p += 2;
    else if (p[0] == '<') op = LT, p += 1;
    else if (p[0] == '>') op = GT, p += 1;
    else if (p[0] == '=') op = EQ, p += 1;
    // With no operator, p comes back unchanged and op stays EQ.
    return p;
}

// Whether the comparison holds for a three-way result (<0, 0, >0).
bool holds(Comparison op, int comparison)
{
    switch (op) {
    case LT: return comparison < 0;
    case GT: return comparison > 0;
    case LE: return comparison <= 0;
    case GE: return comparison >= 0;
    case NE: return comparison != 0;
    default: return comparison == 0;
    }
}

// Compares without subtracting: a - b could overflow, as INT_MIN - 1 would.
int threeWay(int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

int ScriptParser::gotoCommand(const CBString&)
{
    enterLabel(script_h.readLabelArgument());
    return RESULT_CONTINUE;
}

int ScriptParser::gosubCommand(const CBString&)
{
    // The return address is the position after the label argument, so a bare return continues with
    // the rest of the calling line.
    CBString label = script_h.readStrValue();
    gosubReal(label, script_h.getNext());
    return RESULT_CONTINUE;
}

int ScriptParser::returnCommand(const CBString&)
{
    // A FOR entry on top means the innermost nest is a loop, so there is no call to return from.
    if (interp.nest_infos.empty() || interp.nest_infos.back().nest_mode == NestInfo::FOR)
        errorAndExit("return: not in gosub");
    // A copy, because the entry is popped below.
    NestInfo call = interp.nest_infos.back();
    interp.current_label_info = script_h.getLabelByAddress(call.return_address);
    interp.current_line = script_h.getLineByAddress(call.return_address, false);
    // A text subroutine returns to the saved address and hands the saved display offset to
    // string_buffer_restore.
    if (call.nest_mode == NestInfo::TEXT_SUBROUTINE) {
        script_h.setCurrent(call.return_address);
        interp.string_buffer_restore = call.to;
    } else if (atStatementEnd(*script_h.getNext())) {
        script_h.setCurrent(call.return_address);
    } else {
        interp.nest_infos.pop_back();
        setCurrentLabel(script_h.readStrValue());
        return RESULT_CONTINUE;
    }
    interp.nest_infos.pop_back();
    return RESULT_CONTINUE;
}

int ScriptParser::forCommand(const CBString&)
{
    NestInfo loop(script_h);
    loop.nest_mode = NestInfo::FOR;
    // The loop variable is kept as an expression so that next can write through it.
    loop.loop_var = script_h.readIntExpr();
    if (!script_h.compareString("=")) errorAndExit("for: no =");
    // Passes over the "=" that compareString only checked.
    script_h.setCurrent(script_h.getNext() + 1);
    loop.loop_var.mutate(script_h.readIntValue());
    if (script_h.readBareword() != "to") errorAndExit("for: no `to'");
    loop.to = script_h.readIntValue();
    if (script_h.compareString("step")) {
        script_h.readBareword();
        loop.step = script_h.readIntValue();
    } else {
        loop.step = 1;
    }
    int value = loop.loop_var.as_int();
    // The loop is marked finished at once when the start already lies past the end in the step's
    // direction. For "for %i=5 to 1", step 1 > 0 and 1 < 5, so the flag is set. A step of 0 never
    // sets it.
    interp.break_flag = (loop.step > 0 && loop.to < value) || (loop.step < 0 && value < loop.to);
    // next jumps back here, just after the for statement, to repeat the body.
    loop.return_address = script_h.getNext();
    pushNest(loop);
    return RESULT_CONTINUE;
}

ScriptParser::NestInfo& ScriptParser::topLoop(const char* error)
{
    // Only the innermost nest entry counts: a loop that has a gosub call above it is not found.
    if (interp.nest_infos.empty() || interp.nest_infos.back().nest_mode != NestInfo::FOR) errorAndExit(error);
    return interp.nest_infos.back();
}

int ScriptParser::nextCommand(const CBString&)
{
    NestInfo& loop = topLoop("next: not in for loop\n");
    // When break_flag is set, the variable is not stepped, so "for %i=5 to 1" leaves %i at 5.
    if (!interp.break_flag) loop.loop_var.mutate(loop.loop_var.as_int() + loop.step);
    int value = loop.loop_var.as_int();
    // The end is tested after the step. For "for %i=1 to 3", the body runs with 1, 2 and 3; after
    // the third next, %i is 4 > 3, the loop is popped and %i stays 4. With step 0, only break ends
    // the loop.
    if (interp.break_flag || (loop.step > 0 && value > loop.to) || (loop.step < 0 && value < loop.to)) {
        interp.break_flag = false;
        interp.nest_infos.pop_back();
    } else {
        // positionAt also resets the label and line from the address.
        positionAt(loop.return_address);
    }
    return RESULT_CONTINUE;
}

int ScriptParser::breakCommand(const CBString&)
{
    topLoop("break: not in for loop\n");
    const char* p = script_h.getNext();
    while (*p == ' ' || *p == '\t') ++p;
    // "break *label" pops the loop and jumps at once. A plain break only sets break_flag, which
    // next reads to end the loop without stepping.
    if (*p == '*') {
        interp.nest_infos.pop_back();
        setCurrentLabel(script_h.readStrValue());
    } else {
        interp.break_flag = true;
    }
    return RESULT_CONTINUE;
}

bool ScriptParser::evaluateCondition(bool negate)
{
    bool value;
    // Only "f" or "l" can start a log check; anything else is a comparison.
    const char first = *skipBlanks(script_h.getNext()) | 0x20;
    if (first != 'f' && first != 'l') {
        // What the checks for "fchk" and "lchk" leave behind.
        script_h.next_script = skipBlanks(script_h.next_script);
    } else if (script_h.compareString("fchk")) {
        script_h.readStrExpr();
        value = script_h.file_log.find(script_h.readStrValue(), script_h);
        // negate applies to log checks as it does to comparisons.
        return negate ? !value : value;
    } else if (script_h.compareString("lchk")) {
        script_h.readStrExpr();
        value = script_h.label_log.find(script_h.readStrValue(), script_h);
        return negate ? !value : value;
    }
    if (script_h.integerArgumentNext()) {
        // An integer on the left compares integers: their values are all
        // that is needed, without building the expressions.
        const int a = script_h.readIntValue();
        Comparison op;
        script_h.setCurrent(readComparison(script_h.getNext(), op));
        const int b = script_h.readIntValue();
        // For "%a >= 3" with %a = 5, threeWay gives 1 and GE holds.
        value = holds(op, threeWay(a, b));
    } else {
        Expression left = script_h.readExpr();
        Comparison op;
        script_h.setCurrent(readComparison(script_h.getNext(), op));
        int comparison;
        if (left.is_textual()) {
            Expression right = script_h.readStrExpr();
            // A textual left side makes the right side a string, compared three-way by
            // compareScriptStrings.
            comparison = compareScriptStrings(left.as_string(), right.as_string());
        } else {
            // The left side was a bareword naming a number alias.
            Expression right = script_h.readIntExpr();
            comparison = threeWay(left.as_int(), right.as_int());
        }
        value = holds(op, comparison);
    }
    return negate ? !value : value;
}

int ScriptParser::ifCommand(const CBString& word)
{
    // A view compares the length first: no call for the common "if".
    const bool negate = std::string_view(word) == "notif";
    bool result = true;
    for (;;) {
        // Every condition is evaluated: no short cut.
        bool value = evaluateCondition(negate);
        result = result && value;
        const char* p = script_h.getNext();
        // Any run of "&" joins conditions, so "&" and "&&" are the same; a condition with no "&"
        // after it ends the list.
        if (*p != '&') break;
        while (*p == '&') ++p;
        script_h.setCurrent(p);
    }
    // A false condition skips the rest of the line, so the commands after it do not run.
    return result ? RESULT_CONTINUE : RESULT_SKIP_LINE;
}

int ScriptParser::skipCommand(const CBString&)
{
    // In 64 bits: a count near the int limit must not wrap round to the
    // start of the script. A line past the end is the end, as for any large
    // count; one before the start is the start.
    int64_t line = int64_t(interp.current_label_info.start_line) + interp.current_line;
    line += script_h.readIntValue();
    positionAt(script_h.getAddressByLine(int(std::clamp<int64_t>(line, INT32_MIN, INT32_MAX))));
    return RESULT_CONTINUE;
}

int ScriptParser::jumpfCommand(const CBString&)
{
    const char* p = script_h.getNext();
    while (*p != '~' && *p != '\0') ++p;
    positionAt(*p == '~' ? p + 1 : p);
    return RESULT_CONTINUE;
}

int ScriptParser::jumpbCommand(const CBString&)
{
    // Without a recorded "~" address, jumpb does nothing.
    if (interp.last_tilde_address) positionAt(interp.last_tilde_address);
    return RESULT_CONTINUE;
}

int ScriptParser::tablegotoCommand(const CBString& word)
{
    // tablegoto1 numbers the labels from 1, the others from 0. With %i = 1, "tablegoto %i,*a,*b"
    // goes to *b and "tablegoto1" goes to *a. An index that matches no label reads all the labels
    // and goes on after the statement.
    int i = word == "tablegoto1" ? 1 : 0;
    bool debug = word == "debugtablegoto";
    int index = script_h.readIntValue();
    bool read_any = false;
    while (script_h.hasMoreArgs()) {
        CBString label = script_h.readStrValue();
        read_any = true;
        if (i == index) {
            if (debug) std::fprintf(stderr, "tablegoto %d -> %s\n", index, label.c_str());
            // Reading stops at the match: the jump moves the reader, so the remaining labels need
            // not be consumed.
            setCurrentLabel(label);
            return RESULT_CONTINUE;
        }
        ++i;
    }
    // FAIL is printed only when at least one label was given.
    if (debug && read_any) std::fprintf(stderr, "tablegoto %d -> FAIL\n", index);
    return RESULT_CONTINUE;
}

int ScriptParser::defsubCommand(const CBString&)
{
    // parseLine runs such a word as a gosub to the label of the same name unless it is written
    // with a leading "_"; naming a word twice changes nothing.
    interp.user_subroutines.insert(script_h.readBareword());
    return RESULT_CONTINUE;
}

int ScriptParser::getparamCommand(const CBString&)
{
    if (interp.nest_infos.empty() || interp.nest_infos.back().nest_mode == NestInfo::FOR)
        errorAndExit("getparam: not in a subroutine");
    bool more;
    do {
        // checkPtr tells whether the destination takes the caller's variable number ('i' or 's')
        // rather than its value.
        int by_reference = script_h.checkPtr();
        Expression dest = script_h.readExpr();
        // The caller's arguments are read at the call's return address; afterwards reading resumes
        // here on getparam's own line.
        const char* own_next = script_h.getNext();
        NestInfo& call = interp.nest_infos.back();
        script_h.pushCurrent(call.return_address);
        if (by_reference == 'i') {
            dest.mutate(script_h.readIntExpr().var_no());
        } else if (by_reference == 's') {
            Expression argument = script_h.readStrExpr();
            argument.require(Expression::ET_STRING, true);
            dest.mutate(argument.var_no());
        } else if (dest.is_textual()) {
            dest.mutate(script_h.readStrValue());
        } else {
            dest.mutate(script_h.readIntValue());
        }
        // The loop runs once for each argument the caller still has, reading one destination of
        // its own for each.
        more = script_h.hasMoreArgs();
        // The return address moves past each argument taken, so the next getparam reads the
        // following argument and return resumes after all of them.
        call.return_address = script_h.getNext();
        script_h.popCurrent();
        script_h.setCurrent(own_next);
    } while (more);
    return RESULT_CONTINUE;
}

int ScriptParser::textgosubCommand(const CBString&)
{
    Expression label = script_h.readStrExpr();
    // Only a label is accepted as the subroutine.
    label.require(Expression::ET_LABEL);
    interp.textgosub_label = label.as_string();
    // Besides the label, the store's textgosub handling is switched on.
    script_h.enableTextgosub(true);
    return RESULT_CONTINUE;
}

int ScriptParser::pretextgosubCommand(const CBString&)
{
    Expression label = script_h.readStrExpr();
    label.require(Expression::ET_LABEL);
    interp.pretextgosub_label = label.as_string();
    return RESULT_CONTINUE;
}

int ScriptParser::loadgosubCommand(const CBString&)
{
    Expression label = script_h.readStrExpr();
    label.require(Expression::ET_LABEL);
    interp.loadgosub_label = label.as_string();
    return RESULT_CONTINUE;
}

int ScriptParser::filelogCommand(const CBString&)
{
    settings.filelog_flag = true;
    script_h.file_log.read(script_h);
    return RESULT_CONTINUE;
}

int ScriptParser::kidokuskipCommand(const CBString&)
{
    // kidokuskip also turns kidokumode on.
    settings.kidokuskip_flag = true;
    settings.kidokumode_flag = true;
    script_h.loadKidokuData();
    return RESULT_CONTINUE;
}

int ScriptParser::kidokumodeCommand(const CBString&)
{
    // Only 1 turns the mode on; any other value turns it off.
    settings.kidokumode_flag = script_h.readIntValue() == 1;
    return RESULT_CONTINUE;
}
