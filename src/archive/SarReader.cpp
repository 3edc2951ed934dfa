/*
 * Parses SAR and QPK-family member tables into ArchiveInfo records and serves member lookups,
 * lengths and decoding over them, after the loose files DirectReader handles. readArchive fills
 * fi_list once, when the archive is opened. Lengths of SPB and NBZ members are computed from their
 * headers on first demand and cached in the entry. getFileLength and getFile both choose the
 * member through findReadable, so the length a caller sizes its buffer by comes from the archive
 * the bytes are decoded from.
 */
#include "archive/SarReader.h"

#include "archive/ArchiveNameEncoding.h"
#include "archive/Decoders.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <sys/stat.h>

namespace {

bool isQpkKind(int archive_type)
{
    return archive_type == BaseReader::ARCHIVE_QPK || archive_type == BaseReader::ARCHIVE_QP2 ||
           archive_type == BaseReader::ARCHIVE_QP3;
}

// Bytes that come before the header: QP2 has 1, QP3 has 2 and every other type has 0.
int leadingBytes(int archive_type)
{
    return archive_type == BaseReader::ARCHIVE_QP2 ? 1 : archive_type == BaseReader::ARCHIVE_QP3 ? 2 : 0;
}

bool knownType(int type)
{
    return type == BaseReader::COMPRESSION_NONE || type == BaseReader::COMPRESSION_SPB ||
           type == BaseReader::COMPRESSION_LZSS || type == BaseReader::COMPRESSION_NBZ;
}

}  // namespace

SarReader::SarReader(DirPaths* path, const unsigned char* key_table) : DirectReader(path, key_table) {}

// archive_type is ignored; a table cut short still returns 0, and the archive is kept with the
// members it read.
int SarReader::open(const CBString& name, int archive_type)
{
    FILE* fp = fileopen(name, "rb");
    if (!fp) return -1;
    auto ai = std::make_unique<ArchiveInfo>();
    ai->file_handle.reset(fp);
    ai->file_name = name;
    ai->file_size = fileSize(fp);
    readArchive(ai.get(), ARCHIVE_SAR);
    archive_info.push_back(std::move(ai));
    return 0;
}

