#pragma once

#include "common/StringUtil.h"

#include <cstdint>
#include <vector>

// Script variables 0 to 4095 and one spare record that absorbs every
// reference outside that range, so a wild variable number reads and writes
// somewhere harmless instead of failing.
constexpr int VARIABLE_RANGE = 4096;

inline int clampVariableNumber(int no) { return (no < 0 || no >= VARIABLE_RANGE) ? VARIABLE_RANGE : no; }

// One record: integer variable %n and string variable $n share it but are
// independent values.
struct VariableData {
    int32_t num = 0;
    CBString str;
    int watch_no = -1;  // -1: not watched
    bool limit_flag = false;
    int upper_limit = 0;
    int lower_limit = 0;
};

// A multi-dimensional integer array, declared with `dim`.
struct ArrayVariable {
    std::vector<int> dims;    // declared size + 1 per dimension
    std::vector<int32_t> data;  // row-major: the last index varies fastest
};

// What the last parse read, for commands that need to know. Kind bits.
enum VariableKind {
    VAR_NONE = 0,
    VAR_INT = 1,
    VAR_ARRAY = 2,
    VAR_STR = 4,
    VAR_CONST = 8,
    VAR_LABEL = 32,
};

struct VariableInfo {
    int type = VAR_NONE;
    int var_no = 0;
    std::vector<int> array_indices;

    void reset()
    {
        type = VAR_NONE;
        var_no = 0;
        array_indices.clear();
    }
};

// The decimal text of value: width below 0 counts as 0; the text is padded
// (with zeros when zero_pad) to width and cut to width characters when
// width is above 0; "-" or an empty result becomes "0".
CBString formatInteger(int value, int width, bool zero_pad);

// The order of script string comparisons (`if`, `cmp`): bytes taken as
// signed values, so bytes from 0x80 up sort before ASCII as scripts written
// for the old engine expect; a zero byte in both ends the comparison as
// equal; a shorter text sorts before a longer one that starts with it.
// Negative, zero or positive.
int compareScriptStrings(const CBString& a, const CBString& b);
