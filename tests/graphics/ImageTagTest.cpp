/*
 * Tests that tagged image names, string sprite specs, rectangle specs and decoded pixels each give
 * the expected fields in an AnimationInfo or the expected result. parseTaggedString reads
 * anim.image_name together with an ImageTagContext, writes the record's fields and returns an
 * ImageTagResult whose status and message are checked. parseRectangleSpec turns a ">" spec into a
 * spec that createRectangleImage makes into an ImageBuffer, and detectAlpha decides from a
 * SurfaceView and DecodedAlphaInfo whether the image needs alpha. Each parameterised suite reads a
 * static case table through ValuesIn and names each instance after the case's name field.
 */
#include <gtest/gtest.h>

#include <vector>

#include "graphics/ImageTag.h"

namespace {

// What one tagged string must give. Fields the case does not care about
// keep the defaults below, which are also what an untagged name gives.
struct TagCase {
    // Becomes the gtest instance name, so it must be unique in the table and use only letters,
    // digits and underscores.
    const char* name;
    const char* tagged;
    ImageTagResult::Status status = ImageTagResult::OK;
    // With a default ImageTagContext, 2 is the mode an untagged name gets, as the Untagged case
    // shows.
    int trans_mode = 2;
    int cells = 1;
    // Compared only when the case expects OK; failing cases leave the parser's duration output
    // unchecked.
    std::vector<int> durations = {};
    int loop_mode = 0;
    bool animatable = false;
    // Empty is also what a tag with no ";" gives, because the file name is only what follows the
    // semicolon.
    const char* file_name = "";
    const char* mask = "";
};

// Sets only the mode and file name. cells() and failing() take the case by value and return a
// changed copy, so they wrap this call, as in cells(tag(...), 3, {...}, 0, true).
TagCase tag(const char* name, const char* tagged, int mode, const char* file)
{
    TagCase c;
    c.name = name;
    c.tagged = tagged;
    c.trans_mode = mode;
    c.file_name = file;
    return c;
}

// The durations must have one entry per cell. A single duration is expected to repeat, so
// "/3,100,0" gives {100, 100, 100}, and missing durations come back as 0.
TagCase cells(TagCase c, int count, std::vector<int> durations, int loop, bool animatable)
{
    c.cells = count;
    c.durations = std::move(durations);
    c.loop_mode = loop;
    c.animatable = animatable;
    return c;
}

// Expects zero cells after any failure. The test presets file_name to "stale", so the "" passed in
// by every failing case checks that a failed parse clears the file name.
TagCase failing(TagCase c, ImageTagResult::Status status)
{
    c.status = status;
    c.cells = 0;
    return c;
}

// The letter after ":" picks the mode, and blanks before it are skipped. An unknown letter keeps
// the mode. Any text between the letter and ";" is skipped, and without a ";" no file name is
// stored. A "/" part gives the cell count, then one duration or a "<...>" list, then the loop
// mode. Loop mode 3 gives a record that is not animatable. A name that starts with "/" keeps mode
// 2. A huge duration stops at 2147483647. No cell digits counts as zero cells.
const TagCase TAG_CASES[] = {
    tag("Untagged", "pic.bmp", 2, "pic.bmp"),
    tag("Alpha", ":a;pic.png", 1, "pic.png"),
    tag("TopLeft", ":l;pic.bmp", 2, "pic.bmp"),
    tag("TopRight", ":r;pic.bmp", 7, "pic.bmp"),
    tag("Copy", ":c;bg.jpg", 3, "bg.jpg"),
    tag("BlanksBeforeKind", ":  \tc;bg.jpg", 3, "bg.jpg"),
    tag("UnknownKindKeepsMode", ":z;pic.bmp", 2, "pic.bmp"),
    tag("RestOfTagSkipped", ":cxyz;pic.bmp", 3, "pic.bmp"),
    tag("NoSemicolon", ":c", 3, ""),
    tag("ColonOnly", ":", 2, ""),
    tag("PaletteNumber", ":!12;pic.bmp", 6, "pic.bmp"),
    [] {
        // The lambda is needed because tag() has no mask argument. The text between "m" and ";" is
        // expected in mask_file_name, while the newline and no-semicolon cases below expect no
        // mask name at all.
        TagCase c = tag("Mask", ":mmask.bmp;pic.bmp", 8, "pic.bmp");
        c.mask = "mask.bmp";
        return c;
    }(),
    tag("MaskWithoutSemicolonStoresNoName", ":mmask.bmp", 8, ""),
    tag("MaskEndsAtNewline", ":mmask\n;pic.bmp", 8, "pic.bmp"),
    cells(tag("OneDurationForAll", ":a/3,100,0;pic.png", 1, "pic.png"), 3, {100, 100, 100}, 0, true),
    cells(tag("DurationPerCellPingPong", ":l/2,<100,500>,2;blink.bmp", 2, "blink.bmp"), 2, {100, 500}, 2, true),
    cells(tag("DurationsLoop", "/2,<100,200>,0;x.bmp", 2, "x.bmp"), 2, {100, 200}, 0, true),
    cells(tag("NoAnimation", ":c/2,100,3;x.bmp", 3, "x.bmp"), 2, {100, 100}, 3, false),
    cells(tag("OneShot", ":c/4,50,1;x.bmp", 3, "x.bmp"), 4, {50, 50, 50, 50}, 1, true),
    // A cell part cut short never eats the file name: ";" ends it.
    cells(tag("MissingLoopMode", ":a/3,100;pic.png", 1, "pic.png"), 3, {100, 100, 100}, 0, true),
    cells(tag("MissingDuration", ":a/3;pic.png", 1, "pic.png"), 3, {0, 0, 0}, 0, true),
    cells(tag("ShortDurationList", ":a/3,<100>;pic.png", 1, "pic.png"), 3, {100, 0, 0}, 0, true),
    cells(tag("CellPartAtEnd", ":a/2,<7,", 1, ""), 2, {7, 0}, 0, true),
    cells(tag("HugeDurationSaturates", "/1,99999999999999,3;p", 2, "p"), 1, {2147483647}, 3, false),
    failing(tag("ZeroCells", ":a/0,100,0;pic.png", 1, ""), ImageTagResult::ZERO_CELLS),
    failing(tag("NoCellDigits", ":a/,100,0;pic.png", 1, ""), ImageTagResult::ZERO_CELLS),
    failing(tag("TooManyCells", ":a/99999999,1,0;pic.png", 1, ""), ImageTagResult::TOO_MANY_CELLS),
    failing(tag("BadDirectColour", ":#12345G;pic.bmp", 5, ""), ImageTagResult::BAD_COLOUR),
    failing(tag("DirectColourCutShort", ":#123", 5, ""), ImageTagResult::BAD_COLOUR),
};

// An empty fixture that only binds TagCase as the parameter type for TEST_P.
class TagForm : public ::testing::TestWithParam<TagCase> {};

TEST_P(TagForm, FillsTheRecord)
{
    const TagCase& c = GetParam();
    AnimationInfo anim;
    // The record is preset with a stale file name and a five-entry duration list. This shows the
    // parser replaces them and does not append or leave them: {1,2,3,4,5} must become, for
    // example, {100,100,100}.
    anim.image_name = c.tagged;
    anim.file_name = "stale";
    anim.duration_list = {1, 2, 3, 4, 5};
    ImageTagResult result = parseTaggedString(anim, ImageTagContext{});
    EXPECT_EQ(result.status, c.status);
    // A message must appear exactly when the status is not OK.
    EXPECT_EQ(result.ok(), result.message.empty());
    EXPECT_EQ(anim.trans_mode, c.trans_mode);
    EXPECT_EQ(anim.num_of_cells, c.cells);
    // current_cell must be 0 after every parse, including the failing ones.
    EXPECT_EQ(anim.current_cell, 0);
    EXPECT_EQ(anim.file_name, c.file_name);
    EXPECT_EQ(anim.mask_file_name, c.mask);
    // Durations, loop mode and animatable are compared only on success; after a failure they are
    // left unchecked.
    if (c.status == ImageTagResult::OK) {
        EXPECT_EQ(anim.duration_list, c.durations);
        EXPECT_EQ(anim.loop_mode, c.loop_mode);
        EXPECT_EQ(anim.is_animatable, c.animatable);
    }
}

INSTANTIATE_TEST_SUITE_P(ImageTag, TagForm, ::testing::ValuesIn(TAG_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImageTag, ZeroCellsMessage)
{
    AnimationInfo anim;
    anim.image_name = ":a/0,100,0;pic.png";
    ImageTagResult result = parseTaggedString(anim, ImageTagContext{});
    // The exact text is compared, including its prefix and trailing newline.
    EXPECT_EQ(result.message, "TavrelLabel::parseTaggedString  The number of cells is 0\n");
}

// With an empty image_name the parse succeeds and touches nothing: num_of_cells stays 4 instead of
// dropping to the untagged value of 1.
TEST(ImageTag, EmptyNameChangesNothing)
{
    AnimationInfo anim;
    anim.file_name = "kept";
    anim.num_of_cells = 4;
    EXPECT_TRUE(parseTaggedString(anim, ImageTagContext{}).ok());
    EXPECT_EQ(anim.file_name, "kept");
    EXPECT_EQ(anim.num_of_cells, 4);
}

// One record and one context are reused across four parses. The default mode 1 applies to an
// untagged name, and force_copy raises it to 3. An explicit "l" still gives 2, while an unknown
// letter falls back to the forced 3.
TEST(ImageTag, DefaultModeAndForcedCopy)
{
    AnimationInfo anim;
    ImageTagContext context;
    context.default_trans_mode = 1;
    anim.image_name = "pic.png";
    parseTaggedString(anim, context);
    EXPECT_EQ(anim.trans_mode, 1);
    context.force_copy = true;
    parseTaggedString(anim, context);
    EXPECT_EQ(anim.trans_mode, 3);
    anim.image_name = ":l;pic.png";  // a tag still wins over the forced copy
    parseTaggedString(anim, context);
    EXPECT_EQ(anim.trans_mode, 2);
    anim.image_name = ":q;pic.png";  // an unknown kind keeps the forced mode
    parseTaggedString(anim, context);
    EXPECT_EQ(anim.trans_mode, 3);
}

TEST(ImageTag, DirectColourAndPalette)
{
    AnimationInfo anim;
    // The hex digits may be in either case: "10a0Ff" gives {0x10, 0xA0, 0xFF}. A cell part may
    // follow the colour before ";".
    anim.image_name = ":#10a0Ff/2,30,0;key.bmp";
    ASSERT_TRUE(parseTaggedString(anim, ImageTagContext{}).ok());
    EXPECT_EQ(anim.direct_color, (Rgb{0x10, 0xA0, 0xFF}));
    EXPECT_EQ(anim.num_of_cells, 2);
    EXPECT_EQ(anim.file_name, "key.bmp");
    // The number after "!" is stored as palette_number on the same record.
    anim.image_name = ":!7;pal.bmp";
    parseTaggedString(anim, ImageTagContext{});
    EXPECT_EQ(anim.palette_number, 7);
}

// ---- String sprites ----

struct StringCase {
    const char* name;
    const char* tagged;
    ImageTagResult::Status status;
    int cells;
    // One colour per cell, in the order the "#RRGGBB" groups appear.
    std::vector<Rgb> colours;
    // The expected font fields: either read from the "/x,y,pitch;" part or taken from the context
    // when that part is absent.
    int size_x, size_y, pitch;
    bool centred;
    const char* text;
};

const Rgb WHITE{0xFF, 0xFF, 0xFF};
const Rgb BLACK{0, 0, 0};
const Rgb GREY{0x88, 0x88, 0x88};
const Rgb RED{0xFF, 0, 0};

// The context's font is 26 x 24 with pitch 2.
const StringCase STRING_CASES[] = {
    {"SizesAndTwoColours", ":s/20,20,0;#FFFFFF#888888Start", ImageTagResult::OK, 2, {WHITE, GREY}, 20, 20, 0, false, "Start"},
    {"HeightDefaultsToWidth", ":s/18;#FF0000Go", ImageTagResult::OK, 1, {RED}, 18, 18, 0, false, "Go"},
    {"FourthNumberIgnored", ":s/20,22,3,99;#FF0000Go", ImageTagResult::OK, 1, {RED}, 20, 22, 3, false, "Go"},
    {"FontOfTheTextWindow", ":s#FFFFFF#FF0000Text", ImageTagResult::OK, 2, {WHITE, RED}, 26, 24, 2, false, "Text"},
    {"DoubleHashIsWhiteAndBlack", ":s##Menu", ImageTagResult::OK, 2, {WHITE, BLACK}, 26, 24, 2, false, "Menu"},
    {"CentredUpperCase", ":S/10,10,0;#888888Mid", ImageTagResult::OK, 1, {GREY}, 10, 10, 0, true, "Mid"},
    {"NoColourGivesNoCells", ":sHello", ImageTagResult::OK, 0, {}, 26, 24, 2, false, ""},
    {"BadColour", ":s#FFFFZZText", ImageTagResult::BAD_COLOUR, 0, {}, 26, 24, 2, false, ""},
    {"ColourCutShort", ":s#FFF", ImageTagResult::BAD_COLOUR, 0, {}, 26, 24, 2, false, ""},
    {"NegativeSizeRead", ":s/-4;#FFFFFFx", ImageTagResult::OK, 1, {WHITE}, -4, -4, 0, false, "x"},
    // A cell part after the colours: every cell keeps a colour.
    {"CellPartAddsCells", ":s#FF0000/3,100,0;Go", ImageTagResult::OK, 3, {RED, RED, RED}, 26, 24, 2, false, "Go"},
    {"CellPartDropsCells", ":s##/1,100,3;Go", ImageTagResult::OK, 1, {WHITE}, 26, 24, 2, false, "Go"},
};

// An empty fixture binding StringCase as the parameter type.
class StringSpriteTag : public ::testing::TestWithParam<StringCase> {};

TEST_P(StringSpriteTag, ReadsSizesColoursAndText)
{
    const StringCase& c = GetParam();
    AnimationInfo anim;
    anim.image_name = c.tagged;
    ImageTagContext context;
    // These are the fallback sizes used whenever the tag has no "/" sizes part, as in the
    // FontOfTheTextWindow case.
    context.font_size_x = 26;
    context.font_size_y = 24;
    context.font_pitch = 2;
    ImageTagResult result = parseTaggedString(anim, context);
    // ASSERT stops the case on a status mismatch and prints the parser's message.
    ASSERT_EQ(result.status, c.status) << result.message;
    // The mode and font fields are checked even for failing cases, because they are set before the
    // colours are read.
    EXPECT_EQ(anim.trans_mode, AnimationInfo::TRANS_STRING);
    EXPECT_EQ(anim.center_text, c.centred);
    EXPECT_EQ(anim.font_size_x, c.size_x);
    EXPECT_EQ(anim.font_size_y, c.size_y);
    EXPECT_EQ(anim.font_pitch, c.pitch);
    // Cells, colours and text are compared only on success.
    if (c.status != ImageTagResult::OK) return;
    EXPECT_EQ(anim.num_of_cells, c.cells);
    EXPECT_EQ(anim.color_list, c.colours);
    EXPECT_EQ(anim.file_name, c.text);
}

INSTANTIATE_TEST_SUITE_P(ImageTag, StringSpriteTag, ::testing::ValuesIn(STRING_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImageTag, StringSpriteReadsThroughTheScriptReaders)
{
    AnimationInfo anim;
    anim.image_name = ":s/%1,%2;#FFFFFF$5";
    ImageTagContext context;
    context.read_int = [](const char** p) {
        // "%n" stands for variable n holding n * 10.
        EXPECT_EQ(**p, '%');
        // "%1" gives 10 and "%2" gives 20, so the expected size is 10 x 20.
        int value = ((*p)[1] - '0') * 10;
        *p += 2;
        return value;
    };
    context.read_str = [](const char** p) {
        // Takes the rest of the string, here "$5", so the text becomes "value of $5".
        CBString text = CBString("value of ") + *p;
        *p += 2;
        return text;
    };
    ASSERT_TRUE(parseTaggedString(anim, context).ok());
    EXPECT_EQ(anim.font_size_x, 10);
    EXPECT_EQ(anim.font_size_y, 20);
    EXPECT_EQ(anim.file_name, "value of $5");
}

// ---- Generated rectangles ----

TEST(RectangleSpec, ThreeStripesOf33And33And34)
{
    // The expected columns split 100 columns into stripes 0-32, 33-65 and 66-99, and every pixel
    // is opaque with alpha 0xFF. Both the top and bottom rows are checked.
    RectangleParse parse = parseRectangleSpec(">100,50,#FF0000#00FF00#0000FF");
    ASSERT_EQ(parse.status, RectangleParse::OK);
    std::unique_ptr<ImageBuffer> image = createRectangleImage(parse.spec);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width(), 100);
    ASSERT_EQ(image->height(), 50);
    for (int y : {0, 49}) {
        EXPECT_EQ(image->at(0, y), 0xFFFF0000u);
        EXPECT_EQ(image->at(32, y), 0xFFFF0000u);
        EXPECT_EQ(image->at(33, y), 0xFF00FF00u);
        EXPECT_EQ(image->at(65, y), 0xFF00FF00u);
        EXPECT_EQ(image->at(66, y), 0xFF0000FFu);
        EXPECT_EQ(image->at(99, y), 0xFF0000FFu);
    }
}

struct RectCase {
    const char* name;
    const char* spec;
    RectangleParse::Status status;
    int width, height;
    size_t colours;
};

// Non-digits inside a number are skipped: "> 1x2 ,3px," gives width 12 and height 3. Blanks
// between colours are skipped, and the colour list stops at the first character other than "#". A
// spec that ends before the height's comma is INCOMPLETE. A five-digit colour is BAD_COLOUR, yet
// its sizes are still read. A huge number stops at 2147483647.
const RectCase RECT_CASES[] = {
    {"Plain", ">4,2,#102030", RectangleParse::OK, 4, 2, 1},
    {"OtherCharactersIgnored", "> 1x2 ,3px,#102030", RectangleParse::OK, 12, 3, 1},
    {"BlanksAfterColours", ">4,2,#102030 \t#405060  tail", RectangleParse::OK, 4, 2, 2},
    {"ListEndsAtNonHash", ">4,2,x#102030", RectangleParse::OK, 4, 2, 0},
    {"NoColours", ">4,2,", RectangleParse::OK, 4, 2, 0},
    {"EndsBeforeHeightComma", ">4,2", RectangleParse::INCOMPLETE, 4, 0, 0},
    {"EndsAfterWidth", ">4", RectangleParse::INCOMPLETE, 0, 0, 0},
    {"BadColour", ">4,2,#10203", RectangleParse::BAD_COLOUR, 4, 2, 0},
    {"HugeSizeSaturates", ">99999999999999999999,1,#000000", RectangleParse::OK, 2147483647, 1, 1},
};

class RectangleForm : public ::testing::TestWithParam<RectCase> {};

TEST_P(RectangleForm, Parses)
{
    const RectCase& c = GetParam();
    RectangleParse parse = parseRectangleSpec(c.spec);
    EXPECT_EQ(parse.status, c.status);
    // INCOMPLETE cases stop here, so their width and height fields are never compared.
    if (c.status == RectangleParse::INCOMPLETE) return;
    EXPECT_EQ(parse.spec.width, c.width);
    EXPECT_EQ(parse.spec.height, c.height);
    // The colour count is compared only for OK cases; BAD_COLOUR cases check the sizes alone.
    if (c.status == RectangleParse::OK) {
        EXPECT_EQ(parse.spec.colours.size(), c.colours);
    }
}

INSTANTIATE_TEST_SUITE_P(ImageTag, RectangleForm, ::testing::ValuesIn(RECT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RectangleSpec, NoColourLeavesPixelsClearAndHugeIsRefused)
{
    // With no colour, the pixels stay 0, fully clear.
    std::unique_ptr<ImageBuffer> plain = createRectangleImage(parseRectangleSpec(">3,1,").spec);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->at(2, 0), 0u);
    // Both an oversized 100000 x 100000 image and a zero width give no image.
    EXPECT_FALSE(createRectangleImage(parseRectangleSpec(">100000,100000,#FFFFFF").spec));
    EXPECT_FALSE(createRectangleImage(parseRectangleSpec(">0,10,#FFFFFF").spec));
}

TEST(RectangleSpec, MoreColoursThanColumns)
{
    // Three colours over two columns: stripe 0 spans no column, so column 0 takes the second
    // colour and column 1 the third.
    std::unique_ptr<ImageBuffer> image = createRectangleImage(parseRectangleSpec(">2,1,#010101#020202#030303").spec);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->at(0, 0), 0xFF020202u);  // stripe 0 spans no column
    EXPECT_EQ(image->at(1, 0), 0xFF030303u);
}

// ---- Alpha detection ----

struct AlphaCase {
    const char* name;
    std::vector<uint32_t> pixels;  // 2 x 2
    DecodedAlphaInfo info;
    // With 1 the result is true even when every pixel is opaque; with 2 it is false even when some
    // pixels are translucent; with 0 it depends on the pixels and the info.
    int mask_type;
    bool expected;
};

// alphaChannel describes a decoded image with its own alpha channel; keyed describes one with a
// key colour, which may come with a palette.
DecodedAlphaInfo alphaChannel() { return DecodedAlphaInfo{true, false, 0, false}; }
DecodedAlphaInfo keyed(uint32_t key, bool palette) { return DecodedAlphaInfo{false, true, key, palette}; }

// Without alpha or a key the answer is false, even with a transparent pixel, and an alpha channel
// that is fully opaque also gives false. The key is matched on RGB alone, so 0x00FF00 matches
// 0xFF00FF00. The key gives false when it equals the first pixel, or when a palette is present and
// the key pixel is still opaque.
const AlphaCase ALPHA_CASES[] = {
    {"NoAlphaNoKey", {0xFF000000, 0x00111111, 0xFF000000, 0xFF000000}, DecodedAlphaInfo{}, 0, false},
    {"UniformlyOpaqueIsNoAlpha", {0xFF102030, 0xFF405060, 0xFF000000, 0xFFFFFFFF}, alphaChannel(), 0, false},
    {"OneTranslucentPixel", {0xFF102030, 0xFF405060, 0x80000000, 0xFFFFFFFF}, alphaChannel(), 0, true},
    {"FirstPixelTranslucent", {0x00102030, 0x00405060, 0x00000000, 0x00FFFFFF}, alphaChannel(), 0, true},
    {"ForcedAlphaKeepsOpaque", {0xFF102030, 0xFF405060, 0xFF000000, 0xFFFFFFFF}, alphaChannel(), 1, true},
    {"ForcedOffIgnoresAlpha", {0xFF102030, 0x00405060, 0x80000000, 0xFFFFFFFF}, alphaChannel(), 2, false},
    {"KeyColourPresent", {0xFF102030, 0xFF00FF00, 0xFF102030, 0xFF102030}, keyed(0x00FF00, false), 0, true},
    {"KeyColourAbsent", {0xFF102030, 0xFF102031, 0xFF102030, 0xFF102030}, keyed(0x00FF00, false), 0, false},
    {"KeyIsFirstPixel", {0xFF00FF00, 0xFF102030, 0xFF00FF00, 0xFF102030}, keyed(0x00FF00, false), 0, false},
    {"KeyWithPalette", {0xFF102030, 0xFF00FF00, 0xFF102030, 0xFF102030}, keyed(0x00FF00, true), 0, false},
    {"KeyTurnedIntoAlpha", {0xFF102030, 0x0000FF00, 0xFF102030, 0xFF102030}, keyed(0x00FF00, true), 0, true},
};

class AlphaDetection : public ::testing::TestWithParam<AlphaCase> {};

TEST_P(AlphaDetection, DecidesWhetherAlphaIsUsed)
{
    AlphaCase c = GetParam();
    // A 2 x 2 view with a stride of 2 pixels over the case's own vector.
    SurfaceView view{c.pixels.data(), 2, 2, 2};
    EXPECT_EQ(detectAlpha(view, c.info, c.mask_type), c.expected);
}

INSTANTIATE_TEST_SUITE_P(ImageTag, AlphaDetection, ::testing::ValuesIn(ALPHA_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
