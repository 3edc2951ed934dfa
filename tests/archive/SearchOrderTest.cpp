// Which file wins: loose files over archives, archives in opening order, the
// QPK naming and search order, SAR mode, and the header variants.
#include "ArchiveTestSupport.h"

#include "archive/ArchiveCommands.h"
#include "archive/ArchiveNameEncoding.h"
#include "archive/QpkReader.h"
#include "archive/SarReader.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The buffer is sized from getFileLength, so a missing name yields an empty string. There are no
// guard bytes here, unlike the contract test.
std::string readAll(BaseReader& reader, const std::string& name)
{
    size_t length = reader.getFileLength(name);
    std::string buffer(length, '\0');
    size_t count = reader.getFile(name, reinterpret_cast<unsigned char*>(buffer.data()));
    buffer.resize(count);
    return buffer;
}

// Text members are stored uncompressed, so the stored and expected bytes are identical.
GameFile textFile(const std::string& name, const std::string& text) { return {name, toBytes(text), toBytes(text)}; }

// Keeps stderr captured for the object's lifetime. take() ends the capture and returns the text,
// and taken_ stops the destructor from ending it a second time.
class Quiet {
public:
    Quiet() { ::testing::internal::CaptureStderr(); }
    ~Quiet()
    {
        if (!taken_) ::testing::internal::GetCapturedStderr();
    }
    std::string take()
    {
        taken_ = true;
        return ::testing::internal::GetCapturedStderr();
    }

private:
    bool taken_ = false;
};

TEST(SarSearch, FirstOpenedArchiveWinsAndLooseFileWinsOverBoth)
{
    TempDir dir;
    // Both archives hold same.txt in different letter case, so the lookup has to decide between
    // them.
    writeArchive(dir, "one.sar", BaseReader::ARCHIVE_SAR, {textFile("same.txt", "first"), textFile("x.txt", "x1")},
                 BaseReader::COMPRESSION_NONE);
    writeArchive(dir, "two.sar", BaseReader::ARCHIVE_SAR, {textFile("SAME.TXT", "second"), textFile("y.txt", "y2")},
                 BaseReader::COMPRESSION_NONE);
    Quiet quiet;
    DirPaths paths(dir.path());
    std::unique_ptr<BaseReader> reader;
    // Two `arc` commands in a row: one SAR reader holding both archives.
    EXPECT_EQ(openSarArchive(reader, &paths, nullptr, "one.sar"), 0);
    BaseReader* first = reader.get();
    // A second open must reuse the existing SAR reader and add the archive to it rather than
    // replace it. That is why the pointer is compared with `first` and the count is 2 + 2 = 4.
    EXPECT_EQ(openSarArchive(reader, &paths, nullptr, "two.sar|ignored"), 0);
    EXPECT_EQ(reader.get(), first);
    EXPECT_EQ(reader->getArchiveName(), "sar");
    EXPECT_EQ(reader->getNumFiles(), 4);

    // The archive opened first wins a name clash.
    EXPECT_EQ(readAll(*reader, "same.txt"), "first");
    EXPECT_EQ(readAll(*reader, "y.txt"), "y2");
    // The loose file is written after the archives were opened and still wins, so the folder is
    // consulted on each read.
    dir.write("same.txt", "loose");
    EXPECT_EQ(readAll(*reader, "same.txt"), "loose");

    EXPECT_EQ(openSarArchive(reader, &paths, nullptr, "nothere.sar"), -1);
    EXPECT_NE(quiet.take().find(" *** failed to open archive nothere.sar, ignored.  ***\n"), std::string::npos);
}

TEST(SarSearch, IndexOutOfRangeReportsTheExcessAndLocationIsSetEvenWhenMissing)
{
    TempDir dir;
    writeArchive(dir, "a.sar", BaseReader::ARCHIVE_SAR, {textFile("a", "1"), textFile("b", "2")},
                 BaseReader::COMPRESSION_NONE);
    Quiet quiet;
    DirPaths paths(dir.path());
    SarReader reader(&paths);
    ASSERT_EQ(reader.open("a.sar"), 0);
    quiet.take();
    ::testing::internal::CaptureStderr();
    // With 2 members, index 5 is 3 past the end, and the message reports that excess rather than
    // the index itself.
    EntryInfo entry = reader.getFileByIndex(5);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "SarReader::getFileByIndex  Index 3 is out of range\n");
    EXPECT_EQ(entry.name, "");
    int location = -1;
    unsigned char byte;
    // For a missing name the SAR reader still sets location to LOCATION_SAR.
    EXPECT_EQ(reader.getFile("missing", &byte, &location), 0u);
    EXPECT_EQ(location, BaseReader::LOCATION_SAR);
}

