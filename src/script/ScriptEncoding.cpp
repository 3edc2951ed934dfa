#include "script/ScriptEncoding.h"

#include "text/Encoding.h"
#include "text/Ligatures.h"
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

CBString translateTag(const char* p, int* count)
{
    int read = 0;
    CBString result = file_encoding->TranslateTag(p, boundedEnd(p), read);
    *count = read;
    return result;
}

CBString hantozen(const CBString& text) { return ::hantozen(text); }

void resetTextState() { ClearLigatures(); }

bool isCp932() { return std::strcmp(file_encoding->name, "cp932") == 0; }

void useEncodingOf(bool is_cp932)
{
    // Encodings hold no state of their own, so one object of each kind
    // serves every script store.
    static UTF8Encoding utf8;
    static CP932Encoding cp932;
    file_encoding = is_cp932 ? static_cast<Encoding*>(&cp932) : &utf8;
}

}  // namespace script_text
