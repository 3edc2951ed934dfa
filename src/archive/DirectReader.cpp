/*
 * Finds loose files in the DirPaths search directories, reads big-endian values through the key
 * table, and wraps the member decoders for open files. getFileHandle opens a file, takes its
 * compression type from the registered extensions and, for SPB and NBZ, reads the announced size
 * through getDecompressedFileLength without moving the stream; getFile then dispatches to
 * decodeNBZ, decodeSPB or a plain read. Each decoder seeks to the member, wraps its remaining
 * stored bytes in a FileInput and hands them to Decoders.h. bit_reader and decomp_buffer are state
 * shared by every decode on this object; decodeSPB and decodeLZSS reset bit_reader first.
 */
#include "archive/DirectReader.h"

#include "archive/Decoders.h"
#include "platform/FileSystem.h"
#include "platform/RegularFile.h"

#include <algorithm>
#include <cstring>
#include <sys/types.h>

// This flag is static, so the non-ASCII warning appears at most once per process, whichever reader
// triggers it.
bool DirectReader::fnwarned = false;

DirectReader::DirectReader(DirPaths* path, const unsigned char* key_table_in)
    : archive_path(path), bit_reader(&key_table[0])
{
    // Without a caller list, an owned empty one is used, so fileopen returns null until
    // directories are added to it.
    if (!archive_path) {
        own_archive_path = std::make_unique<DirPaths>();
        archive_path = own_archive_path.get();
    }
    if (key_table_in) {
        std::memcpy(key_table, key_table_in, sizeof key_table);
        key_table_flag = true;
    } else {
        // key_table_flag stays false here, and decodeNBZ checks it before warning.
        std::memcpy(key_table, identityKeyTable(), sizeof key_table);
    }
    decomp_buffer.resize(512);
    // Lookup returns the first matching entry, so registering an extension again later does not
    // replace an earlier type.
    registerCompressionType("SPB", COMPRESSION_SPB);
    registerCompressionType("JPG", COMPRESSION_NONE);
    registerCompressionType("GIF", COMPRESSION_NONE);
}

void DirectReader::registerCompressionType(const CBString& ext, int type)
{
    CBString upper = ext;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    root_registered_compression_type.emplace_back(upper, type);
}

int DirectReader::getRegisteredCompressionType(const CBString& file_name)
{
    // A name without a dot is compared whole. For "a.b.spb" the text compared is "spb"; for
    // "dir.x\\file" it is "x\\file", which matches nothing.
    size_t dot = file_name.rfind('.');
    CBString ext = dot == CBString::npos ? file_name : file_name.substr(dot + 1);
    for (const auto& [registered, type] : root_registered_compression_type)
        if (equalsIgnoreCaseAscii(registered, ext)) return type;
    return COMPRESSION_NONE;
}

