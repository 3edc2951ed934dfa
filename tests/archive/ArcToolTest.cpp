// The tavrel-arc tool as authors use it: create, list and extract, checked
// against the readers, and its refusal to write outside the target folder.
#include "ArchiveTestSupport.h"

#include "archive/MemberPath.h"
#include "archive/QpkReader.h"
#include "archive/SarReader.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>

namespace {

// Holds the tool's exit code, or -1 when it did not exit normally (for example, when a signal
// ended it). It also holds the complete text the tool wrote to stdout and stderr.
struct RunResult {
    int status;
    std::string out;
    std::string err;
};

// Runs the tool with the working directory set to cwd.
RunResult runTool(const TempDir& scratch, const std::string& cwd, const std::string& arguments)
{
    // Builds one shell line: change into cwd, run the built tool, and send stdout and stderr to
    // two files in scratch. The arguments are spliced in unquoted, so the shell splits them into
    // words, and a caller that needs a name with spaces or odd bytes quotes it itself.
    std::string command = "cd '" + cwd + "' && '" TAVREL_BINARY_DIR "/tools/arc/tavrel-arc' " + arguments + " >'" +
                          scratch.file("stdout") + "' 2>'" + scratch.file("stderr") + "'";
    int raw = std::system(command.c_str());
    // WIFEXITED and WEXITSTATUS unpack the wait status that std::system returns. Both output files
    // are read back at once, so the next call may overwrite them without losing this result.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, scratch.read("stdout"), scratch.read("stderr")};
}

// format and compression are the words given on the tool's command line. archive_type and
// compression_type are the matching reader constants, used to choose the reader and the expected
// type column of the listing.
struct ToolCase {
    const char* format;
    const char* compression;
    int archive_type;
    int compression_type;
};

class ArcToolRoundTrip : public ::testing::TestWithParam<ToolCase> {};

TEST_P(ArcToolRoundTrip, CreateListExtractAndReadBack)
{
    const ToolCase& c = GetParam();
    TempDir work, scratch;
    // Lays the fixture files out under work/game with slashes for folders, so "Data\\Script.dat"
    // becomes game/Data/Script.dat. The stored bytes are written, so pic.spb on disk holds SPB
    // data, not the BMP.
    std::vector<GameFile> files = standardGameFiles();
    for (const GameFile& file : files) {
        std::string path = file.name;
        std::replace(path.begin(), path.end(), '\\', '/');
        work.write("game/" + path, std::string(file.stored.begin(), file.stored.end()));
    }
    // Only SAR gets its own extension; QPK, QP2 and QP3 archives are all written as out.qpk.
    std::string archive = std::string("out.") + (c.archive_type == BaseReader::ARCHIVE_SAR ? "sar" : "qpk");
    // Runs inside game/ and writes the archive one level up into work/. Two plain files and two
    // folders (Data, bgm) are named, so the tool has to walk folders, and member names come out
    // relative to game/.
    RunResult created = runTool(scratch, work.file("game"),
                                std::string("create --format ") + c.format + " --compress " + c.compression + " ../" +
                                    archive + " a.txt Data bgm pic.spb");
    ASSERT_EQ(created.status, 0) << created.err;

    // Listing and extracting run from work/, where the archive was written.
    RunResult listed =
        runTool(scratch, work.path(), std::string("list --format ") + c.format + " " + archive);
    ASSERT_EQ(listed.status, 0) << listed.err;
    // The type column expected for a.txt, which is stored with whatever compression the case asks
    // for.
    const char* type_name = c.compression_type == BaseReader::COMPRESSION_LZSS  ? "lzss"
                            : c.compression_type == BaseReader::COMPRESSION_NBZ ? "nbz"
                                                                                : "none";
    // find(...) == 0 requires a.txt to be the very first line, in the order the files were given
    // to create, with the case's type in its second column.
    std::string expected_lines = formatString("a.txt\t%s\t", type_name);
    EXPECT_EQ(listed.out.find(expected_lines), 0u) << listed.out;
    // pic.spb is listed with type spb in every case, then its stored size and its decoded size.
    // files[3] is the picture in standardGameFiles, whose expected bytes are the BMP.
    EXPECT_NE(listed.out.find(formatString("pic.spb\tspb\t%zu\t%zu\n", files[3].stored.size(),
                                           files[3].expected.size())),
              std::string::npos)
        << listed.out;
    // Names are listed with a backslash, although on disk they came from a slash-separated folder.
    EXPECT_NE(listed.out.find("Data\\Script.dat\t"), std::string::npos) << listed.out;

    // Extraction turns each backslash back into a folder under x/.
    RunResult extracted =
        runTool(scratch, work.path(), std::string("extract --format ") + c.format + " " + archive + " x");
    ASSERT_EQ(extracted.status, 0) << extracted.err;
    for (const GameFile& file : files) {
        std::string path = file.name;
        std::replace(path.begin(), path.end(), '\\', '/');
        // The SPB member must come out in its decoded BMP form (expected), not as the stored SPB
        // bytes.
        EXPECT_EQ(toBytes(work.read("x/" + path)), file.expected) << path;
    }

    // The engine's readers read what the tool wrote.
    ::testing::internal::CaptureStderr();
    // DirPaths is rooted at work/ so that the readers find the archive there. Stderr is captured
    // around open only to keep reader messages out of the test output.
    DirPaths paths(work.path());
    std::unique_ptr<BaseReader> reader;
    if (c.archive_type == BaseReader::ARCHIVE_SAR) {
        reader = std::make_unique<SarReader>(&paths);
        ASSERT_EQ(reader->open(archive, BaseReader::ARCHIVE_SAR), 0);
    } else {
        // The QPK-family reader is given an empty name and finds arc.qpk in the folder, as the
        // corrupt-archive fixture also relies on. archive_type tells it whether the file is QPK,
        // QP2 or QP3.
        std::filesystem::rename(work.file(archive), work.file("arc.qpk"));
        reader = std::make_unique<QpkReader>(&paths);
        ASSERT_EQ(reader->open("", c.archive_type), 0);
    }
    ::testing::internal::GetCapturedStderr();
    for (const GameFile& file : files) {
        // Sizes the buffer from getFileLength, then shrinks it to the count getFile reports, so a
        // short read shows up as a mismatch in the comparison.
        Bytes buffer(reader->getFileLength(file.name));
        buffer.resize(reader->getFile(file.name, buffer.data()));
        EXPECT_EQ(buffer, file.expected) << file.name;
    }
}

// Eight cases, each named like qpk_lzss by the lambda. SAR is tested only uncompressed, since the
// tool refuses a compressed SAR. QPK is tested with all three compressions, QP2 with LZSS and NBZ,
// and QP3 with none and LZSS.
INSTANTIATE_TEST_SUITE_P(
    Formats, ArcToolRoundTrip,
    ::testing::Values(ToolCase{"sar", "none", BaseReader::ARCHIVE_SAR, BaseReader::COMPRESSION_NONE},
                      ToolCase{"qpk", "none", BaseReader::ARCHIVE_QPK, BaseReader::COMPRESSION_NONE},
                      ToolCase{"qpk", "lzss", BaseReader::ARCHIVE_QPK, BaseReader::COMPRESSION_LZSS},
                      ToolCase{"qpk", "nbz", BaseReader::ARCHIVE_QPK, BaseReader::COMPRESSION_NBZ},
                      ToolCase{"qp2", "lzss", BaseReader::ARCHIVE_QP2, BaseReader::COMPRESSION_LZSS},
                      ToolCase{"qp2", "nbz", BaseReader::ARCHIVE_QP2, BaseReader::COMPRESSION_NBZ},
                      ToolCase{"qp3", "none", BaseReader::ARCHIVE_QP3, BaseReader::COMPRESSION_NONE},
                      ToolCase{"qp3", "lzss", BaseReader::ARCHIVE_QP3, BaseReader::COMPRESSION_LZSS}),
    [](const auto& info) { return std::string(info.param.format) + "_" + info.param.compression; });

// The archive is built with the library writer, so hostile names reach a file at all.
TEST(ArcTool, ExtractRefusesNamesThatLeaveTheFolder)
{
    TempDir work, scratch;
    std::vector<ArchiveMember> members;
    // Each bad name tries a different way out of the folder: a parent step, a leading backslash, a
    // climb after a folder, a drive prefix, and an empty part. Only good\fine.txt is acceptable.
    for (const char* name : {"..\\evil.txt", "\\abs.txt", "ok\\..\\..\\up.txt", "C:evil.txt", "a\\\\b.txt",
                             "good\\fine.txt"})
        members.push_back(makeArchiveMember(name, toBytes("payload"), BaseReader::COMPRESSION_NONE));
    Bytes bytes;
    CBString error;
    ASSERT_TRUE(buildArchive(BaseReader::ARCHIVE_SAR, members, nullptr, bytes, error));
    work.write("inner/bad.sar", std::string(bytes.begin(), bytes.end()));

    // Extraction runs in inner/ into out/, so a member climbing one or two levels would land in
    // inner/ or in work/, which the checks below look at.
    RunResult result = runTool(scratch, work.file("inner"), "extract bad.sar out");
    // Exit status 1 reports the refusals, yet the good member is still written: each bad member is
    // refused on its own and does not stop the others.
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("refusing member \"..\\evil.txt\""), std::string::npos) << result.err;
    EXPECT_EQ(work.read("inner/out/good/fine.txt"), "payload");
    for (const char* escaped : {"inner/evil.txt", "evil.txt", "up.txt", "inner/up.txt", "abs.txt"})
        EXPECT_FALSE(std::filesystem::exists(work.file(escaped))) << escaped;
    // A leading backslash must not be taken as the root of the real filesystem.
    EXPECT_FALSE(std::filesystem::exists("/abs.txt"));
}

