// Loose files: extension registration, the soundpressplgin rules, short and
// non-ASCII names.
#include "ArchiveTestSupport.h"

#include "archive/ArchiveCommands.h"
#include "archive/DirectReader.h"
#include "archive/Encoders.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

class DirectReaderTest : public ::testing::Test {
protected:
    // Stderr is captured around DirPaths construction only to swallow its "Adding: ..." line; the
    // reader then searches just the temporary folder.
    void SetUp() override
    {
        ::testing::internal::CaptureStderr();
        paths_ = std::make_unique<DirPaths>(dir_.path());
        ::testing::internal::GetCapturedStderr();
        reader_ = std::make_unique<DirectReader>(paths_.get());
    }

    // The buffer is sized from getFileLength, then shrunk to the count getFile returns, so a
    // registered compression type yields the decoded bytes and a short read is not padded with
    // zeros.
    Bytes readAll(const std::string& name)
    {
        size_t length = reader_->getFileLength(name);
        Bytes buffer(length);
        buffer.resize(reader_->getFile(name, buffer.data()));
        return buffer;
    }

    TempDir dir_;
    std::unique_ptr<DirPaths> paths_;
    std::unique_ptr<DirectReader> reader_;
};

// Lets a test start a fresh run as far as the one-time warning goes.
struct WarningReset : DirectReader {
    // reset is static and assigns fnwarned, so the flag is shared by all readers and outlives any
    // one test; tests that expect the non-ASCII warning call this first.
    static void reset() { fnwarned = false; }
};

