#include <algorithm>

#include "text/Encoding.h"
#include "text/NonspacingTable.h"

bool isNonspacing(uint16_t code)
{
    const NonspacingRange* const begin = nonspacing_ranges;
    const NonspacingRange* const end = nonspacing_ranges + nonspacing_range_count;
    // First range whose last code is not below code.
    const NonspacingRange* range =
        std::lower_bound(begin, end, code, [](const NonspacingRange& r, uint16_t c) { return r.last < c; });
    return range != end && range->first <= code;
}