TEST(ArcTool, ErrorsExitNonZeroWithAMessage)
{
    TempDir work, scratch;
    work.write("a.txt", "a");
    // Status 2 marks a malformed command line: no command, or an unknown command, format or
    // compression. Status 1 marks a failure while doing the work: a bad combination, an unreadable
    // or outside input, a missing or unrecognised archive, or a key file that is not 256 bytes.
    // Each message is matched only as a substring of stderr.
    struct {
        const char* arguments;
        int status;
        const char* message;
    } cases[] = {
        {"", 2, "usage: tavrel-arc list"},
        {"frobnicate x", 2, "unknown command frobnicate"},
        {"create --format zip z a.txt", 2, "unknown format zip"},
        {"create --format qpk --compress lz4 z a.txt", 2, "unknown compression lz4"},
        {"create --format sar --compress nbz z.sar a.txt", 1, "SAR archives store members uncompressed"},
        {"create --format qpk z.qpk missing.txt", 1, "cannot read missing.txt"},
        {"create --format qpk z.qpk ../a.txt", 1, "relative paths inside the current folder"},
        {"list nothere.sar", 1, "cannot open archive nothere.sar"},
        {"list a.txt", 1, "cannot tell the format of a.txt"},
        {"list --key a.txt --format sar a.txt", 1, "holds 1 bytes, not 256"},
    };
    // All cases share one work folder holding only a.txt, and no case is expected to leave an
    // archive that a later case depends on.
    for (const auto& c : cases) {
        RunResult result = runTool(scratch, work.path(), c.arguments);
        EXPECT_EQ(result.status, c.status) << c.arguments;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.arguments << ": " << result.err;
    }
}

