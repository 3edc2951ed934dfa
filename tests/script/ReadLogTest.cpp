#include "ScriptFixture.h"

#include "common/ProgramExit.h"

#include <filesystem>

namespace {

class ReadLogs : public ScriptFixture {
protected:
    void SetUp() override
    {
        dir.makeDir("save");
        script.save_dir = dir.path() + "save/";
    }
};

TEST_F(ReadLogs, NamesAreNormalisedForLookup)
{
    LogInfo log("Quelnaflog.dat");
    log.add("bg/x.bmp", script);
    log.add("*Start", script);
    log.add("START", script);
    EXPECT_TRUE(log.find("BG\\X.BMP", script));
    EXPECT_TRUE(log.find("start", script));
    EXPECT_EQ(log.entries(), (std::vector<CBString>{"BG\\X.BMP", "START"}));
}

TEST_F(ReadLogs, FileLayoutIsCountThenMaskedQuotedNames)
{
    std::string bytes = LogInfo::serialize({"START", "A"});
    ASSERT_EQ(bytes.size(), 2u + 7u + 3u);
    EXPECT_EQ(bytes.substr(0, 3), "2\n\"");
    EXPECT_EQ(bytes[8], '"');
    EXPECT_EQ(bytes[9], '"');
    EXPECT_EQ(bytes[11], '"');
    EXPECT_NE(bytes.substr(3, 5), "START");  // masked
    EXPECT_EQ(bytes[3] ^ bytes[10], 'S' ^ 'A');  // one mask for every byte
    std::vector<CBString> names;
    ASSERT_TRUE(LogInfo::parse(bytes, names));
    EXPECT_EQ(names, (std::vector<CBString>{"START", "A"}));
}

TEST_F(ReadLogs, WrittenLogLoadsAgainInOrder)
{
    LogInfo written("Quelnallog.dat");
    written.add("zeta", script);
    written.add("alpha", script);
    written.write(script);
    LogInfo loaded("Quelnallog.dat");
    loaded.read(script);
    EXPECT_EQ(loaded.entries(), (std::vector<CBString>{"ZETA", "ALPHA"}));
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() + "save"))
        EXPECT_EQ(entry.path().filename(), "Quelnallog.dat");  // no temporary left behind
}

TEST_F(ReadLogs, DamagedLogIsReportedAndIgnored)
{
    const std::string good = LogInfo::serialize({"ONE", "TWO"});
    for (const std::string& damaged : {good.substr(0, good.size() - 1), std::string("3") + good.substr(1),
                                       std::string("x\n"), std::string("2"), good + "junk"}) {
        dir.write("save/Quelnaflog.dat", damaged);
        LogInfo log("Quelnaflog.dat");
        log.add("stale", script);
        ::testing::internal::CaptureStderr();
        log.read(script);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Warning: Quelnaflog.dat is damaged and was ignored\n");
        EXPECT_TRUE(log.entries().empty());
    }
}

TEST_F(ReadLogs, MissingLogIsEmptyWithoutMessage)
{
    LogInfo log("Quelnaflog.dat");
    ::testing::internal::CaptureStderr();
    log.read(script);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(ReadLogs, UnwritableLogStopsTheProgram)
{
    script.save_dir = dir.path() + "missing/folder/";
    LogInfo log("Quelnallog.dat");
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(log.write(script), ProgramExit);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "can't write Quelnallog.dat\n");
}

TEST_F(ReadLogs, LabelLookupsAreLogged)
{
    loadText("*a\n*b\n");
    script.save_dir = dir.path() + "save/";
    script.lookupLabel("*B");
    EXPECT_TRUE(script.label_log.find("b", script));
    script.lookupLabelNext("a");
    EXPECT_TRUE(script.label_log.find("A", script));
    script.lookupLabelNext("b");  // no next label: not logged again
    EXPECT_EQ(script.label_log.entries().size(), 2u);
}

