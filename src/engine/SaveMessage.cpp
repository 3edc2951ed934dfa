/*
 * Expands the save menus' format strings. processMessage reads the format once, gathering literal
 * text and expanded conversions into a pending segment; at each %i or %t it measures that segment
 * with context.advance and moves it to the output. In the measuring pass each %i records its
 * column's widest width in SaveMessageColumns, and a later drawing pass with the same columns puts
 * padding in front of each column so that all lines align. localeInteger and the conversion
 * helpers turn numbers and names into the locale's strings.
 */
#include "engine/SaveMessage.h"

#include "script/Variables.h"
#include "text/Tags.h"

#include <algorithm>

#include <cmath>
#include <cstdio>

// Formats in plain ASCII first, then maps byte by byte: each space becomes message_space and, with
// locale_digits, each digit selects its locale string, so a plain "7" becomes digits[7].
CBString localeInteger(const LocaleStrings& locale, int value, int width, bool zero_pad, bool locale_digits)
{
    const CBString plain = formatInteger(value, width, zero_pad);
    CBString out;
    for (char c : plain) {
        if (c == ' ') out += locale.message_space;
        else if (locale_digits && c >= '0' && c <= '9') out += locale.digits[size_t(c - '0')];
        else out += c;
    }
    return out;
}

namespace {

// The flag before a width: "-" means no padding, "_" spaces, "0" zeros; PAD_DEFAULT lets the
// conversion choose.
enum Padding { PAD_DEFAULT, PAD_NONE, PAD_SPACES, PAD_ZEROS };

// zero_default says whether the conversion pads with zeros when no flag is given, as %d does and
// %e does not.
struct NumberField {
    int value;
    bool zero_default;
};

// Hour 0 shows as 12 and hours 13 to 23 as 1 to 11, so 0 gives 12, 12 stays 12 and 15 gives 3.
int twelveHour(int hour)
{
    if (hour == 0) return 12;
    return hour > 12 ? hour - 12 : hour;
}

// The number a conversion shows, or false when it shows none.
bool numberOf(char conversion, const SaveFileInfo& info, NumberField& field)
{
    switch (conversion) {
    case 'd': field = {info.day, true}; return true;
    case 'e': field = {info.day, false}; return true;
    case 'm': field = {info.month, true}; return true;
    case 'y': field = {info.year % 100, true}; return true;
    case 'Y': field = {info.year, true}; return true;
    case 'H': field = {info.hour, true}; return true;
    case 'k': field = {info.hour, false}; return true;
    case 'I': field = {twelveHour(info.hour), true}; return true;
    case 'l': field = {twelveHour(info.hour), false}; return true;
    case 'M': field = {info.minute, true}; return true;
    case 'S': field = {info.sec, true}; return true;
    case 'n': field = {info.no, false}; return true;
    default: return false;
    }
}

// The name a conversion shows; false when it is no name conversion.
bool nameOf(char conversion, const SaveFileInfo& info, const SaveMessageContext& context, CBString& name)
{
    const LocaleStrings& locale = *context.locale;
    switch (conversion) {
    case 'a':
        // A file time outside the week gives no day name rather than a read
        // outside the list.
        if (info.wday >= 0 && info.wday < int(locale.days.size())) name = locale.days[size_t(info.wday)];
        return true;
    case 'b':
        if (info.month >= 1 && info.month <= int(locale.months.size())) name = locale.months[size_t(info.month - 1)];
        return true;
    // Hours up to and including 12 take the first am_pm string, so noon counts with the morning.
    case 'p': name = locale.am_pm[info.hour <= 12 ? 0 : 1]; return true;
    case 's': name = context.slot_name; return true;
    default: return false;
    }
}

}  // namespace

