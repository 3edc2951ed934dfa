#pragma once

#include "common/StringUtil.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The byte buffer through which saved games, "envdata" and "global.sav" are
// written and read. Integers are 32-bit little-endian two's complement,
// characters one byte, strings their bytes and a terminating 0.
//
// Writing runs twice over the same code: a measuring pass (output false)
// only advances io_position, allocFileIOBuf() then sizes the buffer and
// rewinds, and the writing pass (output true) stores the bytes.
//
// Reading never looks past the bytes that were loaded or written, even when
// the buffer is larger from an earlier use: a read that would cross that
// end yields 0 and does not move, and a string without its 0 stops there.
// Strict, all-or-nothing reading is SaveSerializer's job; this class is the
// lenient layer the interpreter's own I/O members delegate to.
class FileIOBuffer {
public:
    size_t io_position = 0;

    // After a measuring pass: makes the buffer (and the snapshot buffer,
    // keeping its bytes) at least io_position bytes long, then rewinds.
    void allocFileIOBuf();

    void writeChar(char c, bool output);
    void writeInt(int32_t i, bool output);
    // Writes the bytes up to the first 0 (the terminator ends a string, so
    // an embedded 0 could not be read back), then the terminating 0.
    void writeStr(const CBString& s, bool output);

    char readChar();
    int32_t readInt();
    CBString readStr();

    // Replaces the readable data with a copy of bytes; io_position = 0.
    void load(const std::string& bytes);
    void load(const uint8_t* bytes, size_t size);

    // Bytes that reads may see: what was loaded, or written since.
    size_t dataLength() const { return data_length_; }
    size_t capacity() const { return io_buffer.size(); }
    const uint8_t* data() const { return io_buffer.data(); }
    // The bytes [start, end) of the data; clamped to dataLength().
    std::string bytes(size_t start, size_t end) const;

    // The last captured save: copies the data up to io_position aside, and
    // later copies it back with io_position at its end, so a save can
    // write the state of the page start rather than of the moment.
    void captureSnapshot();
    void restoreSnapshot();
    size_t snapshotLength() const { return snapshot_length_; }

    // Bytes a string written now would take (its bytes up to any 0, plus
    // the terminator).
    static size_t storedLength(const CBString& s);

private:
    bool readable(size_t count) const { return count <= data_length_ && io_position <= data_length_ - count; }
    void store(const void* bytes, size_t count);

    std::vector<uint8_t> io_buffer;
    size_t data_length_ = 0;
    std::vector<uint8_t> snapshot_buffer;
    size_t snapshot_length_ = 0;
};