// The archive is written through the test permutation. Listing it without --key must not show the
// member name, while extracting with the same key file gives the text back.
TEST(ArcTool, KeyedArchiveRoundTrips)
{
    TempDir work, scratch;
    // Exactly 256 bytes, the size the tool requires of a key file.
    work.write("key.bin", std::string(reinterpret_cast<const char*>(testKeyTable()), 256));
    work.write("t.txt", "scrambled text");
    ASSERT_EQ(runTool(scratch, work.path(), "create --format qpk --compress lzss --key key.bin arc.___ t.txt").status,
              0);
    // No --key here, so the member table is read unscrambled and t.txt must not appear in it.
    RunResult plain = runTool(scratch, work.path(), "list arc.___");
    EXPECT_EQ(plain.out.find("t.txt"), std::string::npos) << "without the key the table is noise";
    ASSERT_EQ(runTool(scratch, work.path(), "extract --key key.bin arc.___ out").status, 0);
    EXPECT_EQ(work.read("out/t.txt"), "scrambled text");
}

// A SAR archive of the named members (each holding its own name) in
// work/name.
void writeSar(const TempDir& work, const std::string& name, const std::vector<std::string>& members)
{
    // Each member's contents are its own name, so a test can tell from a file's bytes which member
    // produced it.
    std::vector<ArchiveMember> list;
    for (const std::string& member : members)
        list.push_back(makeArchiveMember(member, toBytes(member), BaseReader::COMPRESSION_NONE));
    Bytes bytes;
    CBString error;
    // ASSERT_TRUE in a void helper returns from the helper only. The calling test goes on and then
    // fails on its later reads.
    ASSERT_TRUE(buildArchive(BaseReader::ARCHIVE_SAR, list, nullptr, bytes, error)) << error;
    work.write(name, std::string(bytes.begin(), bytes.end()));
}

