/*
 * Holds one typed argument value and reads or writes it through the owning ScriptHandler.
 * Constants keep their integer or text here, while variables keep only a number and, for arrays,
 * their indices, so every read (as_int, as_string, dim) fetches the current contents from the
 * owner at call time. Writes (mutate, append) reach only variables and check string room through
 * the owner before storing. Every type mismatch goes through typeError, which prints the current
 * script line and ends the program, so callers never see a half-checked value.
 */
#include "script/Expression.h"

#include "common/ProgramExit.h"
#include "script/ScriptEncoding.h"
#include "script/ScriptHandler.h"

#include <cstdio>
#include <cstdlib>

Expression::Expression(ScriptHandler& owner) : owner_(&owner) {}

Expression::Expression(ScriptHandler& owner, type_t type, int value) : owner_(&owner), type_(type), int_value_(value)
{
}

Expression::Expression(ScriptHandler& owner, type_t type, const CBString& text)
    : owner_(&owner), type_(type), text_(text)
{
}

Expression::Expression(ScriptHandler& owner, type_t type, int var_no, const std::vector<int>& index)
    : owner_(&owner), type_(type), is_variable_(true), index_(index)
{
    // Array numbers are kept as given because they key the owner's array map; integer and string
    // variable numbers are passed through clampVariableNumber first.
    int_value_ = (type == ET_INT_ARRAY) ? var_no : clampVariableNumber(var_no);
}

Expression& Expression::operator=(const Expression& other)
{
    // Copying from an expression of another handler is allowed but warned about on stderr; from
    // then on this expression reads and writes through the other handler.
    if (other.owner_ != owner_) std::fprintf(stderr, "Warning: we have more than one ScriptHandler...\n");
    owner_ = other.owner_;
    type_ = other.type_;
    is_variable_ = other.is_variable_;
    index_ = other.index_;
    text_ = other.text_;
    int_value_ = other.int_value_;
    return *this;
}

CBString Expression::typestr(type_t type, bool is_variable)
{
    static const char* const names[] = {"integer", "integer array", "string", "label", "bareword"};
    // A value outside the five enumerators gives fixed text instead of indexing past the table.
    if (type < ET_INT || type > ET_BAREWORD) return "[invalid type]";
    CBString name = names[type];
    // Only integer, integer array and string can name variables: (ET_STRING, true) gives "string
    // variable", while a label stays "label" whatever the flag says.
    if (is_variable && type <= ET_STRING) name += " variable";
    return name;
}

bool Expression::is_bareword(const CBString& word) const
{
    // The comparison ignores ASCII case, so a bareword "Foo" matches "foo"; any other type never
    // matches.
    return type_ == ET_BAREWORD && equalsIgnoreCaseAscii(text_, word);
}

void Expression::typeError(const CBString& message) const
{
    int line = owner_->current_script ? owner_->getLineByAddress(owner_->current_script, true) : 0;
    std::fprintf(stderr, "Parse error at line %d: %s\n", line, message.c_str());
    exitProgram(-1);
}

void Expression::require(type_t type) const
{
    if (type_ != type) typeError("expected " + typestr(type, false) + ", found " + typestr(type_, is_variable_));
}

void Expression::require(type_t type, bool is_variable) const
{
    if (type_ != type || is_variable_ != is_variable)
        typeError("expected " + typestr(type, is_variable) + ", found " + typestr(type_, is_variable_));
}

void Expression::require_variable() const
{
    if (!is_variable_) typeError("expected variable, found " + typestr(type_, is_variable_));
}

void Expression::require_numeric() const
{
    if (!is_numeric()) typeError("expected number, found " + typestr(type_, is_variable_));
}

void Expression::require_textual() const
{
    if (!is_textual()) typeError("expected text, found " + typestr(type_, is_variable_));
}

int Expression::var_no() const
{
    require_variable();
    return int_value_;
}

int Expression::dim() const
{
    require(ET_INT_ARRAY, true);
    ScriptHandler::ArrayVariable* array = owner_->getArray(int_value_);
    // The next dimension is the one after the indices already given: with dims {3, 4} and one
    // index it returns 4; with both indices given, or for an undeclared array, it returns 0.
    if (!array || index_.size() >= array->dims.size()) return 0;
    return array->dims[index_.size()];
}

