#pragma once

#include "common/StringUtil.h"

#include <cstddef>
#include <functional>

// The save folder of a game: the user's data folder joined with a name made
// from the game identifier, created when missing. Returns the path ending in
// the separator, or an empty string when no data folder is known or the
// folder cannot be created; in the second case `error` (when given) says
// which folder and why, so that the caller can report it instead of saving
// somewhere else. `current_user` chose between the per-user and the
// all-users folder on systems that have both; here both are the user's.
// `char_size` tells the byte length of the identifier's character at a
// position, in the script's encoding.
using CharSizeFunction = std::function<int(const char*)>;
CBString Platform_GetSavePath(const CBString& identifier, bool current_user, const CharSizeFunction& char_size,
                              CBString* error = nullptr);

// The longest folder name most file systems hold, in bytes.
constexpr size_t MAX_SAVE_FOLDER_NAME_BYTES = 255;

// The folder name for an identifier: every single-byte backslash becomes
// "_" (multi-byte characters, judged by `char_size`, are left alone), and so
// does every slash and zero byte wherever it stands, and names that would point at the folder itself or its parent
// ("", ".", "..") are made harmless, so no identifier leads outside the data
// folder. A name longer than MAX_SAVE_FOLDER_NAME_BYTES keeps a readable
// prefix, cut between characters, followed by "-" and a hash of the whole
// identifier, so two long identifiers with the same start still get folders
// of their own.
CBString saveFolderName(const CBString& identifier, const CharSizeFunction& char_size);
