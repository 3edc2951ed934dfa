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

// Opens the regular file at `host_path` for reading, or returns null (also
// for folders, FIFOs and devices, which are never opened).
FILE* openRegularFile(const std::string& host_path);

}  // namespace platform