int Expression::as_int() const
{
    switch (type_) {
    case ET_INT:
        // A variable reads its record at call time, so the value follows later assignments; a
        // constant returns what it was built with.
        return is_variable_ ? owner_->getVariableData(int_value_).num : int_value_;
    case ET_INT_ARRAY: {
        ScriptHandler::ArrayVariable* array = owner_->getArray(int_value_);
        // An undeclared array reads as 0 instead of failing; getoffs still stops the program on a
        // wrong index count or an index out of range.
        return array ? owner_->getoffs(*array, index_) : 0;
    }
    default: {
        // Text is read as a decimal prefix with strtol, so "12abc" gives 12 and leading blanks are
        // skipped; text with no number at its start stops the program.
        CBString text = as_string();
        const char* start = text.c_str();
        char* end = nullptr;
        long value = std::strtol(start, &end, 10);
        if (end == start) owner_->errorAndExit("\"" + text + "\" is not a number");
        return static_cast<int>(value);
    }
    }
}

CBString Expression::as_string() const
{
    // A string variable yields its current contents, other textual types their stored text, and
    // numeric types their as_int value in decimal.
    if (type_ == ET_STRING && is_variable_) return owner_->getVariableData(int_value_).str;
    if (is_textual()) return text_;
    return formatString("%d", as_int());
}

void Expression::mutate(int value, std::optional<int> offset, bool as_array)
{
    // For an integer variable the offset moves to a later variable number, so %5 with offset 2
    // writes %7; the store goes through setNumVariable, so limits and watches apply.
    if (type_ == ET_INT && !as_array) {
        require_variable();
        owner_->setNumVariable(int_value_ + offset.value_or(0), value);
        return;
    }
    if (type_ == ET_INT_ARRAY) {
        std::vector<int> indices = index_;
        // Without as_array the offset is added to the last index, so ?1[2][3] with offset 1 writes
        // ?1[2][4]; with as_array it becomes one more index, so ?1[2] with offset 5 writes
        // ?1[2][5].
        if (offset) {
            if (as_array) indices.push_back(*offset);
            else if (!indices.empty()) indices.back() += *offset;
        }
        ScriptHandler::ArrayVariable* array = owner_->getArray(int_value_);
        // Unlike reading, writing to an undeclared array stops the program.
        if (!array) owner_->errorAndExit(formatString("array ?%d is not declared", int_value_));
        owner_->getoffs(*array, indices) = value;
        return;
    }
    // typeError does not return, so only one message is printed, naming the kind of variable the
    // caller asked for.
    if (as_array) typeError("expected " + typestr(ET_INT_ARRAY, true) + ", found " + typestr(type_, is_variable_));
    typeError("expected " + typestr(ET_INT, true) + ", found " + typestr(type_, is_variable_));
}

void Expression::mutate(const CBString& value)
{
    require(ET_STRING, true);
    // The variable's own number is passed so that its old contents, which the new value replaces,
    // are not counted in the total.
    owner_->checkStringRoom(value.size(), clampVariableNumber(int_value_));
    owner_->getVariableData(int_value_).str = value;
}

void Expression::append(const CBString& value)
{
    require(ET_STRING, true);
    CBString& str = owner_->getVariableData(int_value_).str;
    owner_->checkStringRoom(str.size() + value.size(), clampVariableNumber(int_value_));
    str += value;
}

void Expression::append(unsigned short code)
{
    require(ET_STRING, true);
    CBString& str = owner_->getVariableData(int_value_).str;
    // The character is encoded first so that the room check counts the bytes actually appended.
    const CBString encoded = script_text::encode(code);
    owner_->checkStringRoom(str.size() + encoded.size(), clampVariableNumber(int_value_));
    str += encoded;
}

CBString Expression::debug_string() const
{
    // Variables print in script syntax: %n, $n, or ?n followed by each index in brackets.
    if (is_variable_) {
        if (type_ == ET_INT) return formatString("%%%d", int_value_);
        if (type_ == ET_STRING) return formatString("$%d", int_value_);
        CBString text = formatString("?%d", int_value_);
        for (int i : index_) text += formatString("[%d]", i);
        return text;
    }
    switch (type_) {
    case ET_INT: return formatString("%d", int_value_);
    case ET_STRING: return "\"" + text_ + "\"";
    case ET_LABEL: return "*" + text_;
    default: return text_;
    }
}
