#include "script/Variables.h"

CBString formatInteger(int value, int width, bool zero_pad)
{
    if (width < 0) width = 0;
    CBString text = zero_pad ? formatString("%0*d", width, value) : formatString("%*d", width, value);
    if (width > 0 && text.size() > static_cast<size_t>(width)) text.resize(static_cast<size_t>(width));
    if (text.empty() || text == "-") text = "0";
    return text;
}
