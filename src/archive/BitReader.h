#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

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
// pulled in blocks of BUFFER_SIZE bytes and fed to a 64-bit accumulator, so
// that a read of n bits is one shift and mask rather than n single steps.
class BitReader {
public:
    static constexpr size_t BUFFER_SIZE = 4096;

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
        available_ -= n;
        return static_cast<int>((bits_ >> available_) & ((1u << n) - 1));
    }

private:
    void refill(ByteInput& in)
    {
        while (available_ <= 56) {
            if (position_ == fill_) {
                fill_ = in.read(buffer_, BUFFER_SIZE);
                position_ = 0;
                if (fill_ == 0) return;
            }
            bits_ = (bits_ << 8) | key_table_[buffer_[position_++]];
            available_ += 8;
        }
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
