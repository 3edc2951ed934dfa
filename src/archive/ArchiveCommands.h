#pragma once

#include "archive/BaseReader.h"
#include "archive/DirPaths.h"

#include <memory>

// What the definition-section archive commands do to the current reader
// (ScriptHandler::cBR). The interpreter owns the commands, their argument
// parsing and the "not in the define section" checks; these functions hold
// the reader-side rules so that they can be tested without a script.

// `arc NAME`: text from a "|" after the first character on is dropped. A
// directory reader is replaced by a SarReader opened on NAME; a SarReader
// gets NAME as one more archive; a QpkReader is left alone. Prints
// " *** failed to open archive %s, ignored.  ***" when NAME does not open.
// Returns 0 on success, -1 otherwise.
int openSarArchive(std::unique_ptr<BaseReader>& current, DirPaths* paths, const unsigned char* key_table,
                   const CBString& argument);

// `qpk`/`sar` (ARCHIVE_QPK), `qp2` (ARCHIVE_QP2), `qp3` (ARCHIVE_QP3):
// replaces the current reader with a QpkReader opened on qpk_dir (empty, or
// what `qpkdir` set, ending with a backslash). The new reader stays current
// even when no archive opens, after " *** failed to open Qpk archive,
// ignored.  ***". Returns 0 when at least one QPK archive opened.
int openQpkArchives(std::unique_ptr<BaseReader>& current, DirPaths* paths, const unsigned char* key_table,
                    int archive_type, const CBString& qpk_dir);

// `soundpressplgin "PLUGIN|EXT"` (alias `spi`): registers EXT as NBZ on the
// reader when PLUGIN is "nbzplgin.dll" (any letter case); any other plugin is
// reported as not available. Returns true when something was registered.
bool registerSoundPressPlugin(BaseReader& reader, const CBString& argument);
