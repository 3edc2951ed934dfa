#pragma once

#include "archive/SarReader.h"

// Up to ten QPK archives with fixed names ("arc.qpk", "arc1.qpk", ... or
// ".___" when a key table is in use) spread over the search directories.
// When "arc.sar" is present the reader runs in SAR mode: lookups go to that
// archive and the loose files only, though the QPK archives stay open.
class QpkReader : public SarReader {
public:
    static constexpr size_t MAX_ARCHIVES = 10;

    QpkReader(DirPaths* path = nullptr, const unsigned char* key_table = nullptr);

    // dir: archive directory prefix ("" or ending with a backslash);
    // archive_type: ARCHIVE_QPK, ARCHIVE_QP2 or ARCHIVE_QP3. 0 when at least
    // one QPK archive opened.
    int open(const CBString& dir, int archive_type) override;
    CBString getArchiveName() const override { return "qpk"; }
    int getNumFiles() override;
    EntryInfo getFileByIndex(unsigned int index) override;
    size_t getFileLength(const CBString& file_name) override;
    size_t getFile(const CBString& file_name, unsigned char* buffer, int* location = nullptr) override;

    bool sarMode() const { return sar_mode; }
    size_t getNumQpkArchives() const { return qpk_archives.size(); }
    ArchiveInfo* getQpkArchive(size_t i) { return i < qpk_archives.size() ? qpk_archives[i].get() : nullptr; }
    const CBString& archiveExtension() const { return extension; }

private:
    // The name tried for the k-th archive of a directory.
    CBString archiveFileName(const CBString& dir, int k) const;

    bool sar_mode = true;
    ArchiveList qpk_archives;
    CBString extension;
};
