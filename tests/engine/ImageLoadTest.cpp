/*
 * Loads pictures through the engine's tagged-name parser and animation setup, from files written
 * into a temporary game folder, and checks the decoded ARGB pixels, the sizes, the lines on the
 * error stream and the refusals. BMP data is built byte by byte, PNG and JPEG come from
 * SDL_image's encoders, and other headers come from literal bytes. The ImageLoad fixture opens a
 * DirectReader over the folder in SetUp, so every load reads from there, and load() captures
 * stderr across parseTaggedString and setupAnimationInfo, which run in that order. Background
 * reuses the fixture for createBackground on a 4 by 2 screen, and PictureHeader probes
 * media::readPictureSize on raw headers.
 */
#include "archive/DirectReader.h"
#include "archive/Encoders.h"
#include "archive/GameFiles.h"
#include "common/ProgramExit.h"
#include "engine/TavrelLabel.h"
#include "graphics/AnimationInfo.h"
#include "support/SpecialFiles.h"
#include "media/ImageDecoder.h"
#include "support/TempDir.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Appends the low 16 bits of v, least significant byte first, the byte order of the BMP header
// fields; any higher bits are dropped.
void put16(std::string& out, uint32_t v)
{
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}
// Appends v as four little-endian bytes by writing the low half and then the high half, so 54
// becomes 36 00 00 00.
void put32(std::string& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// A 24-bit BMP written by hand; pixels are 0xRRGGBB, top row first.
std::string makeBmp(int w, int h, const std::vector<uint32_t>& pixels, int32_t claimed_w = 0, int32_t claimed_h = 0)
{
    // Each row holds three bytes per pixel, padded up to a multiple of four: a width of 5 gives 15
    // bytes, and (15 + 3) & ~3 = 16.
    const int row_bytes = (w * 3 + 3) & ~3;
    std::string out = "BM";
    // File header: the total size (54 header bytes plus the rows), four reserved zero bytes, and
    // the offset 54 at which the pixel data starts.
    put32(out, uint32_t(54 + row_bytes * h));
    put32(out, 0);
    put32(out, 54);
    // The info header is 40 bytes long; a non-zero claimed_w or claimed_h replaces the real size
    // only here, so the header can lie about a file whose rows still follow the real w and h.
    put32(out, 40);
    put32(out, uint32_t(claimed_w ? claimed_w : w));
    put32(out, uint32_t(claimed_h ? claimed_h : h));
    // One plane, 24 bits per pixel, no compression, then the size of the pixel data, the two
    // resolution fields and zero palette counts.
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);
    put32(out, uint32_t(row_bytes * h));
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    for (int y = h - 1; y >= 0; --y) {  // bottom row first
        std::string row;
        for (int x = 0; x < w; ++x) {
            // Each pixel is written as blue, green, red bytes, the reverse of its 0xRRGGBB order.
            uint32_t p = pixels[size_t(y * w + x)];
            row += char(p & 0xFF);
            row += char((p >> 8) & 0xFF);
            row += char((p >> 16) & 0xFF);
        }
        // resize pads the row with zero bytes up to row_bytes.
        row.resize(size_t(row_bytes), '\0');
        out += row;
    }
    return out;
}

// Writes an ARGB picture with the image library's own encoder.
void savePicture(const std::string& path, int w, int h, const std::vector<uint32_t>& pixels, bool jpeg)
{
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    for (int y = 0; y < h; ++y) {
        // Rows are reached through pitch, since a surface row may be longer than w * 4 bytes.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<unsigned char*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < w; ++x) row[x] = pixels[size_t(y * w + x)];
    }
    // JPEG is saved at quality 95 and is lossy, so its pixels only come back approximately; PNG
    // keeps them exactly.
    int status = jpeg ? IMG_SaveJPG(surface, path.c_str(), 95) : IMG_SavePNG(surface, path.c_str());
    // The surface is freed before the status is checked, so a failed save still releases it; an
    // ASSERT here returns only from this helper, not from the calling test.
    SDL_FreeSurface(surface);
    ASSERT_EQ(status, 0) << IMG_GetError();
}

class ImageLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_.makeDir("game");
        engine_.setArchivePath(dir_.file("game/"));
        // The reader is built over the engine's archive_path and opened before any picture is
        // loaded, so every later load goes through it.
        engine_.script_h.cBR = std::make_unique<DirectReader>(&engine_.archive_path, nullptr);
        engine_.script_h.cBR->open();
    }

    // Both helpers name files inside the game subfolder, where the reader looks.
    void write(const std::string& name, const std::string& bytes) { dir_.write("game/" + name, bytes); }
    std::string path(const std::string& name) { return dir_.file("game/" + name); }

    // Parses and sets up `tagged`; returns what went to the error stream.
    std::string load(const std::string& tagged)
    {
        // One anim_ serves all loads in a test, so each load replaces the picture left by the
        // previous one, as the colour-key test relies on.
        anim_.image_name = tagged;
        // Capturing starts before parsing, so messages from both steps are returned; a test that
        // needs only one step's output captures by hand.
        testing::internal::CaptureStderr();
        engine_.parseTaggedString(&anim_);
        engine_.setupAnimationInfo(&anim_);
        return testing::internal::GetCapturedStderr();
    }

    // Copies width * height values from the start of the buffer; this needs image_surface to be
    // set, which is why tests assert it first where a load might fail.
    std::vector<uint32_t> pixels()
    {
        const ImageBuffer& image = *anim_.image_surface;
        return std::vector<uint32_t>(image.pixels(), image.pixels() + image.width() * image.height());
    }

    TempDir dir_;
    TavrelLabel engine_;
    AnimationInfo anim_;
};

TEST_F(ImageLoad, BmpPixelsInRowOrder)
{
    // A 3 by 2 picture: makeBmp stores the bottom row first, yet the decoded buffer must come out
    // top row first, with alpha 0xFF added.
    write("pic.bmp", makeBmp(3, 2, {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0, 0x010203}));
    EXPECT_EQ(load(":c;pic.bmp"), "");
    ASSERT_TRUE(anim_.image_surface);
    EXPECT_EQ(pixels(), (std::vector<uint32_t>{0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0, 0xFFD0E0F0, 0xFF010203}));
    EXPECT_EQ(anim_.pos.w, 3);
    EXPECT_EQ(anim_.pos.h, 2);
}

TEST_F(ImageLoad, SpbMemberDecodesThroughItsBmp)
{
    // Blue, green, red bytes, rows top to bottom.
    const unsigned char bgr[] = {0x30, 0x20, 0x10, 0x60, 0x50, 0x40, 0x90, 0x80, 0x70,
                                 0xC0, 0xB0, 0xA0, 0xF0, 0xE0, 0xD0, 0x03, 0x02, 0x01};
    // The SPB encoding of the same six pixels must decode to the same buffer as the BMP in the
    // test above.
    const std::vector<unsigned char> spb = encodeSPB(3, 2, bgr);
    write("pic.spb", std::string(spb.begin(), spb.end()));
    EXPECT_EQ(load(":c;pic.spb"), "");
    ASSERT_TRUE(anim_.image_surface);
    EXPECT_EQ(pixels(), (std::vector<uint32_t>{0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0, 0xFFD0E0F0, 0xFF010203}));
}

TEST_F(ImageLoad, ColourKeysOfTheTag)
{
    // The left pixel is green and the right pixel is blue, so each tag picks a different pixel to
    // make transparent; a keyed pixel reads 0x00888888 and the others keep full alpha.
    write("pic.bmp", makeBmp(3, 1, {0x00FF00, 0x112233, 0x0000FF}));
    load(":l;pic.bmp");
    EXPECT_EQ(pixels(), (std::vector<uint32_t>{0x00888888, 0xFF112233, 0xFF0000FF}));
    load(":r;pic.bmp");
    EXPECT_EQ(pixels(), (std::vector<uint32_t>{0xFF00FF00, 0xFF112233, 0x00888888}));
    // An explicit #RRGGBB keys the pixels of that colour, here the middle one.
    load(":#112233;pic.bmp");
    EXPECT_EQ(pixels(), (std::vector<uint32_t>{0xFF00FF00, 0x00888888, 0xFF0000FF}));
    engine_.settings.transmode = 7;  // the script's default for untagged names
    // An untagged name takes its keying from settings.transmode; with the value 7 it gives the
    // same result as :r.
    load("pic.bmp");
    EXPECT_EQ(pixels(), (std::vector<uint32_t>{0xFF00FF00, 0xFF112233, 0x00888888}));
}

