// Assignment, integer arithmetic, trigonometry, random numbers, date and
// time. Script integers are signed 32-bit and wrap around; every sum,
// product and quotient is formed in 64 bits and then wrapped, so no script
// can reach undefined behaviour.

#include "interp/ScriptParser.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>

namespace {

int32_t wrap32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }

// The count in "mov3" .. "mov10"; 1 for "mov".
int movCount(const CBString& word)
{
    if (word.size() <= 3) return 1;
    return std::atoi(word.c_str() + 3);
}

bool isNumberedMov(const CBString& word) { return word.size() > 3 && word[3] >= '0' && word[3] <= '9'; }

// A trigonometric result in thousandths, truncated toward zero. tan near
// 90 degrees is far beyond any script integer: it saturates instead of
// overflowing the conversion.
int thousandths(double value)
{
    double scaled = std::trunc(value * 1000.0);
    if (std::isnan(scaled)) return 0;
    if (scaled >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (scaled <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int>(scaled);
}

double radians(int degrees) { return degrees * M_PI / 180.0; }

constexpr int32_t RND_MODULUS = 2147483647;

// One step of the minimal standard generator by Schrage's method: no
// intermediate leaves 32 bits.
int32_t rndStep(int32_t seed)
{
    int32_t next = 48271 * (seed % 44488) - 3399 * (seed / 44488);
    if (next <= 0) next += RND_MODULUS;
    return next;
}

std::tm localNow()
{
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    return parts;
}

// The expression readIntExpr returns for the integer argument that readInt
// has just read (as `value`).
Expression integerJustRead(ScriptHandler& script, int value)
{
    const VariableInfo& variable = script.currentVariable();
    if (variable.type == VAR_INT) return Expression(script, Expression::ET_INT, variable.var_no, {});
    if (variable.type == VAR_ARRAY)
        return Expression(script, Expression::ET_INT_ARRAY, variable.var_no, variable.array_indices);
    return Expression(script, Expression::ET_INT, value);
}

}  // namespace

int32_t ScriptParser::rnd_seed = 1;

void ScriptParser::init_rnd()
{
    int32_t seed = static_cast<int32_t>(static_cast<int64_t>(std::time(nullptr)) % RND_MODULUS);
    for (int i = 0; i < 3; ++i) seed = rndStep(seed);
    rnd_seed = seed;
}

int ScriptParser::get_rnd(int low, int high)
{
    rnd_seed = rndStep(rnd_seed);
    double span = static_cast<double>(high) - static_cast<double>(low) + 1.0;
    double offset = std::trunc(rnd_seed / static_cast<double>(RND_MODULUS) * span);
    return wrap32(static_cast<int64_t>(low) + static_cast<int64_t>(offset));
}

int ScriptParser::movCommand(const CBString& word)
{
    Expression destination = script_h.readExpr();
    const bool row = word == "movl" || word == "movz";
    int count = row ? destination.dim() : movCount(word);

    if (row) {
        // "?0[1]" of a two-dimensional array arrives with the missing index
        // already filled in as 0; the row is the one the script wrote.
        const char* p = script_h.getCurrent();
        int array_no = 0;
        std::vector<int> written;
        script_h.parseArray(&p, array_no, written);
        destination = Expression(script_h, Expression::ET_INT_ARRAY, array_no, written);
        count = destination.dim();
    }

    if (!script_h.isUtf8File() && destination.type() == Expression::ET_INT_ARRAY && isNumberedMov(word))
        errorAndCont("Quelna does not permit `" + word + " " + destination.debug_string() +
                     ", ...': for portability, use `movl' or a series of `mov' calls instead.");

    if (destination.is_textual()) {
        if (count != 1) errorAndExit(word + " is not valid with string variables (use mov)");
        destination.mutate(script_h.readStrValue());
        return RESULT_CONTINUE;
    }

    for (int i = 0; i < count; ++i) {
        int value = 0;
        if (script_h.hasMoreArgs()) value = script_h.readIntValue();
        else if (word != "movz") errorAndExit("Not enough arguments to " + word);
        destination.mutate(value, i, row);
    }
    if (script_h.hasMoreArgs()) {
        errorAndCont("Too many arguments to " + word);
        skipRemainingArguments();
    }
    return RESULT_CONTINUE;
}

int ScriptParser::addCommand(const CBString&)
{
    // readExpr's integer branch taken by hand: a plain variable (the usual
    // counter) is added to without building its expression.
    const bool integer = script_h.integerArgumentNext();
    const int read = integer ? script_h.readInt() : 0;
    if (integer && script_h.currentVariable().type == VAR_INT) {
        const int no = script_h.currentVariable().var_no;
        const int current = script_h.getVariableData(no).num;
        const int value = script_h.readIntValue();
        script_h.setNumVariable(no, wrap32(static_cast<int64_t>(current) + value));
        return RESULT_CONTINUE;
    }
    Expression destination = integer ? integerJustRead(script_h, read) : script_h.readExpr();
    if (!script_h.isUtf8File() && destination.type() == Expression::ET_INT_ARRAY)
        errorAndCont("Quelna does not permit `add ?array, val': for portability, use `mov ?array,?array + val' "
                     "instead.");
    if (destination.is_textual()) {
        destination.append(script_h.readStrValue());
        return RESULT_CONTINUE;
    }
    int current = destination.as_int();
    int value = script_h.readIntValue();
    destination.mutate(wrap32(static_cast<int64_t>(current) + value));
    return RESULT_CONTINUE;
}

int ScriptParser::subCommand(const CBString&)
{
    Expression destination = script_h.readIntExpr();
    int value = script_h.readIntValue();
    destination.mutate(wrap32(static_cast<int64_t>(destination.as_int()) - value));
    return RESULT_CONTINUE;
}

int ScriptParser::mulCommand(const CBString&)
{
    Expression destination = script_h.readIntExpr();
    int value = script_h.readIntValue();
    destination.mutate(wrap32(static_cast<int64_t>(destination.as_int()) * value));
    return RESULT_CONTINUE;
}

// The quotient truncates toward zero and the remainder takes the sign of
// the dividend. A zero divisor, or the most negative integer divided by -1
// (whose quotient does not fit), stops the script with a message instead
// of a hardware fault.
void ScriptParser::checkDivision(const CBString& word, int dividend, int divisor) const
{
    if (divisor == 0) errorAndExit(word + ": division by zero");
    if (dividend == std::numeric_limits<int32_t>::min() && divisor == -1)
        errorAndExit(word + ": -2147483648 divided by -1 does not fit in an integer");
}

int ScriptParser::divCommand(const CBString& word)
{
    Expression destination = script_h.readIntExpr();
    int value = script_h.readIntValue();
    int dividend = destination.as_int();
    checkDivision(word, dividend, value);
    destination.mutate(dividend / value);
    return RESULT_CONTINUE;
}

int ScriptParser::modCommand(const CBString& word)
{
    Expression destination = script_h.readIntExpr();
    int value = script_h.readIntValue();
    int dividend = destination.as_int();
    checkDivision(word, dividend, value);
    destination.mutate(dividend % value);
    return RESULT_CONTINUE;
}

int ScriptParser::incCommand(const CBString&)
{
    Expression destination = script_h.readIntExpr();
    destination.mutate(wrap32(static_cast<int64_t>(destination.as_int()) + 1));
    return RESULT_CONTINUE;
}

int ScriptParser::decCommand(const CBString&)
{
    Expression destination = script_h.readIntExpr();
    destination.mutate(wrap32(static_cast<int64_t>(destination.as_int()) - 1));
    return RESULT_CONTINUE;
}

int ScriptParser::sinCommand(const CBString&)
{
    Expression destination = script_h.readIntExpr();
    destination.mutate(thousandths(std::sin(radians(script_h.readIntValue()))));
    return RESULT_CONTINUE;
}

int ScriptParser::cosCommand(const CBString&)
{
    Expression destination = script_h.readIntExpr();
    destination.mutate(thousandths(std::cos(radians(script_h.readIntValue()))));
    return RESULT_CONTINUE;
}

int ScriptParser::tanCommand(const CBString&)
{
    Expression destination = script_h.readIntExpr();
    destination.mutate(thousandths(std::tan(radians(script_h.readIntValue()))));
    return RESULT_CONTINUE;
}

// rnd n gives 0 .. n - 1, rnd2 low, high gives low .. high.
int ScriptParser::rndCommand(const CBString& word)
{
    Expression destination = script_h.readIntExpr();
    int low = 0;
    int high = 0;
    if (word == "rnd2") {
        low = script_h.readIntValue();
        high = script_h.readIntValue();
    } else {
        high = wrap32(static_cast<int64_t>(script_h.readIntValue()) - 1);
    }
    destination.mutate(get_rnd(low, high));
    return RESULT_CONTINUE;
}

int ScriptParser::dateCommand(const CBString&)
{
    std::tm now = localNow();
    script_h.readIntExpr().mutate((now.tm_year + 1900) % 100);
    script_h.readIntExpr().mutate(now.tm_mon + 1);
    script_h.readIntExpr().mutate(now.tm_mday);
    return RESULT_CONTINUE;
}

int ScriptParser::timeCommand(const CBString&)
{
    std::tm now = localNow();
    script_h.readIntExpr().mutate(now.tm_hour);
    script_h.readIntExpr().mutate(now.tm_min);
    script_h.readIntExpr().mutate(now.tm_sec);
    return RESULT_CONTINUE;
}

int ScriptParser::dimCommand(const CBString&)
{
    script_h.declareDim();
    return RESULT_CONTINUE;
}
