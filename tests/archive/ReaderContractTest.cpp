// One contract, run against every reader: the directory reader over loose
// files, the SAR reader and the QPK reader in each header variant,
// compression and with a key table. Each serves the same game files and
// must return the same bytes.
#include "ArchiveTestSupport.h"

#include "archive/DirectReader.h"
#include "archive/QpkReader.h"
#include "archive/SarReader.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Selects which reader SetUp builds. For Direct the archive type and compression in the case are
// not used while building it.
enum class Kind { Direct, Sar, Qpk };

// name becomes the test-name suffix through the generator at the end of the file. key decides
// whether testKeyTable() goes to both the archive writer and the reader.
struct ReaderCase {
    const char* name;
    Kind kind;
    int archive_type;
    int compression;
    bool key;
};

class ReaderContract : public ::testing::TestWithParam<ReaderCase> {
protected:
    // Reader messages during construction and open are captured and thrown away so they do not
    // clutter the test output.
    void SetUp() override
    {
        const ReaderCase& c = GetParam();
        // Each GameFile carries stored bytes, which are written or archived, and expected bytes,
        // which every reader must return.
        files_ = standardGameFiles();
        const unsigned char* key = c.key ? testKeyTable() : nullptr;
        ::testing::internal::CaptureStderr();
        // paths_ is on the heap because the reader keeps the raw pointer. It is declared before
        // reader_, so it is destroyed after the reader that uses it.
        paths_ = std::make_unique<DirPaths>(dir_.path());
        switch (c.kind) {
        case Kind::Direct:
            // On disk in other letter case and with host separators.
            for (const GameFile& file : files_) {
                // Loose files are written lower-cased with '/' separators while lookups use the
                // table's spelling, so the directory reader has to match without case and map
                // separators.
                std::string disk_name = toLowerAscii(file.name);
                std::replace(disk_name.begin(), disk_name.end(), '\\', '/');
                dir_.write(disk_name, std::string(file.stored.begin(), file.stored.end()));
            }
            reader_ = std::make_unique<DirectReader>(paths_.get(), key);
            break;
        case Kind::Sar:
            writeArchive(dir_, "data.sar", c.archive_type, files_, c.compression, key);
            reader_ = std::make_unique<SarReader>(paths_.get(), key);
            ASSERT_EQ(reader_->open("data.sar", BaseReader::ARCHIVE_SAR), 0);
            break;
        case Kind::Qpk:
            // The QpkReader is opened with an empty name and finds the archive by its own naming
            // rule, which is arc.___ when a key table is given and arc.qpk otherwise.
            writeArchive(dir_, c.key ? "arc.___" : "arc.qpk", c.archive_type, files_, c.compression, key);
            reader_ = std::make_unique<QpkReader>(paths_.get(), key);
            ASSERT_EQ(reader_->open("", c.archive_type), 0);
            break;
        }
        ::testing::internal::GetCapturedStderr();
    }

    // For the directory reader, loose .spb files are expected to report -1, the same value the
    // caller starts location at; every other loose file reports the directory location.
    int expectedLocation(const GameFile& file) const
    {
        switch (GetParam().kind) {
        case Kind::Direct: return endsWith(file.name, ".spb") ? -1 : BaseReader::LOCATION_DIRECTORY;
        case Kind::Sar: return BaseReader::LOCATION_SAR;
        default: return BaseReader::LOCATION_QPK;
        }
    }

    // Reads name the way the engine does, with guard bytes after the buffer.
    Bytes readAll(const std::string& name, int* location = nullptr)
    {
        // The buffer is announced length plus 16 bytes of 0xA5 guard. For a length of 10 it holds
        // 26 bytes, and indices 10 to 25 must still read 0xA5 after getFile. The resize uses the
        // smaller of count and length so a count that is too large never returns guard bytes.
        size_t length = reader_->getFileLength(name);
        Bytes buffer(length + 16, 0xA5);
        size_t count = reader_->getFile(name, buffer.data(), location);
        for (size_t i = length; i < buffer.size(); ++i)
            EXPECT_EQ(buffer[i], 0xA5) << name << ": written past the announced length at " << i;
        EXPECT_LE(count, length);
        buffer.resize(std::min(count, length));
        return buffer;
    }

    // dir_ is declared first, so the temporary folder outlives the reader and paths that point
    // into it.
    TempDir dir_;
    std::unique_ptr<DirPaths> paths_;
    std::unique_ptr<BaseReader> reader_;
    std::vector<GameFile> files_;
};

TEST_P(ReaderContract, ReturnsEveryFileExactlyWithinTheAnnouncedLength)
{
    for (const GameFile& file : files_) {
        int location = -1;
        EXPECT_EQ(reader_->getFileLength(file.name), file.expected.size()) << file.name;
        EXPECT_EQ(readAll(file.name, &location), file.expected) << file.name;
        EXPECT_EQ(location, expectedLocation(file)) << file.name;
    }
}