// A path that opens but is not a regular file, such as a folder, is closed again and refused.
std::unique_ptr<BaseReader::ArchiveInfo> SarReader::openArchiveFile(const CBString& path, int archive_type)
{
    FILE* fp = platform::openFile(path, "rb");
    if (!fp) return nullptr;
    struct stat info;
    if (::fstat(::fileno(fp), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fclose(fp);
        return nullptr;
    }
    return adoptArchiveFile(fp, path, archive_type);
}

// Takes ownership of fp through file_handle; readArchive's result is not returned, so callers
// check table_complete.
std::unique_ptr<BaseReader::ArchiveInfo> SarReader::adoptArchiveFile(FILE* fp, const CBString& name,
                                                                     int archive_type)
{
    auto ai = std::make_unique<ArchiveInfo>();
    ai->file_handle.reset(fp);
    ai->file_name = name;
    ai->file_size = fileSize(fp);
    readArchive(ai.get(), archive_type);
    return ai;
}

int SarReader::close()
{
    archive_info.clear();
    return 0;
}

bool SarReader::readArchive(ArchiveInfo* ai, int archive_type)
{
    FILE* fp = ai->file_handle.get();
    const bool qpk = isQpkKind(archive_type);
    const int skip = leadingBytes(archive_type);
    seekTo(fp, 0);
    for (int i = 0; i < skip; ++i) readChar(fp);
    uint32_t count = readShort(fp);
    // base_offset counts from the file start, so it adds the skipped bytes: a QP3 header storing
    // 100 gives 102.
    ai->base_offset = readLong(fp) + static_cast<uint32_t>(skip);
    ai->fi_list.clear();
    ai->num_of_files = 0;
    if (std::feof(fp)) {
        std::fprintf(stderr, "archive %s: header is cut short; no members read\n", ai->file_name.c_str());
        ai->table_complete = false;
        return false;
    }

    const ArchiveNameEncoding& encoding = archiveNameEncoding();
    for (uint32_t i = 0; i < count; ++i) {
        EntryInfo entry;
        CBString name;
        // Reads up to the NUL; once the name passes MAX_MEMBER_NAME_BYTES (at 1025 bytes) the loop
        // stops, and the check below abandons this record and the rest of the table.
        for (;;) {
            unsigned char c = readChar(fp);
            if (c == 0 || std::feof(fp) || name.size() > MAX_MEMBER_NAME_BYTES) break;
            name += static_cast<char>(c);
        }
        entry.name = encoding.keepsCp932Names() ? name : encoding.fromCp932(name);
        // Only QPK-family records carry a compression byte and a claimed decoded length; SAR
        // records reuse the stored length as the claim.
        entry.compression_type = qpk ? static_cast<int>(readChar(fp)) : static_cast<int>(COMPRESSION_NONE);
        entry.offset = readLong(fp) + ai->base_offset;
        entry.length = readLong(fp);
        uint32_t claimed = qpk ? readLong(fp) : entry.length;
        // A record cut short by the end of the file is dropped whole, so fi_list holds only
        // complete records.
        if (std::feof(fp) || name.size() > MAX_MEMBER_NAME_BYTES) {
            std::fprintf(stderr, "archive %s: member table ends after %u of %u members\n", ai->file_name.c_str(),
                         i, count);
            break;
        }

        // Unknown codes are stored as they are, so treat them as such.
        if (!knownType(entry.compression_type)) entry.compression_type = COMPRESSION_NONE;
        // A NONE member then takes the type getRegisteredCompressionType gives for its name.
        if (entry.compression_type == COMPRESSION_NONE)
            entry.compression_type = getRegisteredCompressionType(entry.name);

        // Clamps the length to the bytes left in the file: file_size 1000, offset 900 and length
        // 200 become length 100, and an offset at or past the end gives 0.
        uint64_t available = entry.offset < ai->file_size ? ai->file_size - entry.offset : 0;
        if (entry.length > available) {
            std::fprintf(stderr, "archive %s: member %s runs past the end of the file\n", ai->file_name.c_str(),
                         entry.name.c_str());
            entry.length = static_cast<uint32_t>(available);
        }

        // For SPB and NBZ, 0 means the length is not known yet. For LZSS, a rejected claim also
        // leaves 0, which getMemberLength then returns, so findReadable skips the member.
        if (entry.compression_type == COMPRESSION_SPB || entry.compression_type == COMPRESSION_NBZ) {
            entry.original_length = 0;  // from the member's own header, on demand
        } else if (entry.compression_type == COMPRESSION_LZSS) {
            entry.original_length = claimed;
            if (claimed > decodedLengthLimit(COMPRESSION_LZSS, entry.length)) {
                std::fprintf(stderr, "archive %s: member %s claims %u bytes from %u; ignored as corrupt\n",
                             ai->file_name.c_str(), entry.name.c_str(), claimed, entry.length);
                entry.original_length = 0;
            }
        } else {
            // Stored as is: what is read is what the caller must make room for.
            entry.original_length = entry.length;
        }
        ai->fi_list.push_back(std::move(entry));
    }
    ai->num_of_files = static_cast<uint32_t>(ai->fi_list.size());
    ai->table_complete = ai->num_of_files == count;
    return ai->table_complete;
}

uint32_t SarReader::getIndexFromFile(ArchiveInfo* ai, const CBString& file_name)
{
    // Separators are converted to the archive's form and names are compared ignoring ASCII case,
    // so the first match in table order wins.
    CBString name = toArchiveSeparators(file_name);
    for (uint32_t i = 0; i < ai->num_of_files; ++i)
        if (equalsIgnoreCaseAscii(ai->fi_list[i].name, name)) return i;
    return ai->num_of_files;
}

int SarReader::memberType(const EntryInfo& entry, const CBString& requested_name)
{
    // A registration made after the table was read still applies.
    if (entry.compression_type != COMPRESSION_NONE) return entry.compression_type;
    return getRegisteredCompressionType(requested_name);
}

// A non-zero original_length is returned from the cache; otherwise only SPB and NBZ members get a
// length computed from their header, stored for later calls.
size_t SarReader::getMemberLength(ArchiveInfo* ai, uint32_t index, const CBString& requested_name)
{
    if (index >= ai->num_of_files) return 0;
    EntryInfo& entry = ai->fi_list[index];
    if (entry.original_length != 0) return entry.original_length;
    int type = memberType(entry, requested_name);
    if (type == COMPRESSION_SPB || type == COMPRESSION_NBZ)
        entry.original_length = static_cast<uint32_t>(
            getDecompressedFileLength(type, ai->file_handle.get(), entry.offset, entry.length));
    return entry.original_length;
}

// capacity is the most the member may occupy: it is passed to each decoder, and stored members
// copy at most min(length, capacity) bytes.
size_t SarReader::readMember(ArchiveInfo* ai, uint32_t index, const CBString& requested_name, unsigned char* buf)
{
    size_t capacity = getMemberLength(ai, index, requested_name);
    if (capacity == 0) return 0;
    const EntryInfo& entry = ai->fi_list[index];
    FILE* fp = ai->file_handle.get();
    switch (memberType(entry, requested_name)) {
    case COMPRESSION_NBZ: return decodeNBZ(fp, entry.offset, entry.length, buf, capacity);
    case COMPRESSION_LZSS: return decodeLZSS(ai, index, buf, capacity);
    case COMPRESSION_SPB: return decodeSPB(fp, entry.offset, entry.length, buf, capacity);
    default: return readStored(fp, entry.offset, std::min<size_t>(entry.length, capacity), buf, true);
    }
}

size_t SarReader::getFileSub(ArchiveInfo* ai, const CBString& file_name, unsigned char* buf)
{
    uint32_t index = getIndexFromFile(ai, file_name);
    if (index >= ai->num_of_files) return 0;
    return readMember(ai, index, file_name, buf);
}

// An earlier archive that holds the name with length 0 does not shadow a later one that can be
// read.
bool SarReader::findReadable(ArchiveList& list, const CBString& file_name, ArchiveInfo*& ai, uint32_t& index,
                             size_t& length)
{
    for (auto& archive : list) {
        uint32_t i = getIndexFromFile(archive.get(), file_name);
        if (i >= archive->num_of_files) continue;
        size_t found = getMemberLength(archive.get(), i, file_name);
        if (found == 0) continue;
        ai = archive.get();
        index = i;
        length = found;
        return true;
    }
    return false;
}

size_t SarReader::getFileLength(const CBString& file_name)
{
    size_t loose = DirectReader::getFileLength(file_name);
    if (loose != 0) return loose;
    ArchiveInfo* ai;
    uint32_t index;
    size_t length;
    return findReadable(archive_info, file_name, ai, index, length) ? length : 0;
}

// If the loose length is non-zero but the loose read returns 0, the archives are not tried;
// location becomes LOCATION_SAR on every path except a successful loose read.
size_t SarReader::getFile(const CBString& file_name, unsigned char* buffer, int* location)
{
    size_t count = 0;
    if (DirectReader::getFileLength(file_name) != 0) {
        count = DirectReader::getFile(file_name, buffer, location);
        if (count != 0) return count;
    } else {
        ArchiveInfo* ai;
        uint32_t index;
        size_t length;
        if (findReadable(archive_info, file_name, ai, index, length)) count = readMember(ai, index, file_name, buffer);
    }
    if (location) *location = LOCATION_SAR;
    return count;
}

size_t SarReader::countFiles(const ArchiveList& list)
{
    size_t total = 0;
    for (const auto& ai : list) total += ai->num_of_files;
    return total;
}

// Walks the archives in order, subtracting each count: with 3 and 5 members, index 4 is member 1
// of the second archive.
BaseReader::EntryInfo* SarReader::entryByIndex(ArchiveList& list, unsigned int index)
{
    for (auto& ai : list) {
        if (index < ai->num_of_files) return &ai->fi_list[index];
        index -= ai->num_of_files;
    }
    return nullptr;
}

int SarReader::getNumFiles() { return static_cast<int>(countFiles(archive_info)); }

// For an out-of-range index, the message shows the excess over the total and an empty EntryInfo is
// returned.
BaseReader::EntryInfo SarReader::getFileByIndex(unsigned int index)
{
    if (EntryInfo* entry = entryByIndex(archive_info, index)) return *entry;
    std::fprintf(stderr, "SarReader::getFileByIndex  Index %d is out of range\n",
                 static_cast<int>(index - countFiles(archive_info)));
    return EntryInfo();
}
