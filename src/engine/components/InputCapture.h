#pragma once

#include <tuple>

// The keys a button wait reports with their own codes, Space clicking the
// button under the pointer, and button-down mode: the switches that
// disableGetButtonFlag ends together.
struct InputCapture {
    bool getzxc_flag = false;
    bool gettab_flag = false;
    bool getpageup_flag = false;
    bool getpagedown_flag = false;
    bool getinsert_flag = false;
    bool getfunction_flag = false;
    bool getenter_flag = false;
    bool getcursor_flag = false;
    bool spclclk_mode = false;  // Space clicks the button under the pointer
    bool btndown_mode = false;  // presses are delivered as well as releases

    auto tied() const
    {
        return std::tie(getzxc_flag, gettab_flag, getpageup_flag, getpagedown_flag, getinsert_flag,
                        getfunction_flag, getenter_flag, getcursor_flag, spclclk_mode, btndown_mode);
    }
    bool operator==(const InputCapture& o) const { return tied() == o.tied(); }
    bool operator!=(const InputCapture& o) const { return !(*this == o); }
};