TEST_F(ImageLoad, AlphaTagWithoutAlphaChannelHalvesTheWidth)
{
    // Two cells, each a 1-pixel colour half and a 1-pixel mask half.
    write("pic.bmp", makeBmp(4, 1, {0x112233, 0x000000, 0x445566, 0x0000C0}));
    // The 4 by 1 picture becomes two cells of one pixel each; the first mask pixel, 0x000000,
    // gives alpha 0xFF, and the second, 0x0000C0, whose only non-zero byte is 0xC0, gives 0xFF -
    // 0xC0 = 0x3F.
    load(":a/2,100,0;pic.bmp");
    ASSERT_TRUE(anim_.image_surface);
    EXPECT_EQ(pixels(), (std::vector<uint32_t>{0xFF112233, 0x3F445566}));
    // pos.w is the width of one cell, 2 / 2 = 1, while the buffer holds both cells.
    EXPECT_EQ(anim_.pos.w, 1);
    EXPECT_TRUE(anim_.is_animatable);
}

TEST_F(ImageLoad, PngWithRealAlphaKeepsFullWidth)
{
    // The first pixel has alpha 0x80, so the PNG carries real transparency, and :a uses it without
    // halving the width.
    savePicture(path("pic.png"), 2, 1, {0x80FF0000, 0xFF00FF00}, false);
    EXPECT_EQ(load(":a;pic.png"), "");
    ASSERT_TRUE(anim_.image_surface);
    EXPECT_EQ(pixels(), (std::vector<uint32_t>{0x80FF0000, 0xFF00FF00}));
}

TEST_F(ImageLoad, UniformlyOpaquePngIsKeyedByTheTag)
{
    // Both pixels are fully opaque, so the decoded alpha is set aside and :l keys the top-left
    // pixel.
    savePicture(path("pic.png"), 2, 1, {0xFF0000FF, 0xFF00FF00}, false);
    load(":l;pic.png");
    EXPECT_EQ(pixels(), (std::vector<uint32_t>{0x00888888, 0xFF00FF00}));
}

TEST_F(ImageLoad, PngMaskTypeForcesTheAlphaDecision)
{
    savePicture(path("opaque.png"), 2, 1, {0xFF0000FF, 0xFF00FF00}, false);
    savePicture(path("soft.png"), 2, 1, {0x400000FF, 0xFF00FF00}, false);
    engine_.setPngMaskType(1);  // a decoded alpha channel is always used
    // Without the override, :l would key opaque.png; with mask type 1 its alpha wins and both
    // pixels stay opaque.
    load(":l;opaque.png");
    EXPECT_EQ(pixels(), (std::vector<uint32_t>{0xFF0000FF, 0xFF00FF00}));
    engine_.setPngMaskType(2);  // never: the tag's keying applies
    // soft.png has real alpha 0x40, yet under mask type 2 it is keyed like a BMP.
    load(":l;soft.png");
    EXPECT_EQ(pixels(), (std::vector<uint32_t>{0x00888888, 0xFF00FF00}));
}

TEST_F(ImageLoad, SeparateMaskPicture)
{
    write("pic.bmp", makeBmp(2, 1, {0x112233, 0x445566}));
    write("mask.bmp", makeBmp(1, 1, {0x0000F0}));
    // The one-pixel mask 0x0000F0 gives alpha 0xFF - 0xF0 = 0x0F to both pixels of the two-pixel
    // picture.
    load(":mmask.bmp;pic.bmp");
    EXPECT_EQ(pixels(), (std::vector<uint32_t>{0x0F112233, 0x0F445566}));
}

TEST_F(ImageLoad, JpegDecodes)
{
    // A solid 8 by 8 colour; JPEG is lossy, so only the middle pixel is checked, each channel
    // within 4 of the source.
    std::vector<uint32_t> solid(64, 0xFF3080C0);
    savePicture(path("pic.jpg"), 8, 8, solid, true);
    EXPECT_EQ(load(":c;pic.jpg"), "");
    ASSERT_TRUE(anim_.image_surface);
    const uint32_t p = anim_.image_surface->at(4, 4);
    EXPECT_NEAR(int((p >> 16) & 0xFF), 0x30, 4);
    EXPECT_NEAR(int((p >> 8) & 0xFF), 0x80, 4);
    EXPECT_NEAR(int(p & 0xFF), 0xC0, 4);
}

