#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Everything the engine asks of the host's file system goes through here, so
// that the rest of the code never sees which operating system it runs on.

namespace platform {

// The separator that ends every search directory and save-folder path.
constexpr char PATH_SEPARATOR = '/';

// Turns a game-side name ("cg\\bg01.png", "cg/bg01.png") into a host path and
// finds the file even when its letter case differs from the name, because
// games were made on a case-insensitive file system. Returns the path as it
// exists on disk, or the converted path unchanged when nothing matches.
std::string resolvePath(const std::string& path);

// fopen over resolvePath. Reading ("r", "rb") opens regular files only and
// never waits: a folder, FIFO or device gives null. For writing, an existing
// file of another letter case is reused; otherwise the file is created under
// the given name inside the resolved directory.
FILE* openFile(const std::string& path, const char* mode);

// The names of the entries of a folder (found as resolvePath finds it),
// "." and ".." left out; none when it cannot be read.
std::vector<std::string> folderEntries(const std::string& path);

bool isDirectory(const std::string& path);
bool isRegularFile(const std::string& path);

// Creates the directory and any missing parents; true when it exists after.
bool makeDirectories(const std::string& path);

// Replaces `to` atomically with `from` (a file written beside it).
bool replaceFile(const std::string& from, const std::string& to);

// Writes the whole file through a temporary file in the same folder and a
// rename, so a crash or a full disk never leaves a half-written file in
// place of the old one. False when anything failed (the old file stays).
bool writeFileAtomically(const std::string& path, const std::string& bytes);

// The same, telling why it failed: the temporary file could not be created
// (no folder, no permission) or not every byte reached the disk (full
// disk). Either way the old file stays as it was.
enum class WriteStatus { OK, CANNOT_CREATE, SHORT_WRITE };
WriteStatus writeFileAtomicallyStatus(const std::string& path, const std::string& bytes);

// Reads a whole file; false when it cannot be opened or read completely.
bool readWholeFile(const std::string& path, std::string& bytes);

// Reads a whole regular file of at most max_bytes. A folder, a device or a
// pipe is refused as CANNOT_OPEN, so an untrusted name never blocks or
// streams without end; a larger file is TOO_LARGE and nothing is read.
enum class ReadStatus { OK, CANNOT_OPEN, TOO_LARGE, SHORT_READ };
ReadStatus readRegularFile(const std::string& path, std::string& bytes, size_t max_bytes);

// Writes a new file at root/components[0]/.../components[n-1] (n >= 1),
// creating the missing folders, for contents whose names come from
// untrusted data (archive members). Nothing below root is reached through a
// symbolic link: a link where a folder or the file would be is refused
// (LINKED), and an existing entry is never replaced (EXISTS). root itself is
// the caller's choice and may be a link. Components must be plain names
// (no separator, not "." or ".."). `error` names the entry and the reason.
enum class CreateStatus { OK, LINKED, EXISTS, FAILED };
CreateStatus createNewFileBelow(const std::string& root, const std::vector<std::string>& components,
                                const void* data, size_t size, std::string& error);

// The per-user data folder under which every game gets its own save folder:
// $XDG_DATA_HOME/tavrel, or ~/.local/share/tavrel. Empty when neither the
// variable nor a home directory is known.
std::string userDataFolder();

// When a file was last written, in local time (the save menus show it).
struct FileTime {
    int year = 0, month = 0, day = 0, day_of_week = 0;  // month 1..12, day_of_week 0 = Sunday
    int hour = 0, minute = 0, second = 0;
};
// False when the file cannot be looked at.
bool lastWriteTime(const std::string& path, FileTime& time);

}  // namespace platform
