// Arbitrary bytes as a game's font file, through FreeType and our glyph
// measuring and rendering. The first byte picks the pixel size and the
// rendering switches; the next two the length of a metrics file attached
// to the face (as a face's ".afm"/".pfm" partner would be); the rest is
// the face. A face FreeType refuses is the expected fatal message; a face
// it opens must measure and render without fault, and every rendered
// bitmap holds exactly rows * width coverage bytes.

#include "common/ProgramExit.h"
#include "font/Font.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition) __builtin_trap();
}

// Latin, a kana, a kanji, a full-width form, and codes no face has.
const uint16_t CODES[] = {'A', 'g', ' ', 0x00E9, 0x3042, 0x6F22, 0xFF21, 0x0000, 0xFFFF};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // A face FreeType refuses prints the fatal message on standard error.
    static std::vector<char*> arguments;
    static char close_stderr[] = "-close_fd_mask=2";
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp((*argv)[i], "-close_fd_mask=", 15) == 0) return 0;
    arguments.assign(*argv, *argv + *argc);
    arguments.push_back(close_stderr);
    arguments.push_back(nullptr);
    *argc += 1;
    *argv = arguments.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3) return 0;
    const uint8_t modes = data[0];
    size_t metrics_length = size_t(data[1]) << 8 | data[2];
    const uint8_t* rest = data + 3;
    size_t rest_size = size - 3;
    if (metrics_length > rest_size) metrics_length = 0;
    const uint8_t* face = rest + metrics_length;
    const size_t face_size = rest_size - metrics_length;

    GlyphRendering rendering;
    rendering.hinting = modes % 3;
    rendering.subpixel = (modes & 4) != 0;
    rendering.lightrender = (modes & 8) != 0;
    std::unique_ptr<Font> font;
    try {
        font = std::make_unique<Font>(face, face_size, metrics_length ? rest : nullptr, metrics_length);
    } catch (const ProgramExit& exit) {
        check(exit.status == 1);
        return 0;
    }
    font->setRendering(rendering);
    const int pixels = 1 + (modes >> 4) * 6;  // 1 to 91
    font->set_size(pixels);
    check(font->size() == pixels || font->size() == 0);  // a face without that size keeps none
    font->ascent();
    font->lineskip();
    const Rgb white{255, 255, 255}, black{0, 0, 0};
    for (uint16_t code : CODES) {
        font->has_char(code);
        font->advance(code);
        float minx = 0, maxx = 0, miny = 0, maxy = 0;
        font->get_metrics(code, &minx, &maxx, &miny, &maxy);
        const glyph_bitmap glyph = font->render_glyph(code, white, black, (modes & 1) ? 0.5f : 0.0f);
        check(glyph.width >= 0 && glyph.rows >= 0);
        check(glyph.pixels.size() == size_t(glyph.width) * size_t(glyph.rows));
    }
    return 0;
}
