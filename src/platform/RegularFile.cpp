#include "platform/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A file descriptor closed when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int release()
    {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// Opens without waiting: O_NONBLOCK makes open() of a FIFO return at once,
// and the kind is checked again on the descriptor, in case the name was
// swapped for something else between stat() and open(). The flag is
// cleared again, so reads of the regular file behave as usual.
int openRegularDescriptor(const std::string& host_path, struct stat& info)
{
    Descriptor fd(::open(host_path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) return -1;
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return -1;
    return fd.release();
}

}  // namespace

RegularFileRead readRegularFile(const std::string& host_path, uint64_t max_bytes)
{
    RegularFileRead result;
    struct stat info;
    if (host_path.empty() || ::stat(host_path.c_str(), &info) != 0) return result;
    if (!S_ISREG(info.st_mode)) {
        result.status = RegularFileRead::NOT_REGULAR;
        return result;
    }
    result.size = static_cast<uint64_t>(info.st_size);
    if (result.size > max_bytes) {
        result.status = RegularFileRead::TOO_LARGE;
        return result;
    }

    Descriptor fd(openRegularDescriptor(host_path, info));
    if (fd.get() < 0) {
        result.status = RegularFileRead::UNREADABLE;
        return result;
    }
    // The size is taken again from the open file; a file that grew past the
    // limit in between is refused, one that grows while it is read is cut
    // at the size it had when it was opened.
    result.size = static_cast<uint64_t>(info.st_size);
    if (result.size > max_bytes) {
        result.status = RegularFileRead::TOO_LARGE;
        return result;
    }
    result.bytes.resize(static_cast<size_t>(result.size));
    size_t done = 0;
    while (done < result.bytes.size()) {
        ssize_t got = ::read(fd.get(), result.bytes.data() + done, result.bytes.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    result.status = done == result.bytes.size() ? RegularFileRead::OK : RegularFileRead::UNREADABLE;
    result.bytes.resize(done);
    return result;
}

FILE* openRegularFile(const std::string& host_path)
{
    struct stat info;
    if (host_path.empty() || ::stat(host_path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    Descriptor fd(openRegularDescriptor(host_path, info));
    if (fd.get() < 0) return nullptr;
    FILE* file = ::fdopen(fd.get(), "rb");
    if (file) fd.release();
    return file;
}

}  // namespace platform
