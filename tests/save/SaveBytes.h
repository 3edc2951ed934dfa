#pragma once

// Building save files by hand, field by field, in the tests: the expected
// bytes come from the layout table, not from the code under test.

#include "save/SaveFile.h"

#include <cstdint>
#include <string>
#include <vector>

class Bytes {
public:
    Bytes& i32(int32_t v)
    {
        const uint32_t u = uint32_t(v);
        for (int shift = 0; shift < 32; shift += 8) data_.push_back(char(uint8_t(u >> shift)));
        return *this;
    }
    Bytes& u8(int v)
    {
        data_.push_back(char(uint8_t(v)));
        return *this;
    }
    Bytes& str(const std::string& s)
    {
        data_ += s;
        data_.push_back('\0');
        return *this;
    }
    Bytes& raw(const std::string& s)
    {
        data_ += s;
        return *this;
    }
    size_t size() const { return data_.size(); }
    const std::string& data() const { return data_; }

private:
    std::string data_;
};

inline const uint8_t* bytesOf(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// The scene every format test uses: a small global border, two arrays, two
// sprites and two transformable sprites set, a stack with modes 0, 1 and 2,
// two log pages, one bar and one number sprite. Screen coordinates are
// twice the script ones (ratio 2/1), and every coordinate is even.
struct Scene {
    SaveFileRecord record;
    SaveShapes shapes;
    ScreenRatio ratio{2, 1};
};
Scene makeScene();

// Marks where the records of a hand-built file begin, for cutting tests.
struct Boundaries {
    std::vector<size_t> offsets;
};

// The scene's file as the layout table describes it, for version 200..206
// of kind 2 ("TVL"), or of kind 0 (no magic, no header values, four
// skipped family fields after the loop music names). Record boundaries go
// to `marks` when given.
std::string handBuiltSave(const Scene& scene, int version, int kind = SAVE_KIND_TAVREL, Boundaries* marks = nullptr);
