#pragma once

#include "archive/BaseReader.h"
#include "archive/DirPaths.h"
#include "common/StringUtil.h"
#include "platform/RegularFile.h"

#include <cstdint>
#include <vector>

// The one way to read a game file whole: pictures, fonts, the script, and
// the sounds, movies and subtitles to come. Game folders and archives are
// untrusted, so every read here
// - refuses names that would leave the game's folders (an absolute name, or
//   a ".." component), without looking anything up;
// - reads loose files only when they are regular files, checked before they
//   are opened (a folder, FIFO or device is never opened, so nothing waits);
// - holds each kind of file to a size cap, checked before memory is taken;
// - records pictures in the file log while the log is on.
//
// SDL-free; main thread only (the archive readers are not re-entrant).

// What a file is for decides its size cap and whether it is logged.
enum class GameFileKind {
    PICTURE,   // images, masks, cursors: logged in the file log
    FONT,      // outline faces and their metrics files
    SCRIPT,    // each script file, and all numbered parts together
    SOUND,     // voices, effects and music
    MOVIE,
    SUBTITLE,  // subtitle files of movies
    CONFIG,    // small text files of settings ("tvl.cfg", "game.id")
};

// The most bytes a file of the kind may hold (decoded size for archive
// members).
uint64_t gameFileCap(GameFileKind kind);

// The outcome of a read. Callers print their own messages from it.
struct GameFileRead {
    enum Status {
        OK,
        NOT_FOUND,    // no such file, or a name that leaves the game's folders
        NOT_REGULAR,  // the name is a folder, FIFO, device or socket
        TOO_LARGE,    // over gameFileCap(kind): nothing was read
        UNREADABLE,   // found but not read completely: `bytes` holds what arrived
    };
    Status status = NOT_FOUND;
    std::vector<unsigned char> bytes;  // the caller's to keep
    uint64_t size = 0;                 // the size found (for TOO_LARGE and UNREADABLE)
    CBString path;                     // host path when a loose file was read; empty for reader members
    int location = BaseReader::LOCATION_DIRECTORY;  // where the reader found a member

    bool ok() const { return status == OK; }
    // A short English reason for the statuses other than OK and NOT_FOUND
    // ("not a regular file", "file too large", "read error").
    const char* reason() const;
};

// A loose file opened to be read piece by piece, for a caller that decodes
// it as it arrives (the script) instead of holding it twice. `info` holds
// the status, size and path a whole read would give (its `bytes` stay
// empty); read() hands out the bytes and turns the status to UNREADABLE
// when the file cannot be read to its end. Nothing is logged.
struct GameFileStream {
    GameFileRead info;
    platform::RegularFileReader file{std::string(), 0};

    size_t read(unsigned char* dst, size_t count);
};

// The file log as the service sees it. The service asks isOn() at every
// read of a picture and records the name once the file's bytes are read.
class FileLogRecorder {
public:
    virtual ~FileLogRecorder() = default;
    virtual bool isOn() const = 0;
    virtual void record(const CBString& name) = 0;
};

// A name a script may use: not empty, not absolute, no ".." component
// ("\\" and "/" both separate).
bool staysInsideGameFolders(const CBString& name);

// Cheap to make: it holds only pointers, so a caller makes one for each read
// with the reader that is current at that moment (the archive commands
// replace it). None of the pointers is owned; each may be null.
class GameFiles {
public:
    GameFiles(const DirPaths* paths, BaseReader* reader, FileLogRecorder* file_log = nullptr);

    // The file through the reader (archives, and loose files in every search
    // directory), then as a loose file in the game folder (the first search
    // directory, in any letter case). NOT_FOUND prints nothing.
    GameFileRead read(const CBString& name, GameFileKind kind) const;

    // A member through the reader only.
    GameFileRead readMember(const CBString& name, GameFileKind kind) const;

    // Whether read() would find the file, without reading it: a member the
    // reader announces with a length, or a regular loose file in the game
    // folder in any letter case. Nothing is logged.
    bool exists(const CBString& name) const;

    // A loose file `folder` + `name` (folder empty or ending with a
    // separator), in any letter case.
    GameFileRead readInFolder(const CBString& folder, const CBString& name, GameFileKind kind) const;

    // A file the player or the engine named by its host path (the
    // command-line script, a system face): no name check, no file log, but
    // still regular files only and within the cap.
    static GameFileRead readHostPath(const CBString& path, GameFileKind kind);

    // The same two, opened to be read in pieces.
    GameFileStream openInFolder(const CBString& folder, const CBString& name, GameFileKind kind) const;
    static GameFileStream openHostPath(const CBString& path, GameFileKind kind);

private:
    void recordIfLogged(const CBString& name, GameFileKind kind, const GameFileRead& read) const;

    const DirPaths* paths_;
    BaseReader* reader_;
    FileLogRecorder* file_log_;
};
