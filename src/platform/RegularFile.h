#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Reading files that may not be what their name promises. A game folder is
// untrusted: a "picture" can be a folder, a FIFO (open() would wait for a
// writer for ever), a device, or a sparse file of many gigabytes. These
// calls look at the kind and size of the file before they read a byte, and
// open without blocking.

namespace platform {

struct RegularFileRead {
    enum Status {
        OK,
        MISSING,      // nothing by that name (or it cannot be looked at)
        NOT_REGULAR,  // a folder, FIFO, device or socket
        TOO_LARGE,    // over the caller's limit; nothing was read
        UNREADABLE,   // opening or reading failed; `bytes` holds what arrived
    };
    Status status = MISSING;
    uint64_t size = 0;  // the size on disk (0 unless the file was found)
    std::vector<unsigned char> bytes;
};

// Reads the regular file at `host_path` (taken as it is: no letter-case
// lookup) when it holds at most `max_bytes` bytes.
RegularFileRead readRegularFile(const std::string& host_path, uint64_t max_bytes);

// A file descriptor closed when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor();
    Descriptor(Descriptor&& other) noexcept;
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Gives the descriptor up without closing it.
    int release();

private:
    int fd_;
};

// The same file read piece by piece, for a caller that turns the bytes
// into something else as they arrive instead of holding them twice. The
// checks are those of readRegularFile, made when it is constructed;
// `status` and `size` are as readRegularFile would give them (`bytes`
// stays empty). read() hands out the file's bytes up to the size it had
// when it was opened; a read that fails or a file that shrank makes the
// status UNREADABLE.
class RegularFileReader {
public:
    RegularFileReader(const std::string& host_path, uint64_t max_bytes);

    RegularFileRead::Status status() const { return status_; }
    uint64_t size() const { return size_; }
    // Up to `count` more bytes into dst; 0 once all are read or after a
    // failure. Fewer than `count` only at the end or on a failure.
    size_t read(unsigned char* dst, size_t count);

private:
    RegularFileRead::Status status_ = RegularFileRead::MISSING;
    uint64_t size_ = 0;
    uint64_t done_ = 0;
    Descriptor fd_;
};

// Opens the regular file at `host_path` for reading, or returns null (also
// for folders, FIFOs and devices, which are never opened).
FILE* openRegularFile(const std::string& host_path);

}  // namespace platform
