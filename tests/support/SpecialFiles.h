#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <future>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Files that are not what their name promises, for the tests of code that
// reads untrusted game folders.

// A FIFO at `path`: opening it for reading waits for a writer.
inline void makeFifo(const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path; }

// A file of `size` bytes that takes no room on disk.
inline void makeSparseFile(const std::string& path, uint64_t size)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0) << path;
    EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
    ::close(fd);
}

// Runs `body` and tells whether it finished on its own. When it is still
// running after `limit` (it waits in open() on one of the FIFOs), writers
// open the FIFOs until the body returns, so the test fails instead of
// hanging.
template <class Body>
bool finishesWithoutAWriter(const std::vector<std::string>& fifos, Body body,
                            std::chrono::seconds limit = std::chrono::seconds(20))
{
    std::future<void> done = std::async(std::launch::async, body);
    if (done.wait_for(limit) == std::future_status::ready) {
        done.get();
        return true;
    }
    // The body may open a FIFO again after each release.
    do {
        for (const std::string& fifo : fifos) {
            int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
        }
    } while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready);
    done.get();
    return false;
}
