#pragma once

#include "common/StringUtil.h"
#include "save/FileIOBuffer.h"
#include "save/SaveSerializer.h"

#include <cstddef>
#include <cstdint>

// "envdata": the player's preferences that outlive a game. The defaults are
// those of a missing file (the font "Sans", full volumes); fullscreen_flags
// starts at the media layer's full-screen flag, which the caller passes in.
struct EnvDataRecord {
    bool fullscreen_mode = false;  // on reading: the file asks for full screen
    bool reserved_flag_a = true;
    int32_t text_speed_no = 1;     // 0..2
    bool page_skip_mode = false;
    CBString default_font = "Sans";
    bool reserved_flag_b = true;
    CBString reserved_string;
    int32_t voice_volume = 100;    // 0..100
    int32_t effect_volume = 100;
    int32_t music_volume = 100;
    bool kidokumode = true;
    int32_t fullscreen_flags = 0;
};

// The four bytes "TAVR" read as a little-endian integer: the tag before
// fullscreen_flags.
constexpr int32_t ENVDATA_TAG = int32_t(uint32_t('T') | uint32_t('A') << 8 | uint32_t('V') << 16 | uint32_t('R') << 24);
constexpr int32_t ENVDATA_VERSION_MARKER = 1000;

// The record a missing file gives.
EnvDataRecord missingEnvData(int32_t media_fullscreen_flags);

// Fields 1 to 16 into io (measuring and writing pass); io.io_position ends
// at the size, ready for saveFileIOBuf.
SaveResult writeEnvData(const EnvDataRecord& record, FileIOBuffer& io);

// Reads a whole "envdata". Fields 1 to 13 must all be there; after them
// the tail is optional (1000, then the tag and the flags; or the tag and
// the flags; or anything else, which leaves fullscreen_flags alone), but a
// tag without its four flag bytes is a file cut short. Volumes and the text
// speed read back are held to their ranges. `out` is assigned only on
// success; on failure the caller keeps missingEnvData().
SaveResult parseEnvData(const uint8_t* data, size_t size, int32_t media_fullscreen_flags, EnvDataRecord& out);
