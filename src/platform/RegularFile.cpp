#include "platform/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace platform {

namespace {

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

RegularFileReader::RegularFileReader(const std::string& host_path, uint64_t max_bytes)
{
    struct stat info;
    if (host_path.empty() || ::stat(host_path.c_str(), &info) != 0) return;
    if (!S_ISREG(info.st_mode)) {
        status_ = RegularFileRead::NOT_REGULAR;
        return;
    }
    size_ = static_cast<uint64_t>(info.st_size);
    if (size_ > max_bytes) {
        status_ = RegularFileRead::TOO_LARGE;
        return;
    }

    Descriptor fd(openRegularDescriptor(host_path, info));
    if (fd.get() < 0) {
        status_ = RegularFileRead::UNREADABLE;
        return;
    }
    // The size is taken again from the open file; a file that grew past the
    // limit in between is refused, one that grows while it is read is cut
    // at the size it had when it was opened.
    size_ = static_cast<uint64_t>(info.st_size);
    if (size_ > max_bytes) {
        status_ = RegularFileRead::TOO_LARGE;
        return;
    }
    status_ = RegularFileRead::OK;
    fd_ = std::move(fd);
}

Descriptor::Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

Descriptor::~Descriptor()
{
    if (fd_ >= 0) ::close(fd_);
}

int Descriptor::release()
{
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

size_t RegularFileReader::read(unsigned char* dst, size_t count)
{
    if (status_ != RegularFileRead::OK || fd_.get() < 0) return 0;
    count = static_cast<size_t>(std::min<uint64_t>(count, size_ - done_));
    size_t got = 0;
    while (got < count) {
        ssize_t n = ::read(fd_.get(), dst + got, count - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            status_ = RegularFileRead::UNREADABLE;
            break;
        }
        got += static_cast<size_t>(n);
    }
    done_ += got;
    return got;
}

RegularFileRead readRegularFile(const std::string& host_path, uint64_t max_bytes)
{
    RegularFileReader file(host_path, max_bytes);
    RegularFileRead result;
    result.status = file.status();
    result.size = file.size();
    if (file.status() != RegularFileRead::OK) return result;
    result.bytes.resize(static_cast<size_t>(file.size()));
    result.bytes.resize(file.read(result.bytes.data(), result.bytes.size()));
    result.status = file.status();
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
