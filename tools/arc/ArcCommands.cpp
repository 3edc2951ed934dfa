/*
 * Carries out the list, extract and create commands of tavrel-arc. The reading commands share
 * openForReading, which picks the archive kind from --format or the extension, loads an optional
 * 256-byte key table and opens the file through one SarReader. Extraction checks every member
 * name, writes only new files below the target folder and keeps going after errors, returning 1 if
 * any occurred. Creation gathers the named files and folders, stores each name as code-page-932
 * text and writes the built archive in one piece.
 */
#include "ArcCommands.h"

#include "MemberNames.h"

#include "archive/ArchiveWriter.h"
#include "archive/BaseReader.h"
#include "archive/MemberPath.h"
#include "archive/SarReader.h"
#include "common/StringUtil.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>

namespace fs = std::filesystem;

namespace {

// Prints the tool's prefix and the message on stderr and returns exit status 1, so callers can
// return fail(...) directly.
int fail(const std::string& message)
{
    std::fprintf(stderr, "tavrel-arc: %s\n", message.c_str());
    return 1;
}

// Any name other than sar, qp2 or qp3, including an empty one, maps to QPK.
int archiveKind(const std::string& format)
{
    if (format == "sar") return BaseReader::ARCHIVE_SAR;
    if (format == "qp2") return BaseReader::ARCHIVE_QP2;
    if (format == "qp3") return BaseReader::ARCHIVE_QP3;
    return BaseReader::ARCHIVE_QPK;
}

// The format named by --format, else the one the file's extension implies.
bool chooseFormat(const ArcOptions& options, const std::string& archive, int& kind)
{
    // Only .sar, .qpk and .___ are recognized, in any letter case: "DATA.QPK" gives qpk, while qp2
    // and qp3 always need --format.
    std::string format = options.format;
    if (format.empty()) {
        std::string ext = toLowerAscii(fs::path(archive).extension().string());
        if (ext == ".sar") format = "sar";
        if (ext == ".qpk" || ext == ".___") format = "qpk";
    }
    if (format.empty()) return false;
    kind = archiveKind(format);
    return true;
}

// Reads every byte; returns false when the file cannot be opened or the stream fails hard during
// the read.
bool readWholeFile(const std::string& path, std::vector<unsigned char>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool loadKey(const ArcOptions& options, std::vector<unsigned char>& key, std::string& error)
{
    // Without a key file the key stays empty, which later becomes a null key pointer.
    if (options.key_file.empty()) return true;
    if (!readWholeFile(options.key_file, key)) {
        error = "cannot read key table " + options.key_file;
        return false;
    }
    // The table must hold exactly 256 bytes; any other size is rejected.
    if (key.size() != 256) {
        error = formatString("key table %s holds %zu bytes, not 256", options.key_file.c_str(), key.size());
        return false;
    }
    return true;
}

const char* compressionName(int type)
{
    switch (type) {
    case BaseReader::COMPRESSION_NONE: return "none";
    case BaseReader::COMPRESSION_SPB: return "spb";
    case BaseReader::COMPRESSION_LZSS: return "lzss";
    case BaseReader::COMPRESSION_NBZ: return "nbz";
    default: return "unknown";
    }
}

// Members are destroyed in reverse order: archive first, then reader, and key last, since the
// reader was given its data pointer.
struct OpenedArchive {
    std::vector<unsigned char> key;
    std::unique_ptr<SarReader> reader;
    std::unique_ptr<BaseReader::ArchiveInfo> archive;
};

int openForReading(const ArcOptions& options, OpenedArchive& opened)
{
    // arguments[0] is the archive path, so the caller must supply at least one argument.
    const std::string& path = options.arguments[0];
    int kind;
    if (!chooseFormat(options, path, kind))
        return fail("cannot tell the format of " + path + " from its name; give --format sar|qpk|qp2|qp3");
    std::string error;
    if (!loadKey(options, opened.key, error)) return fail(error);
    // Checked before opening, so a missing path or a folder gives a plain message.
    if (!platform::isRegularFile(path)) return fail("cannot open archive " + path);
    // An empty key passes nullptr rather than the data pointer of an empty vector.
    opened.reader = std::make_unique<SarReader>(nullptr, opened.key.empty() ? nullptr : opened.key.data());
    opened.archive = opened.reader->openArchiveFile(path, kind);
    if (!opened.archive) return fail("cannot open archive " + path);
    return 0;
}

// A stored name as the terminal shows it: in UTF-8, or as stored when it
// is no code-page-932 text.
std::string shownName(const std::string& stored)
{
    std::string utf8, error;
    // Falls back to the raw bytes so that listings and messages still show undecodable names.
    return memberNameToUtf8(stored, utf8, error) ? utf8 : stored;
}

// The components of a member's path under the extraction folder, in
// UTF-8; false with a message for names that could leave the folder or
// have no UTF-8 form.
bool extractionPath(const EntryInfo& entry, std::vector<std::string>& components, std::string& message)
{
    // splitMemberPath refuses unsafe names with a reason. Every remaining component must also
    // convert to UTF-8, or the whole member is refused.
    std::vector<CBString> parts;
    CBString reason;
    if (!splitMemberPath(entry.name, parts, reason)) {
        message = "refusing member \"" + shownName(entry.name) + "\": " + reason;
        return false;
    }
    // Cleared so the caller's vector never keeps parts of an earlier member.
    components.clear();
    for (const CBString& part : parts) {
        std::string utf8, error;
        if (!memberNameToUtf8(part, utf8, error)) {
            message = "refusing member \"" + shownName(entry.name) + "\": " + error;
            return false;
        }
        components.push_back(utf8);
    }
    return true;
}

bool writeFile(const std::string& path, const unsigned char* data, size_t size)
{
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp) return false;
    bool ok = std::fwrite(data, 1, size, fp) == size;
    // fclose runs before ok is tested, so the file is closed even after a short write; both steps
    // must succeed.
    return std::fclose(fp) == 0 && ok;
}

}  // namespace

