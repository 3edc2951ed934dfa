#pragma once

#include "common/StringUtil.h"

#include <cstdint>
#include <cstring>
#include <ostream>

// A label's name as the label records hold it: lower case, without "*",
// zero-terminated, in one block of names that the script store keeps for
// as long as its labels (a large script has a hundred thousand labels, and
// a string each was a good part of loading it). Copying a record copies
// the view only. It reads like a CBString where one is asked for.
class LabelName {
public:
    LabelName() = default;
    LabelName(const char* text, uint32_t length) : text_(text), length_(length) {}

    const char* c_str() const { return text_; }
    const char* data() const { return text_; }
    size_t size() const { return length_; }
    size_t length() const { return length_; }
    bool empty() const { return length_ == 0; }
    operator CBString() const { return CBString(text_, length_); }

    friend bool operator==(const LabelName& a, const LabelName& b)
    {
        return a.length_ == b.length_ && std::memcmp(a.text_, b.text_, a.length_) == 0;
    }
    friend bool operator==(const LabelName& a, const CBString& b)
    {
        return a.length_ == b.size() && std::memcmp(a.text_, b.data(), a.length_) == 0;
    }
    friend bool operator==(const CBString& a, const LabelName& b) { return b == a; }
    friend bool operator==(const LabelName& a, const char* b)
    {
        return std::strlen(b) == a.length_ && std::memcmp(a.text_, b, a.length_) == 0;
    }
    friend bool operator!=(const LabelName& a, const LabelName& b) { return !(a == b); }
    friend bool operator!=(const LabelName& a, const CBString& b) { return !(a == b); }
    friend bool operator!=(const LabelName& a, const char* b) { return !(a == b); }
    friend std::ostream& operator<<(std::ostream& out, const LabelName& name)
    {
        return out.write(name.text_, static_cast<std::streamsize>(name.length_));
    }

private:
    const char* text_ = "";
    uint32_t length_ = 0;
};
