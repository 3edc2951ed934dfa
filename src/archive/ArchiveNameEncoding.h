#pragma once

#include "common/StringUtil.h"

#include <cstddef>

// How the archive readers see the script's text encoding (the global
// file_encoding owned by the text subsystem, which this library cannot link).
// Member names are stored as code-page-932 text; the readers convert them to
// the script's encoding when a table is read, and walk requested names one
// character at a time so that a "/" inside a multi-byte character is never
// taken for a separator. The text subsystem installs an adapter over
// file_encoding at start-up; until then names stay code-page-932 bytes.
class ArchiveNameEncoding {
public:
    virtual ~ArchiveNameEncoding() = default;
    // True when the script's encoding is code page 932 (names kept as stored).
    virtual bool keepsCp932Names() const = 0;
    // Bytes in the character that starts at text[0]; text holds `available`
    // bytes (at least 1). Never more than `available`.
    virtual size_t charSize(const unsigned char* text, size_t available) const = 0;
    // A stored name re-encoded in the script's encoding.
    virtual CBString fromCp932(const CBString& name) const = 0;
};

// The encoding the readers use now; never null.
const ArchiveNameEncoding& archiveNameEncoding();
// Installs the script's encoding (not owned; must outlive its use). Null
// restores the built-in code-page-932 pass-through.
void setArchiveNameEncoding(const ArchiveNameEncoding* encoding);

// A requested name with every "/" that is a whole single-byte character
// replaced by a backslash, the separator stored in archives.
CBString toArchiveSeparators(const CBString& name);