TEST_P(ReaderContract, MatchesNamesWithoutCaseAndWithEitherSeparator)
{
    // The same member is looked up in four spellings that mix case and separators.
    const Bytes& expected = files_[2].expected;  // bgm\title.ogg
    for (const char* name : {"bgm\\title.ogg", "bgm/title.ogg", "BGM/TITLE.OGG", "Bgm\\Title.Ogg"})
        EXPECT_EQ(readAll(name), expected) << name;
    EXPECT_EQ(readAll("data/script.dat"), files_[1].expected);
}

TEST_P(ReaderContract, MissingFileHasNoLengthAndNoBytes)
{
    // A folder name must report no length, just like a missing file.
    EXPECT_EQ(reader_->getFileLength("missing.png"), 0u);
    EXPECT_EQ(reader_->getFileLength("bgm"), 0u) << "a folder is not a file";
    // The sentinel shows that getFile leaves the buffer untouched for a missing file.
    unsigned char byte = 0x5A;
    EXPECT_EQ(reader_->getFile("missing.png", &byte), 0u);
    EXPECT_EQ(byte, 0x5A);
}

TEST_P(ReaderContract, ListsItsMembersInTableOrder)
{
    const ReaderCase& c = GetParam();
    // The directory reader has no member table, so it reports zero files and an empty entry for
    // index 0.
    if (c.kind == Kind::Direct) {
        EXPECT_EQ(reader_->getArchiveName(), "direct");
        EXPECT_EQ(reader_->getNumFiles(), 0);
        EXPECT_EQ(reader_->getFileByIndex(0).name, "");
        return;
    }
    EXPECT_EQ(reader_->getArchiveName(), c.kind == Kind::Sar ? "sar" : "qpk");
    // ASSERT stops the loop from indexing entries the reader does not have.
    ASSERT_EQ(reader_->getNumFiles(), static_cast<int>(files_.size()));
    for (size_t i = 0; i < files_.size(); ++i) {
        EntryInfo entry = reader_->getFileByIndex(static_cast<unsigned>(i));
        EXPECT_EQ(entry.name, files_[i].name);
        bool spb = endsWith(files_[i].name, ".spb");
        // .spb members report the SPB compression type whatever compression the case chose for the
        // archive.
        int type = spb ? BaseReader::COMPRESSION_SPB : c.compression;
        EXPECT_EQ(entry.compression_type, type) << entry.name;
    }
}

TEST_P(ReaderContract, RepeatedReadsGiveTheSameBytes)
{
    // Decoders share buffers and the bit reader between calls.
    for (int round = 0; round < 2; ++round)
        for (auto it = files_.rbegin(); it != files_.rend(); ++it) EXPECT_EQ(readAll(it->name), it->expected);
}

// Thirteen cases cover the directory reader, SAR with and without a key, and every QPK header
// variant with plain, LZSS or NBZ members, three of them keyed.
INSTANTIATE_TEST_SUITE_P(
    Readers, ReaderContract,
    ::testing::Values(
        ReaderCase{"Directory", Kind::Direct, BaseReader::ARCHIVE_NONE, BaseReader::COMPRESSION_NONE, false},
        ReaderCase{"Sar", Kind::Sar, BaseReader::ARCHIVE_SAR, BaseReader::COMPRESSION_NONE, false},
        ReaderCase{"SarWithKey", Kind::Sar, BaseReader::ARCHIVE_SAR, BaseReader::COMPRESSION_NONE, true},
        ReaderCase{"QpkPlain", Kind::Qpk, BaseReader::ARCHIVE_QPK, BaseReader::COMPRESSION_NONE, false},
        ReaderCase{"QpkLzss", Kind::Qpk, BaseReader::ARCHIVE_QPK, BaseReader::COMPRESSION_LZSS, false},
        ReaderCase{"QpkNbz", Kind::Qpk, BaseReader::ARCHIVE_QPK, BaseReader::COMPRESSION_NBZ, false},
        ReaderCase{"Qp2Plain", Kind::Qpk, BaseReader::ARCHIVE_QP2, BaseReader::COMPRESSION_NONE, false},
        ReaderCase{"Qp2Lzss", Kind::Qpk, BaseReader::ARCHIVE_QP2, BaseReader::COMPRESSION_LZSS, false},
        ReaderCase{"Qp3Nbz", Kind::Qpk, BaseReader::ARCHIVE_QP3, BaseReader::COMPRESSION_NBZ, false},
        ReaderCase{"Qp3Lzss", Kind::Qpk, BaseReader::ARCHIVE_QP3, BaseReader::COMPRESSION_LZSS, false},
        ReaderCase{"QpkLzssWithKey", Kind::Qpk, BaseReader::ARCHIVE_QPK, BaseReader::COMPRESSION_LZSS, true},
        ReaderCase{"QpkNbzWithKey", Kind::Qpk, BaseReader::ARCHIVE_QPK, BaseReader::COMPRESSION_NBZ, true},
        ReaderCase{"Qp3PlainWithKey", Kind::Qpk, BaseReader::ARCHIVE_QP3, BaseReader::COMPRESSION_NONE, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
