#include "script/ScriptEncoding.h"

#include "archive/ArchiveNameEncoding.h"
#include "text/Encoding.h"
#include "text/Ligatures.h"
#include "text/Tags.h"
#include "text/WidthConversion.h"

#include <cstring>

namespace script_text {

namespace {

// The encoders stop at a zero byte; this bounds how far they may look
// without walking the whole remaining text first.
const char* boundedEnd(const char* p) { return p + strnlen(p, 64); }

}  // namespace

int charSize(const char* p)
{
    if (*p == '\0') return 0;
    int size = file_encoding->Charsz(p, boundedEnd(p));
    return size > 0 ? size : 1;
}

unsigned short decode(const char* p, int* length)
{
    int consumed = 0;
    unsigned short code = file_encoding->DecodeChar(p, boundedEnd(p), consumed);
    *length = consumed;
    return code;
}

CBString encode(unsigned short code) { return file_encoding->Encode(code); }

char textMarker() { return file_encoding->text_marker; }

bool tagsEnabled() { return file_encoding->tags_enabled; }

const char* appendTagGroup(const char* p, CBString& out)
{
    if (p[1] == '~') {
        out += '~';
        return p + 2;
    }
    return translateTagGroup(*file_encoding, p + 1, p + std::strlen(p), out, true);
}

CBString hantozen(const CBString& text) { return ::hantozen(text); }

void resetTextState() { ClearLigatures(); }

bool isCp932() { return std::strcmp(file_encoding->name, "cp932") == 0; }

CBString toUtf8(const CBString& text)
{
    if (!isCp932()) return text;
    static const UTF8Encoding utf8;
    CBString out;
    const char* p = text.c_str();
    const char* end = p + text.size();
    while (p < end) {
        int length = 0;
        uint16_t code = file_encoding->DecodeChar(p, end, length);
        p += length > 0 ? length : 1;
        out += utf8.Encode(code);
    }
    return out;
}

namespace {

// Archive member names are stored in code page 932; the readers see them in
// the script's encoding through this adapter.
class ScriptArchiveNames : public ArchiveNameEncoding {
public:
    bool keepsCp932Names() const override { return isCp932(); }
    size_t charSize(const unsigned char* text, size_t available) const override
    {
        const char* p = reinterpret_cast<const char*>(text);
        int size = file_encoding->Charsz(p, p + available);
        if (size < 1) return 1;
        return static_cast<size_t>(size) > available ? available : static_cast<size_t>(size);
    }
    CBString fromCp932(const CBString& name) const override
    {
        if (isCp932()) return name;
        static CP932Encoding cp932;
        CBString converted;
        const char* p = name.data();
        const char* end = p + name.size();
        while (p < end) {
            int length = 0;
            uint16_t code = cp932.DecodeChar(p, end, length);
            if (length < 1) length = 1;
            converted += file_encoding->Encode(code);
            p += length;
        }
        return converted;
    }
};

}  // namespace

void useEncodingOf(bool is_cp932)
{
    // Encodings hold no state of their own, so one object of each kind
    // serves every script store.
    static UTF8Encoding utf8;
    static CP932Encoding cp932;
    static ScriptArchiveNames archive_names;
    file_encoding = is_cp932 ? static_cast<Encoding*>(&cp932) : &utf8;
    setArchiveNameEncoding(&archive_names);
}

}  // namespace script_text