float processMessage(CBString& out, const CBString& format, const SaveFileInfo& info, const SaveMessageContext& context,
                     SaveMessageColumns* columns, bool measuring)
{
    const LocaleStrings& locale = *context.locale;
    // Only the count restarts; the widths are kept, so measuring several lines raises the same
    // maxima.
    if (measuring && columns) columns->count = 0;
    out.clear();
    CBString segment;
    float width = 0, column_start = 0;
    int k = 0;
    const size_t n = format.size();
    for (size_t i = 0; i < n; ++i) {
        const char c = format[i];
        if (c != '%') {
            if (c == ' ') segment += locale.message_space;
            else segment += c;
            continue;
        }
        // A format that ends inside a conversion drops that conversion, but the segment gathered
        // so far is still output below.
        if (++i >= n) break;
        Padding padding = PAD_DEFAULT;
        if (format[i] == '-' || format[i] == '_' || format[i] == '0') {
            padding = format[i] == '-' ? PAD_NONE : format[i] == '_' ? PAD_SPACES : PAD_ZEROS;
            if (++i >= n) break;
        }
        int field_width = -1;
        if (format[i] >= '0' && format[i] <= '9') {
            // A width cancels the flag before it.
            padding = PAD_DEFAULT;
            field_width = 0;
            while (i < n && format[i] >= '0' && format[i] <= '9') {
                // Further digits are read but no longer added once the width reaches 1000, so
                // "%99999d" gives a width of 9999 rather than overflowing.
                if (field_width < 1000) field_width = field_width * 10 + (format[i] - '0');
                ++i;
            }
            if (i >= n) break;
        }
        bool locale_digits = false;
        if (format[i] == 'O') {
            locale_digits = true;
            if (++i >= n) break;
        }
        const char conversion = format[i];
        NumberField number{};
        CBString name;
        if (numberOf(conversion, info, number)) {
            // The width defaults to 4 for %Y and 2 for the others; the "-" flag then sets it to 0,
            // which means no padding.
            int w = field_width >= 0 ? field_width : (conversion == 'Y' ? 4 : 2);
            bool zeros = padding == PAD_DEFAULT ? number.zero_default : padding == PAD_ZEROS;
            if (padding == PAD_NONE) w = 0;
            segment += localeInteger(locale, number.value, w, zeros, locale_digits);
        } else if (nameOf(conversion, info, context, name)) {
            // Names are padded on the left with message_space up to the field width; a longer name
            // is not cut.
            for (int pad = field_width - int(name.size()); pad > 0; --pad) segment += locale.message_space;
            segment += name;
        } else if (conversion == '%') {
            segment += '%';
        } else if (conversion == 'i') {
            // %i ends a column: width now includes the closed segment, and the column's own width
            // is measured from column_start, the width at the previous %i.
            width += context.advance(segment);
            CBString padding_text;
            if (columns && measuring) {
                // The widths array has five entries, so only columns 0 to 4 are recorded; any
                // later %i still ends a segment.
                if (k <= 4) {
                    columns->widths[size_t(k)] = std::max(columns->widths[size_t(k)], width - column_start);
                    ++k;
                }
            } else if (columns && k < columns->count && k <= 4) {
                float d = columns->widths[size_t(k)] - (width - column_start);
                if (d > 0) {
                    if (context.utf8) {
                        // What the tag "~x+D~" becomes: a move right by D pixels.
                        padding_text = controlCodeBytes(CODE_X_MOVE, std::min(int(d), CONTROL_VALUE_MASK - CONTROL_VALUE_BIAS) + CONTROL_VALUE_BIAS);
                    } else {
                        const float space = context.advance(locale.message_space);
                        // Rounds up to whole spaces: with a space 6 wide, d of 32 needs 6 copies,
                        // and width grows by the 36 pixels really added.
                        const int copies = space > 0 ? int(std::ceil(d / space)) : 0;
                        for (int j = 0; j < copies; ++j) padding_text += locale.message_space;
                        d = space * float(copies);
                    }
                    width += d;
                }
                ++k;
            }
            // The padding goes in front of the segment it belongs to, so each value ends at its
            // column's right edge.
            out += padding_text;
            out += segment;
            segment.clear();
            column_start = width;
        } else if (conversion == 't') {
            // %t moves the segment into the output and its width into the total without ending a
            // column.
            width += context.advance(segment);
            out += segment;
            segment.clear();
        }
    }
    out += segment;
    const float total = width + context.advance(segment);
    // Both passes store their own column count, so the drawing pass leaves the number of columns
    // it actually ended.
    if (columns) columns->count = k;
    return total;
}
