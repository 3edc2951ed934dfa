// Reading integers and strings from command arguments.

#include "common/ProgramExit.h"
#include "script/LabelScanner.h"
#include "script/ScriptEncoding.h"
#include "script/ScriptHandler.h"

#include <cstdint>

namespace {

// These are the codes readNextOp stores in *op; OP_NONE means that no further operator follows.
enum Operator { OP_NONE = 0, OP_PLUS = 2, OP_MINUS = 3, OP_MULT = 4, OP_DIV = 5, OP_MOD = 6 };

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool isNameChar(char c) { return isAsciiLetter(c) || isAsciiDigit(c) || c == '_'; }
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
// Gives the value of one hexadecimal digit of either case, or -1 for any other byte, which ends a
// hexadecimal number.
int hexDigit(char c)
{
    if (isAsciiDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Script integers wrap around at 32 bits.
int32_t wrap(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }

// The two precedence classes parseIntExpression knows: multiplicative operators bind tighter than
// additive ones.
bool isAdditive(int op) { return op == OP_PLUS || op == OP_MINUS; }
bool isMultiplicative(int op) { return op == OP_MULT || op == OP_DIV || op == OP_MOD; }

// The type of every integer that is not a variable: literals, aliases and the results of
// arithmetic.
constexpr int VAR_INT_CONST = VAR_INT | VAR_CONST;

// The readers call each other for every "(", "%", "?" and "[" they nest
// into. A script line of a hundred thousand "(" must stop with a script
// error rather than exhaust the stack, so the depth is bounded far beyond
// what any real argument needs.
constexpr int MAX_NESTING = ScriptHandler::MAX_PARSE_NESTING;

// Holds one level of the shared depth counter for as long as it lives, so the count falls back on
// every return; at MAX_NESTING it stops the program before the reader descends further.
class NestingGuard {
public:
    NestingGuard(const ScriptHandler& script, int& depth) : depth_(depth)
    {
        if (depth_ >= MAX_NESTING) script.errorAndExit("expression is nested too deeply");
        ++depth_;
    }
    ~NestingGuard() { --depth_; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

private:
    int& depth_;
};

// The commonest argument, a decimal constant or a variable with a decimal
// number, alone (no operator after it): read without the expression
// readers, with the same value and end as theirs. Anything else (a sign,
// hexadecimal, an alias, an array, "% 1", an operator) is not a lone operand.
struct LoneOperand {
    bool found = false;
    bool variable = false;
    int32_t number = 0;
    const char* end = nullptr;  // past the blanks after it
};

// Decimal digits are read as unsigned 32 bits and cast, as parseInt's decimal branch does, so both
// paths give the same value for an overlong number. Trace "%12 , x": the "%" marks a variable, the
// digits give 12, the blanks are skipped, and "," is no operator, so the result is found with end
// at ",".
LoneOperand loneOperand(const char* p)
{
    const char* q = skipBlanks(p);
    LoneOperand operand;
    operand.variable = *q == '%';
    if (operand.variable) ++q;
    // "0x" is refused so that hexadecimal goes through parseInt; a sign, "(" or a blank after "%"
    // also fails here because the byte is not a digit.
    if (!isAsciiDigit(*q) || (q[0] == '0' && (q[1] == 'x' || q[1] == 'X'))) return LoneOperand{};
    uint32_t number = 0;
    for (; isAsciiDigit(*q); ++q) number = number * 10 + static_cast<uint32_t>(*q - '0');
    q = skipBlanks(q);
    // Any "m" after the number sends the argument to the full readers, even when it does not begin
    // "mod".
    if (*q == '+' || *q == '-' || *q == '*' || *q == '/' || *q == 'm') return LoneOperand{};
    operand.found = true;
    operand.number = static_cast<int32_t>(number);
    operand.end = q;
    return operand;
}

}  // namespace

// Reads one operand without operators and records in current_variable what it was, which
// readNextOp and readIntExpr rely on. A variable number after "%" is itself an operand, so "%%1"
// reads the variable whose number is held in %1. On success *p ends past the blanks that follow.
int ScriptHandler::parseInt(const char** p)
{
    NestingGuard guard(*this, parse_nesting_depth);
    const char* q = skipBlanks(*p);
    int value = 0;
    if (*q == '%') {
        ++q;
        // The inner parseInt overwrites current_variable, so it is reset only after the number has
        // been read.
        int no = clampVariableNumber(parseInt(&q));
        current_variable.reset();
        current_variable.type = VAR_INT;
        current_variable.var_no = no;
        value = variable_data[static_cast<size_t>(no)].num;
    } else if (*q == '?') {
        int array_no = 0;
        std::vector<int> indices;
        parseArray(&q, array_no, indices);
        current_variable.reset();
        current_variable.type = VAR_ARRAY;
        current_variable.var_no = array_no;
        ArrayVariable* array = getArray(array_no);
        if (array) {
            // When just the last index is missing it is taken as 0, so ?1[2] on an array with dims
            // {3, 4} reads ?1[2][0], and current_variable keeps the completed indices. An
            // undeclared array reads as 0 with its indices as written.
            if (indices.size() + 1 == array->dims.size()) indices.push_back(0);
            value = getoffs(*array, indices);
        }
        current_variable.array_indices = indices;
    } else {
        current_variable.reset();
        // The hexadecimal branch needs a digit after "0x", so "0x" alone reads the 0 as decimal
        // and leaves "x" as the next byte.
        if (q[0] == '0' && (q[1] == 'x' || q[1] == 'X') && hexDigit(q[2]) >= 0) {
            uint32_t number = 0;
            // Digits accumulate in unsigned 32 bits and wrap, so a number too long for that keeps
            // its value modulo 2^32 before the cast.
            for (q += 2; hexDigit(*q) >= 0; ++q) number = number * 16 + static_cast<uint32_t>(hexDigit(*q));
            value = static_cast<int32_t>(number);
            current_variable.type = VAR_INT_CONST;
        } else if (isAsciiDigit(*q)) {
            uint32_t number = 0;
            for (; isAsciiDigit(*q); ++q) number = number * 10 + static_cast<uint32_t>(*q - '0');
            value = static_cast<int32_t>(number);
            current_variable.type = VAR_INT_CONST;
        } else if (isAsciiLetter(*q) || *q == '_') {
            // Names are lowered before the lookup, so NUM and num find the same alias.
            const char* name_start = q;
            CBString name;
            while (isNameChar(*q)) name += lowerAscii(*q++);
            auto alias = num_alias.find(name);
            if (alias == num_alias.end()) {
                std::printf("can't find num alias for %s... assume 0.\n", name.c_str());
                *p = name_start;
                return 0;
            }
            value = alias->second;
            current_variable.type = VAR_INT_CONST;
        } else {
            *p = q;
            return 0;
        }
    }
    *p = skipBlanks(q);
    return value;
}

// With op null it reads the first operand, allowing one leading minus; with op given it reads an
// operator and then its operand. When no operator follows, *op is OP_NONE and *p stops at it; when
// parseInt finds no operand, *p is rewound to start, the operator included.
void ScriptHandler::readNextOp(const char** p, int* op, int* value)
{
    const char* start = *p;
    const char* q = skipBlanks(*p);
    bool minus = false;
    if (!op) {
        if (*q == '-') {
            minus = true;
            q = skipBlanks(q + 1);
        }
    } else {
        switch (*q) {
        case '+': *op = OP_PLUS; ++q; break;
        case '-': *op = OP_MINUS; ++q; break;
        case '*': *op = OP_MULT; ++q; break;
        case '/': *op = OP_DIV; ++q; break;
        default:
            // "mod" is an operator only when a blank, "$", "%", "?" or a digit follows, so a word
            // such as "mode" after a number is left alone.
            if (q[0] == 'm' && q[1] == 'o' && q[2] == 'd' &&
                (isBlank(q[3]) || q[3] == '$' || q[3] == '%' || q[3] == '?' || isAsciiDigit(q[3]))) {
                *op = OP_MOD;
                q += 3;
            } else {
                *op = OP_NONE;
                *p = q;
                return;
            }
        }
    }

    int operand;
    q = skipBlanks(q);
    // A parenthesised operand is a full expression of its own; a missing ")" stops the program.
    if (*q == '(') {
        ++q;
        operand = parseIntExpression(&q);
        q = skipBlanks(q);
        if (*q != ')') errorAndExit(") is not found.");
        q = skipBlanks(q + 1);
    } else {
        operand = parseInt(&q);
        if (current_variable.type == VAR_NONE) {
            if (op) *op = OP_NONE;
            *p = start;
            if (value) *value = 0;
            return;
        }
    }
    if (minus) {
        // A negated variable is a value, not the variable: "mov %0,-%1"
        // must not hand %1 itself to the command.
        operand = wrap(-static_cast<int64_t>(operand));
        current_variable.reset();
        current_variable.type = VAR_INT_CONST;
    }
    *value = operand;
    *p = q;
}

// Every result is a constant: current_variable is reset, so after "%0+1" a command gets a value
// and never the variable %0.
int ScriptHandler::calcArithmetic(int a, int op, int b)
{
    int result = 0;
    switch (op) {
    case OP_PLUS: result = wrap(int64_t(a) + b); break;
    case OP_MINUS: result = wrap(int64_t(a) - b); break;
    case OP_MULT: result = wrap(int64_t(a) * b); break;
    case OP_DIV:
        if (b == 0) errorAndExit("division by zero");
        result = wrap(int64_t(a) / b);  // INT_MIN / -1 wraps to INT_MIN
        break;
    case OP_MOD:
        if (b == 0) errorAndExit("modulo by zero");
        // The remainder takes the sign of a, as in C++: -7 mod 3 gives -1; taken in 64 bits,
        // INT_MIN mod -1 gives 0.
        result = static_cast<int>(int64_t(a) % b);
        break;
    default: break;
    }
    current_variable.reset();
    current_variable.type = VAR_INT_CONST;
    return result;
}

// Evaluates with two precedence levels by holding one pending operation "left op_a right" while
// the next operator binds tighter. Trace "1+2*3-4": left 1, op_a +, right 2; "*" is multiplicative
// after "+", so right becomes 6; "-" is additive, so left becomes 7, op_a becomes "-" and right 4;
// no operator follows, giving 3. Operators of the same level are applied from left to right.
int ScriptHandler::parseIntExpression(const char** p)
{
    NestingGuard guard(*this, parse_nesting_depth);
    int left = 0, right = 0, next = 0;
    int op_a = OP_NONE, op_b = OP_NONE;
    readNextOp(p, nullptr, &left);
    readNextOp(p, &op_a, &right);
    // A lone operand returns as read, so current_variable still describes it and readIntExpr can
    // hand the variable itself to a command.
    if (op_a == OP_NONE) return left;
    for (;;) {
        readNextOp(p, &op_b, &next);
        if (op_b == OP_NONE) break;
        if (isAdditive(op_a) && isMultiplicative(op_b)) {
            right = calcArithmetic(right, op_b, next);
        } else {
            left = calcArithmetic(left, op_a, right);
            op_a = op_b;
            right = next;
        }
    }
    return calcArithmetic(left, op_a, right);
}

// Reads "?n[i][j]": the array number is an operand, so "?%1[0]" uses the value of %1, and each
// index is a full expression; the leading "?" may be absent. A missing "]" stops the program.
void ScriptHandler::parseArray(const char** p, int& array_no, std::vector<int>& indices)
{
    const char* q = skipBlanks(*p);
    if (*q == '?') ++q;
    array_no = parseInt(&q);
    indices.clear();
    while (*q == '[') {
        ++q;
        indices.push_back(parseIntExpression(&q));
        q = skipBlanks(q);
        if (*q != ']') errorAndExit("parseArray: no ']' is found.");
        ++q;
    }
    *p = q;
}

ScriptHandler::ArrayVariable* ScriptHandler::getArray(int array_no)
{
    // Gives nullptr when no array of that number has been declared.
    auto found = arrays.find(array_no);
    return found == arrays.end() ? nullptr : &found->second;
}

int32_t& ScriptHandler::getoffs(ArrayVariable& array, const std::vector<int>& indices)
{
    // Every dimension must have its index; e.g. with dims {3, 4} and indices {2, 1} the row-major
    // offset is 2*4+1 = 9, and an index outside 0..dims[i]-1 stops the program.
    if (indices.size() != array.dims.size())
        errorAndExit(formatString("Indexed %d deep into %d-dimensional array", static_cast<int>(indices.size()),
                                  static_cast<int>(array.dims.size())));
    size_t offset = 0;
    for (size_t i = 0; i < indices.size(); ++i) {
        if (indices[i] < 0 || indices[i] >= array.dims[i]) errorAndExit("array index out of range");
        offset = offset * static_cast<size_t>(array.dims[i]) + static_cast<size_t>(indices[i]);
    }
    return array.data[offset];
}

// Reads the argument "?n[a][b]" from next_script; a second declaration of a number already in use
// is consumed but ignored, so the old array and its contents stay.
void ScriptHandler::declareDim()
{
    current_script = next_script;
    const char* p = current_script;
    int array_no = 0;
    std::vector<int> sizes;
    parseArray(&p, array_no, sizes);
    next_script = checkComma(p);
    if (arrays.count(array_no)) return;

    // Sizes and their product in 64 bits: the largest int as a size must
    // not wrap round to a negative count.
    ArrayVariable array;
    int64_t elements = 1;
    for (int size : sizes) {
        // A declared size is the highest index, so each dimension stores size+1 elements: "dim
        // ?0[9]" gives 10, and a negative size gives 0, which empties the whole array. The product
        // is checked after each factor.
        const int64_t stored = size < 0 ? 0 : int64_t(size) + 1;
        elements *= stored;
        if (elements > limits.array_elements) errorAndExit(formatString("dim: array ?%d is too large", array_no));
        array.dims.push_back(static_cast<int>(stored));
    }
    int64_t declared = 0;
    // The total is summed over every declared array at each declaration.
    for (const auto& entry : arrays) declared += static_cast<int64_t>(entry.second.data.size());
    if (declared + elements > limits.total_array_elements)
        errorAndExit(formatString("dim: array ?%d passes the limit of %lld elements in all arrays", array_no,
                                  static_cast<long long>(limits.total_array_elements)));
    // Every element starts at 0.
    array.data.assign(static_cast<size_t>(elements), 0);
    arrays.emplace(array_no, std::move(array));
}

// Reads one string piece and sets current_variable to say what it was: VAR_STR for "$n"; VAR_CONST
// for a quoted literal, a text-marker string, an alias or the file-log choice; VAR_CONST|VAR_LABEL
// for "*name"; only the reset type for a "#" colour or an unknown bareword. Trailing blanks are
// consumed.
CBString ScriptHandler::parseStr(const char** p)
{
    NestingGuard guard(*this, parse_nesting_depth);
    const char* q = skipBlanks(*p);
    CBString result;
    // For "(file) a b" the file name is looked up in the file log and the result is a if it is
    // logged, otherwise b; both pieces are always read.
    if (*q == '(') {
        ++q;
        CBString file = parseStr(&q);
        q = skipBlanks(q);
        if (*q != ')') errorAndExit("parseStr: ) is not found.");
        ++q;
        CBString if_logged = parseStr(&q);
        CBString otherwise = parseStr(&q);
        result = file_log.find(file, *this) ? if_logged : otherwise;
        current_variable.reset();
        current_variable.type = VAR_CONST;
    } else if (*q == '$') {
        ++q;
        int no = clampVariableNumber(parseInt(&q));
        current_variable.reset();
        current_variable.type = VAR_STR;
        current_variable.var_no = no;
        result = variable_data[static_cast<size_t>(no)].str;
    } else if (*q == '"') {
        ++q;
        while (*q != '"' && *q != '\n' && *q != '\0') result += *q++;
        if (*q == '"') ++q;
        current_variable.reset();
        current_variable.type = VAR_CONST;
    } else if (*q == script_text::textMarker()) {
        const char marker = *q;
        result += *q++;
        while (*q != marker && *q != '\n' && *q != '\0') {
            if (script_text::tagsEnabled() && *q == '~') {
                q = script_text::appendTagGroup(q, result);
                continue;
            }
            result += *q++;
        }
        if (*q == marker) ++q;
        current_variable.reset();
        current_variable.type = VAR_CONST;
    } else if (*q == '#') {
        // A colour is "#" and up to six more bytes, whatever they are, stopping early at the end
        // of the line.
        for (int i = 0; i < 7 && *q != '\n' && *q != '\0'; ++i) result += *q++;
        current_variable.reset();
    } else if (*q == '*') {
        result += *q++;
        q = skipBlanks(q);
        while (isNameChar(*q)) result += lowerAscii(*q++);
        current_variable.reset();
        current_variable.type = VAR_CONST | VAR_LABEL;
    } else {
        if (isAsciiDigit(*q)) errorAndExit("parseStr: number is not allowed for the first letter of str alias.");
        CBString name;
        while (isNameChar(*q)) name += lowerAscii(*q++);
        current_variable.reset();
        auto alias = str_alias.find(name);
        // A byte that is no name character gives an empty name, which is not looked up and gives
        // an empty result.
        if (!name.empty() && alias != str_alias.end()) {
            result = alias->second;
            current_variable.type = VAR_CONST;
        } else {
            // An unknown name becomes the result as a bareword, in lower case.
            result = name;
        }
    }
    *p = skipBlanks(q);
    return result;
}

// readInt past the lone arguments it knows.
int ScriptHandler::readNewInt()
{
    const char* p = current_script;
    int value = 0;
    // When loneReadAllowed permits it and loneOperand recognises the argument, current_variable
    // gets the type and number parseInt would give, without the expression readers.
    const LoneOperand lone = loneReadAllowed() ? loneOperand(p) : LoneOperand{};
    if (!lone.found) {
        value = parseIntExpression(&p);
    } else if (lone.variable) {
        const int no = clampVariableNumber(lone.number);
        current_variable.type = VAR_INT;
        current_variable.var_no = no;
        value = variable_data[static_cast<size_t>(no)].num;
        p = lone.end;
    } else {
        current_variable.type = VAR_INT_CONST;
        value = lone.number;
        p = lone.end;
    }
    next_script = checkComma(p);
    // Only lone arguments are stored in int_arguments, keyed by their start, with the variable
    // number or constant, the next position and the end status after checkComma.
    if (lone.found)
        int_arguments.store(current_script, {lone.variable, lone.variable ? current_variable.var_no : lone.number,
                                             next_script, end_status});
    return value;
}

// Joins pieces linked by "+", such as $1+"abc"; string_pieces_read counts them so that readStrExpr
// can tell one variable from a sum, while current_variable describes only the last piece read.
CBString ScriptHandler::readStr()
{
    end_status = END_NONE;
    current_variable.reset();
    current_script = next_script;
    const char* p = current_script;
    string_pieces_read = 1;
    CBString result = parseStr(&p);
    p = checkComma(p);
    while (*p == '+') {
        // Only a comma after the last piece says that more arguments follow.
        end_status &= ~END_COMMA;
        ++p;
        CBString piece = parseStr(&p);
        // The room is checked against the joined size before the piece is appended.
        checkStringRoom(result.size() + piece.size());
        result += piece;
        p = checkComma(p);
        ++string_pieces_read;
    }
    next_script = p;
    return result;
}

Expression ScriptHandler::readStrExpr()
{
    CBString text = readStr();
    int kind = current_variable.type;
    // Only a single "$n" piece keeps the variable, so "$1+$2" gives a string constant; a label
    // loses its "*", and a piece of reset type becomes a bareword.
    if (string_pieces_read == 1 && kind == VAR_STR)
        return Expression(*this, Expression::ET_STRING, current_variable.var_no, {});
    if (kind & VAR_LABEL) return Expression(*this, Expression::ET_LABEL, text.empty() ? text : text.substr(1));
    if (kind == VAR_NONE) return Expression(*this, Expression::ET_BAREWORD, text);
    return Expression(*this, Expression::ET_STRING, text);
}

CBString ScriptHandler::readStrValue()
{
    CBString text = readStr();
    // What readStrExpr makes of it: one string variable stands for its
    // value, a label for its name without the "*", anything else for itself.
    const int kind = current_variable.type;
    const bool one_variable = string_pieces_read == 1 && kind == VAR_STR;
    if (!one_variable && (kind & VAR_LABEL) && !text.empty()) text.erase(0, 1);
    return text;
}

const ScriptHandler::LabelInfo& ScriptHandler::readLabelArgument()
{
    // A literal "*label" argument found in label_arguments is not read again: positions, end
    // status and current_variable are restored from the stored entry and the label is logged,
    // skipping the string readers and the lookup.
    const char* argument = next_script;
    if (const LabelArgument* known = label_arguments.find(argument)) {
        // What reading "*label" leaves behind.
        current_script = argument;
        next_script = known->next;
        end_status = known->end_status;
        current_variable.reset();
        current_variable.type = VAR_CONST | VAR_LABEL;
        string_pieces_read = 1;
        const LabelInfo& label = label_info[known->label];
        logLabel(label);
        return label;
    }
    const CBString name = readStrValue();
    const bool literal = string_pieces_read == 1 && current_variable.type == (VAR_CONST | VAR_LABEL);
    const LabelInfo& label = lookupLabel(name);
    // Only a single literal piece is stored, since a variable or alias could name another label at
    // a later read; the label is kept as its index into label_info.
    if (literal) label_arguments.store(argument, {static_cast<size_t>(&label - label_info.data()), next_script, end_status});
    return label;
}


Expression ScriptHandler::readIntExpr()
{
    // Only a lone variable operand keeps its identity: "%3" gives an integer variable and "?1[2]"
    // an array element with its indices, while arithmetic, which calcArithmetic marks
    // VAR_INT_CONST, gives a constant holding the value.
    int value = readInt();
    if (current_variable.type == VAR_INT)
        return Expression(*this, Expression::ET_INT, current_variable.var_no, {});
    if (current_variable.type == VAR_ARRAY)
        return Expression(*this, Expression::ET_INT_ARRAY, current_variable.var_no, current_variable.array_indices);
    return Expression(*this, Expression::ET_INT, value);
}

Expression ScriptHandler::readExpr()
{
    if (integerArgumentNext()) return readIntExpr();
    Expression expression = readStrExpr();
    if (expression.type() == Expression::ET_BAREWORD) {
        // A bareword naming a numeric alias, in any case, becomes that integer constant; other
        // barewords stay barewords.
        auto alias = num_alias.find(toLowerAscii(expression.as_string()));
        if (alias != num_alias.end()) return Expression(*this, Expression::ET_INT, alias->second);
    }
    return expression;
}

CBString ScriptHandler::readBareword()
{
    Expression expression = readStrExpr();
    // Anything other than a bareword, such as a quoted string, stops the program with a parse
    // error.
    expression.require(Expression::ET_BAREWORD);
    return expression.as_string();
}

void ScriptHandler::setNumVariable(int no, int value)
{
    VariableData& record = getVariableData(no);
    // A variable with limits set ignores a value outside [lower_limit, upper_limit] without a
    // message; a watched variable prints old and new values to stderr only for values that are
    // stored.
    if (record.limit_flag && (value < record.lower_limit || value > record.upper_limit)) return;
    if (record.watch_no >= 0) {
        int line = current_script ? getLineByAddress(current_script, true) : 0;
        std::fprintf(stderr, "WATCH (line %d): %%%d: %d -> %d\n", line, record.watch_no, record.num, value);
    }
    record.num = value;
}

CBString ScriptHandler::stringFromInteger(int value, int width, bool zero_pad, bool full_width) const
{
    CBString text = formatInteger(value, width, zero_pad);
    // Full-width conversion happens only under CP932; otherwise the flag has no effect.
    if (full_width && script_text::isCp932()) text = script_text::hantozen(text);
    return text;
}

void ScriptHandler::addIntVariable(const char** p)
{
    // parseInt reads one operand with no operators, and its value is appended in decimal.
    string_buffer += stringFromInteger(parseInt(p), -1);
}

void ScriptHandler::addStrVariable(const char** p)
{
    // *p must point at the "$", which is stepped over before the variable number is read.
    ++*p;
    const CBString& value = getVariableData(parseInt(p)).str;
    checkStringRoom(string_buffer.size() + value.size());
    string_buffer += value;
}

void ScriptHandler::checkStringRoom(size_t new_bytes, int var_no) const
{
    if (new_bytes > limits.string_bytes)
        errorAndExit(formatString("string passes the limit of %zu bytes", limits.string_bytes));
    // The sum is taken only when a string of more than 4 KiB is written, so
    // that short strings cost nothing; those can hold at most 16 MiB more
    // between two sums.
    constexpr size_t SUMMED_FROM_BYTES = 4096;
    if (new_bytes <= SUMMED_FROM_BYTES) return;
    size_t total = new_bytes;
    for (size_t i = 0; i < variable_data.size(); ++i)
        if (static_cast<int>(i) != var_no) total += variable_data[i].str.size();
    if (total > limits.total_string_bytes)
        errorAndExit(formatString("strings pass the limit of %zu bytes in all", limits.total_string_bytes));
}

// Clears every variable record in VARIABLE_RANGE, the arrays, logs and aliases, and the text-state
// flags; each watched variable reports its change to 0 first, and its watch number stays set.
void ScriptHandler::reset()
{
    for (int i = 0; i < VARIABLE_RANGE; ++i) {
        VariableData& record = variable_data[static_cast<size_t>(i)];
        if (record.watch_no >= 0) {
            int line = current_script ? getLineByAddress(current_script, true) : 0;
            std::fprintf(stderr, "WATCH (line %d): %%%d: %d -> %d\n", line, record.watch_no, record.num, 0);
        }
        record.num = 0;
        record.limit_flag = false;
        record.str.clear();
    }
    arrays.clear();
    label_log.clear();
    file_log.clear();
    num_alias.clear();
    str_alias.clear();

    end_status = END_NONE;
    kidoku_marking = false;
    last_read = false;
    linepage_flag = false;
    textgosub_flag = false;
    text_flag = true;
    clickstr_set.clear();
    script_text::resetTextState();
}
