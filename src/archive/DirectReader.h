#pragma once

#include "archive/BaseReader.h"
#include "archive/BitReader.h"
#include "archive/DirPaths.h"

#include <memory>
#include <utility>
#include <vector>

// Loose files in the search directories, and the machinery the archive
// readers inherit: the key table, the registered file-name extensions, the
// big-endian header reads and the three decoders over open files.
//
// Names are matched against the disk without regard to letter case and may
// use "\\" or "/". A name with a byte of 0x80 or above is never looked up on
// disk (it would not travel between systems); archives still find it.
class DirectReader : public BaseReader {
public:
    DirectReader(DirPaths* path = nullptr, const unsigned char* key_table = nullptr);

    int open(const CBString& name = CBString(), int archive_type = ARCHIVE_NONE) override { return 0; }
    int close() override { return 0; }
    CBString getArchiveName() const override { return "direct"; }
    int getNumFiles() override { return 0; }
    void registerCompressionType(const CBString& ext, int type) override;
    EntryInfo getFileByIndex(unsigned int index) override { return EntryInfo(); }
    size_t getFileLength(const CBString& file_name) override;
    size_t getFile(const CBString& file_name, unsigned char* buffer, int* location = nullptr) override;

    // The first search directory in which name opens, or null.
    FILE* fileopen(const CBString& name, const char* mode);
    // 1, 2 or 4 bytes through the key table, most significant first. At the
    // end of the file the missing bytes read as 0 and feof() tells.
    unsigned char readChar(FILE* fp);
    unsigned short readShort(FILE* fp);
    uint32_t readLong(FILE* fp);
    // The type registered for the text after the last "." (0 when none).
    int getRegisteredCompressionType(const CBString& file_name);
    // Opens a loose file and reports its compression type and the length
    // getFile will produce from it (0 for names of one or two characters,
    // and for compressed files whose header is corrupt).
    FILE* getFileHandle(const CBString& file_name, int& compression_type, size_t* length);
    // The decoded size a compressed member announces in its header, checked
    // against its stored size (decodedLengthLimit); 0 when implausible.
    // The stream position is left where it was.
    size_t getDecompressedFileLength(int type, FILE* fp, uint64_t offset, uint64_t stored_length);
    // Decoders over a member of stored_length bytes at offset. They write at
    // most capacity bytes and return the count written.
    size_t decodeNBZ(FILE* fp, uint64_t offset, uint64_t stored_length, unsigned char* buf, size_t capacity);
    size_t decodeSPB(FILE* fp, uint64_t offset, uint64_t stored_length, unsigned char* buf, size_t capacity);
    size_t decodeLZSS(ArchiveInfo* info, uint32_t index, unsigned char* buf, size_t capacity);
    // The next n bits of the stream through the shared bit reader.
    int getbit(FILE* fp, int n);

    bool keyTableInUse() const { return key_table_flag; }
    const unsigned char* keyTable() const { return key_table; }

protected:
    static bool isNonAscii(const CBString& name);
    static void warnNonAscii();
    static uint64_t fileSize(FILE* fp);
    static bool seekTo(FILE* fp, uint64_t offset);
    // Reads up to `count` bytes at offset through the key table.
    size_t readStored(FILE* fp, uint64_t offset, size_t count, unsigned char* buf, bool apply_key);

    DirPaths* archive_path;
    std::unique_ptr<DirPaths> own_archive_path;
    unsigned char key_table[256];
    bool key_table_flag = false;
    std::vector<std::pair<CBString, int>> root_registered_compression_type;
    BitReader bit_reader;
    std::vector<unsigned char> decomp_buffer;  // SPB planes; reused, only grows

    static bool fnwarned;
};
