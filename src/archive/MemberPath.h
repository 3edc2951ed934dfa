#pragma once

#include "common/StringUtil.h"

#include <vector>

// Turning archive member names into paths under an extraction folder. Member
// names come from untrusted files, so a name that could leave the folder is
// refused rather than repaired.

// Splits name at "\\" and "/" into components, walking it by characters in
// the readers' name encoding (archiveNameEncoding), so that a byte 0x5C
// inside a two-byte character does not split it. False, with the reason, for
// an empty name, an absolute name, an empty, "." or ".." component, a ":"
// (drive letters, alternate streams) or a control character.
bool splitMemberPath(const CBString& name, std::vector<CBString>& components, CBString& reason);
