/*
 * Reads game files whole or in pieces under a per-kind size cap. Script-given names must pass
 * staysInsideGameFolders, then go to the archive reader and, for read(), to a loose file in the
 * first search directory; host paths skip the name check. Loose reads go through the platform
 * regular-file functions with the kind's cap, and fromRegularFile or streamOf convert their
 * outcome. Full reads of pictures reach the file log through recordIfLogged.
 */
#include "archive/GameFiles.h"

#include "platform/FileSystem.h"
#include "platform/RegularFile.h"

namespace {

constexpr uint64_t MIB = uint64_t(1) << 20;

// One row of KINDS: the byte cap a file of the kind may not exceed, and whether a full read of it
// is recorded in the file log.
struct KindRow {
    GameFileKind kind;
    uint64_t cap_bytes;
    bool logged;
};

// One row per kind. The picture cap is what the largest picture a surface
// may hold (2^26 pixels of 4 bytes) needs even as an uncompressed BMP, plus
// room for headers and palettes. The script's is far beyond any real game
// and keeps the whole buffer's offsets well inside 32 bits. The others are
// generous for what games ship: CJK faces reach tens of MiB, uncompressed
// music hundreds, and movies are the only files of gigabytes.
constexpr KindRow KINDS[] = {
    {GameFileKind::PICTURE, 256 * MIB + MIB, true},
    {GameFileKind::FONT, 128 * MIB, false},
    {GameFileKind::SCRIPT, 256 * MIB, false},
    {GameFileKind::SOUND, 512 * MIB, false},
    {GameFileKind::MOVIE, 4096 * MIB, false},
    {GameFileKind::SUBTITLE, 16 * MIB, false},
    {GameFileKind::CONFIG, 1 * MIB, false},
};

// Linear search of KINDS; a kind with no row gets the first row, the picture row, so it is capped
// at 257 MiB (269,484,032 bytes) and logged.
const KindRow& rowOf(GameFileKind kind)
{
    for (const KindRow& row : KINDS)
        if (row.kind == kind) return row;
    return KINDS[0];
}

GameFileRead::Status statusOf(platform::RegularFileRead::Status status)
{
    switch (status) {
    case platform::RegularFileRead::OK: return GameFileRead::OK;
    case platform::RegularFileRead::MISSING: return GameFileRead::NOT_FOUND;
    case platform::RegularFileRead::NOT_REGULAR: return GameFileRead::NOT_REGULAR;
    case platform::RegularFileRead::TOO_LARGE: return GameFileRead::TOO_LARGE;
    case platform::RegularFileRead::UNREADABLE: return GameFileRead::UNREADABLE;
    }
    return GameFileRead::UNREADABLE;
}

// Clearing the path on NOT_FOUND means path is set only when a host file was found; size and any
// bytes read are kept for TOO_LARGE and UNREADABLE.
GameFileRead fromRegularFile(platform::RegularFileRead file, const CBString& path)
{
    GameFileRead read;
    read.size = file.size;
    read.path = path;
    read.bytes = std::move(file.bytes);
    read.status = statusOf(file.status);
    if (read.status == GameFileRead::NOT_FOUND) read.path.clear();
    return read;
}

GameFileStream streamOf(const CBString& path, uint64_t cap)
{
    GameFileStream stream;
    stream.file = platform::RegularFileReader(path, cap);
    stream.info.status = statusOf(stream.file.status());
    stream.info.size = stream.file.size();
    if (stream.info.status != GameFileRead::NOT_FOUND) stream.info.path = path;
    return stream;
}

}  // namespace

// Returns whatever count the platform reader delivered; once the reader leaves OK, info becomes
// UNREADABLE, and nothing here ever sets it back to OK.
size_t GameFileStream::read(unsigned char* dst, size_t count)
{
    const size_t got = file.read(dst, count);
    if (file.status() != platform::RegularFileRead::OK) info.status = GameFileRead::UNREADABLE;
    return got;
}

uint64_t gameFileCap(GameFileKind kind) { return rowOf(kind).cap_bytes; }

const char* GameFileRead::reason() const
{
    switch (status) {
    case OK: return "";
    case NOT_FOUND: return "not found";
    case NOT_REGULAR: return "not a regular file";
    case TOO_LARGE: return "file too large";
    case UNREADABLE: return "read error";
    }
    return "";
}