// What is already in the extraction folder when a member arrives there.
struct PlantedCase {
    // name becomes the test's suffix. message is the text expected on stderr for the refused
    // member.
    const char* name;
    const char* member;      // member name in the archive
    const char* planted;     // what sits in out/ before: "link:", "dirlink:", "file:"
    const char* planted_at;  // path under out/
    const char* message;
};

class ArcToolPlanted : public ::testing::TestWithParam<PlantedCase> {};

TEST_P(ArcToolPlanted, ExtractNeverWritesThroughLinksOrOverFiles)
{
    const PlantedCase& c = GetParam();
    TempDir work, scratch;
    // The archive holds the case's member plus fine.txt, which nothing blocks, to show that one
    // refusal does not stop extraction.
    writeSar(work, "a.sar", {c.member, "fine.txt"});
    work.write("outside/victim.txt", "untouched");
    work.makeDir("out");
    // Plants one of four things at out/planted_at: a link to the existing victim, a link to a file
    // not yet existing outside, a folder link to outside/, or a plain file. Each would let a
    // careless writer put bytes outside out/ or replace something already there.
    const std::string at = work.file(std::string("out/") + c.planted_at);
    const std::string kind = c.planted;
    if (kind == "link") std::filesystem::create_symlink(work.file("outside/victim.txt"), at);
    if (kind == "dangling") std::filesystem::create_symlink(work.file("outside/new.txt"), at);
    if (kind == "dirlink") std::filesystem::create_directory_symlink(work.file("outside"), at);
    if (kind == "file") work.write(std::string("out/") + c.planted_at, "untouched");

    RunResult result = runTool(scratch, work.path(), "extract a.sar out");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    // Whatever the kind, nothing outside out/ changes. The victim keeps its text, and neither
    // new.txt (through the dangling link) nor a.txt (through sub/ as a folder link) appears.
    EXPECT_EQ(work.read("outside/victim.txt"), "untouched");
    EXPECT_FALSE(std::filesystem::exists(work.file("outside/new.txt")));
    EXPECT_FALSE(std::filesystem::exists(work.file("outside/a.txt")));
    // A plain file already in the way is neither overwritten nor truncated.
    if (kind == "file") {
        EXPECT_EQ(work.read(std::string("out/") + c.planted_at), "untouched");
    }
    // fine.txt's contents are its own name, as writeSar stores them.
    EXPECT_EQ(work.read("out/fine.txt"), "fine.txt") << "the other members are still written";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArcToolPlanted,
    ::testing::Values(PlantedCase{"LinkToAFile", "victim.txt", "link", "victim.txt", "out/victim.txt is a symbolic link"},
                      PlantedCase{"DanglingLink", "new.txt", "dangling", "new.txt", "out/new.txt is a symbolic link"},
                      PlantedCase{"LinkedFolder", "sub\\a.txt", "dirlink", "sub", "out/sub is a symbolic link"},
                      PlantedCase{"ExistingFile", "old.txt", "file", "old.txt", "out/old.txt already exists"}),
    [](const auto& info) { return std::string(info.param.name); });

