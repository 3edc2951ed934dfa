#include "save/EnvData.h"

#include <algorithm>

namespace {

// A flag stored as 1 or 0 that only a stored 0 clears.
void syncFlagClearedByZero(SaveSerializer& s, bool& flag)
{
    int32_t stored = flag ? 1 : 0;
    s.syncInt(stored);
    if (s.isLoading() && !s.failed() && stored == 0) flag = false;
}

// A flag stored as 1 or 0 that only a stored 1 sets.
void syncFlagSetByOne(SaveSerializer& s, bool& flag)
{
    int32_t stored = flag ? 1 : 0;
    s.syncInt(stored);
    if (s.isLoading() && !s.failed()) flag = stored == 1;
}

// Volumes are stored inverted, so a zero in the file is full volume. A
// stored value outside 0..100 would give a volume the mixer cannot take;
// it is held to the range.
void syncVolume(SaveSerializer& s, int32_t& volume)
{
    int32_t stored = 100 - volume;
    s.syncInt(stored);
    if (s.isLoading() && !s.failed()) volume = int32_t(std::clamp<int64_t>(100 - int64_t(stored), 0, 100));
}

void syncFields(SaveSerializer& s, EnvDataRecord& r)
{
    s.enter("envdata");
    syncFlagSetByOne(s, r.fullscreen_mode);
    syncFlagClearedByZero(s, r.reserved_flag_a);
    s.syncInt(r.text_speed_no);
    if (s.isLoading()) r.text_speed_no = std::clamp(r.text_speed_no, 0, 2);
    syncFlagSetByOne(s, r.page_skip_mode);
    s.syncStr(r.default_font);
    if (s.isLoading() && r.default_font.empty()) r.default_font = "Sans";
    syncFlagClearedByZero(s, r.reserved_flag_b);
    s.syncStr(r.reserved_string);
    syncVolume(s, r.voice_volume);
    syncVolume(s, r.effect_volume);
    syncVolume(s, r.music_volume);
    syncFlagClearedByZero(s, r.kidokumode);
    s.skipInt(0);  // ignored on reading
    s.skipByte(0);
}

// The optional tail: [1000,] tag, flags.
void readTail(SaveSerializer& s, EnvDataRecord& r)
{
    s.enter("envdata tail");
    if (s.remaining() < 4) return;
    int32_t value = 0;
    s.syncInt(value);
    if (value == ENVDATA_VERSION_MARKER) {
        if (s.remaining() < 4) return;
        s.syncInt(value);
    }
    if (value == ENVDATA_TAG) s.syncInt(r.fullscreen_flags);
}

}  // namespace

EnvDataRecord missingEnvData(int32_t media_fullscreen_flags)
{
    EnvDataRecord record;
    record.fullscreen_flags = media_fullscreen_flags;
    return record;
}

SaveResult writeEnvData(const EnvDataRecord& record, FileIOBuffer& io)
{
    EnvDataRecord& fields = const_cast<EnvDataRecord&>(record);  // only read while saving
    io.io_position = 0;
    for (SaveSerializer::Mode mode : {SaveSerializer::Mode::MEASURE, SaveSerializer::Mode::WRITE}) {
        SaveSerializer s(io, mode);
        syncFields(s, fields);
        s.skipInt(ENVDATA_VERSION_MARKER);
        s.skipInt(ENVDATA_TAG);
        s.syncInt(fields.fullscreen_flags);
        if (s.failed()) {
            io.io_position = 0;
            return SaveResult{s.error(), "envdata cannot be written: " + s.failure() + ".\n"};
        }
        if (mode == SaveSerializer::Mode::MEASURE) io.allocFileIOBuf();
    }
    return SaveResult{};
}

SaveResult parseEnvData(const uint8_t* data, size_t size, int32_t media_fullscreen_flags, EnvDataRecord& out)
{
    if (size > MAX_SAVE_FILE_BYTES) return SaveResult{SaveError::TOO_LARGE, "envdata is too large.\n"};
    FileIOBuffer io;
    io.load(data, size);
    SaveSerializer s(io, SaveSerializer::Mode::READ);
    EnvDataRecord record = missingEnvData(media_fullscreen_flags);
    syncFields(s, record);
    readTail(s, record);
    if (s.failed()) return SaveResult{s.error(), "envdata is damaged: " + s.failure() + ".\n"};
    out = std::move(record);
    return SaveResult{};
}