TEST_F(ImageLoad, GeneratedRectangle)
{
    // A generated 4 by 1 rectangle with no file behind it: the first colour fills the left half
    // and the second the right half.
    EXPECT_EQ(load(":c;>4,1,#FF0000#0000FF"), "");
    EXPECT_EQ(pixels(), (std::vector<uint32_t>{0xFFFF0000, 0xFFFF0000, 0xFF0000FF, 0xFF0000FF}));
    EXPECT_EQ(load(":c;>4,1"), "");  // cut before its colours: no picture
    EXPECT_FALSE(anim_.image_surface);
}

TEST_F(ImageLoad, BadRectangleColourIsAScriptError)
{
    // Parsing runs outside the capture; only setupAnimationInfo reads the short colour #FF00, and
    // it stops the script with ProgramExit.
    anim_.image_name = ":c;>4,1,#FF00";
    engine_.parseTaggedString(&anim_);
    testing::internal::CaptureStderr();
    EXPECT_THROW(engine_.setupAnimationInfo(&anim_), ProgramExit);
    // The captured text is read even though it goes unchecked, so that capturing has ended before
    // the next test.
    testing::internal::GetCapturedStderr();
}

TEST_F(ImageLoad, MissingFileLineAndEmptyPicture)
{
    // A missing file gives exactly one line on the error stream and leaves no picture.
    EXPECT_EQ(load(":c;nothere.png"), " *** can't find file [nothere.png] ***\n");
    EXPECT_FALSE(anim_.image_surface);
    EXPECT_EQ(load(":c;cursor0.bmp"), "");  // built-in names may be absent
    EXPECT_EQ(load(":c;DOFFCUR.BMP"), "");
}

TEST_F(ImageLoad, NamesMayNotLeaveTheGameFolder)
{
    dir_.write("secret.bmp", makeBmp(1, 1, {0x123456}));
    EXPECT_EQ(load(":c;..\\secret.bmp"), " *** can't find file [..\\secret.bmp] ***\n");
    EXPECT_FALSE(anim_.image_surface);
}

TEST_F(ImageLoad, PicturesThatAreNoRegularFilesOrTooLargeAreRefusedWithoutWaiting)
{
    // A FIFO, a folder carrying a picture's name, and a sparse file one byte past the picture cap
    // must each be refused from the file's status alone.
    makeFifo(path("wait.png"));
    dir_.makeDir("game/folder.png");
    makeSparseFile(path("huge.bmp"), gameFileCap(GameFileKind::PICTURE) + 1);
    // The largest picture a surface may hold still fits as an uncompressed BMP.
    EXPECT_GE(gameFileCap(GameFileKind::PICTURE), uint64_t(MAX_IMAGE_PIXELS) * 4 + 54);
    // The file log is switched on so that the last loop can show that none of the refused names
    // was recorded.
    engine_.settings.filelog_flag = true;
    // The loads run while nothing writes to wait.png; the result is false if the FIFO was opened
    // and the read waited.
    const bool finished = finishesWithoutAWriter({path("wait.png")}, [&] {
        EXPECT_EQ(load(":c;wait.png"), " *** can't load file [wait.png]: not a regular file ***\n");
        EXPECT_EQ(load(":c;folder.png"), " *** can't load file [folder.png]: not a regular file ***\n");
        EXPECT_EQ(load(":c;huge.bmp"), " *** can't load file [huge.bmp]: file too large ***\n");
    });
    EXPECT_TRUE(finished) << "the FIFO was opened";
    EXPECT_FALSE(anim_.image_surface);
    for (const char* name : {"wait.png", "folder.png", "huge.bmp"})
        EXPECT_FALSE(engine_.script_h.file_log.find(name, engine_.script_h)) << name;
}

TEST_F(ImageLoad, SubfolderWithBackslash)
{
    write("cg/pic.bmp", makeBmp(1, 1, {0x123456}));
    // A backslash in the script's name reaches the file in the cg subfolder.
    EXPECT_EQ(load(":c;cg\\pic.bmp"), "");
    EXPECT_EQ(pixels(), (std::vector<uint32_t>{0xFF123456}));
}

