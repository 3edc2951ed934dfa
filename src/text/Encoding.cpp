#include "text/Encoding.h"

namespace {
// The encoding in force before a script is loaded (and in tools and tests
// that never load one): UTF-8, the normal case.
UTF8Encoding default_file_encoding;
}  // namespace

Encoding* file_encoding = &default_file_encoding;

uint16_t Encoding::DecodeWithLigatures(const CBString& text, size_t offset, const GlyphCoverage* fontinfo,
                                       int& length) const
{
    if (offset >= text.size()) {
        length = 0;
        return 0;
    }
    return Decode_impl(text.data() + offset, text.data() + text.size(), length, fontinfo);
}

uint16_t Encoding::DecodeChar(const CBString& text, size_t offset, int& length) const
{
    return DecodeWithLigatures(text, offset, nullptr, length);
}

int Encoding::Charsz(const CBString& text, size_t offset) const
{
    if (offset >= text.size()) return 0;
    return Charsz(text.data() + offset, text.data() + text.size());
}

CBString Encoding::Encode(uint16_t code) const
{
    char bytes[ENCODE_BUFFER_SIZE];
    const int count = Encode_impl(code, bytes);
    return CBString(bytes, static_cast<size_t>(count));
}
