#include "engine/SavePath.h"

#include "platform/FileSystem.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

// 64-bit FNV-1a: stable across runs and builds, so a game finds its
// shortened folder again.
uint64_t nameHash(const CBString& text)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// Byte length of the character at p, never past end and at least 1.
size_t characterSize(const char* p, const char* end, const CharSizeFunction& char_size)
{
    int size = char_size(p);
    if (size < 1 || size > end - p) size = 1;
    return static_cast<size_t>(size);
}

// A backslash is a separator only as a character of its own: code page 932
// uses the byte inside two-byte characters. A slash or a zero byte never
// belongs to a character of either encoding, so each one is replaced even
// where a broken lead byte claims it: the host would otherwise take it as a
// separator or the end of the path, and "x\0" or "\xE3/.." could lead
// outside the data folder.
CBString replaceSeparators(const CBString& identifier, const CharSizeFunction& char_size)
{
    CBString name;
    const char* p = identifier.c_str();
    const char* end = p + identifier.size();
    while (p < end) {
        size_t size = characterSize(p, end, char_size);
        if (size == 1 && *p == '\\')
            name += '_';
        else
            name.append(p, size);
        p += size;
    }
    for (char& c : name)
        if (c == '/' || c == '\0') c = '_';
    return name;
}

// The name's longest prefix of whole characters that fits in max_bytes.
CBString characterPrefix(const CBString& name, size_t max_bytes, const CharSizeFunction& char_size)
{
    const char* start = name.c_str();
    const char* end = start + name.size();
    const char* p = start;
    while (p < end) {
        size_t size = characterSize(p, end, char_size);
        if (static_cast<size_t>(p - start) + size > max_bytes) break;
        p += size;
    }
    return CBString(start, p);
}

}  // namespace

CBString saveFolderName(const CBString& identifier, const CharSizeFunction& char_size)
{
    CBString name = replaceSeparators(identifier, char_size);
    if (name.empty() || name == "." || name == "..") name = "_" + name;
    if (name.size() <= MAX_SAVE_FOLDER_NAME_BYTES) return name;
    const CBString suffix = formatString("-%016llx", static_cast<unsigned long long>(nameHash(identifier)));
    return characterPrefix(name, MAX_SAVE_FOLDER_NAME_BYTES - suffix.size(), char_size) + suffix;
}

CBString Platform_GetSavePath(const CBString& identifier, bool current_user, const CharSizeFunction& char_size,
                              CBString* error)
{
    CBString data_folder = platform::userDataFolder();
    if (data_folder.empty()) return CBString();
    CBString path = data_folder + platform::PATH_SEPARATOR + saveFolderName(identifier, char_size) +
                    platform::PATH_SEPARATOR;
    errno = 0;
    if (!platform::makeDirectories(path)) {
        const int reason = errno;
        if (error) *error = path + ": " + (reason ? std::strerror(reason) : "not a folder");
        return CBString();
    }
    return path;
}
