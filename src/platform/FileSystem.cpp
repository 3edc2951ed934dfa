/*
 * Maps game-side names onto the host file system and wraps the POSIX calls the engine needs around
 * that mapping. resolvePath turns backslashes into separators and, only when the path does not
 * exist as written, rebuilds it component by component, matching missing names without regard to
 * letter case by scanning each folder. openFile, folderEntries, isDirectory, isRegularFile,
 * lastWriteTime and the atomic writer resolve their paths through it first. Writes go to an
 * mkstemp file beside the target, which is synced and then renamed over it. Reads through openFile
 * go to openRegularFile, so they refuse anything that is not a regular file.
 */
#include "platform/FileSystem.h"

#include "common/StringUtil.h"
#include "platform/RegularFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace platform {

namespace {

// Only backslashes change, because '/' already is PATH_SEPARATOR: "cg\\bg01.png" becomes
// "cg/bg01.png".
std::string toHostSeparators(std::string path)
{
    for (char& c : path)
        if (c == '\\') c = PATH_SEPARATOR;
    return path;
}

bool exists(const std::string& path)
{
    struct stat info;
    // stat follows links, so a link counts only when its target exists.
    return ::stat(path.c_str(), &info) == 0;
}

// Finds `name` in `directory` ignoring ASCII letter case; empty when absent.
std::string findEntryIgnoringCase(const std::string& directory, const std::string& name)
{
    // An empty directory means the current folder. When several names differ only in case,
    // readdir's order decides which one is returned.
    DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
    if (!dir) return std::string();
    std::string found;
    while (struct dirent* entry = ::readdir(dir)) {
        if (equalsIgnoreCaseAscii(entry->d_name, name)) {
            found = entry->d_name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

std::vector<std::string> splitComponents(const std::string& path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // Using <= keeps empty components. "a//b/" gives "a", "", "b", "", and an empty path gives one
    // empty part.
    while (start <= path.size()) {
        size_t end = path.find(PATH_SEPARATOR, start);
        if (end == std::string::npos) end = path.size();
        parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

}  // namespace

std::string resolvePath(const std::string& game_path)
{
    std::string path = toHostSeparators(game_path);
    // A path that exists as written is returned untouched; the directory scans run only when
    // something is missing.
    if (path.empty() || exists(path)) return path;

    // Walk the components, keeping each one that exists as written and
    // looking up the others without regard to case. `resolved` always ends
    // with a separator (or is empty for a relative path).
    bool absolute = path[0] == PATH_SEPARATOR;
    std::vector<std::string> parts = splitComponents(absolute ? path.substr(1) : path);
    std::string resolved = absolute ? std::string(1, PATH_SEPARATOR) : std::string();
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        std::string candidate = resolved + part;
        // Empty, "." and ".." parts are passed through without a lookup, so "a//b" keeps its
        // doubled separator.
        bool special = part.empty() || part == "." || part == "..";
        if (!special && !exists(candidate)) {
            std::string match = findEntryIgnoringCase(resolved.empty() ? "." : resolved, part);
            // One unmatched component abandons the walk and returns the converted path, not a
            // partly resolved one.
            if (match.empty()) return path;
            candidate = resolved + match;
        }
        resolved = candidate;
        if (i + 1 < parts.size()) resolved += PATH_SEPARATOR;
    }
    return resolved;
}

FILE* openFile(const std::string& path, const char* mode)
{
    std::string resolved = resolvePath(path);
    // Reading opens regular files only, without waiting: a FIFO under the
    // name of an archive, a movie or a settings file would otherwise hold
    // the engine in open() for ever, and a device would stream without end.
    if (mode[0] == 'r' && std::strchr(mode, '+') == nullptr) return openRegularFile(resolved);
    // "r+" modes reach here and use fopen. Write modes reuse an existing file whatever its case.
    if (mode[0] == 'r' || exists(resolved)) return std::fopen(resolved.c_str(), mode);

    // A new file: resolve its folder, keep the file name as given.
    size_t slash = resolved.rfind(PATH_SEPARATOR);
    // With no separator, the name is created relative to the current folder.
    if (slash == std::string::npos) return std::fopen(resolved.c_str(), mode);
    // The folder is resolved on its own because resolvePath left the whole path unchanged when its
    // last part was missing. With "save/" on disk, "Save/new.dat" becomes "save/new.dat". A
    // leading-slash name like "/x" gives an empty folder plus "/x".
    std::string folder = resolvePath(resolved.substr(0, slash));
    return std::fopen((folder + resolved.substr(slash)).c_str(), mode);
}

std::vector<std::string> folderEntries(const std::string& path)
{
    std::vector<std::string> names;
    const std::string resolved = resolvePath(path);
    DIR* dir = ::opendir(resolved.empty() ? "." : resolved.c_str());
    if (!dir) return names;
    while (struct dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

bool isDirectory(const std::string& path)
{
    struct stat info;
    std::string resolved = resolvePath(path);
    // An empty path is false here rather than meaning the current folder.
    return !resolved.empty() && ::stat(resolved.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isRegularFile(const std::string& path)
{
    struct stat info;
    std::string resolved = resolvePath(path);
    return !resolved.empty() && ::stat(resolved.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool makeDirectories(const std::string& path)
{
    std::string host = toHostSeparators(path);
    // Starting at 1 skips the root slash. Each prefix up to a separator, and the whole path, is
    // passed to mkdir: "a/b" tries "a", then "a/b". EEXIST is tolerated even for a non-folder, and
    // the final stat decides.
    for (size_t i = 1; i <= host.size(); ++i) {
        if (i < host.size() && host[i] != PATH_SEPARATOR) continue;
        std::string prefix = host.substr(0, i);
        if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    struct stat info;
    return ::stat(host.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool replaceFile(const std::string& from, const std::string& to)
{
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool writeFileAtomically(const std::string& path, const std::string& bytes)
{
    return writeFileAtomicallyStatus(path, bytes) == WriteStatus::OK;
}

WriteStatus writeFileAtomicallyStatus(const std::string& path, const std::string& bytes)
{
    std::string target = resolvePath(path);
    size_t slash = target.rfind(PATH_SEPARATOR);
    // The folder is resolved separately here too, so a new save lands in an existing folder of
    // another case.
    if (slash != std::string::npos) target = resolvePath(target.substr(0, slash)) + target.substr(slash);
    // mkstemp replaces the six X's. Keeping the temporary in the target's folder keeps the rename
    // on one file system.
    std::string temporary = target + ".tmp-XXXXXX";
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) return WriteStatus::CANNOT_CREATE;
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
        // A failed or zero-length write ends the loop, leaving `written` short.
        if (count <= 0) break;
        written += static_cast<size_t>(count);
    }
    bool ok = written == bytes.size() && ::fsync(fd) == 0;
    // close runs even after a failed write, so the descriptor is never leaked, and a failing close
    // also fails the write.
    ok = (::close(fd) == 0) && ok;
    // mkstemp creates the file with mode 0600; it is widened before it takes the target's name.
    if (ok) ::chmod(temporary.c_str(), 0644);
    if (ok && std::rename(temporary.c_str(), target.c_str()) == 0) return WriteStatus::OK;
    ::unlink(temporary.c_str());
    return WriteStatus::SHORT_WRITE;
}

bool readWholeFile(const std::string& path, std::string& bytes)
{
    FILE* file = openFile(path, "rb");
    if (!file) return false;
    bytes.clear();
    char block[65536];
    size_t read;
    while ((read = std::fread(block, 1, sizeof block, file)) > 0) bytes.append(block, read);
    // fread returns 0 both at end and on error; ferror tells them apart.
    bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

ReadStatus readRegularFile(const std::string& path, std::string& bytes, size_t max_bytes)
{
    bytes.clear();
    FILE* file = openFile(path, "rb");
    if (!file) return ReadStatus::CANNOT_OPEN;
    // Checked on the open file, so a name swapped for a pipe in between
    // cannot slip through.
    struct stat info;
    if (::fstat(::fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fclose(file);
        return ReadStatus::CANNOT_OPEN;
    }
    // The size is checked before reading. A negative st_size is treated as too large.
    if (info.st_size < 0 || static_cast<unsigned long long>(info.st_size) > max_bytes) {
        std::fclose(file);
        return ReadStatus::TOO_LARGE;
    }
    bytes.resize(static_cast<size_t>(info.st_size));
    // An empty file skips fread, so &bytes[0] is never taken on an empty string.
    size_t read = bytes.empty() ? 0 : std::fread(&bytes[0], 1, bytes.size(), file);
    // A file that grew after the size was taken is read only up to that
    // size: one byte more tells whether it is still being written.
    bool complete = read == bytes.size() && std::fgetc(file) == EOF && !std::ferror(file);
    std::fclose(file);
    if (!complete) {
        bytes.clear();
        return ReadStatus::SHORT_READ;
    }
    return ReadStatus::OK;
}

std::string userDataFolder()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored. After it come HOME, then the password database entry
    // for the real user.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/tavrel";
    const char* home = std::getenv("HOME");
    if (!home || !home[0]) {
        struct passwd* entry = ::getpwuid(::getuid());
        home = entry ? entry->pw_dir : nullptr;
    }
    if (!home || !home[0]) return std::string();
    return std::string(home) + "/.local/share/tavrel";
}

}  // namespace platform

namespace platform {

bool lastWriteTime(const std::string& path, FileTime& time)
{
    struct stat info {};
    if (::stat(resolvePath(path).c_str(), &info) != 0) return false;
    std::tm local{};
    const time_t seconds = info.st_mtime;
    // localtime_r fills the caller's struct and shares no static buffer. tm_year counts from 1900
    // and tm_mon from 0, hence the offsets below.
    if (!localtime_r(&seconds, &local)) return false;
    time.year = local.tm_year + 1900;
    time.month = local.tm_mon + 1;
    time.day = local.tm_mday;
    time.day_of_week = local.tm_wday;
    time.hour = local.tm_hour;
    time.minute = local.tm_min;
    time.second = local.tm_sec;
    return true;
}

}  // namespace platform
