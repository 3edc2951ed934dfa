/*
 * Holds one process-wide encoding pointer, starting at a code-page-932 pass-through, and uses it
 * to rewrite "/" as a backslash only where the slash is a whole one-byte character. The
 * pass-through keeps names unchanged and sizes each character by its lead byte, clipped to the
 * bytes left.
 */
#include "archive/ArchiveNameEncoding.h"

#include <algorithm>

namespace {

// Code page 932 lead bytes start a two-byte character.
class Cp932PassThrough : public ArchiveNameEncoding {
public:
    bool keepsCp932Names() const override { return true; }
    size_t charSize(const unsigned char* text, size_t available) const override
    {
        unsigned char lead = text[0];
        bool two_bytes = (lead >= 0x81 && lead <= 0x9f) || (lead >= 0xe0 && lead <= 0xfc);
        return std::min<size_t>(two_bytes ? 2 : 1, available);
    }
    CBString fromCp932(const CBString& name) const override { return name; }
};

const Cp932PassThrough pass_through;
const ArchiveNameEncoding* current_encoding = &pass_through;

}  // namespace

const ArchiveNameEncoding& archiveNameEncoding() { return *current_encoding; }

void setArchiveNameEncoding(const ArchiveNameEncoding* encoding)
{
    current_encoding = encoding ? encoding : &pass_through;
}

CBString toArchiveSeparators(const CBString& name)
{
    CBString result = name;
    const ArchiveNameEncoding& encoding = archiveNameEncoding();
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(result.data());
    size_t i = 0;
    while (i < result.size()) {
        // The max keeps the walk moving if an encoding answers 0. Example: in the bytes 0x83 '/',
        // lead 0x83 gives size 2, so that '/' is a trailing byte and stays.
        size_t size = std::max<size_t>(1, encoding.charSize(bytes + i, result.size() - i));
        if (size == 1 && result[i] == '/') result[i] = '\\';
        i += size;
    }
    return result;
}