TEST_F(ImageLoad, FileLogOnlyWhileEnabled)
{
    write("a.bmp", makeBmp(1, 1, {0}));
    write("b.bmp", makeBmp(1, 1, {0}));
    // a.bmp loads before filelog_flag is set, so it is not recorded; missing.bmp is not recorded
    // either, although the flag is on, because it never loaded.
    load(":c;a.bmp");
    engine_.settings.filelog_flag = true;
    load(":c;b.bmp");
    load(":c;missing.bmp");
    EXPECT_FALSE(engine_.script_h.file_log.find("a.bmp", engine_.script_h));
    EXPECT_TRUE(engine_.script_h.file_log.find("b.bmp", engine_.script_h));
    EXPECT_FALSE(engine_.script_h.file_log.find("missing.bmp", engine_.script_h));
}

TEST_F(ImageLoad, TruncatedPictureGivesOneLineAndNoImage)
{
    // Three broken pictures: the first half of a PNG, the whole PNG with its middle byte XORed by
    // 0x5A, and a 4 by 4 BMP cut to 70 bytes, which is its 54-byte header plus 16 of its 48 pixel
    // bytes.
    savePicture(path("full.png"), 16, 16, std::vector<uint32_t>(256, 0x80123456), false);
    std::string bytes = dir_.read("game/full.png");
    write("cut.png", bytes.substr(0, bytes.size() / 2));
    std::string flipped = bytes;
    flipped[bytes.size() / 2] = char(flipped[bytes.size() / 2] ^ 0x5A);
    write("flipped.png", flipped);
    write("cut.bmp", makeBmp(4, 4, std::vector<uint32_t>(16, 0x123456)).substr(0, 70));
    for (const char* name : {"cut.png", "flipped.png", "cut.bmp"}) {
        const std::string err = load(std::string(":c;") + name);
        // rfind(prefix, 0) == 0 tests that the message starts with the prefix; the decoder's own
        // reason follows and varies, so only the start and the single newline are checked.
        EXPECT_EQ(err.rfind(std::string(" *** can't load file [") + name + "]: ", 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_FALSE(anim_.image_surface);
    }
}

TEST_F(ImageLoad, FormatsWithoutACheckableSizeAreRefused)
{
    // Both headers are valid for their formats, but only PNG, JPEG and BMP sizes can be read
    // before decoding, so both names get the same refusal.
    write("pic.svg", "<svg width=\"100000\" height=\"100000\"></svg>");
    write("pic.gif", std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14));
    for (const char* name : {"pic.svg", "pic.gif"}) {
        EXPECT_EQ(load(std::string(":c;") + name), std::string(" *** can't load file [") + name +
                                                       "]: not a PNG, JPEG or BMP picture, or its header is cut short ***\n");
        EXPECT_FALSE(anim_.image_surface);
    }
}

TEST_F(ImageLoad, GarbageJpgIsForcedThenRefused)
{
    // A .jpg name forces the JPEG decoder onto bytes that are no JPEG, so a warning line comes
    // first and the failure line follows it.
    write("bad.jpg", "this is not a picture at all");
    const std::string err = load(":c;bad.jpg");
    EXPECT_EQ(err.rfind(" *** force-loading a JPEG image [bad.jpg]\n *** can't load file [bad.jpg]: ", 0), 0u) << err;
    EXPECT_FALSE(anim_.image_surface);
}

// A JPEG start and frame header with no scan after them, whose comment
// segment holds an SVG document: it passes our JPEG check, but the image
// library's own probe calls it no JPEG and, sniffing on, finds the SVG (its
// probe reads up to the first zero byte, so the segment length has none).
// The same bytes are in the image fuzz corpus.
std::string jpegHeaderOverSvg()
{
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\">"
                      "<rect width=\"64\" height=\"64\" fill=\"red\"/></svg>";
    // The segment length 0x150 counts its own two bytes, so the SVG text is padded with spaces to
    // 0x150 - 2 bytes.
    svg.resize(0x150 - 2, ' ');
    std::string out("\xFF\xD8\xFF\xFE\x01\x50", 6);
    out += svg;
    out += std::string("\xFF\xC0\x00\x0B\x08\x00\x10\x00\x10\x01\x01\x11\x00", 13);
    return out;
}

TEST_F(ImageLoad, OnlyTheCheckedDecoderRuns)
{
    const std::string bytes = jpegHeaderOverSvg();
    int w = 0, h = 0;
    // readPictureSize accepts the bytes as a JPEG of width 16, so the refusal below must come from
    // the JPEG decoder failing, not from the header check.
    ASSERT_TRUE(media::readPictureSize(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), w, h));
    EXPECT_EQ(w, 16);
    // Under either extension, the loader must not hand the bytes to any decoder other than the one
    // the header check chose.
    for (const char* name : {"svg.jpg", "svg.png"}) {
        write(name, bytes);
        const std::string err = load(std::string(":c;") + name);
        EXPECT_NE(err.find(std::string("can't load file [") + name + "]"), std::string::npos) << err;
        EXPECT_FALSE(anim_.image_surface) << name << " was decoded by another decoder";
    }
}

