// Kind detection, versions, and the whole-file write and parse of a saved
// game. The body itself is in SaveFileBody.cpp.

#include "save/SaveFile.h"

#include <cstring>

namespace {

int32_t intAt(const uint8_t* p)
{
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// The family layout has no magic; it is recognised by its first fields:
// field 1 (always 1), field 6 (always 0) and a white text colour.
bool looksLikeFamilyFormat(const uint8_t* data, size_t size)
{
    if (size < 32) return false;
    return intAt(data) == 1 && intAt(data + 12) == 0 && intAt(data + 20) == 255 && intAt(data + 24) == 255 &&
           intAt(data + 28) == 255;
}

SaveResult failure(SaveError error, const CBString& message)
{
    return SaveResult{error, message};
}

// One line for the reporter. The stack messages are kept word for word
// because scripts' authors know them; the rest name what was wrong.
CBString messageFor(const SaveSerializer& s)
{
    switch (s.error()) {
    case SaveError::UNKNOWN_NESTING_MODE:
        return "encountered unknown nesting mode\n";
    case SaveError::UNHANDLED_NESTING_MODE:
        return "encountered unhandled nesting mode\n";
    case SaveError::TOO_LARGE:
        return "Save data is too large: " + s.failure() + ".\n";
    case SaveError::FOREIGN_STACK_LAYOUT:
        return "Save file stores its stack in a layout Tavrel cannot read: " + s.failure() + ".\n";
    default:
        return "Save file is damaged: " + s.failure() + ".\n";
    }
}

// After the body of a "TVL" file only the name trailer may follow: a
// double quote, the name, a double quote and an asterisk. Anything else
// means the body did not end where the shapes said, so the file belongs to
// another game or was damaged.
bool isTrailer(const uint8_t* p, size_t size)
{
    return size == 0 || (size >= 3 && p[0] == '"' && p[size - 2] == '"' && p[size - 1] == '*');
}

}  // namespace

SaveKind detectSaveKind(const uint8_t* data, size_t size)
{
    SaveKind kind;
    if (size >= 3 && (std::memcmp(data, "TVL", 3) == 0 || std::memcmp(data, "MRH", 3) == 0)) {
        kind.kind = data[0] == 'T' ? SAVE_KIND_TAVREL : SAVE_KIND_ANCESTOR;
        // A magic without its two version bytes reads as version 0 and is
        // refused as too old, as a file of no known kind is.
        kind.version = size >= SAVE_MAGIC_BYTES ? data[3] * 100 + data[4] : 0;
        kind.body_offset = SAVE_MAGIC_BYTES;
    } else if (looksLikeFamilyFormat(data, size)) {
        kind = SaveKind{SAVE_KIND_FAMILY, SAVE_VERSION, 0};
    } else {
        kind = SaveKind{SAVE_KIND_ANCESTOR, 0, SAVE_MAGIC_BYTES};
    }
    return kind;
}

SaveResult writeSaveFile(const SaveFileRecord& record, FileIOBuffer& io, const ScreenRatio& ratio)
{
    // The serializer only reads the record while saving.
    SaveFileRecord& fields = const_cast<SaveFileRecord&>(record);
    SaveShapes shapes;
    shapes.global_border = int(record.variables.size());
    io.io_position = 0;
    for (SaveSerializer::Mode mode : {SaveSerializer::Mode::MEASURE, SaveSerializer::Mode::WRITE}) {
        SaveSerializer s(io, mode, ratio);
        uint8_t magic[SAVE_MAGIC_BYTES] = {'T', 'V', 'L', SAVE_VERSION_MAJOR, SAVE_VERSION_MINOR};
        for (uint8_t& byte : magic) s.syncByte(byte);
        syncSaveBody(s, fields, SAVE_KIND_TAVREL, SAVE_VERSION, shapes);
        if (s.failed()) {
            io.io_position = 0;
            return failure(s.error(), messageFor(s));
        }
        if (mode == SaveSerializer::Mode::MEASURE) {
            if (io.io_position > MAX_SAVE_FILE_BYTES) {
                io.io_position = 0;
                return failure(SaveError::TOO_LARGE, "Save data is too large to be loaded again.\n");
            }
            io.allocFileIOBuf();
        }
    }
    return SaveResult{};
}

SaveResult parseSaveFile(const uint8_t* data, size_t size, const SaveShapes& shapes, const ScreenRatio& ratio,
                         ParsedSave& out)
{
    if (size > MAX_SAVE_FILE_BYTES) return failure(SaveError::TOO_LARGE, "Save file is too large.\n");
    const SaveKind kind = detectSaveKind(data, size);
    if (kind.version > SAVE_VERSION)
        return failure(SaveError::NEWER_VERSION,
                       formatString("Save file is newer than %d.%d, please use the latest Tavrel.\n",
                                    SAVE_VERSION_MAJOR, SAVE_VERSION_MINOR));
    if (kind.version < SAVE_OLDEST_VERSION)
        return failure(SaveError::OLD_VERSION, "Old Mireth save files are not supported. Please use Mireth to "
                                               "finish your game, or start over.\n");

    FileIOBuffer io;
    io.load(data, size);
    io.io_position = kind.body_offset;
    SaveSerializer s(io, SaveSerializer::Mode::READ, ratio);
    ParsedSave parsed;
    parsed.kind = kind.kind;
    parsed.version = kind.version;
    syncSaveBody(s, parsed.record, kind.kind, kind.version, shapes);
    if (!s.failed() && kind.kind == SAVE_KIND_TAVREL && !isTrailer(data + s.position(), s.remaining())) {
        s.enter("trailer");
        s.fail(SaveError::DAMAGED, "unexpected bytes follow the body");
    }
    if (s.failed()) return failure(s.error(), messageFor(s));
    out = std::move(parsed);
    return SaveResult{};
}
