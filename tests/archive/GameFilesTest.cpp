// The game-file service over a SAR archive and loose files: where bytes come
// from, which names are refused, files that are not regular or too large,
// and the file log.
#include "ArchiveTestSupport.h"

#include "archive/ArchiveCommands.h"
#include "archive/DirectReader.h"
#include "archive/GameFiles.h"
#include "support/SpecialFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Turns a byte vector into a string so expectations compare readable text.
std::string text(const std::vector<unsigned char>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Builds an archive member whose two byte fields carry the same text.
GameFile member(const std::string& name, const std::string& bytes) { return {name, toBytes(bytes), toBytes(bytes)}; }

// dir/secret.txt outside the game; dir/game/ with arc.sar and loose files.
class GameFilesTest : public ::testing::Test {
protected:
    // secret.txt sits one level above the search folder so the traversal test has a real target,
    // and both.txt exists both as a member and as a loose file.
    void SetUp() override
    {
        dir_.write("secret.txt", "outside the game");
        dir_.makeDir("game");
        writeArchive(dir_, "game/arc.sar", BaseReader::ARCHIVE_SAR,
                     {member("cg\\inside.bmp", "archived picture"), member("both.txt", "archived copy")},
                     BaseReader::COMPRESSION_NONE);
        dir_.write("game/Loose/Pic.PNG", "loose picture");
        dir_.write("game/both.txt", "loose copy");
        ::testing::internal::CaptureStderr();  // "Adding: ..."
        paths_ = std::make_unique<DirPaths>(game());
        // A return of 0 means the archive opened; reader_ then serves members and falls back to
        // the folders in paths_.
        EXPECT_EQ(openSarArchive(reader_, paths_.get(), nullptr, "arc.sar"), 0);
        ::testing::internal::GetCapturedStderr();
    }

    std::string game() const { return dir_.file("game/"); }
    // Each call builds a fresh GameFiles over the shared paths and reader; no log unless one is
    // passed.
    GameFiles files(FileLogRecorder* log = nullptr) const { return GameFiles(paths_.get(), reader_.get(), log); }

    TempDir dir_;
    std::unique_ptr<DirPaths> paths_;
    std::unique_ptr<BaseReader> reader_;
};

TEST_F(GameFilesTest, MembersAndLooseFilesInAnyLetterCase)
{
    struct Case {
        const char* name;
        const char* bytes;
        int location;
    };
    const Case cases[] = {
        {"cg\\inside.bmp", "archived picture", BaseReader::LOCATION_SAR},
        {"cg/inside.bmp", "archived picture", BaseReader::LOCATION_SAR},
        {"loose\\pic.png", "loose picture", BaseReader::LOCATION_DIRECTORY},
        {"LOOSE/PIC.png", "loose picture", BaseReader::LOCATION_DIRECTORY},
        {"both.txt", "loose copy", BaseReader::LOCATION_DIRECTORY},  // a loose file beats a member
    };
    // Backslash and slash separators, in any letter case, reach the same member or loose file.
    for (const Case& c : cases) {
        const GameFileRead read = files().read(c.name, GameFileKind::PICTURE);
        ASSERT_EQ(read.status, GameFileRead::OK) << c.name;
        EXPECT_EQ(text(read.bytes), c.bytes) << c.name;
        EXPECT_EQ(read.location, c.location) << c.name;
    }
    // Without a reader the game folder still serves loose files, and says
    // which file it read.
    const GameFileRead plain = GameFiles(paths_.get(), nullptr).read("loose\\pic.png", GameFileKind::PICTURE);
    ASSERT_EQ(plain.status, GameFileRead::OK);
    EXPECT_EQ(text(plain.bytes), "loose picture");
    // path carries the file's name as stored on disk, with its original letter case.
    EXPECT_EQ(plain.path, game() + "Loose/Pic.PNG");
    EXPECT_EQ(files().read("nothing.png", GameFileKind::PICTURE).status, GameFileRead::NOT_FOUND);
}

TEST_F(GameFilesTest, NamesThatLeaveTheGameFoldersAreNotLookedUp)
{
    // The directory reader alone serves a name that climbs out of its folder.
    DirectReader direct(paths_.get());
    // The bare directory reader does serve the escaping name, so the NOT_FOUND results below come
    // from the checks in GameFiles itself.
    ASSERT_GT(direct.getFileLength("..\\secret.txt"), 0u);

    // The list covers a parent step with backslash and with slash, a parent reached after a
    // subfolder, a bare "..", an absolute path, a leading separator and the empty name.
    const std::string names[] = {"..\\secret.txt", "../secret.txt", "cg\\..\\..\\secret.txt", "..",
                                 dir_.file("secret.txt"), "\\secret.txt", ""};
    for (const std::string& name : names) {
        EXPECT_EQ(files().read(name, GameFileKind::SOUND).status, GameFileRead::NOT_FOUND) << name;
        EXPECT_EQ(files().readInFolder(game(), name, GameFileKind::SOUND).status, GameFileRead::NOT_FOUND) << name;
        EXPECT_FALSE(staysInsideGameFolders(name)) << name;
    }
    // Dots inside a name are no parent folder.
    dir_.write("game/a..b/c...txt", "dots");
    // "a..b" and "c...txt" contain dots but no ".." component, so the lookup goes through.
    EXPECT_EQ(text(files().read("a..b\\c...txt", GameFileKind::CONFIG).bytes), "dots");
}

TEST_F(GameFilesTest, FifoFolderAndDeviceAreNotRegularFilesAndNeverWaitedOn)
{
    makeFifo(game() + "voice.ogg");
    dir_.makeDir("game/folder.png");
    ASSERT_EQ(::symlink("/dev/zero", (game() + "zero.wav").c_str()), 0);
    // Opening a FIFO for reading blocks until a writer appears, so the reads finishing without one
    // shows the file type is checked before any open that would wait.
    const std::vector<std::string> fifos{game() + "voice.ogg"};
    const bool finished = finishesWithoutAWriter(fifos, [&] {
        // The FIFO under another letter case, a folder with a picture extension, and a symlink to
        // a device all count as not regular.
        for (const char* name : {"voice.ogg", "VOICE.OGG", "folder.png", "zero.wav"}) {
            const GameFileRead read = files().read(name, GameFileKind::SOUND);
            EXPECT_EQ(read.status, GameFileRead::NOT_REGULAR) << name;
            EXPECT_STREQ(read.reason(), "not a regular file");
            EXPECT_TRUE(read.bytes.empty()) << name;
            EXPECT_EQ(files().readInFolder(game(), name, GameFileKind::SOUND).status, GameFileRead::NOT_REGULAR)
                << name;
        }
    });
    EXPECT_TRUE(finished) << "a read waited for a writer on the FIFO";
}

TEST_F(GameFilesTest, FilesOverTheCapOfTheirKindAreRefusedBeforeReading)
{
    const uint64_t picture_cap = gameFileCap(GameFileKind::PICTURE);
    // Sparse files reach the cap's size on disk without writing that many bytes.
    makeSparseFile(game() + "huge.png", picture_cap + 1);
    makeSparseFile(game() + "exact.cfg", gameFileCap(GameFileKind::CONFIG));
    makeSparseFile(game() + "over.cfg", gameFileCap(GameFileKind::CONFIG) + 1);

    // Through the reader and straight from the folder alike.
    for (const GameFileRead& huge : {files().read("huge.png", GameFileKind::PICTURE),
                                     files().readInFolder(game(), "huge.png", GameFileKind::PICTURE)}) {
        // size reports the file's length even though none of its bytes were read.
        EXPECT_EQ(huge.status, GameFileRead::TOO_LARGE);
        EXPECT_EQ(huge.size, picture_cap + 1);
        EXPECT_TRUE(huge.bytes.empty());
    }
    // A kind with a larger cap takes the same file.
    EXPECT_LT(picture_cap + 1, gameFileCap(GameFileKind::SOUND));
    EXPECT_EQ(files().read("over.cfg", GameFileKind::CONFIG).status, GameFileRead::TOO_LARGE);
    // A file exactly at the cap is accepted, so the limit is inclusive.
    const GameFileRead exact = files().read("exact.cfg", GameFileKind::CONFIG);
    EXPECT_EQ(exact.status, GameFileRead::OK);
    EXPECT_EQ(exact.bytes.size(), gameFileCap(GameFileKind::CONFIG));
}

// A reader whose members claim a length and deliver what they have.
class ClaimingReader : public DirectReader {
public:
    // claimed is what getFileLength reports for every name, delivered is copied into the buffer by
    // getFile whatever the buffer's size, and reads counts getFile calls.
    size_t claimed = 0;
    std::string delivered;
    int reads = 0;

    size_t getFileLength(const CBString&) override { return claimed; }
    size_t getFile(const CBString&, unsigned char* buffer, int* location) override
    {
        ++reads;
        std::copy(delivered.begin(), delivered.end(), buffer);
        if (location) *location = LOCATION_QPK;
        return delivered.size();
    }
};

TEST(GameFilesMembers, OversizedClaimsAreNeverReadAndShortReadsAreReported)
{
    ClaimingReader reader;
    GameFiles files(nullptr, &reader);
    // One shifted left by 40 is 1099511627776 bytes, over the movie cap, so no buffer of that size
    // must be made.
    reader.claimed = size_t(1) << 40;
    EXPECT_EQ(files.read("movie.mpg", GameFileKind::MOVIE).status, GameFileRead::TOO_LARGE);
    EXPECT_EQ(reader.reads, 0) << "no buffer is made for a claim over the cap";

    reader.claimed = 10;
    reader.delivered = "four";
    const GameFileRead short_read = files.read("cut.txt", GameFileKind::SUBTITLE);
    // Ten bytes claimed but four delivered gives UNREADABLE, keeping the four bytes, the claimed
    // size and the reader's location; path stays empty because no loose file was opened.
    EXPECT_EQ(short_read.status, GameFileRead::UNREADABLE);
    EXPECT_EQ(text(short_read.bytes), "four");
    EXPECT_EQ(short_read.size, 10u);
    EXPECT_EQ(short_read.location, BaseReader::LOCATION_QPK);
    EXPECT_TRUE(short_read.path.empty());
}

class RecordingLog : public FileLogRecorder {
public:
    // on drives isOn, and names collects each name passed to record in order.
    bool on = false;
    std::vector<std::string> names;
    bool isOn() const override { return on; }
    void record(const CBString& name) override { names.push_back(name); }
};

TEST_F(GameFilesTest, FileLogRecordsPicturesReadWhileItIsOn)
{
    RecordingLog log;
    makeSparseFile(game() + "huge.png", gameFileCap(GameFileKind::PICTURE) + 1);
    dir_.write("game/empty.png", "");
    // This read happens while the log is off and so is not recorded.
    files(&log).read("cg\\inside.bmp", GameFileKind::PICTURE);
    log.on = true;
    files(&log).read("cg\\inside.bmp", GameFileKind::PICTURE);
    files(&log).read("loose/pic.png", GameFileKind::PICTURE);
    // Not pictures, not there, not read, or nothing in it: not logged.
    files(&log).read("both.txt", GameFileKind::FONT);
    files(&log).read("missing.png", GameFileKind::PICTURE);
    files(&log).read("huge.png", GameFileKind::PICTURE);
    files(&log).read("empty.png", GameFileKind::PICTURE);
    files(&log).read("..\\secret.txt", GameFileKind::PICTURE);
    log.on = false;
    files(&log).read("loose/pic.png", GameFileKind::PICTURE);
    // Only the two pictures read while the log was on are recorded, each under the name as
    // requested rather than as stored on disk.
    EXPECT_EQ(log.names, (std::vector<std::string>{"cg\\inside.bmp", "loose/pic.png"}));
}

}  // namespace