TEST_F(DirectReaderTest, BuiltInRegistrationsComeFirst)
{
    Bytes music = toBytes("some music, some music, some music");
    Bytes packed = encodeNBZ(music.data(), music.size());
    dir_.write("a.ogg", std::string(packed.begin(), packed.end()));
    dir_.write("B.OGG", std::string(packed.begin(), packed.end()));
    Bytes pixels = testPicture(3, 3, 1);
    Bytes spb = encodeSPB(3, 3, pixels.data());
    dir_.write("x.spb", std::string(spb.begin(), spb.end()));

    // Before any registration the .ogg file comes back byte for byte as stored.
    EXPECT_EQ(readAll("a.ogg"), packed) << "not registered yet: read as stored";
    ::testing::internal::CaptureStderr();
    // Plugin names match in any letter case, and a successful registration prints nothing.
    EXPECT_TRUE(registerSoundPressPlugin(*reader_, "NbzPlgin.DLL|spb"));
    EXPECT_TRUE(registerSoundPressPlugin(*reader_, "nbzplgin.dll|ogg"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(reader_->getRegisteredCompressionType("x.spb"), BaseReader::COMPRESSION_SPB);
    EXPECT_EQ(readAll("x.spb"), referenceBmp(3, 3, pixels));
    EXPECT_EQ(reader_->getFileLength("a.ogg"), music.size());
    EXPECT_EQ(readAll("a.ogg"), music);
    // "b.ogg" finds "B.OGG", so loose-file lookup ignores letter case and the registered extension
    // also covers the upper-case file.
    EXPECT_EQ(readAll("b.ogg"), music);
    EXPECT_EQ(reader_->getRegisteredCompressionType("photo.JPG"), BaseReader::COMPRESSION_NONE);
}

TEST_F(DirectReaderTest, UnknownPluginOrMissingExtensionRegistersNothing)
{
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(registerSoundPressPlugin(*reader_, "OggPlgin.dll|ogg"));
    EXPECT_FALSE(registerSoundPressPlugin(*reader_, "nbzplgin.dll"));
    // The unknown plugin is reported with its name in lower case; the entry with no '|' extension
    // fails without printing anything.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), " *** plugin oggplgin.dll is not available, ignored. ***\n");
    EXPECT_EQ(reader_->getRegisteredCompressionType("a.ogg"), BaseReader::COMPRESSION_NONE);
}

TEST_F(DirectReaderTest, NamesOfOneOrTwoCharactersOpenButHaveNoLength)
{
    dir_.write("ab", "content");
    dir_.write("abc", "content");
    int type = -1;
    size_t length = 99;
    // A two-character name opens and gives a handle, yet its length comes back as 0, while the
    // three-character name reports its real 7 bytes.
    FILE* fp = reader_->getFileHandle("ab", type, &length);
    ASSERT_NE(fp, nullptr);
    std::fclose(fp);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(reader_->getFileLength("ab"), 0u);
    EXPECT_EQ(reader_->getFileLength("abc"), 7u);
}

TEST_F(DirectReaderTest, NonAsciiNamesAreNeverLooseFilesAndWarnOnce)
{
    dir_.write("\xe3\x81\x82.txt", "kana");
    WarningReset::reset();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(reader_->getFileLength("\xe3\x81\x82.txt"), 0u);
    EXPECT_EQ(reader_->fileopen("\xe3\x81\x82.txt", "rb"), nullptr);
    DirectReader other(paths_.get());
    // A second reader prints no second warning, since the flag set by the first is shared; both
    // messages appear exactly once in total.
    EXPECT_EQ(other.getFileLength("\x82\xa0.txt"), 0u);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "To ensure portability, filenames should contain only ASCII characters.\n"
              "Non-ASCII files will be found within archives, but not otherwise.\n");
}

TEST_F(DirectReaderTest, FirstSearchDirectoryWins)
{
    TempDir later;
    later.write("shared.txt", "later");
    later.write("only.txt", "only later");
    dir_.write("shared.txt", "first");
    ::testing::internal::CaptureStderr();
    // Paths are searched in the order given, so the copy in dir_ shadows the one in later, while a
    // file only in later is still found.
    DirPaths both(dir_.path() + ";" + later.path());
    ::testing::internal::GetCapturedStderr();
    DirectReader reader(&both);
    Bytes buffer(reader.getFileLength("shared.txt"));
    reader.getFile("shared.txt", buffer.data());
    EXPECT_EQ(buffer, toBytes("first"));
    EXPECT_EQ(reader.getFileLength("ONLY.TXT"), 10u);
}

TEST_F(DirectReaderTest, NbzWithAKeyTableWarnsAndStillDecodes)
{
    Bytes text = toBytes("keyed but plain bzip2");
    Bytes packed = encodeNBZ(text.data(), text.size());
    unsigned char inverse[256];
    for (int i = 0; i < 256; ++i) inverse[testKeyTable()[i]] = static_cast<unsigned char>(i);
    // Only the first four bytes are sent through the inverse table, so once the keyed reader maps
    // them back the length header is correct while the bzip2 body stays as written; the warning is
    // printed but decoding still succeeds.
    for (int i = 0; i < 4; ++i) packed[i] = inverse[packed[i]];  // only the length header is mapped
    dir_.write("v.nbz", std::string(packed.begin(), packed.end()));
    DirectReader keyed(paths_.get(), testKeyTable());
    keyed.registerCompressionType("nbz", BaseReader::COMPRESSION_NBZ);
    ASSERT_EQ(keyed.getFileLength("v.nbz"), text.size());
    Bytes buffer(text.size());
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(keyed.getFile("v.nbz", buffer.data()), text.size());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "may not decode NBZ with key_table enabled.\n");
    EXPECT_EQ(buffer, text);
}

TEST_F(DirectReaderTest, BigEndianReadsGoThroughTheKeyTable)
{
    dir_.write("h.bin", std::string("\x01\x02\x03\x04\x05\x06\x07", 7));
    DirectReader keyed(paths_.get(), testKeyTable());
    FILE* fp = keyed.fileopen("h.bin", "rb");
    ASSERT_NE(fp, nullptr);
    const unsigned char* k = testKeyTable();
    // Through the key table each raw byte b reads as k[b]: the file holds 1 to 7, so readChar
    // gives k[1], readShort joins k[2] and k[3] big-endian, and readLong joins k[4] through k[7].
    EXPECT_EQ(keyed.readChar(fp), k[1]);
    EXPECT_EQ(keyed.readShort(fp), (k[2] << 8) | k[3]);
    EXPECT_EQ(keyed.readLong(fp), (uint32_t(k[4]) << 24) | (k[5] << 16) | (k[6] << 8) | k[7]);
    std::fclose(fp);
    EXPECT_TRUE(keyed.keyTableInUse());
    EXPECT_FALSE(reader_->keyTableInUse());
}

}  // namespace
