// Broken and hostile archives: clear messages, nothing read or written
// outside a buffer, no allocation driven by a forged size.
#include "ArchiveTestSupport.h"

#include "archive/QpkReader.h"
#include "archive/SarReader.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <random>

namespace {

std::string bigEndian(uint32_t value, int bytes)
{
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>(value >> (8 * i));
    return out;
}

// A QPK record: name, type, offset, stored and decoded length.
std::string qpkRecord(const std::string& name, int type, uint32_t offset, uint32_t stored, uint32_t decoded)
{
    return name + '\0' + static_cast<char>(type) + bigEndian(offset, 4) + bigEndian(stored, 4) + bigEndian(decoded, 4);
}

class CorruptArchive : public ::testing::Test {
protected:
    // Opens bytes as arc.qpk; the reader's messages are kept in messages_.
    QpkReader& open(const std::string& bytes)
    {
        dir_.write("arc.qpk", bytes);
        ::testing::internal::CaptureStderr();
        paths_ = std::make_unique<DirPaths>(dir_.path());
        reader_ = std::make_unique<QpkReader>(paths_.get());
        EXPECT_EQ(reader_->open("", BaseReader::ARCHIVE_QPK), 0) << "an archive that opens counts as opened";
        messages_ = ::testing::internal::GetCapturedStderr();
        return *reader_;
    }

    // Length, then read into exactly that much, with guards after it.
    size_t readChecked(const std::string& name)
    {
        ::testing::internal::CaptureStderr();
        size_t length = reader_->getFileLength(name);
        Bytes buffer(length + 32, 0xA5);
        size_t count = reader_->getFile(name, buffer.data());
        messages_ += ::testing::internal::GetCapturedStderr();
        EXPECT_LE(count, length) << name;
        for (size_t i = length; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0xA5) << name << " overran at " << i;
        return length;
    }

    TempDir dir_;
    std::unique_ptr<DirPaths> paths_;
    std::unique_ptr<QpkReader> reader_;
    std::string messages_;
};

TEST_F(CorruptArchive, HeaderCutShortGivesNoMembers)
{
    QpkReader& reader = open("\x00\x05\x00");
    EXPECT_EQ(reader.getNumFiles(), 0);
    EXPECT_NE(messages_.find("header is cut short"), std::string::npos) << messages_;
}

TEST_F(CorruptArchive, TableEndingEarlyKeepsCompleteRecords)
{
    std::string table = bigEndian(100, 2) + bigEndian(0, 4) + qpkRecord("a.txt", 0, 0, 0, 0) + "b.t";
    QpkReader& reader = open(table);
    EXPECT_EQ(reader.getNumFiles(), 1);
    EXPECT_NE(messages_.find("member table ends after 1 of 100 members"), std::string::npos) << messages_;
    EXPECT_EQ(readChecked("b.t"), 0u);
}

TEST_F(CorruptArchive, NameWithoutTerminatorDoesNotRunAway)
{
    QpkReader& reader = open(bigEndian(1, 2) + bigEndian(0, 4) + std::string(5000, 'n'));
    EXPECT_EQ(reader.getNumFiles(), 0);
}

TEST_F(CorruptArchive, MembersBeyondTheFileAreCutToWhatExists)
{
    std::string records = qpkRecord("past.txt", 0, 0x7fffffff, 10, 10) + qpkRecord("long.txt", 0, 0, 0xfffffff0, 4) +
                          qpkRecord("liar.txt", 0, 0, 4, 1000000);
    std::string header = bigEndian(3, 2);
    uint32_t base = static_cast<uint32_t>(6 + records.size());
    open(header + bigEndian(base, 4) + records + "DATA");
    EXPECT_EQ(readChecked("past.txt"), 0u) << "nothing of it is in the file";
    EXPECT_EQ(readChecked("long.txt"), 4u) << "only the bytes that exist";
    // A stored member's table length that disagrees with its stored size
    // must not make the caller's buffer smaller than what is read.
    EXPECT_EQ(readChecked("liar.txt"), 4u);
    EXPECT_NE(messages_.find("member long.txt runs past the end of the file"), std::string::npos) << messages_;
}

TEST_F(CorruptArchive, ForgedDecodedSizesAreRefused)
{
    std::string spb_data = std::string("\xff\xff\xff\xff", 4) + std::string(16, '\0');
    std::string nbz_data = bigEndian(0xF0000000u, 4) + "BZh9";
    std::string lzss_data = std::string(8, '\xff');
    std::string records = qpkRecord("huge.spb", 0, 0, 20, 0) + qpkRecord("huge.nbz", 4, 20, 8, 0) +
                          qpkRecord("huge.lzs", 2, 28, 8, 0xC0000000u);
    uint32_t base = static_cast<uint32_t>(6 + records.size());
    open(bigEndian(3, 2) + bigEndian(base, 4) + records + spb_data + nbz_data + lzss_data);
    EXPECT_EQ(readChecked("huge.spb"), 0u);
    EXPECT_EQ(readChecked("huge.nbz"), 0u);
    EXPECT_EQ(readChecked("huge.lzs"), 0u);
    EXPECT_NE(messages_.find("claims 3221225472 bytes from 8; ignored as corrupt"), std::string::npos) << messages_;
    EXPECT_NE(messages_.find("claims 4026531840 bytes from 8 stored bytes"), std::string::npos) << messages_;
}

TEST_F(CorruptArchive, RegistrationAfterTheTableCannotOverrunTheBuffer)
{
    // The member is stored plain, so its length is its stored size; a later
    // NBZ registration makes it decode as NBZ with a far larger header
    // length. What is written must still fit the announced length.
    Bytes big(5000, 'z');
    std::vector<GameFile> files = {{"v.ogg", big, big}};
    std::vector<ArchiveMember> members = {makeArchiveMember("v.ogg", big, BaseReader::COMPRESSION_NBZ)};
    members[0].compression_type = BaseReader::COMPRESSION_NONE;
    Bytes bytes;
    CBString error;
    ASSERT_TRUE(buildArchive(BaseReader::ARCHIVE_QPK, members, nullptr, bytes, error));
    open(std::string(bytes.begin(), bytes.end()));
    size_t before = readChecked("v.ogg");
    reader_->registerCompressionType("ogg", BaseReader::COMPRESSION_NBZ);
    EXPECT_EQ(readChecked("v.ogg"), before);
}

TEST_F(CorruptArchive, MutatedArchivesNeverCrash)
{
    // Valid archives of every variant and compression, with bytes flipped,
    // cut short and extended; every member is read the way the engine does.
    std::vector<GameFile> files = standardGameFiles();
    std::mt19937 random(11);
    for (int compression : {BaseReader::COMPRESSION_NONE, BaseReader::COMPRESSION_LZSS, BaseReader::COMPRESSION_NBZ}) {
        TempDir source;
        writeArchive(source, "arc.qpk", BaseReader::ARCHIVE_QPK, files, compression);
        std::string original = source.read("arc.qpk");
        for (int round = 0; round < 60; ++round) {
            std::string bytes = original;
            int flips = 1 + static_cast<int>(random() % 8);
            for (int i = 0; i < flips; ++i) bytes[random() % bytes.size()] = static_cast<char>(random());
            if (round % 5 == 0) bytes.resize(random() % bytes.size());
            open(bytes);
            for (const GameFile& file : files) readChecked(file.name);
            for (int i = 0; i < reader_->getNumFiles(); ++i) readChecked(reader_->getFileByIndex(i).name);
        }
    }
}

}  // namespace
