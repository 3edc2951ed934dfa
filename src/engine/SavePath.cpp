#include "engine/SavePath.h"

#include "platform/FileSystem.h"

CBString saveFolderName(const CBString& identifier, const CharSizeFunction& char_size)
{
    CBString name;
    const char* p = identifier.c_str();
    const char* end = p + identifier.size();
    while (p < end) {
        int size = char_size(p);
        if (size < 1 || size > end - p) size = 1;
        if (size == 1 && (*p == '\\' || *p == '/'))
            name += '_';
        else
            name.append(p, static_cast<size_t>(size));
        p += size;
    }
    if (name.empty() || name == "." || name == "..") name = "_" + name;
    return name;
}

CBString Platform_GetSavePath(const CBString& identifier, bool current_user, const CharSizeFunction& char_size)
{
    CBString data_folder = platform::userDataFolder();
    if (data_folder.empty()) return CBString();
    CBString path = data_folder + platform::PATH_SEPARATOR + saveFolderName(identifier, char_size) +
                    platform::PATH_SEPARATOR;
    if (!platform::makeDirectories(path)) return CBString();
    return path;
}
