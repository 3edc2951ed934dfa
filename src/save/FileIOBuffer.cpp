/*
 * Implements the two-pass writing, bounded reading and snapshot copy declared with the class. In
 * the measuring pass each write only advances io_position. allocFileIOBuf() then grows both
 * vectors to that count and rewinds, and the writing pass stores bytes through store(), which
 * raises data_length_ to the furthest byte written. Every read checks against data_length_, not
 * the vector size, so stale bytes past it stay unseen. load() and restoreSnapshot() both reset
 * data_length_ along with io_position.
 */
#include "save/FileIOBuffer.h"

#include <algorithm>
#include <cstring>

void FileIOBuffer::allocFileIOBuf()
{
    // The vectors only ever grow; a shorter save reuses the larger buffer, with data_length_
    // marking what is valid.
    if (io_buffer.size() < io_position) io_buffer.resize(io_position);
    if (snapshot_buffer.size() < io_position) snapshot_buffer.resize(io_position);
    io_position = 0;
    // The writing pass that follows makes the new data; whatever was loaded
    // before is no longer readable.
    data_length_ = 0;
}

void FileIOBuffer::store(const void* bytes, size_t count)
{
    // Writing past the measured size grows the buffer rather than writing
    // out of bounds; a correct measuring pass never needs it.
    if (io_buffer.size() < io_position + count) io_buffer.resize(io_position + count);
    std::memcpy(io_buffer.data() + io_position, bytes, count);
    io_position += count;
    data_length_ = std::max(data_length_, io_position);
}

void FileIOBuffer::writeChar(char c, bool output)
{
    if (output) store(&c, 1);
    else io_position += 1;
}

void FileIOBuffer::writeInt(int32_t i, bool output)
{
    if (!output) {
        io_position += 4;
        return;
    }
    const uint32_t u = static_cast<uint32_t>(i);
    const uint8_t bytes[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
    store(bytes, 4);
}

size_t FileIOBuffer::storedLength(const CBString& s)
{
    // strlen stops at the first embedded 0, so "ab\0cd" takes 3 bytes ("ab" and the terminator),
    // matching what writeStr stores and readStr gets back.
    return std::strlen(s.c_str()) + 1;
}

void FileIOBuffer::writeStr(const CBString& s, bool output)
{
    const size_t length = storedLength(s);
    if (output) store(s.c_str(), length);
    else io_position += length;
}

char FileIOBuffer::readChar()
{
    if (!readable(1)) return 0;
    return static_cast<char>(io_buffer[io_position++]);
}

int32_t FileIOBuffer::readInt()
{
    if (!readable(4)) return 0;
    const uint8_t* p = io_buffer.data() + io_position;
    io_position += 4;
    // Little-endian assembly: bytes 01 00 00 00 give 1, FF FF FF FF give -1 through the
    // unsigned-to-signed cast.
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

CBString FileIOBuffer::readStr()
{
    if (io_position >= data_length_) return CBString();
    const uint8_t* start = io_buffer.data() + io_position;
    const size_t available = data_length_ - io_position;
    const void* zero = std::memchr(start, 0, available);
    // Without a terminator the string runs to data_length_ and the position stops there, so the
    // next readStr returns an empty string.
    const size_t length = zero ? static_cast<const uint8_t*>(zero) - start : available;
    io_position += zero ? length + 1 : length;
    return CBString(reinterpret_cast<const char*>(start), length);
}

void FileIOBuffer::load(const std::string& bytes)
{
    load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void FileIOBuffer::load(const uint8_t* bytes, size_t size)
{
    if (io_buffer.size() < size) io_buffer.resize(size);
    if (snapshot_buffer.size() < size) snapshot_buffer.resize(size);
    if (size) std::memcpy(io_buffer.data(), bytes, size);
    data_length_ = size;
    io_position = 0;
}

std::string FileIOBuffer::bytes(size_t start, size_t end) const
{
    end = std::min(end, data_length_);
    if (start >= end) return std::string();
    return std::string(reinterpret_cast<const char*>(io_buffer.data()) + start, end - start);
}

void FileIOBuffer::captureSnapshot()
{
    // io_position can exceed the buffer after a measuring pass, so the copy is capped at what
    // really exists.
    const size_t length = std::min(io_position, io_buffer.size());
    if (snapshot_buffer.size() < length) snapshot_buffer.resize(length);
    if (length) std::memcpy(snapshot_buffer.data(), io_buffer.data(), length);
    snapshot_length_ = length;
}

void FileIOBuffer::restoreSnapshot()
{
    if (io_buffer.size() < snapshot_length_) io_buffer.resize(snapshot_length_);
    if (snapshot_length_) std::memcpy(io_buffer.data(), snapshot_buffer.data(), snapshot_length_);
    // Both markers move to the snapshot's end, so reads see only the restored bytes and a
    // following write appends after them.
    io_position = snapshot_length_;
    data_length_ = snapshot_length_;
}
