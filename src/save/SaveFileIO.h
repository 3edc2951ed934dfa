#pragma once

#include "common/StringUtil.h"
#include "save/FileIOBuffer.h"
#include "save/SaveSerializer.h"

#include <cstddef>
#include <string>

// Files of the save folder, whole: written through a temporary file beside
// the target and a rename, so a crash or a full disk mid-write leaves the
// previous file as it was; read only when regular and not larger than a cap.

// Writes io's bytes from `start` up to io.io_position to path; with a
// trailer (even an empty one) appends '"', the trailer, '"' and '*'.
// 0 on success, -1 when the file cannot be created, -2 when not every byte
// was written. The trailer is written with the rest in one go, so there is
// no separate failure of the append; on -1 and -2 the old file stays.
int saveFileIOBuf(const std::string& path, const FileIOBuffer& io, size_t start = 0,
                  const CBString* trailer = nullptr);

// Reads the whole file at path into io (io_position = 0). 0 on success;
// -1 when it cannot be opened, is not a regular file or is larger than
// max_bytes; -2 when it could not be read completely. io is unchanged on
// failure.
int loadFileIOBuf(const std::string& path, FileIOBuffer& io, size_t max_bytes = MAX_SAVE_FILE_BYTES);