TEST(SarSearch, SpbMemberLengthIsComputedOnceFromItsHeader)
{
    TempDir dir;
    std::vector<GameFile> files = standardGameFiles();
    writeArchive(dir, "a.sar", BaseReader::ARCHIVE_SAR, files, BaseReader::COMPRESSION_NONE);
    Quiet quiet;
    DirPaths paths(dir.path());
    SarReader reader(&paths);
    ASSERT_EQ(reader.open("a.sar"), 0);
    // Index 3 is the .spb member, and its table entry holds no original length until a length
    // query reads its header. After that the length is stored in the entry.
    EXPECT_EQ(reader.getFileByIndex(3).original_length, 0u);
    EXPECT_EQ(reader.getFileLength("PIC.SPB"), files[3].expected.size());
    EXPECT_EQ(reader.getFileByIndex(3).original_length, files[3].expected.size());
}

// Member names are code page 932; in a UTF-8 script they are converted when
// the table is read.
class FakeUtf8 : public ArchiveNameEncoding {
public:
    // Returning false makes the reader convert table names with fromCp932.
    bool keepsCp932Names() const override { return false; }
    size_t charSize(const unsigned char* text, size_t available) const override
    {
        // The byte count comes from the lead byte: below 0x80 it is 1, below 0xe0 it is 2, below
        // 0xf0 it is 3, otherwise 4. The count is capped at the bytes available, so a lead byte of
        // 0xe3 with only 2 bytes left gives 2.
        size_t size = text[0] < 0x80 ? 1 : text[0] < 0xe0 ? 2 : text[0] < 0xf0 ? 3 : 4;
        return std::min(size, available);
    }
    // Only the two-byte pair 0x82 0xA0 is rewritten, into three bytes, and i skips the pair's
    // second byte. Every other byte is copied unchanged.
    CBString fromCp932(const CBString& name) const override
    {
        CBString out;
        for (size_t i = 0; i < name.size(); ++i) {
            if (name.compare(i, 2, "\x82\xa0") == 0) {
                out += "\xe3\x81\x82";  // HIRAGANA LETTER A
                ++i;
            } else {
                out += name[i];
            }
        }
        return out;
    }
};

TEST(SarSearch, Cp932NamesMatchTheScriptEncoding)
{
    TempDir dir;
    writeArchive(dir, "a.sar", BaseReader::ARCHIVE_SAR, {textFile("voice\\\x82\xa0.wav", "kana")},
                 BaseReader::COMPRESSION_NONE);
    Quiet quiet;
    DirPaths paths(dir.path());
    {
        // With the default encoding the CP932 name matches as stored, apart from the separator.
        SarReader cp932(&paths);
        ASSERT_EQ(cp932.open("a.sar"), 0);
        EXPECT_EQ(readAll(cp932, "voice/\x82\xa0.wav"), "kana");
    }
    FakeUtf8 utf8;
    // The encoding is set globally for readers opened afterwards. It is reset at the end so later
    // tests see the default.
    setArchiveNameEncoding(&utf8);
    SarReader reader(&paths);
    ASSERT_EQ(reader.open("a.sar"), 0);
    EXPECT_EQ(readAll(reader, "voice/\xe3\x81\x82.wav"), "kana");
    // Once converted, the original CP932 spelling no longer matches anything.
    EXPECT_EQ(readAll(reader, "voice/\x82\xa0.wav"), "");
    setArchiveNameEncoding(nullptr);
}

// ---- QPK ------------------------------------------------------------

class QpkSearch : public ::testing::Test {
protected:
    // Archive number n holds "which.txt" naming it and "only<n>.txt".
    void writeNumbered(const TempDir& dir, const std::string& name, const std::string& label)
    {
        // Every archive holds which.txt, so lookups show which archive wins, and an only_ member,
        // so they show which archives were opened at all.
        writeArchive(dir, name, BaseReader::ARCHIVE_QPK,
                     {textFile("which.txt", label), textFile("only_" + label + ".txt", label)},
                     BaseReader::COMPRESSION_LZSS);
    }

