#pragma once

#include "common/StringUtil.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

// The reader interface through which every game file other than the script
// is fetched by name. Implementations: DirectReader (loose files in the
// search directories), SarReader and QpkReader (archives). Each level asks
// the level below first, so a loose file overrides an archive member.
//
// Contract for callers: call getFileLength(name) first, allocate a buffer of
// that many bytes, then call getFile(name, buffer, ...). The reader never
// writes more than getFileLength(name) bytes into the buffer, whatever the
// archive claims; the buffer is never allocated by the reader.
class BaseReader {
public:
    enum CompressionType {
        COMPRESSION_NONE = 0,
        COMPRESSION_SPB = 1,
        COMPRESSION_LZSS = 2,
        COMPRESSION_NBZ = 4,
    };
    enum ArchiveType {
        ARCHIVE_NONE = 0,
        ARCHIVE_SAR = 1,
        ARCHIVE_QPK = 2,
        ARCHIVE_QP2 = 3,
        ARCHIVE_QP3 = 4,
    };
    // Where getFile found its bytes.
    enum Location {
        LOCATION_DIRECTORY = 0,
        LOCATION_SAR = 1,
        LOCATION_QPK = 2,
    };

    // One archive member.
    struct EntryInfo {
        CBString name;                 // backslash-separated, in the script's encoding
        int compression_type = COMPRESSION_NONE;
        uint32_t offset = 0;           // absolute position of the data in the file
        uint32_t length = 0;           // stored bytes (never beyond the end of the file)
        uint32_t original_length = 0;  // decoded bytes; 0 = not known yet
    };

    struct FileCloser {
        void operator()(FILE* fp) const
        {
            if (fp) std::fclose(fp);
        }
    };
    using FileHandle = std::unique_ptr<FILE, FileCloser>;

    // One opened archive file. The file stays open for the reader's lifetime.
    struct ArchiveInfo {
        FileHandle file_handle;
        CBString file_name;
        std::vector<EntryInfo> fi_list;
        uint32_t num_of_files = 0;
        uint32_t base_offset = 0;
        uint64_t file_size = 0;  // measured when opened; bounds every member
        bool table_complete = true;  // false when the table was cut short
    };

    virtual ~BaseReader() = default;

    virtual int open(const CBString& name = CBString(), int archive_type = ARCHIVE_NONE) = 0;
    virtual int close() = 0;
    virtual CBString getArchiveName() const = 0;
    virtual int getNumFiles() = 0;
    virtual void registerCompressionType(const CBString& ext, int type) = 0;
    virtual EntryInfo getFileByIndex(unsigned int index) = 0;
    // Decoded length in bytes, 0 when the file is not found.
    virtual size_t getFileLength(const CBString& file_name) = 0;
    // Bytes written into buffer, 0 when not found. location may be null.
    virtual size_t getFile(const CBString& file_name, unsigned char* buffer, int* location = nullptr) = 0;
};

using EntryInfo = BaseReader::EntryInfo;