int listArchive(const ArcOptions& options)
{
    OpenedArchive opened;
    if (int status = openForReading(options, opened)) return status;
    BaseReader::ArchiveInfo* ai = opened.archive.get();
    // Prints one tab-separated line per member: shown name, compression, stored length and the
    // length after decoding.
    for (uint32_t i = 0; i < ai->num_of_files; ++i) {
        const EntryInfo& entry = ai->fi_list[i];
        size_t decoded = opened.reader->getMemberLength(ai, i, entry.name);
        std::printf("%s\t%s\t%u\t%zu\n", shownName(entry.name).c_str(), compressionName(entry.compression_type),
                    entry.length, decoded);
    }
    // A cut-short member table still lists the members that were read, then returns 1.
    return ai->table_complete ? 0 : fail("the member table of " + options.arguments[0] + " is cut short");
}

int extractArchive(const ArcOptions& options)
{
    OpenedArchive opened;
    if (int status = openForReading(options, opened)) return status;
    // The target folder is the second argument or the current folder, and it is created if needed.
    fs::path root = options.arguments.size() > 1 ? fs::path(options.arguments[1]) : fs::path(".");
    if (!platform::makeDirectories(root.string())) return fail("cannot create folder " + root.string());

    BaseReader::ArchiveInfo* ai = opened.archive.get();
    // A cut-short table sets status to 1, but the members that were read are still extracted.
    int status = ai->table_complete ? 0 : fail("the member table of " + options.arguments[0] + " is cut short");
    std::set<std::string> written;  // lower-cased: the reader finds the first of equal names
    std::vector<unsigned char> buffer;
    for (uint32_t i = 0; i < ai->num_of_files; ++i) {
        const EntryInfo& entry = ai->fi_list[i];
        std::vector<std::string> components;
        std::string message;
        if (!extractionPath(entry, components, message)) {
            status = fail(message);
            continue;
        }
        // Checked after the path test, so a refused name does not block a later one. With
        // "Data/A.txt" followed by "data/a.TXT", only the first is written.
        if (!written.insert(toLowerAscii(entry.name)).second) {
            std::fprintf(stderr, "tavrel-arc: skipping repeated member %s (the first one is the one games see)\n",
                         shownName(entry.name).c_str());
            continue;
        }
        size_t length = opened.reader->getMemberLength(ai, i, entry.name);
        // The buffer is reused across members and sized to each decoded length.
        buffer.resize(length);
        // A zero length skips the read, since buffer.data() may be null then.
        size_t count = length ? opened.reader->readMember(ai, i, entry.name, buffer.data()) : 0;
        // Fails when decoding gave fewer bytes than promised, or zero bytes for a member whose
        // stored length is not zero.
        if (count < length || (length == 0 && entry.length > 0)) {
            status = fail(formatString("member %s: only %zu of %zu bytes could be decoded",
                                       shownName(entry.name).c_str(), count, length));
            continue;
        }
        // Never through a link that was already in the folder, and never
        // over a file that is there.
        std::string error;
        // The file path is built from the checked components under root.
        if (platform::createNewFileBelow(root.string(), components, buffer.data(), count, error) !=
            platform::CreateStatus::OK) {
            status = fail("not writing " + shownName(entry.name) + ": " + error);
            continue;
        }
    }
    return status;
}

