#pragma once

#include <cassert>
#include <cstddef>
#include <cstring>
#include <memory>

// A growable array of bytes whose new room is left unset. The script
// buffer is tens of megabytes that are written exactly once: filling them
// with zeros first (as std::vector::resize does) would be a whole extra
// pass. Writers fill the room past size() and then declare it with
// setSize(); nothing past size() is ever read as content.
class ByteBuffer {
public:
    ByteBuffer() = default;
    ByteBuffer(ByteBuffer&& other) noexcept { *this = std::move(other); }
    ByteBuffer& operator=(ByteBuffer&& other) noexcept
    {
        bytes_ = std::move(other.bytes_);
        size_ = other.size_;
        capacity_ = other.capacity_;
        other.size_ = other.capacity_ = 0;
        return *this;
    }

    char* data() { return bytes_.get(); }
    const char* data() const { return bytes_.get(); }
    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    char& operator[](size_t i) { return bytes_[i]; }
    char operator[](size_t i) const { return bytes_[i]; }

    // Room for at least `bytes` in all; the bytes held so far stay.
    void reserve(size_t bytes)
    {
        if (bytes <= capacity_) return;
        std::unique_ptr<char[]> grown(new char[bytes]);
        if (size_) std::memcpy(grown.get(), bytes_.get(), size_);
        bytes_ = std::move(grown);
        capacity_ = bytes;
    }
    // Room for `more` bytes past size(), growing by half at least so that
    // a buffer that grows piece by piece is not copied again and again.
    void reserveMore(size_t more)
    {
        if (capacity_ - size_ >= more) return;
        reserve(size_ + more > capacity_ + capacity_ / 2 ? size_ + more : capacity_ + capacity_ / 2);
    }
    // Declares the first `bytes` as content; they must have been written.
    void setSize(size_t bytes)
    {
        assert(bytes <= capacity_);
        size_ = bytes;
    }
    void push_back(char byte)
    {
        reserveMore(1);
        bytes_[size_++] = byte;
    }
    void clear() { size_ = 0; }

private:
    std::unique_ptr<char[]> bytes_;
    size_t size_ = 0;
    size_t capacity_ = 0;
};
