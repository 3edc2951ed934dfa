/*
 * Shared fixtures for the text tests. The guards set global state for one scope and restore it on
 * destruction, so a failing test cannot leak an encoding or ligature entries into the next one.
 * decode bundles the code and the consumed length from DecodeWithLigatures into one value that
 * EXPECT_EQ can compare and print.
 */
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "text/Encoding.h"
#include "text/Ligatures.h"

// Switches file_encoding for one test and restores it afterwards.
class ScopedFileEncoding {
public:
    // Saves the current pointer before installing the new one; the given encoding must outlive
    // this guard.
    explicit ScopedFileEncoding(Encoding& encoding) : previous_(file_encoding) { file_encoding = &encoding; }
    ~ScopedFileEncoding() { file_encoding = previous_; }
    // Copying is deleted so only one object restores the saved pointer.
    ScopedFileEncoding(const ScopedFileEncoding&) = delete;
    ScopedFileEncoding& operator=(const ScopedFileEncoding&) = delete;

private:
    Encoding* previous_;
};

// A face that draws every code except the listed ones.
class FakeFace : public GlyphCoverage {
public:
    // Codes in missing make has_char return false; with the default empty set, every code counts
    // as drawable.
    explicit FakeFace(std::set<uint16_t> missing = {}) : missing_(std::move(missing)) {}
    bool has_char(uint16_t code) const override { return missing_.count(code) == 0; }

private:
    std::set<uint16_t> missing_;
};

// Leaves the ligature table empty before and after a test.
class LigatureTableGuard {
public:
    // Clearing on entry and on exit keeps earlier tests' ligatures out and this test's ligatures
    // away from later tests.
    LigatureTableGuard() { ClearLigatures(); }
    ~LigatureTableGuard() { ClearLigatures(); }
};

struct Decoded {
    uint16_t code;
    int length;
};

// length starts at -1 so a decoder that never sets it shows up in the comparison; a null face
// decodes without a glyph face.
inline Decoded decode(const Encoding& encoding, const std::string& bytes, const GlyphCoverage* face = nullptr)
{
    Decoded result{0, -1};
    result.code = encoding.DecodeWithLigatures(bytes.data(), bytes.data() + bytes.size(), face, result.length);
    return result;
}

inline bool operator==(const Decoded& a, const Decoded& b) { return a.code == b.code && a.length == b.length; }
// Prints the code in hex, then switches back to decimal so later output on the same stream is not
// affected.
inline std::ostream& operator<<(std::ostream& out, const Decoded& d)
{
    return out << "{code 0x" << std::hex << d.code << std::dec << ", length " << d.length << "}";
}
