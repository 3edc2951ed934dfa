/*
 * Reads members of up to MAX_ARCHIVES QPK archives, found under fixed numbered names in each
 * search directory, after loose files. If arc.sar opened, every lookup is handed to SarReader
 * instead. Lookup and decoding reuse SarReader's findReadable and readMember over the separate
 * qpk_archives list.
 */
#include "archive/QpkReader.h"

QpkReader::QpkReader(DirPaths* path, const unsigned char* key_table)
    : SarReader(path, key_table), extension(key_table ? "___" : "qpk")
{
}

// k = 0 gives dir + "arc.qpk" and k = 2 gives dir + "arc2.qpk"; with a key table the extension is
// "___".
CBString QpkReader::archiveFileName(const CBString& dir, int k) const
{
    if (k == 0) return dir + "arc." + extension;
    return dir + formatString("arc%d.", k) + extension;
}

int QpkReader::open(const CBString& dir, int archive_type)
{
    // arc.sar is opened without the dir prefix, and whether it opens alone decides sar_mode.
    sar_mode = SarReader::open("arc.sar", ARCHIVE_SAR) == 0;

    // Numbered names continue within one directory until the first gap; the
    // next directory starts again from "arc.".
    CBString last_tried = archiveFileName(dir, 0);
    // The cap is MAX_ARCHIVES in total across all directories. When none opens, last_tried ends as
    // dir + "arc." + extension for the message.
    for (int i = 0; i < archive_path->get_num_paths() && qpk_archives.size() < MAX_ARCHIVES; ++i) {
        for (int k = 0; qpk_archives.size() < MAX_ARCHIVES; ++k) {
            last_tried = archiveFileName(dir, k);
            auto ai = openArchiveFile(archive_path->get_path(i) + last_tried, archive_type);
            if (!ai) break;
            qpk_archives.push_back(std::move(ai));
        }
    }
    if (qpk_archives.empty()) {
        std::fprintf(stderr, "can't open archive file %s\n", last_tried.c_str());
        return -1;
    }
    return 0;
}

int QpkReader::getNumFiles() { return static_cast<int>(countFiles(qpk_archives)); }

// Out of range, the message shows how far index lies past the total (index 12 over 10 members
// prints 2), then the first member of the first archive is returned if there is one.
BaseReader::EntryInfo QpkReader::getFileByIndex(unsigned int index)
{
    if (EntryInfo* entry = entryByIndex(qpk_archives, index)) return *entry;
    std::fprintf(stderr, "QpkReader::getFileByIndex  Index %d is out of range\n",
                 static_cast<int>(index - countFiles(qpk_archives)));
    if (!qpk_archives.empty() && qpk_archives[0]->num_of_files > 0) return qpk_archives[0]->fi_list[0];
    return EntryInfo();
}

size_t QpkReader::getFileLength(const CBString& file_name)
{
    if (sar_mode) return SarReader::getFileLength(file_name);
    size_t loose = DirectReader::getFileLength(file_name);
    if (loose != 0) return loose;
    ArchiveInfo* ai;
    uint32_t index;
    size_t length;
    return findReadable(qpk_archives, file_name, ai, index, length) ? length : 0;
}

// Follows the same order as getFileLength, so a buffer sized from it fits; LOCATION_QPK is set
// only for an archive member.
size_t QpkReader::getFile(const CBString& file_name, unsigned char* buffer, int* location)
{
    if (sar_mode) return SarReader::getFile(file_name, buffer, location);
    if (DirectReader::getFileLength(file_name) != 0) return DirectReader::getFile(file_name, buffer, location);
    ArchiveInfo* ai;
    uint32_t index;
    size_t length;
    if (!findReadable(qpk_archives, file_name, ai, index, length)) return 0;
    size_t count = readMember(ai, index, file_name, buffer);
    if (location) *location = LOCATION_QPK;
    return count;
}
