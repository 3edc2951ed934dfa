/*
 * Turns a script's tagged picture name into the transparency mode, cell count, durations, loop
 * mode, colours and file name of an AnimationInfo. It also reads the generated-rectangle form,
 * builds its striped image and decides whether a decoded picture's alpha is used.
 * parseTaggedString resets the record to one cycling cell, then walks one pointer through three
 * optional parts in order: the kind after ':', the cell part after '/', and a ';' before the file
 * name. Each helper takes that pointer by reference and leaves it on the first character it did
 * not consume. Every error path returns its status with the cell count set to 0.
 */
#include "graphics/ImageTag.h"

#include <climits>

// The tag is read through a NUL-terminated pointer (image_name.c_str());
// every step looks at *p before moving, so no malformed tag reads past the
// end of the string.

namespace {

// Value of one hex digit in either case; -1 for anything else, the terminating NUL included.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Plain decimal digits, saturating instead of overflowing.
int readDigits(const char*& p)
{
    long long value = 0;
    while (isDigit(*p)) {
        // Once value reaches INT_MAX it stops growing, but the digits are still consumed, so
        // "99999999999" gives INT_MAX and leaves p after its last digit.
        if (value < INT_MAX) value = value * 10 + (*p - '0');
        ++p;
    }
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

int readNumber(const char*& p, const ImageTagContext& context)
{
    // A read_int hook takes over entirely, blanks and signs included, and decides how far p moves.
    if (context.read_int) return context.read_int(&p);
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    // Only one sign is taken: "--12" gives 0, because readDigits then finds no digit.
    if (*p == '-' || *p == '+') negative = (*p++ == '-');
    int value = readDigits(p);
    return negative ? -value : value;
}

// One separator character of the cell part. A ";" always ends the cell
// part, so a short cell part never swallows the file name.
void skipSeparator(const char*& p)
{
    // Any character other than ';' is skipped, not only a comma.
    if (*p != '\0' && *p != ';') ++p;
}

// Leaves p on the first character found in stops, or on the NUL when none occurs.
void skipUntil(const char*& p, const char* stops)
{
    while (*p != '\0') {
        for (const char* s = stops; *s != '\0'; ++s) {
            if (*p == *s) return;
        }
        ++p;
    }
}

ImageTagResult badColour(const char* at)
{
    ImageTagResult result;
    result.status = ImageTagResult::BAD_COLOUR;
    // At most seven characters are shown, the length of a "#RRGGBB".
    result.message = formatString("readColour: not a #RRGGBB colour in [%.7s]", at);
    return result;
}

// ":s" and ":S": optional "/size,size,pitch,ignored", then the colours.
ImageTagResult readStringSpriteTag(AnimationInfo& anim, const char*& p, const ImageTagContext& context)
{
    anim.num_of_cells = 0;
    if (*p == '/') {
        ++p;
        // A single size sets both sides with pitch 0, so "/20" gives 20 x 20; the fourth number is
        // read only to move past it.
        anim.font_size_x = readNumber(p, context);
        anim.font_size_y = anim.font_size_x;
        anim.font_pitch = 0;
        if (*p == ',') {
            ++p;
            anim.font_size_y = readNumber(p, context);
            if (*p == ',') {
                ++p;
                anim.font_pitch = readNumber(p, context);
                if (*p == ',') {
                    ++p;
                    readNumber(p, context);
                }
            }
        }
    } else {
        anim.font_size_x = context.font_size_x;
        anim.font_size_y = context.font_size_y;
        anim.font_pitch = context.font_pitch;
    }
    // A ';' is passed over too: for ":s/20,20,0;#FFFFFF#888888Start" the loop below takes two
    // colours and two cells, then stops on "Start", which becomes the file name.
    skipUntil(p, "#");
    if (p[0] == '#' && p[1] == '#') {
        anim.color_list = {Rgb{0xFF, 0xFF, 0xFF}, Rgb{0, 0, 0}};
        anim.num_of_cells = 2;
        p += 2;
        return {};
    }
    while (*p == '#') {
        // The limit is checked before each colour, so MAX_TAG_CELLS colours are accepted and one
        // more clears the list.
        if (anim.num_of_cells >= MAX_TAG_CELLS) {
            ImageTagResult result;
            result.status = ImageTagResult::TOO_MANY_CELLS;
            result.message = "TavrelLabel::parseTaggedString  The number of cells is too large\n";
            anim.num_of_cells = 0;
            anim.color_list.clear();
            return result;
        }
        Rgb colour;
        if (!readHexColour(p, colour)) return badColour(p);
        anim.color_list.push_back(colour);
        ++anim.num_of_cells;
        p += 7;
    }
    return {};
}

// The tag after ':' and its blanks. Returns OK or a colour error.
ImageTagResult readTagKind(AnimationInfo& anim, const char*& p, const ImageTagContext& context)
{
    // The kind character is consumed unless it is the NUL, so p never moves past the end.
    char kind = *p;
    if (kind != '\0') ++p;
    switch (kind) {
    case 'a': anim.trans_mode = AnimationInfo::TRANS_ALPHA; break;
    case 'l': anim.trans_mode = AnimationInfo::TRANS_TOPLEFT; break;
    case 'r': anim.trans_mode = AnimationInfo::TRANS_TOPRIGHT; break;
    case 'c': anim.trans_mode = AnimationInfo::TRANS_COPY; break;
    case 's':
    case 'S':
        anim.trans_mode = AnimationInfo::TRANS_STRING;
        if (kind == 'S') anim.center_text = true;
        // The string sprite parser returns directly, so the skipUntil below does not run and p
        // stays on whatever follows the colours.
        return readStringSpriteTag(anim, p, context);
    case 'm': {
        anim.trans_mode = AnimationInfo::TRANS_MASK;
        // The mask name is taken only when a ';' comes before the end of the line or string;
        // without one, p stays where it is.
        const char* end = p;
        while (*end != '\0' && *end != ';' && *end != '\n') ++end;
        if (*end == ';') {
            anim.mask_file_name.assign(p, end);
            p = end;
        }
        break;
    }
    case '#':
        anim.trans_mode = AnimationInfo::TRANS_DIRECT;
        // p is already past the '#', so the colour is read from p - 1 and its six digits are
        // skipped afterwards.
        if (!readHexColour(p - 1, anim.direct_color)) return badColour(p - 1);
        p += 6;
        break;
    case '!':
        anim.trans_mode = AnimationInfo::TRANS_PALETTE;
        anim.palette_number = readDigits(p);
        break;
    default: break;  // an unknown kind keeps the mode
    }
    // Whatever else the kind carries is dropped, up to the cell part or the ';'.
    skipUntil(p, "/;");
    return {};
}

// "/N,D,L" or "/N,<D1,D2,...>,L"; the rest up to ";" is skipped.
ImageTagResult readCellPart(AnimationInfo& anim, const char*& p)
{
    ++p;  // '/'
    // Zero covers both "/0" and a '/' with no digits after it.
    const int cells = readDigits(p);
    ImageTagResult result;
    if (cells == 0 || cells > MAX_TAG_CELLS) {
        result.status = cells == 0 ? ImageTagResult::ZERO_CELLS : ImageTagResult::TOO_MANY_CELLS;
        result.message = cells == 0 ? "TavrelLabel::parseTaggedString  The number of cells is 0\n"
                                    : "TavrelLabel::parseTaggedString  The number of cells is too large\n";
        anim.num_of_cells = 0;
        return result;
    }
    anim.num_of_cells = cells;
    skipSeparator(p);
    anim.duration_list.assign(static_cast<size_t>(cells), 0);
    // In "/3,<100,200,300>,1" each duration is followed by one skipped separator, the last being
    // the '>'; the skipSeparator after the list then passes the comma before the loop digit.
    if (*p == '<') {
        ++p;
        for (int i = 0; i < cells; ++i) {
            anim.duration_list[static_cast<size_t>(i)] = readDigits(p);
            skipSeparator(p);
        }
    } else {
        // "/3,100,0" gives three cells of 100 each and loop mode 0.
        anim.duration_list.assign(static_cast<size_t>(cells), readDigits(p));
    }
    skipSeparator(p);
    // The loop mode is one digit at most; without one, the mode set by parseTaggedString stays.
    if (isDigit(*p)) anim.loop_mode = *p++ - '0';
    // is_animatable is only set here, never cleared.
    if (anim.loop_mode != AnimationInfo::LOOP_NONE) anim.is_animatable = true;
    skipUntil(p, ";");
    return result;
}

// A cell part after a string sprite's colours may give another cell count;
// every cell still needs a text colour, so the list follows the count (new
// cells repeat the last colour, or white).
void keepOneColourPerCell(AnimationInfo& anim)
{
    // For ":s#FF0000/3;text" one colour meets three cells, so red is repeated; a smaller count
    // drops colours from the end.
    const size_t cells = static_cast<size_t>(anim.num_of_cells);
    if (anim.color_list.size() == cells) return;
    const Rgb fill = anim.color_list.empty() ? Rgb{0xFF, 0xFF, 0xFF} : anim.color_list.back();
    anim.color_list.resize(cells, fill);
}

}  // namespace

bool readHexColour(const char* text, Rgb& colour)
{
    // Exactly one '#' and six hex digits are checked; what follows them is not looked at.
    if (text == nullptr || text[0] != '#') return false;
    int bytes[3];
    for (int i = 0; i < 3; ++i) {
        int high = hexDigit(text[1 + 2 * i]);
        if (high < 0) return false;  // also stops at the terminating NUL
        int low = hexDigit(text[2 + 2 * i]);
        if (low < 0) return false;
        bytes[i] = high * 16 + low;
    }
    colour = Rgb{uint8_t(bytes[0]), uint8_t(bytes[1]), uint8_t(bytes[2])};
    return true;
}

ImageTagResult parseTaggedString(AnimationInfo& anim, const ImageTagContext& context)
{
    // An empty name returns OK and leaves every field as it was.
    if (anim.image_name.empty()) return {};
    anim.removeTag();
    anim.num_of_cells = 1;
    anim.current_cell = 0;
    anim.loop_mode = AnimationInfo::LOOP_CYCLE;
    anim.duration_list.clear();
    anim.color_list.clear();
    // A forced copy only replaces the script's default; a kind in the tag still sets its own mode.
    anim.trans_mode = context.force_copy ? int(AnimationInfo::TRANS_COPY) : context.default_trans_mode;

    const CBString name = anim.image_name;  // the hooks may touch the record
    const char* p = name.c_str();
    if (*p == ':') {
        ++p;
        while (*p == ' ' || *p == '\t') ++p;
        ImageTagResult kind = readTagKind(anim, p, context);
        if (!kind.ok()) {
            anim.num_of_cells = 0;  // nothing is to be loaded
            return kind;
        }
    }
    // A cell part may also come without a kind, as in "/2,50,1;pic.png".
    if (*p == '/') {
        ImageTagResult cells = readCellPart(anim, p);
        if (!cells.ok()) return cells;
    }
    // For ":a/3,100,0;pic.png" p is on the ';' here, so the file name becomes "pic.png".
    if (*p == ';') ++p;
    if (anim.trans_mode == AnimationInfo::TRANS_STRING) keepOneColourPerCell(anim);
    // A '$' name goes to read_str only for a string sprite when the hook is set; otherwise the
    // text, '$' included, becomes the file name.
    if (anim.trans_mode == AnimationInfo::TRANS_STRING && *p == '$') {
        if (context.read_str) {
            anim.file_name = context.read_str(&p);
            return {};
        }
    }
    anim.file_name = p;
    return {};
}

RectangleParse parseRectangleSpec(const CBString& name)
{
    RectangleParse parse;
    const char* p = name.c_str();
    if (*p != '>') return parse;
    ++p;
    // Non-digits before each comma are skipped, a '-' among them, so ">-64,32," reads as 64 by 32;
    // a value stops growing once past INT_MAX and is clamped below.
    long long size[2] = {0, 0};
    for (long long& value : size) {
        while (*p != '\0' && *p != ',') {
            if (isDigit(*p) && value <= INT_MAX) value = value * 10 + (*p - '0');
            ++p;
        }
        if (*p != ',') return parse;  // ended before its comma: no picture
        ++p;
    }
    parse.spec.width = size[0] > INT_MAX ? INT_MAX : static_cast<int>(size[0]);
    parse.spec.height = size[1] > INT_MAX ? INT_MAX : static_cast<int>(size[1]);
    // Colours may be separated by blanks; anything else after them ends the list with status OK.
    while (*p == '#') {
        Rgb colour;
        if (!readHexColour(p, colour)) {
            parse.status = RectangleParse::BAD_COLOUR;
            return parse;
        }
        parse.spec.colours.push_back(colour);
        p += 7;
        while (*p == ' ' || *p == '\t') ++p;
    }
    parse.status = RectangleParse::OK;
    return parse;
}

std::unique_ptr<ImageBuffer> createRectangleImage(const RectangleSpec& spec)
{
    std::unique_ptr<ImageBuffer> image = ImageBuffer::create(spec.width, spec.height);
    if (!image || spec.colours.empty()) return image;
    // Stripe edges are i * width / n, in 64 bits: width 10 with three colours gives columns 0-2,
    // 3-5 and 6-9, the last stripe taking the remainder.
    const int64_t n = static_cast<int64_t>(spec.colours.size());
    for (int64_t i = 0; i < n; ++i) {
        const int left = static_cast<int>(i * spec.width / n);
        const int right = i + 1 == n ? spec.width : static_cast<int>((i + 1) * spec.width / n);
        const uint32_t pixel = 0xFF000000u | rgbToPixel(spec.colours[static_cast<size_t>(i)]);
        for (int y = 0; y < spec.height; ++y) {
            for (int x = left; x < right; ++x) image->at(x, y) = pixel;
        }
    }
    return image;
}

bool detectAlpha(const SurfaceView& picture, const DecodedAlphaInfo& info, int png_mask_type)
{
    // With neither an alpha channel nor a colour key the answer is false whatever the mask type;
    // an empty picture keeps the decoder's answer.
    bool has_alpha = info.has_alpha_channel || info.has_color_key;
    if (!has_alpha || picture.empty()) return has_alpha;
    if (png_mask_type == 2) return false;
    if (png_mask_type == 1) return true;

    // Alpha counts when some pixel is not fully opaque or the alpha varies; past these loops,
    // every pixel's alpha bits equal ALPHA_MASK.
    const uint32_t first = picture.at(0, 0);
    if ((first & ALPHA_MASK) != ALPHA_MASK) return true;
    for (int y = 0; y < picture.height_px; ++y) {
        const uint32_t* row = picture.row(y);
        for (int x = 0; x < picture.width_px; ++x) {
            if ((row[x] & ALPHA_MASK) != (first & ALPHA_MASK)) return true;
        }
    }
    const uint32_t key = info.color_key & RGB_MASK;
    // An opaque picture uses its colour key only without a palette, when the first pixel is not
    // the key colour and some other pixel matches it.
    if (!info.has_color_key || info.has_palette || (first & RGB_MASK) == key) return false;
    for (int y = 0; y < picture.height_px; ++y) {
        const uint32_t* row = picture.row(y);
        for (int x = 0; x < picture.width_px; ++x) {
            if ((row[x] & RGB_MASK) == key) return true;
        }
    }
    return false;
}
