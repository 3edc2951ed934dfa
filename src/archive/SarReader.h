#pragma once

#include "archive/DirectReader.h"

#include <memory>
#include <vector>

// The longest member name (in stored bytes) a member table may hold; a
// longer one is taken as a sign of a corrupt table, and the table is read
// no further.
constexpr size_t MAX_MEMBER_NAME_BYTES = 1024;

// Any number of SAR archives, searched in the order they were opened, after
// the loose files. Also owns the member-table reader and the member lookup
// and decoding that QpkReader reuses for its archives.
class SarReader : public DirectReader {
public:
    SarReader(DirPaths* path = nullptr, const unsigned char* key_table = nullptr);

    // Opens name through the search directories and reads its table as a
    // SAR table whatever archive_type says; -1 (and nothing changed) when
    // it does not open.
    int open(const CBString& name, int archive_type = ARCHIVE_SAR) override;
    int close() override;
    CBString getArchiveName() const override { return "sar"; }
    int getNumFiles() override;
    EntryInfo getFileByIndex(unsigned int index) override;
    size_t getFileLength(const CBString& file_name) override;
    size_t getFile(const CBString& file_name, unsigned char* buffer, int* location = nullptr) override;

    // Opens the archive file at path (no search, letter case ignored) and
    // reads its member table as `archive_type`; null when it does not open.
    std::unique_ptr<ArchiveInfo> openArchiveFile(const CBString& path, int archive_type);
    // The same over a stream already open for reading (taken over and closed
    // with the archive).
    std::unique_ptr<ArchiveInfo> adoptArchiveFile(FILE* fp, const CBString& name, int archive_type);
    // Reads the member table of a freshly opened archive. A table that is
    // cut short keeps its complete records and says so; returns false then.
    bool readArchive(ArchiveInfo* ai, int archive_type);
    // Index of the member called file_name, or the member count when absent.
    uint32_t getIndexFromFile(ArchiveInfo* ai, const CBString& file_name);
    size_t getFileSub(ArchiveInfo* ai, const CBString& file_name, unsigned char* buf);

    // The decoded length of member index (computed from its header on first
    // demand and remembered); 0 when it cannot be read. requested_name gives
    // the extension used when the member's own type is none.
    size_t getMemberLength(ArchiveInfo* ai, uint32_t index, const CBString& requested_name);
    // Decodes member index into buf, which holds getMemberLength() bytes.
    size_t readMember(ArchiveInfo* ai, uint32_t index, const CBString& requested_name, unsigned char* buf);

    size_t getNumArchives() const { return archive_info.size(); }
    ArchiveInfo* getArchive(size_t i) { return i < archive_info.size() ? archive_info[i].get() : nullptr; }

protected:
    using ArchiveList = std::vector<std::unique_ptr<ArchiveInfo>>;

    int memberType(const EntryInfo& entry, const CBString& requested_name);
    // The first archive of list that holds file_name with a non-zero length.
    // getFileLength and getFile both go through it, so that the buffer a
    // caller sized from one always fits what the other writes.
    bool findReadable(ArchiveList& list, const CBString& file_name, ArchiveInfo*& ai, uint32_t& index,
                      size_t& length);
    static size_t countFiles(const ArchiveList& list);
    static EntryInfo* entryByIndex(ArchiveList& list, unsigned int index);

    ArchiveList archive_info;  // in opening order
};