// Member names are code-page-932 bytes and must be written to disk as UTF-8. The expected UTF-8
// forms are spelled out byte by byte.
TEST(ArcTool, ExtractWritesCp932NamesAsUtf8)
{
    TempDir work, scratch;
    // "ソ.txt" ends its first character in 0x5C; "日本\語.txt" is a folder
    // and a file; 0x80 is no code-page-932 text at all.
    writeSar(work, "j.sar", {"\x83\x5c.txt", "\x93\xfa\x96\x7b\\\x8c\xea.txt", "\x80.txt"});
    RunResult result = runTool(scratch, work.path(), "extract j.sar out");
    // The member that is not code-page-932 text is refused by itself, so the status is 1 while the
    // other two are written.
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("refusing member \"\x80.txt\": byte 0x80 at offset 0 is not code-page-932 text"),
              std::string::npos)
        << result.err;
    // The first name is one file, because its 0x5C byte is the trail of a two-byte character, not
    // a separator. The second name makes a folder, because its backslash stands on its own.
    EXPECT_EQ(work.read("out/\xe3\x82\xbd.txt"), "\x83\x5c.txt");
    EXPECT_EQ(work.read("out/\xe6\x97\xa5\xe6\x9c\xac/\xe8\xaa\x9e.txt"), "\x93\xfa\x96\x7b\\\x8c\xea.txt");
    // A wrong split would have made a folder named by the lone lead byte.
    EXPECT_FALSE(std::filesystem::exists(work.file("out/\x83"))) << "split at the trail byte";

    // Listing shows the UTF-8 form too, with type none for this plain SAR.
    RunResult listed = runTool(scratch, work.path(), "list j.sar");
    EXPECT_NE(listed.out.find("\xe3\x82\xbd.txt\tnone\t"), std::string::npos) << listed.out;
}

// The reverse of extraction: UTF-8 names on disk go into the archive as code-page-932 text, with a
// backslash between folder and file.
TEST(ArcTool, CreateStoresNamesAsTheReadersDecodeThem)
{
    TempDir work, scratch;
    work.write("game/\xe3\x82\xbd.txt", "so");
    work.write("game/\xe6\x97\xa5\xe6\x9c\xac/\xe8\xaa\x9e.txt", "go");
    // "." is the only name given, so the tool adds the whole current folder, walking into
    // subfolders.
    ASSERT_EQ(runTool(scratch, work.file("game"), "create --format sar ../j.sar .").status, 0);

    ::testing::internal::CaptureStderr();
    DirPaths paths(work.path());
    SarReader reader(&paths);
    ASSERT_EQ(reader.open("j.sar", BaseReader::ARCHIVE_SAR), 0);
    ::testing::internal::GetCapturedStderr();
    // The reader is asked for the code-page-932 names, the form the tool must have stored. A name
    // stored any other way would give a length of 0 and an empty buffer.
    for (const auto& [name, contents] : {std::pair<std::string, std::string>{"\x83\x5c.txt", "so"},
                                         {"\x93\xfa\x96\x7b\\\x8c\xea.txt", "go"}}) {
        Bytes buffer(reader.getFileLength(name));
        buffer.resize(reader.getFile(name, buffer.data()));
        EXPECT_EQ(buffer, toBytes(contents)) << name;
    }
}