    // There are two folders for a two-entry search path. quiet_ captures stderr for the whole
    // test.
    TempDir first_, second_;
    Quiet quiet_;
};

TEST_F(QpkSearch, NumberedArchivesThenNextDirectoryUntilAGap)
{
    writeNumbered(first_, "arc.qpk", "d1a");
    writeNumbered(first_, "ARC1.QPK", "d1a1");  // letter case does not matter
    writeNumbered(first_, "arc2.qpk", "d1a2");
    // arc3.qpk is missing, so the numbered run in the first folder stops at arc2 and the search
    // moves on to the second folder.
    writeNumbered(first_, "arc4.qpk", "d1a4");  // after the gap: never opened
    writeNumbered(second_, "arc.qpk", "d2a");
    DirPaths paths(first_.path() + ";" + second_.path());
    QpkReader reader(&paths);
    ASSERT_EQ(reader.open("", BaseReader::ARCHIVE_QPK), 0);
    EXPECT_FALSE(reader.sarMode());
    // Four archives of two members each give 8 files, and the odd indices 1, 3, 5 and 7 hold the
    // only_ members in opening order.
    ASSERT_EQ(reader.getNumQpkArchives(), 4u);
    EXPECT_EQ(reader.getNumFiles(), 8);
    const char* order[] = {"d1a", "d1a1", "d1a2", "d2a"};
    for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(reader.getFileByIndex(2 * i + 1).name, std::string("only_") + order[i] + ".txt");
    // which.txt in the first archive opened hides the copies in the other archives.
    EXPECT_EQ(readAll(reader, "which.txt"), "d1a");
    EXPECT_EQ(readAll(reader, "only_d2a.txt"), "d2a");
    EXPECT_EQ(readAll(reader, "only_d1a4.txt"), "");
    int location = -1;
    unsigned char byte[8];
    reader.getFile("only_d1a1.txt", byte, &location);
    EXPECT_EQ(location, BaseReader::LOCATION_QPK);
}

TEST_F(QpkSearch, AnEleventhArchiveIsNeverOpened)
{
    writeNumbered(first_, "arc.qpk", "0");
    // The first folder holds arc.qpk and arc1 to arc10, 11 archives in all.
    for (int k = 1; k <= 10; ++k) writeNumbered(first_, formatString("arc%d.qpk", k), std::to_string(k));
    writeNumbered(second_, "arc.qpk", "second");
    DirPaths paths(first_.path() + ";" + second_.path());
    QpkReader reader(&paths);
    ASSERT_EQ(reader.open("", BaseReader::ARCHIVE_QPK), 0);
    // Only 10 archives are opened, arc through arc9, and reaching that limit also keeps the second
    // folder from being searched.
    EXPECT_EQ(reader.getNumQpkArchives(), 10u);
    EXPECT_EQ(readAll(reader, "only_9.txt"), "9");
    EXPECT_EQ(readAll(reader, "only_10.txt"), "");
    EXPECT_EQ(readAll(reader, "only_second.txt"), "");
}

TEST_F(QpkSearch, ArcSarPresentMeansSarModeButMembersStillCounted)
{
    writeNumbered(first_, "arc.qpk", "q");
    writeArchive(first_, "arc.sar", BaseReader::ARCHIVE_SAR, {textFile("which.txt", "sar")},
                 BaseReader::COMPRESSION_NONE);
    DirPaths paths(first_.path());
    QpkReader reader(&paths);
    ASSERT_EQ(reader.open("", BaseReader::ARCHIVE_QPK), 0);
    // The presence of arc.sar switches the reader to SAR mode, yet the count of 2 matches the two
    // QPK members, while lookups are served from the SAR archive.
    EXPECT_TRUE(reader.sarMode());
    EXPECT_EQ(reader.getNumFiles(), 2);
    EXPECT_EQ(readAll(reader, "which.txt"), "sar");
    EXPECT_EQ(readAll(reader, "only_q.txt"), "") << "QPK archives are not searched in SAR mode";
}

