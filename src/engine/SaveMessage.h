#pragma once

#include "common/StringUtil.h"
#include "engine/components/LocaleStrings.h"
#include "interp/components/SaveFiles.h"

#include <array>
#include <functional>

// The small format language of the save menus' slot lines and questions:
// "%" conversions of a slot's date and number, "%i" column ends that the
// drawing pass pads so that every column lines up with the widest value the
// measuring pass saw. Free of any window: widths come from `advance`.
struct SaveMessageColumns {
    std::array<float, 5> widths{};
    int count = 0;
};

struct SaveMessageContext {
    const LocaleStrings* locale = nullptr;
    CBString slot_name;  // the third savename string
    bool utf8 = true;    // pads with "~x+N~" tags, else with copies of message_space
    std::function<float(const CBString&)> advance;
};

// Expands `format` for `info` into `out` and returns its width in pixels.
// With `columns` the measuring pass records each column's widest value and
// the drawing pass pads to it.
float processMessage(CBString& out, const CBString& format, const SaveFileInfo& info, const SaveMessageContext& context,
                     SaveMessageColumns* columns, bool measuring);

// formatInteger with its spaces in message_space and, with locale_digits,
// its digits in the locale's digit strings.
CBString localeInteger(const LocaleStrings& locale, int value, int width, bool zero_pad, bool locale_digits);

// The save and load menus' widths: the widest slot label and date, the
// filler of empty slots, and the whole line.
struct SaveMenuLayout {
    float label_width = 0;
    float date_width = 0;
    CBString filler;
    int total_width = 0;
};
