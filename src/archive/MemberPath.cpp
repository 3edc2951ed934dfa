#include "archive/MemberPath.h"

#include "archive/ArchiveNameEncoding.h"

#include <algorithm>

namespace {

// Why one byte of a single-byte character may not stand in a name; null
// when it may.
const char* refusedByte(char c)
{
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return "control character in name";
    if (c == ':') return "\":\" in name";
    return nullptr;
}

}  // namespace

bool splitMemberPath(const CBString& name, std::vector<CBString>& components, CBString& reason)
{
    components.clear();
    if (name.empty()) {
        reason = "empty name";
        return false;
    }
    if (name[0] == '\\' || name[0] == '/') {
        reason = "absolute name";
        return false;
    }
    const ArchiveNameEncoding& encoding = archiveNameEncoding();
    const auto* bytes = reinterpret_cast<const unsigned char*>(name.data());
    CBString part;
    size_t i = 0;
    while (i <= name.size()) {
        // Walked by characters: the second byte of a two-byte character
        // may be 0x5C, which is no separator there.
        const size_t size =
            i < name.size() ? std::max<size_t>(1, encoding.charSize(bytes + i, name.size() - i)) : 1;
        const char c = i < name.size() ? name[i] : '\\';
        const bool separator = size == 1 && (c == '\\' || c == '/');
        if (!separator) {
            if (size == 1 && refusedByte(c)) {
                reason = refusedByte(c);
                return false;
            }
            part.append(name, i, size);
            i += size;
            continue;
        }
        if (part.empty() || part == "." || part == "..") {
            reason = part.empty() ? "empty path component" : "\"" + part + "\" path component";
            return false;
        }
        components.push_back(part);
        part.clear();
        ++i;
    }
    return true;
}