// Two names the archive format cannot hold: one with no code-page-932 form, and one longer than
// 1024 bytes. A long name that fits must still be accepted.
TEST(ArcTool, CreateRefusesNamesTheReadersCannotHold)
{
    TempDir work, scratch;
    work.write("\xc3\xa9t\xc3\xa9.txt", "e");  // "été": no code-page-932 form
    std::string deep;
    // Five folders of 210 letters, each followed by a slash: 5 × 211 = 1055 bytes. With x.txt
    // added, that is the 1060 named in the message.
    for (int i = 0; i < 5; ++i) deep += std::string(210, char('a' + i)) + "/";
    work.write(deep + "x.txt", "deep");  // 1060 bytes of name
    // 200 + 1 + 200 + 4 = 405 bytes, well within the limit. The folder is passed by name below, so
    // the tool walks into it.
    work.write(std::string(200, 'b') + "/" + std::string(200, 'c') + ".txt", "fits");
    struct {
        std::string file;
        const char* message;
    } cases[] = {
        {"\xc3\xa9t\xc3\xa9.txt", "the name cannot be stored as code-page-932 text: \"\xc3\xa9\" has no code-page-932 form"},
        {deep + "x.txt", "the name takes 1060 bytes, more than the 1024 an archive can hold"},
    };
    for (const auto& c : cases) {
        RunResult result = runTool(scratch, work.path(), "create --format qpk z.qpk '" + c.file + "'");
        EXPECT_EQ(result.status, 1) << c.file;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // A failed create leaves no partial archive behind.
        EXPECT_FALSE(std::filesystem::exists(work.file("z.qpk")));
    }
    // The folder name is given unquoted; it holds only 'b' characters, so no quoting is needed.
    RunResult fits = runTool(scratch, work.path(), "create --format qpk z.qpk " + std::string(200, 'b'));
    EXPECT_EQ(fits.status, 0) << fits.err;
}

// safe is what splitMemberPath must return. parts lists the expected folder and file parts and is
// checked only when safe is true.
struct PathCase {
    const char* name;
    bool safe;
    std::vector<std::string> parts;
};

class MemberPathSplit : public ::testing::TestWithParam<PathCase> {};

// On refusal, reason is printed with the name, so a failing case shows why the name was judged as
// it was.
TEST_P(MemberPathSplit, AcceptsOnlyNamesInsideTheFolder)
{
    const PathCase& c = GetParam();
    std::vector<CBString> parts;
    CBString reason;
    EXPECT_EQ(splitMemberPath(c.name, parts, reason), c.safe) << c.name << ": " << reason;
    if (c.safe) {
        EXPECT_EQ(parts, c.parts);
    }
}

// Both slash kinds separate parts. A name is refused if it is empty, is or holds "..", starts with
// ".", starts or ends with a separator, carries a drive colon, or holds a newline. The last three
// cases show a 0x5C trail byte inside a two-byte character is not a separator, while a real
// backslash after it still is.
INSTANTIATE_TEST_SUITE_P(Names, MemberPathSplit,
                         ::testing::Values(PathCase{"a.txt", true, {"a.txt"}},
                                           PathCase{"bgm\\title.ogg", true, {"bgm", "title.ogg"}},
                                           PathCase{"img/x\\y.png", true, {"img", "x", "y.png"}},
                                           PathCase{"..", false, {}}, PathCase{"a\\..\\b", false, {}},
                                           PathCase{"..\\x", false, {}}, PathCase{"\\root", false, {}},
                                           PathCase{"/root", false, {}}, PathCase{"C:\\x", false, {}},
                                           PathCase{"a\\", false, {}}, PathCase{".\\a", false, {}},
                                           PathCase{"", false, {}}, PathCase{"a\nb", false, {}},
                                           // "\x83\x5c" is one code-page-932 character ending in 0x5C.
                                           PathCase{"\x83\x5c.txt", true, {"\x83\x5c.txt"}},
                                           PathCase{"\x83\x5c\\b", true, {"\x83\x5c", "b"}},
                                           PathCase{"\x83\x5c\\..\\x", false, {}}));

}  // namespace