namespace {

bool addFile(const fs::path& path, int compression, std::vector<ArchiveMember>& members, std::string& error)
{
    fs::path name = path.lexically_normal();
    std::string generic = name.generic_string();
    // The name is the normalized relative path. "dir/../x" is stored as "x", while "a/../../b"
    // normalizes to "../b" and is refused, as is any absolute path.
    if (name.is_absolute() || generic == ".." || startsWith(generic, "../")) {
        error = path.string() + ": member names are taken from relative paths inside the current folder";
        return false;
    }
    // Stored as the readers decode them: code page 932, within their limit.
    std::string stored, reason;
    // The conversion comes before the length check because the limit counts stored code-page-932
    // bytes, not UTF-8 bytes.
    if (!utf8ToMemberName(generic, stored, reason)) {
        error = path.string() + ": the name cannot be stored as code-page-932 text: " + reason;
        return false;
    }
    if (stored.size() > MAX_MEMBER_NAME_BYTES) {
        error = formatString("%s: the name takes %zu bytes, more than the %zu an archive can hold",
                             path.c_str(), stored.size(), MAX_MEMBER_NAME_BYTES);
        return false;
    }
    std::vector<unsigned char> contents;
    if (!readWholeFile(path.string(), contents)) {
        error = "cannot read " + path.string();
        return false;
    }
    // Every member gets the compression chosen for the whole archive.
    members.push_back(makeArchiveMember(stored, contents, compression));
    return true;
}

bool collectMembers(const ArcOptions& options, int compression, std::vector<ArchiveMember>& members,
                    std::string& error)
{
    // Arguments after the archive path are inputs; the first file that fails stops collection, and
    // its error is returned.
    for (size_t i = 1; i < options.arguments.size(); ++i) {
        fs::path path = options.arguments[i];
        std::error_code ec;
        if (fs::is_directory(path, ec)) {
            std::vector<fs::path> files;
            // The walk runs only while no error is reported; an iteration error ends the walk of
            // that folder without failing the command.
            for (fs::recursive_directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
                if (it->is_regular_file()) files.push_back(it->path());
            // Sorted so that member order depends on the paths, not on the order in which the
            // directory is iterated.
            std::sort(files.begin(), files.end());
            for (const fs::path& file : files)
                if (!addFile(file, compression, members, error)) return false;
        } else if (!addFile(path, compression, members, error)) {
            return false;
        }
    }
    return true;
}

}  // namespace

int createArchive(const ArcOptions& options)
{
    // An empty --format falls through archiveKind to QPK.
    int kind = archiveKind(options.format);
    // Any compression name other than lzss or nbz means none.
    int compression = options.compression == "lzss"  ? BaseReader::COMPRESSION_LZSS
                      : options.compression == "nbz" ? BaseReader::COMPRESSION_NBZ
                                                     : BaseReader::COMPRESSION_NONE;
    if (kind == BaseReader::ARCHIVE_SAR && compression != BaseReader::COMPRESSION_NONE)
        return fail("SAR archives store members uncompressed; use --format qpk to compress");

    std::vector<unsigned char> key;
    std::string error;
    if (!loadKey(options, key, error)) return fail(error);
    std::vector<ArchiveMember> members;
    if (!collectMembers(options, compression, members, error)) return fail(error);

    std::vector<unsigned char> bytes;
    // The whole archive is built in memory before anything is written, so a build error leaves no
    // output file.
    if (!buildArchive(kind, members, key.empty() ? nullptr : key.data(), bytes, error)) return fail(error);
    const std::string& archive = options.arguments[0];
    if (!writeFile(archive, bytes.data(), bytes.size())) return fail("cannot write " + archive);
    // The summary on stdout gives the member count and the total archive size.
    std::printf("%s: %zu members, %zu bytes\n", archive.c_str(), members.size(), bytes.size());
    return 0;
}
