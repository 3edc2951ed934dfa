/*
 * Moves a whole save file between disk and a FileIOBuffer, turning the platform layer's write and
 * read statuses into the 0, -1 and -2 codes callers test.
 */
#include "save/SaveFileIO.h"

#include "platform/FileSystem.h"

int saveFileIOBuf(const std::string& path, const FileIOBuffer& io, size_t start, const CBString* trailer)
{
    std::string bytes = io.bytes(start, io.io_position);
    // This gives the quote, name, quote, asterisk form that parseSaveFile accepts after the body
    // of a "TVL" file.
    if (trailer) bytes += "\"" + *trailer + "\"*";
    switch (platform::writeFileAtomicallyStatus(path, bytes)) {
    case platform::WriteStatus::OK:
        return 0;
    case platform::WriteStatus::CANNOT_CREATE:
        return -1;
    default:
        return -2;
    }
}

int loadFileIOBuf(const std::string& path, FileIOBuffer& io, size_t max_bytes)
{
    std::string bytes;
    switch (platform::readRegularFile(path, bytes, max_bytes)) {
    case platform::ReadStatus::OK:
        io.load(bytes);
        return 0;
    case platform::ReadStatus::SHORT_READ:
        return -2;
    default:
        return -1;
    }
}