TEST_F(QpkSearch, KeyTableLooksForUnderscoreArchivesAndFailureIsReported)
{
    writeNumbered(first_, "arc.qpk", "plain");
    DirPaths paths(first_.path());
    std::unique_ptr<BaseReader> reader;
    quiet_.take();
    ::testing::internal::CaptureStderr();
    // With a key table the reader looks for arc.___ under the "data\" prefix, so the plain arc.qpk
    // in the root is not used and the open fails.
    EXPECT_EQ(openQpkArchives(reader, &paths, testKeyTable(), BaseReader::ARCHIVE_QPK, "data\\"), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "can't open archive file data\\arc.___\n *** failed to open Qpk archive, ignored.  ***\n");
    // Even after the failure the new QPK reader is installed and still serves loose files.
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->getArchiveName(), "qpk") << "the new reader stays current";
    first_.write("loose.txt", "still served");
    EXPECT_EQ(readAll(*reader, "loose.txt"), "still served");

    first_.makeDir("data");
    writeArchive(first_, "data/arc.___", BaseReader::ARCHIVE_QPK, {textFile("k.txt", "keyed")},
                 BaseReader::COMPRESSION_LZSS, testKeyTable());
    // Once data/arc.___ exists, the same call succeeds and serves the keyed member.
    EXPECT_EQ(openQpkArchives(reader, &paths, testKeyTable(), BaseReader::ARCHIVE_QPK, "data\\"), 0);
    EXPECT_EQ(readAll(*reader, "k.txt"), "keyed");
}

// Hand-made QP2 and QP3 files with the same recorded base offset 21: the
// data lies one or two bytes further, past the skipped leading bytes.
TEST(QpkVariants, LeadingBytesShiftTheDataBase)
{
    for (int skip : {1, 2}) {
        // The table after the leading bytes is a 2-byte count, a 4-byte base, the name with its
        // terminator, a type byte and three 4-byte fields. With a skip of 1 that is 1 + 6 + 3 + 12
        // = 22 bytes, already 21 + skip, so the resize adds nothing and "xyz" starts at 21 + skip.
        std::string file(static_cast<size_t>(skip), '\xEE');
        file += std::string("\x00\x01", 2) + std::string("\x00\x00\x00\x15", 4);  // N = 1, B = 21
        file += std::string("a\0", 2) + '\0';                                   // name, type none
        file += std::string("\x00\x00\x00\x00", 4) + std::string("\x00\x00\x00\x03", 4) +
                std::string("\x00\x00\x00\x03", 4);
        file.resize(21 + static_cast<size_t>(skip), '#');
        file += "xyz";
        TempDir dir;
        dir.write("arc.qpk", file);
        Quiet quiet;
        DirPaths paths(dir.path());
        QpkReader reader(&paths);
        // A skip of 1 is opened as QP2 and a skip of 2 as QP3. Each entry's offset is expected to
        // be the recorded base plus the skipped bytes.
        ASSERT_EQ(reader.open("", skip == 1 ? BaseReader::ARCHIVE_QP2 : BaseReader::ARCHIVE_QP3), 0);
        EXPECT_EQ(reader.getFileByIndex(0).offset, 21u + skip);
        EXPECT_EQ(readAll(reader, "a"), "xyz") << "skip " << skip;
    }
}

TEST(QpkVariants, SpbMemberLengthComesFromItsHeaderNotTheTable)
{
    std::vector<GameFile> files = standardGameFiles();
    std::vector<ArchiveMember> members = {makeArchiveMember("pic.spb", files[3].stored, 0)};
    // The table claims 1000 bytes, but the reported length must come from the SPB header instead.
    members[0].original_length = 1000;
    Bytes bytes;
    CBString error;
    ASSERT_TRUE(buildArchive(BaseReader::ARCHIVE_QPK, members, nullptr, bytes, error));
    TempDir dir;
    dir.write("arc.qpk", std::string(bytes.begin(), bytes.end()));
    Quiet quiet;
    DirPaths paths(dir.path());
    QpkReader reader(&paths);
    ASSERT_EQ(reader.open("", BaseReader::ARCHIVE_QPK), 0);
    EXPECT_EQ(reader.getFileLength("pic.spb"), files[3].expected.size());
    quiet.take();
    ::testing::internal::CaptureStderr();
    // With one member, index 7 is 6 past the end. Unlike the SAR reader, the QPK reader then
    // returns the first entry instead of an empty one.
    EXPECT_EQ(reader.getFileByIndex(7).name, "pic.spb") << "out of range gives the first entry";
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "QpkReader::getFileByIndex  Index 6 is out of range\n");
}

}  // namespace