// Splits at both separators and rejects a component that is exactly "..". The loop runs until
// start passes the size, so a trailing empty component is checked too. "bg/../x" is refused at its
// second component, while "..x/a" passes because the whole component must equal "..".
bool staysInsideGameFolders(const CBString& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == CBString::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

GameFiles::GameFiles(const DirPaths* paths, BaseReader* reader, FileLogRecorder* file_log)
    : paths_(paths), reader_(reader), file_log_(file_log)
{
}

// Falls back to the loose file only on NOT_FOUND: a member that is TOO_LARGE or UNREADABLE is
// returned as it is, so a loose copy is not consulted then.
GameFileRead GameFiles::read(const CBString& name, GameFileKind kind) const
{
    GameFileRead member = readMember(name, kind);
    if (member.status != GameFileRead::NOT_FOUND) return member;
    if (!paths_ || paths_->get_num_paths() == 0) return member;
    return readInFolder(paths_->get_path(0), name, kind);
}

// The name check and the cap come before any memory is taken; a refused name or a zero length
// leaves the default NOT_FOUND status.
GameFileRead GameFiles::readMember(const CBString& name, GameFileKind kind) const
{
    GameFileRead read;
    if (!reader_ || !staysInsideGameFolders(name)) return read;
    const uint64_t length = reader_->getFileLength(name);
    if (length == 0) return read;
    read.size = length;
    if (length > gameFileCap(kind)) {
        read.status = GameFileRead::TOO_LARGE;
        return read;
    }
    read.bytes.resize(static_cast<size_t>(length));
    const size_t got = reader_->getFile(name, read.bytes.data(), &read.location);
    // The reader promises never to write past the length it announced.
    read.bytes.resize(got < read.bytes.size() ? got : read.bytes.size());
    // A short read keeps its partial bytes and is UNREADABLE: announced 1000, got 600 gives 600
    // bytes and UNREADABLE, and nothing is logged.
    read.status = got < length ? GameFileRead::UNREADABLE : GameFileRead::OK;
    recordIfLogged(name, kind, read);
    return read;
}

bool GameFiles::exists(const CBString& name) const
{
    if (!staysInsideGameFolders(name)) return false;
    if (reader_ && reader_->getFileLength(name) > 0) return true;
    if (!paths_ || paths_->get_num_paths() == 0) return false;
    return platform::isRegularFile(platform::resolvePath(paths_->get_path(0) + name));
}

// location is LOCATION_DIRECTORY for every outcome, and the log gets the name as given rather than
// the resolved host path.
GameFileRead GameFiles::readInFolder(const CBString& folder, const CBString& name, GameFileKind kind) const
{
    if (!staysInsideGameFolders(name)) return GameFileRead();
    const CBString path = platform::resolvePath(folder + name);
    GameFileRead read = fromRegularFile(platform::readRegularFile(path, gameFileCap(kind)), path);
    read.location = BaseReader::LOCATION_DIRECTORY;
    recordIfLogged(name, kind, read);
    return read;
}

GameFileRead GameFiles::readHostPath(const CBString& path, GameFileKind kind)
{
    const CBString resolved = platform::resolvePath(path);
    return fromRegularFile(platform::readRegularFile(resolved, gameFileCap(kind)), resolved);
}

GameFileStream GameFiles::openInFolder(const CBString& folder, const CBString& name, GameFileKind kind) const
{
    if (!staysInsideGameFolders(name)) return GameFileStream();
    return streamOf(platform::resolvePath(folder + name), gameFileCap(kind));
}

GameFileStream GameFiles::openHostPath(const CBString& path, GameFileKind kind)
{
    return streamOf(platform::resolvePath(path), gameFileCap(kind));
}

// Only PICTURE has logged set in KINDS, so only pictures reach the log, and only when a log was
// given and reports isOn().
void GameFiles::recordIfLogged(const CBString& name, GameFileKind kind, const GameFileRead& read) const
{
    // Only a file that was read whole counts as loaded; an empty one is a
    // missing one to the callers.
    if (!read.ok() || read.bytes.empty() || !rowOf(kind).logged) return;
    if (file_log_ && file_log_->isOn()) file_log_->record(name);
}