TEST_F(ImageLoad, HugeDimensionsRefusedBeforeDecoding)
{
    std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string("\0\0\0\x0dIHDR", 8);
    // Width and then height, each written as four big-endian bytes: 100000 is 00 01 86 A0.
    for (uint32_t side : {100000u, 100000u}) {
        for (int shift = 24; shift >= 0; shift -= 8) png += char((side >> shift) & 0xFF);
    }
    png += std::string("\x08\x06\0\0\0", 5) + std::string(4, '\0');
    write("huge.png", png);
    // A real 1 by 1 BMP whose header claims 60000 by 60000.
    write("huge.bmp", makeBmp(1, 1, {0}, 60000, 60000));
    // Both sizes are refused from the header alone, before any pixel memory is taken.
    EXPECT_EQ(load(":c;huge.png"), " *** can't load file [huge.png]: picture size 100000x100000 is not allowed ***\n");
    EXPECT_FALSE(anim_.image_surface);
    EXPECT_EQ(load(":c;huge.bmp"), " *** can't load file [huge.bmp]: picture size 60000x60000 is not allowed ***\n");
}

TEST_F(ImageLoad, BmpShorterThanItsRowsIsRefusedBeforeDecoding)
{
    // 1412x24880 claimed by a file of a few dozen bytes: the decoder would
    // clear 140 MB before it found the rows missing.
    const std::string tall = makeBmp(1, 1, {0}, 1412, 24880);
    write("tall.bmp", tall);
    // cut.bmp keeps only 41 bytes, which end inside the 40-byte info header that starts at byte
    // 14, and it gets the same message as the lying tall.bmp.
    write("cut.bmp", tall.substr(0, 41));
    for (const char* name : {"tall.bmp", "cut.bmp"}) {
        EXPECT_EQ(load(std::string(":c;") + name),
                  std::string(" *** can't load file [") + name + "]: truncated BMP data ***\n");
        EXPECT_FALSE(anim_.image_surface);
    }
    // Rows padded to four bytes, exactly as long as the file: still loads.
    write("exact.bmp", makeBmp(5, 3, std::vector<uint32_t>(15, 0x123456)));
    EXPECT_EQ(load(":c;exact.bmp"), "");
    EXPECT_EQ(pixels(), std::vector<uint32_t>(15, 0xFF123456));
}