// A label already logged is not entered again while the log only grows;
// once the log is emptied (a new game, or the file read back), the next
// jump there logs it again, whether the label was named or read as a
// literal argument.
TEST_F(ReadLogs, AJumpLogsItsLabelAgainAfterTheLogWasEmptied)
{
    loadText("x *b\n*a\n*b\n");
    script.lookupLabel("a");
    script.lookupLabel("a");
    EXPECT_EQ(script.label_log.entries(), (std::vector<CBString>{"A"}));
    script.label_log.clear();
    script.lookupLabel("a");
    EXPECT_EQ(script.label_log.entries(), (std::vector<CBString>{"A"}));

    for (int pass = 0; pass < 2; ++pass) {
        script.label_log.clear();
        script.setCurrent(script.scriptStart() + 2);
        EXPECT_EQ(script.readLabelArgument().name, "b");
        EXPECT_EQ(script.label_log.entries(), (std::vector<CBString>{"B"})) << "pass " << pass;
    }
}

TEST_F(ReadLogs, ReadStateMarksBitsAndSavesLengthOverEight)
{
    loadText("0123456789abcdef");  // 16 bytes and the final LF: 17
    script.save_dir = dir.path() + "save/";
    ASSERT_EQ(script.script_length, 17);
    script.markAsKidoku(script.scriptStart() + 3);  // not marking yet
    script.loadKidokuData();
    script.markAsKidoku(script.scriptStart() + 3);
    EXPECT_FALSE(script.isKidoku());
    script.markAsKidoku(script.scriptStart() + 3);
    EXPECT_TRUE(script.isKidoku());
    script.markAsKidoku(script.scriptStart() + 9);
    script.markAsKidoku(script.scriptStart() + 16);
    script.saveKidokuData();
    std::string saved = dir.read("save/kidoku.dat");
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(saved[0]), 0x08);
    EXPECT_EQ(static_cast<unsigned char>(saved[1]), 0x02);

    ScriptHandler next_run;
    next_run.save_dir = script.save_dir;
    paths.clear();
    ::testing::internal::CaptureStderr();
    paths.add(dir.path());
    ASSERT_EQ(next_run.readScript(&paths, ""), 0);
    ::testing::internal::GetCapturedStderr();
    next_run.loadKidokuData();
    next_run.markAsKidoku(next_run.scriptStart() + 9);
    EXPECT_TRUE(next_run.isKidoku());
    next_run.markAsKidoku(next_run.scriptStart() + 16);  // its bit was not kept
    EXPECT_FALSE(next_run.isKidoku());
}

// After a patch of the script the file's length no longer matches: the
// bits of the bytes both versions share are kept, the rest start unread,
// and the file written at exit has this script's length.
TEST_F(ReadLogs, ReadStateOfAnotherScriptLengthKeepsTheBitsThatFit)
{
    loadText("0123456789abcdef0123456789abcde");  // 32 bytes with the LF: 4 saved bytes
    script.save_dir = dir.path() + "save/";
    ASSERT_EQ(script.script_length, 32);
    struct {
        std::string file;
        std::string saved_after;  // the marked byte 31 adds bit 0x80 of byte 3
    } cases[] = {
        {std::string("\x01\x02\x04\x08\x10\x20", 6), std::string("\x01\x02\x04\x88", 4)},  // longer
        {std::string("\x01\x02", 2), std::string("\x01\x02\x00\x80", 4)},                    // shorter
        {std::string(), std::string("\x00\x00\x00\x80", 4)},                                   // empty
    };
    for (const auto& c : cases) {
        dir.write("save/kidoku.dat", c.file);
        ::testing::internal::CaptureStderr();
        script.loadKidokuData();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        script.markAsKidoku(script.scriptStart());  // bit 0 of byte 0
        EXPECT_EQ(script.isKidoku(), c.file.size() >= 1);
        script.markAsKidoku(script.scriptStart() + 17);  // bit 1 of byte 2, never set
        EXPECT_FALSE(script.isKidoku());
        script.markAsKidoku(script.scriptStart() + 31);
        script.saveKidokuData();
        std::string expected = c.saved_after;
        expected[2] = char(expected[2] | 0x02);
        expected[0] = char(expected[0] | 0x01);
        EXPECT_EQ(dir.read("save/kidoku.dat"), expected) << c.file.size() << " bytes";
    }
}

}  // namespace
