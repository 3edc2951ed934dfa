#pragma once

#include "archive/SarReader.h"

#include <cstdio>
#include <memory>

// Reads a member table from fuzz bytes as an archive file, then looks up and
// decodes every member the way the engine does: length first, then a buffer
// of exactly that size.
inline void fuzzArchiveTable(const uint8_t* data, size_t size, int archive_type, bool with_key)
{
    unsigned char key[256];
    for (int i = 0; i < 256; ++i) key[i] = static_cast<unsigned char>(i ^ 0x5a);
    SarReader reader(nullptr, with_key ? key : nullptr);
    FILE* fp = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!fp) return;
    auto archive = reader.adoptArchiveFile(fp, "fuzz", archive_type);
    for (uint32_t i = 0; i < archive->num_of_files && i < 64; ++i) {
        const CBString name = archive->fi_list[i].name;
        // A stored "/" is looked up as a backslash, so a name may find
        // another member or none; it must never point outside the table.
        if (reader.getIndexFromFile(archive.get(), name) > archive->num_of_files) __builtin_trap();
        size_t length = reader.getMemberLength(archive.get(), i, name);
        if (length == 0) continue;
        std::unique_ptr<unsigned char[]> buffer(new unsigned char[length]);
        size_t count = reader.readMember(archive.get(), i, name, buffer.get());
        if (count > length) __builtin_trap();
    }
}
