#pragma once

#include "common/StringUtil.h"

#include <optional>
#include <vector>

class ScriptHandler;

// A typed value read from a command's arguments. It remembers whether it
// names a variable, so commands can both read and write through it.
class Expression {
public:
    enum type_t { ET_INT = 0, ET_INT_ARRAY = 1, ET_STRING = 2, ET_LABEL = 3, ET_BAREWORD = 4 };

    explicit Expression(ScriptHandler& owner);
    // Constants.
    Expression(ScriptHandler& owner, type_t type, int value);
    Expression(ScriptHandler& owner, type_t type, const CBString& text);
    // Variables: integer, string, or an array element with its indices.
    Expression(ScriptHandler& owner, type_t type, int var_no, const std::vector<int>& index);

    Expression(const Expression&) = default;
    Expression& operator=(const Expression& other);

    static CBString typestr(type_t type, bool is_variable);

    type_t type() const { return type_; }
    bool is_variable() const { return is_variable_; }
    bool is_bareword(const CBString& word) const;
    bool is_numeric() const { return type_ == ET_INT || type_ == ET_INT_ARRAY; }
    bool is_textual() const { return type_ == ET_STRING || type_ == ET_LABEL || type_ == ET_BAREWORD; }
    const std::vector<int>& index() const { return index_; }

    // Type checks: each prints "Parse error at line %d: ..." and stops the
    // program when the expression is not what the command needs.
    void require(type_t type) const;
    void require(type_t type, bool is_variable) const;
    void require_variable() const;
    void require_numeric() const;
    void require_textual() const;

    int var_no() const;
    // The stored size of the next dimension of an array element.
    int dim() const;

    int as_int() const;
    CBString as_string() const;

    // Writes an integer. `offset` moves to a later variable or array index
    // (or, with as_array, adds one more index).
    void mutate(int value, std::optional<int> offset = std::nullopt, bool as_array = false);
    void mutate(const CBString& value);
    void append(const CBString& value);
    void append(unsigned short code);

    CBString debug_string() const;

private:
    [[noreturn]] void typeError(const CBString& message) const;

    ScriptHandler* owner_;
    type_t type_ = ET_INT;
    bool is_variable_ = false;
    std::vector<int> index_;
    CBString text_;
    int int_value_ = 0;
};
