/*
 * Short scripts run through a windowless ScriptRunner, and each test checks which reader the
 * engine's script_h.cBR ends up as after the archive commands of the define section. With no
 * command it is the directory reader, `arc` gives SAR, and `qpkdir` with `qp2` gives QPK.
 * archiveBytes builds a one-member uncompressed archive that the test writes into the runner's
 * game folder, and readThroughEngine reads a member back through whichever reader the engine
 * holds. `spi` is checked to be refused outside the define section.
 */
#include "ScriptRunner.h"

#include "archive/ArchiveWriter.h"
#include "archive/BaseReader.h"

namespace {

// The check is EXPECT, not ASSERT, so a failed build still returns and the test goes on with empty
// archive bytes. The builder's error text is printed with the failure.
std::string archiveBytes(int type, const std::string& name, const std::string& contents)
{
    std::vector<unsigned char> data(contents.begin(), contents.end());
    std::vector<ArchiveMember> members{makeArchiveMember(name, data, BaseReader::COMPRESSION_NONE)};
    std::vector<unsigned char> out;
    CBString error;
    EXPECT_TRUE(buildArchive(type, members, nullptr, out, error)) << error;
    return std::string(out.begin(), out.end());
}

// getFile is skipped when the length is 0, so a missing member comes back as an empty string
// without reading into a zero-sized buffer.
std::string readThroughEngine(TavrelLabel& engine, const std::string& name)
{
    BaseReader& reader = *engine.script_h.cBR;
    size_t length = reader.getFileLength(name);
    std::string bytes(length, '\0');
    if (length) reader.getFile(name, reinterpret_cast<unsigned char*>(bytes.data()));
    return bytes;
}

TEST(ArchiveCommands, StartWithLooseFilesThroughTheDirectoryReader)
{
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    runner.dir().write("game/cg/bg.txt", "loose");
    ScriptRun result = runner.run("*define\ngame\n*start\nend\n");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.engine->script_h.cBR->getArchiveName(), "direct");
    // The file sits on disk as cg/bg.txt, so this upper-case, backslash spelling only matches if
    // the directory reader ignores case and maps the separator.
    EXPECT_EQ(readThroughEngine(*result.engine, "CG\\BG.TXT"), "loose");
}

TEST(ArchiveCommands, ArcOpensSarArchivesOneAfterAnother)
{
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    runner.dir().write("game/one.sar", archiveBytes(BaseReader::ARCHIVE_SAR, "a.txt", "first"));
    runner.dir().write("game/two.sar", archiveBytes(BaseReader::ARCHIVE_SAR, "b.txt", "second"));
    // The second `arc` argument carries a "|ignored" suffix, which must be dropped before the file
    // name is used. Both archives' members must then be readable from one SAR reader.
    ScriptRun result = runner.run("*define\narc \"one.sar\"\narc \"two.sar|ignored\"\ngame\n*start\nend\n");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.engine->script_h.cBR->getArchiveName(), "sar");
    EXPECT_EQ(readThroughEngine(*result.engine, "a.txt"), "first");
    EXPECT_EQ(readThroughEngine(*result.engine, "b.txt"), "second");
}

TEST(ArchiveCommands, MissingSarIsReportedAndIgnored)
{
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    ScriptRun result = runner.run("*define\narc \"none.sar\"\ngame\n*start\nend\n");
    // A missing archive does not fail the script; the message may go to either stream, so both are
    // searched.
    EXPECT_EQ(result.status, 0);
    EXPECT_NE((result.out + result.err).find(" *** failed to open archive none.sar, ignored.  ***"),
              std::string::npos);
}

TEST(ArchiveCommands, QpkDirectoryPrefixAndKinds)
{
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    runner.dir().write("game/data/arc.qpk", archiveBytes(BaseReader::ARCHIVE_QP2, "m.txt", "member"));
    ScriptRun result = runner.run("*define\nqpkdir \"data\"\nqp2\ngame\n*start\nend\n");
    ASSERT_EQ(result.status, 0) << result.err;
    // The engine stores the `qpkdir` argument with a backslash appended, and `qp2` picks the
    // header variant the archive was built with.
    EXPECT_EQ(result.engine->interp.qpk_dir, "data\\");
    EXPECT_EQ(result.engine->script_h.cBR->getArchiveName(), "qpk");
    EXPECT_EQ(readThroughEngine(*result.engine, "m.txt"), "member");
}

TEST(ArchiveCommands, SoundPressPluginOnlyInDefineSection)
{
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    // `spi` comes after `game` here, so the run stops with status -1 and the refusal names
    // soundpressplgin.
    ScriptRun result = runner.run("*define\ngame\n*start\nspi \"nbzplgin.dll|dat\"\nend\n");
    EXPECT_EQ(result.status, -1);
    EXPECT_NE(result.err.find("soundpressplgin: not in the define section"), std::string::npos);
}

}  // namespace
