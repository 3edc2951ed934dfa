// Creating files below a folder without following links that were already
// there: the archive tool extracts members of untrusted archives into
// folders that may hold anything, and a link planted as "data" or
// "data/a.txt" must not carry a write elsewhere. Each folder is opened
// relative to the one above it with O_NOFOLLOW, and the file is created
// with O_EXCL, so a link swapped in between two steps fails the step too.

#include "platform/FileSystem.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    void reset(int fd)
    {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    int get() const { return fd_; }
    // Gives up ownership without closing.
    int release()
    {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

bool isLinkAt(int dir, const std::string& name)
{
    struct stat info;
    return ::fstatat(dir, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
}

bool plainComponent(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// Opens (creating when missing) the folder `name` inside `dir`.
CreateStatus openFolderAt(int dir, const std::string& name, const std::string& shown, Descriptor& out,
                          std::string& error)
{
    const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::openat(dir, name.c_str(), flags);
    if (fd < 0 && errno == ENOENT) {
        if (::mkdirat(dir, name.c_str(), 0755) != 0 && errno != EEXIST) {
            error = shown + ": " + std::strerror(errno);
            return CreateStatus::FAILED;
        }
        fd = ::openat(dir, name.c_str(), flags);
    }
    if (fd < 0) {
        const int reason = errno;
        if (isLinkAt(dir, name)) {
            error = shown + " is a symbolic link";
            return CreateStatus::LINKED;
        }
        error = shown + ": " + std::strerror(reason);
        return CreateStatus::FAILED;
    }
    out.reset(fd);
    return CreateStatus::OK;
}

bool writeAll(int fd, const unsigned char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

}  // namespace

CreateStatus createNewFileBelow(const std::string& root, const std::vector<std::string>& components,
                                const void* data, size_t size, std::string& error)
{
    if (components.empty()) {
        error = "no file name";
        return CreateStatus::FAILED;
    }
    for (const std::string& name : components) {
        if (!plainComponent(name)) {
            error = "\"" + name + "\" is not a plain name";
            return CreateStatus::FAILED;
        }
    }
    Descriptor dir(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) {
        error = root + ": " + std::strerror(errno);
        return CreateStatus::FAILED;
    }
    std::string shown = root;
    for (size_t i = 0; i + 1 < components.size(); ++i) {
        shown += PATH_SEPARATOR + components[i];
        Descriptor next;
        CreateStatus status = openFolderAt(dir.get(), components[i], shown, next, error);
        if (status != CreateStatus::OK) return status;
        dir.reset(next.release());
    }
    const std::string& name = components.back();
    shown += PATH_SEPARATOR + name;
    Descriptor file(::openat(dir.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (file.get() < 0) {
        const int reason = errno;
        if (isLinkAt(dir.get(), name)) {
            error = shown + " is a symbolic link";
            return CreateStatus::LINKED;
        }
        if (reason == EEXIST) {
            error = shown + " already exists";
            return CreateStatus::EXISTS;
        }
        error = shown + ": " + std::strerror(reason);
        return CreateStatus::FAILED;
    }
    const bool written = writeAll(file.get(), static_cast<const unsigned char*>(data), size);
    const int closed = ::close(file.release());
    if (!written || closed != 0) {
        error = shown + ": " + std::strerror(errno ? errno : EIO);
        ::unlinkat(dir.get(), name.c_str(), 0);
        return CreateStatus::FAILED;
    }
    return CreateStatus::OK;
}

}  // namespace platform