bool DirectReader::isNonAscii(const CBString& name)
{
    return std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

void DirectReader::warnNonAscii()
{
    if (fnwarned) return;
    fnwarned = true;
    std::fprintf(stderr,
                 "To ensure portability, filenames should contain only ASCII characters.\n"
                 "Non-ASCII files will be found within archives, but not otherwise.\n");
}

FILE* DirectReader::fileopen(const CBString& name, const char* mode)
{
    if (isNonAscii(name)) {
        warnNonAscii();
        return nullptr;
    }
    // "rb" counts as reading, but "r+b" does not. Only reading goes through the regular-file
    // check.
    const bool reading = mode[0] == 'r' && std::strchr(mode, '+') == nullptr;
    for (int i = 0; i < archive_path->get_num_paths(); ++i) {
        // The entry ends with the separator, so plain concatenation forms the path.
        const CBString path = archive_path->get_path(i) + name;
        // Only regular files are read, and their kind is checked before they
        // are opened: a folder would claim an absurd size, and opening a
        // FIFO would wait for a writer for ever.
        FILE* fp = reading ? platform::openRegularFile(platform::resolvePath(path)) : platform::openFile(path, mode);
        if (fp) return fp;
    }
    return nullptr;
}

unsigned char DirectReader::readChar(FILE* fp)
{
    int c = std::fgetc(fp);
    // At end of file, 0 is returned without going through the key table.
    return c == EOF ? 0 : key_table[c];
}

unsigned short DirectReader::readShort(FILE* fp)
{
    unsigned high = readChar(fp);
    // The high byte is read in its own statement, so it comes first regardless of evaluation
    // order: decoded bytes 0x12 0x34 give 0x1234.
    return static_cast<unsigned short>((high << 8) | readChar(fp));
}

uint32_t DirectReader::readLong(FILE* fp)
{
    uint32_t high = readShort(fp);
    return (high << 16) | readShort(fp);
}

uint64_t DirectReader::fileSize(FILE* fp)
{
    off_t here = ftello(fp);
    if (fseeko(fp, 0, SEEK_END) != 0) return 0;
    off_t size = ftello(fp);
    // The original position is restored even after the size is taken. A failed ftello restores to
    // 0, and a failed seek to the end returns size 0.
    fseeko(fp, here < 0 ? 0 : here, SEEK_SET);
    return size < 0 ? 0 : static_cast<uint64_t>(size);
}

bool DirectReader::seekTo(FILE* fp, uint64_t offset)
{
    // Clears both the end-of-file and error indicators, so the feof/ferror checks after the
    // following reads reflect only those reads.
    std::clearerr(fp);
    return fseeko(fp, static_cast<off_t>(offset), SEEK_SET) == 0;
}

FILE* DirectReader::getFileHandle(const CBString& file_name, int& compression_type, size_t* length)
{
    compression_type = COMPRESSION_NONE;
    if (length) *length = 0;
    if (isNonAscii(file_name)) {
        warnNonAscii();
        return nullptr;
    }
    CBString name = file_name;
    std::replace(name.begin(), name.end(), '/', '\\');
    FILE* fp = fileopen(name, "rb");
    // Names of two characters or fewer come back open with type COMPRESSION_NONE and length 0.
    if (!fp || name.size() <= 2) return fp;

    compression_type = getRegisteredCompressionType(name);
    uint64_t size = fileSize(fp);
    size_t found;
    // Only SPB and NBZ carry a size header. Every other type, including ones registered later,
    // reports the raw file size.
    if (compression_type == COMPRESSION_SPB || compression_type == COMPRESSION_NBZ)
        found = getDecompressedFileLength(compression_type, fp, 0, size);
    else
        found = static_cast<size_t>(size);
    if (length) *length = found;
    return fp;
}

size_t DirectReader::getDecompressedFileLength(int type, FILE* fp, uint64_t offset, uint64_t stored_length)
{
    if (type != COMPRESSION_NBZ && type != COMPRESSION_SPB) return 0;
    off_t here = ftello(fp);
    uint64_t claimed = 0;
    bool complete = false;
    if (seekTo(fp, offset)) {
        if (type == COMPRESSION_NBZ) {
            claimed = readLong(fp);
        } else {
            unsigned width = readShort(fp);
            unsigned height = readShort(fp);
            claimed = spbDecodedSize(width, height);
        }
        // The stored_length >= 4 test also keeps the stored_length - 4 below from wrapping.
        complete = !std::feof(fp) && !std::ferror(fp) && stored_length >= 4;
    }
    seekTo(fp, here < 0 ? 0 : static_cast<uint64_t>(here));
    if (!complete) return 0;
    // NBZ is limited by the bytes after its 4-byte size, while SPB is limited by the whole member.
    // For SPB with 100 stored bytes, the limit is 32·100+1024 = 4224; a 40×40 picture claims
    // 54+120·40 = 4854 and is rejected.
    uint64_t limit = decodedLengthLimit(type, type == COMPRESSION_NBZ ? stored_length - 4 : stored_length);
    if (claimed > limit) {
        std::fprintf(stderr, "compressed data claims %llu bytes from %llu stored bytes; ignored as corrupt\n",
                     static_cast<unsigned long long>(claimed), static_cast<unsigned long long>(stored_length));
        return 0;
    }
    return static_cast<size_t>(claimed);
}

size_t DirectReader::getFileLength(const CBString& file_name)
{
    int type;
    size_t length;
    FILE* fp = getFileHandle(file_name, type, &length);
    if (!fp) return 0;
    std::fclose(fp);
    return length;
}

size_t DirectReader::readStored(FILE* fp, uint64_t offset, size_t count, unsigned char* buf, bool apply_key)
{
    if (!seekTo(fp, offset)) return 0;
    size_t total = 0;
    // The read runs in chunks of BitReader::BUFFER_SIZE. A short read ends the loop, and the key
    // is applied only to the bytes actually read.
    while (total < count) {
        size_t chunk = std::min<size_t>(count - total, BitReader::BUFFER_SIZE);
        size_t got = std::fread(buf + total, 1, chunk, fp);
        if (apply_key)
            for (size_t i = total; i < total + got; ++i) buf[i] = key_table[buf[i]];
        total += got;
        if (got < chunk) break;
    }
    return total;
}

size_t DirectReader::getFile(const CBString& file_name, unsigned char* buffer, int* location)
{
    int type;
    size_t length;
    FILE* raw = getFileHandle(file_name, type, &length);
    if (!raw) return 0;
    FileHandle fp(raw);
    uint64_t size = fileSize(raw);
    // The types are tested as bit flags, NBZ first. The buffer must hold the length getFileHandle
    // reported, because that length is the capacity given to the decoders.
    if (type & COMPRESSION_NBZ) return decodeNBZ(raw, 0, size, buffer, length);
    if (type & COMPRESSION_SPB) return decodeSPB(raw, 0, size, buffer, length);
    // Loose files are plain: the key table is for archives only.
    size_t count = readStored(raw, 0, length, buffer, false);
    if (location) *location = LOCATION_DIRECTORY;
    return count;
}

size_t DirectReader::decodeNBZ(FILE* fp, uint64_t offset, uint64_t stored_length, unsigned char* buf,
                               size_t capacity)
{
    // This is only a warning; decoding goes on.
    if (key_table_flag) std::fprintf(stderr, "may not decode NBZ with key_table enabled.\n");
    if (stored_length < 4 || !seekTo(fp, offset)) return 0;
    uint32_t length = readLong(fp);
    // EOF here means the member is shorter than its 4-byte size field.
    if (std::feof(fp)) return 0;
    FileInput in(fp, stored_length - 4);
    // Output is bounded by both the announced size and capacity, whichever is smaller.
    return decodeBzip2Stream(in, buf, std::min<size_t>(length, capacity));
}

size_t DirectReader::decodeSPB(FILE* fp, uint64_t offset, uint64_t stored_length, unsigned char* buf,
                               size_t capacity)
{
    // The reset happens before the size check, so even a call that returns 0 discards bits left
    // from an earlier decode.
    bit_reader.reset();
    if (stored_length < 4 || !seekTo(fp, offset)) return 0;
    unsigned width = readShort(fp);
    unsigned height = readShort(fp);
    if (std::feof(fp)) return 0;
    FileInput in(fp, stored_length - 4);
    return decodeSpbPlanes(bit_reader, in, width, height, buf, capacity, decomp_buffer);
}

size_t DirectReader::decodeLZSS(ArchiveInfo* info, uint32_t index, unsigned char* buf, size_t capacity)
{
    if (index >= info->fi_list.size()) return 0;
    const EntryInfo& entry = info->fi_list[index];
    bit_reader.reset();
    if (!seekTo(info->file_handle.get(), entry.offset)) return 0;
    FileInput in(info->file_handle.get(), entry.length);
    // The decoded length comes from the entry's original_length, capped at capacity. The input is
    // limited to the entry's stored length.
    return decodeLzssStream(bit_reader, in, buf, std::min<size_t>(entry.original_length, capacity));
}

int DirectReader::getbit(FILE* fp, int n)
{
    // With UINT64_MAX as the limit, only end of file bounds the read. bit_reader is not reset
    // here, so bits buffered by earlier calls are used first.
    FileInput in(fp, UINT64_MAX);
    return bit_reader.getbit(in, n);
}