TEST_F(ImageLoad, PicturePastThePictureMemoryLimitStopsTheScriptBeforeDecoding)
{
    write("pic.bmp", makeBmp(100, 100, std::vector<uint32_t>(10000, 0x123456)));
    // Room for one picture of 40000 bytes, not for two.
    engine_.script_h.limits.picture_bytes = ImageBuffer::liveBytes() + 60000;
    EXPECT_EQ(load(":c;pic.bmp"), "");
    AnimationInfo second;
    second.image_name = ":c;pic.bmp";
    testing::internal::CaptureStderr();
    // The second load must end the script with status -1 by throwing ProgramExit; reaching
    // ADD_FAILURE means it did not.
    try {
        engine_.parseTaggedString(&second);
        engine_.setupAnimationInfo(&second);
        ADD_FAILURE() << "the second picture passes the limit";
    } catch (const ProgramExit& exit) {
        EXPECT_EQ(exit.status, -1);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    // The message states the limit itself, formatted as the same long long.
    EXPECT_NE(err.find(formatString("picture [pic.bmp] passes the limit of %lld bytes in all pictures",
                                    static_cast<long long>(engine_.script_h.limits.picture_bytes))),
              std::string::npos)
        << err;
    // The refused picture is never set into the second record.
    EXPECT_FALSE(second.image_surface);
}

// One header to probe: its bytes, whether readPictureSize should accept them, and if so the size
// it should report.
struct HeaderCase {
    const char* name;
    std::string bytes;
    bool recognised;
    int width, height;
};

class PictureHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(PictureHeader, ReadsTheClaimedSize)
{
    const HeaderCase& c = GetParam();
    // Both start at -1, so a size the call never wrote shows up as a mismatch.
    int w = -1, h = -1;
    const auto* data = reinterpret_cast<const unsigned char*>(c.bytes.data());
    ASSERT_EQ(media::readPictureSize(data, c.bytes.size(), w, h), c.recognised);
    // A refused header leaves the size unchecked; width and height are compared only for accepted
    // headers.
    if (!c.recognised) return;
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
}

std::string jpegWithFrame()
{
    // SOI, an APP0 segment of 4 bytes, then SOF0 with height 300, width 500.
    return std::string("\xFF\xD8\xFF\xE0\x00\x04\x00\x00\xFF\xC0\x00\x0B\x08\x01\x2C\x01\xF4\x01\x01\x11\x00", 21);
}

INSTANTIATE_TEST_SUITE_P(
    ImageLoad, PictureHeader,
    ::testing::Values(HeaderCase{"Bmp", makeBmp(3, 2, std::vector<uint32_t>(6, 0)), true, 3, 2},
                      HeaderCase{"BmpTopDown", makeBmp(3, 2, std::vector<uint32_t>(6, 0), 0, -2), true, 3, 2},
                      HeaderCase{"Jpeg", jpegWithFrame(), true, 500, 300},
                      HeaderCase{"JpegCutBeforeFrame", jpegWithFrame().substr(0, 12), false, 0, 0},
                      HeaderCase{"GifNotAccepted", std::string("GIF89a\x10\x00\x20\x00", 10), false, 0, 0},
                      HeaderCase{"PngCut", std::string("\x89PNG\r\n\x1a\n", 8), false, 0, 0},
                      HeaderCase{"Unknown", std::string("hello, world, not a picture"), false, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImageLoad, ZeroCellsLoadNothing)
{
    write("pic.bmp", makeBmp(1, 1, {0}));
    // A cell count of 0 is reported by parseTaggedString, and no picture is set up.
    EXPECT_EQ(load(":c/0,100,0;pic.bmp"), "TavrelLabel::parseTaggedString  The number of cells is 0\n");
    EXPECT_FALSE(anim_.image_surface);
}

TEST_F(ImageLoad, AnimationStepsWhenItsTimeIsUp)
{
    write("pic.bmp", makeBmp(3, 1, {0x000001, 0x000002, 0x000003}));
    // Three cells lasting 100, 200 and 300 time units; the final 2 selects the ping-pong mode that
    // the checks below show.
    load(":c/3,<100,200,300>,2;pic.bmp");
    ASSERT_EQ(anim_.num_of_cells, 3);
    Rect rect;
    // Cell 0 is due: the minimum is its duration, and the record moves to
    // cell 1 with that cell's time.
    EXPECT_EQ(engine_.estimateNextDuration(&anim_, rect, -1), 100);
    EXPECT_EQ(anim_.current_cell, 1);
    EXPECT_EQ(anim_.remaining_time, 200);
    // Not due: the smaller of its remaining time and the minimum so far.
    EXPECT_EQ(engine_.estimateNextDuration(&anim_, rect, 50), 50);
    EXPECT_EQ(engine_.estimateNextDuration(&anim_, rect, -1), 200);
    EXPECT_EQ(anim_.current_cell, 1);
    // Zeroing remaining_time makes the record due on each of the next two calls.
    anim_.remaining_time = 0;
    engine_.estimateNextDuration(&anim_, rect, -1);
    anim_.remaining_time = 0;
    engine_.estimateNextDuration(&anim_, rect, -1);
    EXPECT_EQ(anim_.current_cell, 1);  // ping-pong: 2, then back to 1
    EXPECT_EQ(anim_.direction, -1);
}

}  // namespace

namespace {

// Builds the background for a 4 by 2 screen from a name through createBackground and returns its
// eight pixels, keeping the error stream in err_; the size checks run inside, so every background
// must come out at screen size.
class Background : public ImageLoad {
protected:
    std::vector<uint32_t> background(const std::string& name)
    {
        engine_.screen_width = 4;
        engine_.screen_height = 2;
        bg_.file_name = name;
        testing::internal::CaptureStderr();
        engine_.createBackground(&bg_);
        err_ = testing::internal::GetCapturedStderr();
        const ImageBuffer& image = *bg_.image_surface;
        EXPECT_EQ(image.width(), 4);
        EXPECT_EQ(image.height(), 2);
        return std::vector<uint32_t>(image.pixels(), image.pixels() + 8);
    }

    AnimationInfo bg_;
    std::string err_;
};

TEST_F(Background, PlainColours)
{
    // Colour names and #RRGGBB fill the whole screen at full alpha and are copied, not keyed.
    EXPECT_EQ(background("white"), std::vector<uint32_t>(8, 0xFFFFFFFF));
    EXPECT_EQ(background("black"), std::vector<uint32_t>(8, 0xFF000000));
    EXPECT_EQ(background("#102030"), std::vector<uint32_t>(8, 0xFF102030));
    EXPECT_EQ(bg_.fill_color, (Rgb{0x10, 0x20, 0x30}));
    EXPECT_EQ(bg_.trans_mode, AnimationInfo::TRANS_COPY);
}

TEST_F(Background, NarrowPictureCentredOnBlack)
{
    write("small.bmp", makeBmp(2, 1, {0x00FF00, 0x112233}));  // its top-left key is not applied
    const uint32_t K = 0xFF000000;
    // The 2 by 1 picture sits at column (4 - 2) / 2 = 1 and row (2 - 1) / 2 = 0, with black
    // everywhere else.
    EXPECT_EQ(background(":l;small.bmp"), (std::vector<uint32_t>{K, 0xFF00FF00, 0xFF112233, K, K, K, K, K}));
}

TEST_F(Background, WidePictureGivesItsMiddle)
{
    std::vector<uint32_t> pixels;
    for (uint32_t i = 0; i < 18; ++i) pixels.push_back(i);
    // Each pixel holds its own row-major index; the cut starts at x = (6 - 4) / 2 = 1 and y = (3 -
    // 2) / 2 = 0, so the second kept row starts at index 6 + 1 = 7.
    write("wide.bmp", makeBmp(6, 3, pixels));
    // Columns 1..4 and rows 0..1 of the 6 x 3 picture.
    EXPECT_EQ(background("wide.bmp"), (std::vector<uint32_t>{0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004,
                                                             0xFF000007, 0xFF000008, 0xFF000009, 0xFF00000A}));
}

TEST_F(Background, MissingPictureLeavesBlack)
{
    // A missing picture still gives a full black background, along with the usual not-found line.
    EXPECT_EQ(background("gone.bmp"), std::vector<uint32_t>(8, 0xFF000000));
    EXPECT_EQ(err_, " *** can't find file [gone.bmp] ***\n");
}

}  // namespace

namespace {

TEST_F(ImageLoad, StringSpriteTagReadsScriptVariables)
{
    // The variables are set before parsing, since the tag reads %1 and $5 at parse time.
    engine_.script_h.setNumVariable(1, 30);
    engine_.script_h.getVariableData(5).str = "Start";
    // Font width %1 = 30, height %1 + 2 = 32 and pitch 4; the two colours give two cells, and the
    // text comes from $5.
    anim_.image_name = ":s/%1,%1+2,4;#FFFFFF#000000$5";
    engine_.parseTaggedString(&anim_);
    EXPECT_EQ(anim_.font_size_x, 30);
    EXPECT_EQ(anim_.font_size_y, 32);
    EXPECT_EQ(anim_.font_pitch, 4);
    EXPECT_EQ(anim_.num_of_cells, 2);
    EXPECT_EQ(anim_.file_name, "Start");
}

TEST_F(ImageLoad, BadTagColourIsAScriptError)
{
    // GG is not a hexadecimal pair, so parsing itself stops the script, and the message names
    // readColour.
    anim_.image_name = ":#GG0000;pic.bmp";
    testing::internal::CaptureStderr();
    EXPECT_THROW(engine_.parseTaggedString(&anim_), ProgramExit);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("readColour"), std::string::npos);
}

}  // namespace
