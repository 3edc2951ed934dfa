/*
 * Formats script integers to a fixed width and orders script strings for comparisons; both are
 * free functions over CBString.
 */
#include "script/Variables.h"

CBString formatInteger(int value, int width, bool zero_pad)
{
    if (width < 0) width = 0;
    CBString text = zero_pad ? formatString("%0*d", width, value) : formatString("%*d", width, value);
    // Cutting keeps the leading characters, so 12345 at width 3 becomes "123" and -5 at width 1
    // becomes "-", which the next line turns into "0".
    if (width > 0 && text.size() > static_cast<size_t>(width)) text.resize(static_cast<size_t>(width));
    if (text.empty() || text == "-") text = "0";
    return text;
}

int compareScriptStrings(const CBString& a, const CBString& b)
{
    size_t length = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < length; ++i) {
        signed char x = static_cast<signed char>(a[i]);
        signed char y = static_cast<signed char>(b[i]);
        if (x == 0 && y == 0) return 0;
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}
