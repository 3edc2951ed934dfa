#pragma once

#include "common/StringUtil.h"

#include <vector>

// Builds SAR and QPK archive files in memory: the tool's `create` and the
// tests' fixtures. Names use the backslash as separator ("/" is converted).
struct ArchiveMember {
    CBString name;
    int compression_type = 0;          // as recorded in a QPK table
    std::vector<unsigned char> data;   // the member as stored (already encoded)
    uint32_t original_length = 0;      // decoded size recorded in a QPK table
};

// Encodes contents with the given compression (none, LZSS or NBZ) into a
// member. Names whose extension decodes as SPB are stored as they are,
// because the reader decodes them by extension.
ArchiveMember makeArchiveMember(const CBString& name, const std::vector<unsigned char>& contents,
                                int compression_type);

// The archive bytes for `archive_type` (ARCHIVE_SAR, ARCHIVE_QPK, ARCHIVE_QP2
// or ARCHIVE_QP3). With a key table (256 bytes, a permutation) the header,
// the table and every member byte the reader maps are written through its
// inverse, so that a reader given the same table reads the original back.
// Returns false with a message in error when the members cannot be stored
// (an empty name, a zero byte or more than MAX_MEMBER_NAME_BYTES in a name,
// a compressed member in a SAR archive).
bool buildArchive(int archive_type, const std::vector<ArchiveMember>& members, const unsigned char* key_table,
                  std::vector<unsigned char>& out, CBString& error);
