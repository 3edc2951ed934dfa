/*
 * Turns in-memory member contents into SAR or QPK-family archive bytes. makeArchiveMember puts the
 * name in backslash form and encodes the data, except for names ending in .spb, which are kept as
 * given. buildArchive first checks the kind, the member count, the key table and each name. It
 * then emits optional zero padding, a big-endian count and table size, one table entry per member,
 * and the member data in the same order. With a key table, the output is written through the
 * table's inverse.
 */
#include "archive/ArchiveWriter.h"

#include "archive/BaseReader.h"
#include "archive/Encoders.h"
#include "archive/SarReader.h"

#include <algorithm>
#include <cstdint>

namespace {

bool isQpkKind(int archive_type)
{
    return archive_type == BaseReader::ARCHIVE_QPK || archive_type == BaseReader::ARCHIVE_QP2 ||
           archive_type == BaseReader::ARCHIVE_QP3;
}

void putBig(std::vector<unsigned char>& out, uint64_t value, int bytes)
{
    // Writes the low `bytes` bytes of value, most significant first; for example 0x0102 with bytes
    // 2 gives 01 02.
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// Fills inverse so that inverse[key_table[i]] == i. A repeated value means the table is not a
// permutation, and the function returns false with inverse part-filled; with 256 distinct entries
// every slot of inverse is set.
bool invertKey(const unsigned char* key_table, unsigned char* inverse)
{
    bool seen[256] = {};
    for (int i = 0; i < 256; ++i) {
        if (seen[key_table[i]]) return false;
        seen[key_table[i]] = true;
        inverse[key_table[i]] = static_cast<unsigned char>(i);
    }
    return true;
}

CBString withBackslashes(CBString name)
{
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

// A case-insensitive test of the text after the last dot; a name with no dot never matches.
bool decodesAsSpb(const CBString& name)
{
    size_t dot = name.rfind('.');
    return dot != CBString::npos && equalsIgnoreCaseAscii(name.substr(dot + 1), "spb");
}

}  // namespace

ArchiveMember makeArchiveMember(const CBString& name, const std::vector<unsigned char>& contents,
                                int compression_type)
{
    ArchiveMember member;
    member.name = withBackslashes(name);
    member.original_length = static_cast<uint32_t>(contents.size());
    // Overrides any requested compression, so the recorded compression_type is none for these
    // names.
    if (decodesAsSpb(name)) compression_type = BaseReader::COMPRESSION_NONE;
    member.compression_type = compression_type;
    switch (compression_type) {
    case BaseReader::COMPRESSION_LZSS: member.data = encodeLZSS(contents.data(), contents.size()); break;
    case BaseReader::COMPRESSION_NBZ: member.data = encodeNBZ(contents.data(), contents.size()); break;
    default: member.data = contents; break;
    }
    return member;
}

bool buildArchive(int archive_type, const std::vector<ArchiveMember>& members, const unsigned char* key_table,
                  std::vector<unsigned char>& out, CBString& error)
{
    const bool qpk = isQpkKind(archive_type);
    if (!qpk && archive_type != BaseReader::ARCHIVE_SAR) {
        error = "unknown archive kind";
        return false;
    }
    // The count is written as a 2-byte field.
    if (members.size() > 0xffff) {
        error = formatString("%zu members; an archive holds at most 65535", members.size());
        return false;
    }
    unsigned char inverse[256];
    // inverse is filled, and later used, only when a key table is given.
    if (key_table && !invertKey(key_table, inverse)) {
        error = "the key table maps two bytes to the same value, so it cannot be written through";
        return false;
    }

    // QP2 and QP3 lead with 1 and 2 zero bytes before the count.
    const unsigned skip = archive_type == BaseReader::ARCHIVE_QP2 ? 1 : archive_type == BaseReader::ARCHIVE_QP3 ? 2 : 0;
    // 6 is the 2-byte count plus the 4-byte table size.
    uint64_t header_size = skip + 6;
    for (const ArchiveMember& member : members) {
        CBString name = withBackslashes(member.name);
        if (name.empty() || name.find('\0') != CBString::npos) {
            error = "member names must be non-empty and contain no zero byte";
            return false;
        }
        if (name.size() > MAX_MEMBER_NAME_BYTES) {
            // The readers would stop at this member and lose it and every
            // member after it.
            error = formatString("%.40s...: the name takes %zu bytes, more than the %zu an archive can hold",
                                 name.c_str(), name.size(), MAX_MEMBER_NAME_BYTES);
            return false;
        }
        if (!qpk && member.compression_type != BaseReader::COMPRESSION_NONE) {
            error = formatString("%s: SAR archives store members uncompressed", name.c_str());
            return false;
        }
        // Each entry is the name and a zero byte, followed for QPK by a type byte and three 4-byte
        // fields (13), or for SAR by offset and length (8). Example: one QPK member "a.txt" gives
        // 6 + 5 + 1 + 13 = 25.
        header_size += name.size() + 1 + (qpk ? 13 : 8);
    }

    out.clear();
    out.insert(out.end(), skip, 0);
    putBig(out, members.size(), 2);
    putBig(out, header_size - skip, 4);  // the reader adds the skipped bytes back
    // Offsets count member data from the end of the table, in member order, with no gaps between
    // members.
    uint64_t offset = 0;
    for (const ArchiveMember& member : members) {
        CBString name = withBackslashes(member.name);
        out.insert(out.end(), name.begin(), name.end());
        out.push_back(0);
        if (qpk) out.push_back(static_cast<unsigned char>(member.compression_type));
        putBig(out, offset, 4);
        putBig(out, member.data.size(), 4);
        if (qpk) putBig(out, member.original_length, 4);
        offset += member.data.size();
        // Checked while the entries are written, so a failure here leaves out part-filled.
        if (header_size + offset > 0xffffffffu) {
            error = "an archive is limited to 4 GiB";
            return false;
        }
    }
    // Maps the padding, count, table size and entries, which are all in out by now.
    if (key_table)
        for (unsigned char& byte : out) byte = inverse[byte];

    for (const ArchiveMember& member : members) {
        size_t start = out.size();
        out.insert(out.end(), member.data.begin(), member.data.end());
        if (!key_table) continue;
        // NBZ members map only their length header; bzip2 data is stored plain.
        size_t mapped = member.compression_type == BaseReader::COMPRESSION_NBZ
                            ? std::min<size_t>(4, member.data.size())
                            : member.data.size();
        // Only the bytes appended for this member, from start on, are mapped.
        for (size_t i = start; i < start + mapped; ++i) out[i] = inverse[out[i]];
    }
    return true;
}
