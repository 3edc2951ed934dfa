#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

// Where compressed bytes come from: an archive member in an open file, or
// memory (tests, fuzzing, benchmarks). read() returns 0 at the end.
class ByteInput {
public:
    virtual ~ByteInput() = default;
    virtual size_t read(unsigned char* dst, size_t size) = 0;
};

// Reads from the stream's current position, at most `limit` bytes in all, so
// that a decoder never wanders into the next member or past a member's end.
class FileInput : public ByteInput {
public:
    FileInput(FILE* fp, uint64_t limit) : fp_(fp), remaining_(limit) {}
    size_t read(unsigned char* dst, size_t size) override;

private:
    FILE* fp_;
    uint64_t remaining_;
};

class MemoryInput : public ByteInput {
public:
    MemoryInput(const unsigned char* data, size_t size) : data_(data), size_(size) {}
    size_t read(unsigned char* dst, size_t size) override;

private:
    const unsigned char* data_;
    size_t size_;
    size_t position_ = 0;
};

// The most-significant-bit-first bit reader shared by the SPB and LZSS
// decoders. Every fetched byte goes through the key table first. Input is
// pulled in blocks of BUFFER_SIZE bytes; the bits in use sit in a 64-bit
// accumulator that is topped up eight bytes at a time, so that a read of n
// bits is one shift and mask rather than n single steps.
//
// Two ways to read: getbit() checks every read and is what a stream's last
// bits go through; ensure() followed by take() lets a decoder check once for
// a whole symbol or group and then read its fields without checks. Both see
// the same bits, so a decoder that falls back to getbit() when ensure()
// fails behaves exactly as one that used getbit() throughout.
class BitReader {
public:
    static constexpr size_t BUFFER_SIZE = 4096;
    // The most bits ensure() can promise at once.
    static constexpr int MAX_ENSURE = 56;

    // The table is read for each block of input, so its contents may be set
    // after construction (but not changed while a stream is read).
    explicit BitReader(const unsigned char* key_table) : key_table_(key_table) {}

    // Forget buffered bytes and bits, so that the next bit comes from a
    // fresh read.
    void reset()
    {
        fill_ = 0;
        position_ = 0;
        bits_ = 0;
        available_ = 0;
    }

    // The next n (1 to 24) bits as an integer, or -1 when the input ends
    // before all n bits were read (the bits that were there are used up).
    int getbit(ByteInput& in, int n)
    {
        if (available_ < n) {
            refill(in);
            if (available_ < n) {
                available_ = 0;
                return -1;
            }
        }
        return static_cast<int>(take(n));
    }

    // Whether n (1 to MAX_ENSURE) more bits are there, reading input when
    // fewer are buffered. False when the input ends first; nothing is used
    // up then, so the caller can go on with getbit().
    bool ensure(ByteInput& in, int n)
    {
        if (available_ < n) refill(in);
        return available_ >= n;
    }

    // The next n (0 to 32) bits; ensure() must have promised them.
    uint32_t take(int n)
    {
        Window window{bits_, available_};
        const uint32_t value = window.take(n);
        available_ = window.available;
        return value;
    }

    // A copy of the fetched bits for a decoder's inner loop. Taking bits
    // from the copy leaves the reader alone, so the compiler can keep it in
    // registers (bytes written through an unsigned char pointer might
    // otherwise be the reader's own fields, which would then be reloaded
    // after every byte out). Hand it back with commit() before the reader
    // is used again.
    struct Window {
        uint64_t bits;
        int available;

        uint32_t take(int n)
        {
            available -= n;
            return static_cast<uint32_t>(bits >> available) & static_cast<uint32_t>((uint64_t(1) << n) - 1);
        }
    };
    Window window() const { return {bits_, available_}; }
    void commit(const Window& window) { available_ = window.available; }

    // The fastest way through the middle of a block, for a decoder's inner
    // loop: the fetched bits left-aligned (the next bit is the top one,
    // zeros below the last) and the block's unread bytes, which refill()
    // loads eight at a time with no check of its own, so the caller keeps
    // at least eight bytes between next and end. Like a Window it is a
    // register copy; hand it back with commit() before the reader is used
    // again. Both see the same bits as getbit().
    struct Cursor {
        uint64_t bits;
        int available;
        const unsigned char* next;
        const unsigned char* end;

        // Tops the bits up to 56-63. The loaded bits past the counted ones
        // are the stream's own, so the next refill may OR over them.
        void refill()
        {
            bits |= loadBig64(next) >> available;
            next += (63 - available) >> 3;
            available |= 56;
        }
        // The next n (1 to 32) bits, not used up.
        uint32_t peek(int n) const { return static_cast<uint32_t>(bits >> (64 - n)); }
        void skip(int n)
        {
            bits <<= n;
            available -= n;
        }
    };
    Cursor cursor() const
    {
        const uint64_t top = available_ == 0 ? 0 : bits_ << (64 - available_);
        return {top, available_, buffer_ + position_, buffer_ + fill_};
    }
    void commit(const Cursor& cursor)
    {
        bits_ = cursor.available == 0 ? 0 : cursor.bits >> (64 - cursor.available);
        available_ = cursor.available;
        position_ = static_cast<size_t>(cursor.next - buffer_);
    }

    // Bits already fetched and not yet read: at least this many more will
    // come, however soon the input ends.
    size_t bufferedBits() const { return (fill_ - position_) * 8 + static_cast<size_t>(available_); }

private:
    // Tops the accumulator up to at least MAX_ENSURE bits while input
    // lasts: whole words from the block while eight bytes remain in it,
    // single bytes at its end, a new block when it is used up.
    void refill(ByteInput& in)
    {
        while (available_ < MAX_ENSURE) {
            if (fill_ - position_ >= 8) {
                const int bytes = (63 - available_) >> 3;  // whole bytes that fit: 1 to 7
                bits_ = (bits_ << (8 * bytes)) | (loadBig64(buffer_ + position_) >> (64 - 8 * bytes));
                position_ += static_cast<size_t>(bytes);
                available_ += 8 * bytes;
                return;
            }
            if (position_ == fill_ && !readBlock(in)) return;
            bits_ = (bits_ << 8) | buffer_[position_++];
            available_ += 8;
        }
    }

    // The next block of input, put through the key table. False at the end.
    bool readBlock(ByteInput& in);

    static uint64_t loadBig64(const unsigned char* p)
    {
        uint64_t value;
        std::memcpy(&value, p, sizeof value);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        value = __builtin_bswap64(value);
#endif
        return value;
    }

    const unsigned char* key_table_;
    unsigned char buffer_[BUFFER_SIZE];
    size_t fill_ = 0;
    size_t position_ = 0;
    uint64_t bits_ = 0;  // the low `available_` bits are still unread
    int available_ = 0;
};

// The identity key table (entry i holds i).
const unsigned char* identityKeyTable();
