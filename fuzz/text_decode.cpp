#include <cstdint>
#include <string>

#include "common/ProgramExit.h"
#include "text/Encoding.h"
#include "text/InlineCommand.h"
#include "text/Ligatures.h"
#include "text/Tags.h"
#include "text/WidthConversion.h"

// Arbitrary bytes through both decoders (with and without a face, with the
// full ligature table), the tag translation of strings and text lines, and
// the width conversions, and the inline speed, wait and colour commands at
// every position. Every step must stay inside the input and advance.
// Stray bytes print warnings: run with -close_fd_mask=2 to keep them quiet.

namespace {

// Draws everything except odd codes, so ligature fallbacks are exercised.
class EvenFace : public GlyphCoverage {
public:
    bool has_char(uint16_t code) const override { return code % 2 == 0; }
};

void check(bool condition)
{
    if (!condition) __builtin_trap();
}

void walk(const Encoding& encoding, const char* begin, const char* end, const GlyphCoverage* face)
{
    const char* p = begin;
    while (p < end) {
        int length = 0;
        const uint16_t code = encoding.DecodeWithLigatures(p, end, face, length);
        check(length >= 1 && length <= end - p);
        check(encoding.Charsz(p, end, face) == length);
        if (face == nullptr && !isControlCode(code) && code != 0x200C && code != 0) {
            // A plain character encodes to bytes that decode to it again.
            const std::string bytes = encoding.Encode(code);
            if (!bytes.empty()) {
                int again = 0;
                check(encoding.DecodeChar(bytes.data(), bytes.data() + bytes.size(), again) == code);
                check(again == static_cast<int>(bytes.size()));
            }
        }
        const char* next = p + length;
        const char* back = encoding.Previous(next, begin);
        check(back >= begin && back < next);
        p = next;
    }
}

void translateLine(const Encoding& encoding, const char* p, const char* end)
{
    // As the tokenizer does: a "~" opens a group that must close on the line.
    while (p < end) {
        if (*p == '~' && encoding.tags_enabled) {
            std::string out;
            try {
                p = translateTagGroup(encoding, p + 1, end, out, true);
            } catch (const ProgramExit& exit) {
                check(exit.status == 1);
                return;
            }
            continue;
        }
        p += encoding.Charsz(p, end);
    }
}

void inlineCommands(const char* begin, const char* end)
{
    for (const char* p = begin; p < end; ++p) {
        const InlineCommand command = parseInlineCommand(p, end);
        check((command.kind == InlineCommand::NONE) == (command.length == 0));
        check(command.length <= static_cast<size_t>(end - p));
        check(command.value >= 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    DefaultLigatures(LIGATURES_QUOTES | LIGATURES_PUNCTUATION | LIGATURES_F | LIGATURES_ESCAPES);
    AddLigature("\xE3\x81\x82\xE3\x81\x84", 0x3300);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static UTF8Encoding utf8;
    static CP932Encoding cp932;
    static const EvenFace face;
    const char* begin = reinterpret_cast<const char*>(data);
    const char* end = begin + size;
    inlineCommands(begin, end);
    for (Encoding* encoding : {static_cast<Encoding*>(&utf8), static_cast<Encoding*>(&cp932)}) {
        walk(*encoding, begin, end, nullptr);
        walk(*encoding, begin, end, &face);
        translateLine(*encoding, begin, end);
        file_encoding = encoding;
        const std::string text(begin, size);
        try {
            const std::string translated = parseTags(text);
            walk(*encoding, translated.data(), translated.data() + translated.size(), &face);
        } catch (const ProgramExit& exit) {
            check(exit.status == 1);
        }
        const std::string full = hantozen(text);
        const std::string half = zentohan(full);
        check(half.size() <= full.size() + size);
        file_encoding = &utf8;
    }
    return 0;
}
