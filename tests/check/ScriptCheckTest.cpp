// The script checker over small game folders: each script holds one fault
// (or none), and the report must name it at the file and line the author
// wrote, with the exit status an editor or a build script acts on.

#include "archive/ArchiveWriter.h"
#include "archive/BaseReader.h"
#include "check/Arguments.h"
#include "check/ScriptChecker.h"
#include "engine/TavrelLabel.h"
#include "host/CheckGame.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace {

struct CheckRun {
    int status = -1000;
    std::string report;                  // everything printed
    std::vector<std::string> findings;   // the FILE:LINE lines, the folder prefix removed
    std::string summary;                 // the last line
};

// Checks dir/game as `tavrel --check dir/game` would, in this process.
CheckRun checkFolder(const TempDir& dir)
{
    TavrelLabel engine;
    engine.archive_path.add(dir.path() + "game");
    CheckRun run;
    if (engine.openScript("") != 0) return run;
    const std::vector<check::Diagnostic> found = check::checkScript(engine, commandCatalog());
    std::FILE* out = std::tmpfile();
    run.status = check::printReport(engine.script_h, found, out);
    std::rewind(out);
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, out)) > 0) run.report.append(buffer, got);
    std::fclose(out);

    const std::string prefix = dir.path() + "game/";
    std::istringstream lines(run.report);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.compare(0, prefix.size(), prefix) == 0)
            run.findings.push_back(line.substr(prefix.size()));
        else
            run.summary = line;
    }
    return run;
}

// A clean game: definitions with an alias, a transition and a picture, text
// with inline tags, a subroutine, a jump, a user subroutine, a conditional
// jump over a table of labels, and a sound.
const char* const CLEAN_SCRIPT =
    "; a clean game\n"                                    // 1
    "*define\n"                                           // 2
    "caption \"Check\"\n"                                 // 3
    "stralias title_pic,\"title.png\"\n"                  // 4
    "numalias slot,3\n"                                   // 5
    "effect 2,10,300\n"                                   // 6
    "defsub greet\n"                                      // 7
    "game\n"                                              // 8
    "*start\n"                                            // 9
    "bg title_pic,2\n"                                    // 10
    "lsp slot,\":a;chara.png\",10,20\n"                   // 11
    "^Hello, ~b~world~b~.@ Next.\\\n"                     // 12
    "dwave 1,\"se/click.wav\"\n"                          // 13
    "gosub *sub\n"                                        // 14
    "greet 1\n"                                           // 15
    "if %0 == 1 goto *finish : mov %1,2\n"                // 16
    "tablegoto %1,*start,*finish\n"                       // 17
    "goto *finish\n"                                      // 18
    "*sub\n"                                              // 19
    "return\n"                                            // 20
    "*greet\n"                                            // 21
    "getparam %5\n"                                       // 22
    "return\n"                                            // 23
    "*finish\n"                                           // 24
    "end\n";                                              // 25

void writeGameFiles(const TempDir& dir)
{
    dir.write("game/title.png", "picture");
    dir.write("game/chara.png", "picture");
    dir.write("game/se/click.wav", "sound");
}

// The clean script with line `line` (one-based) replaced by `text` (which
// may hold several lines).
std::string withLine(int line, const std::string& text)
{
    std::istringstream in(CLEAN_SCRIPT);
    std::string out;
    std::string current;
    for (int n = 1; std::getline(in, current); ++n) out += (n == line ? text : current) + "\n";
    return out;
}

TEST(ScriptCheck, CleanScriptReportsNothing)
{
    TempDir dir;
    writeGameFiles(dir);
    dir.write("game/0.utf", CLEAN_SCRIPT);
    const CheckRun run = checkFolder(dir);
    EXPECT_EQ(run.status, 0) << run.report;
    EXPECT_TRUE(run.findings.empty()) << run.report;
    EXPECT_EQ(run.summary, "check: 0 errors, 0 warnings in 1 script file");
}

struct FaultCase {
    const char* name;
    int line;             // the line of the clean script that is replaced
    const char* text;     // what replaces it
    const char* finding;  // the one report line expected
};

class OneFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(OneFault, IsReportedAtItsFileAndLine)
{
    const FaultCase& fault = GetParam();
    TempDir dir;
    writeGameFiles(dir);
    dir.write("game/0.utf", withLine(fault.line, fault.text));
    const CheckRun run = checkFolder(dir);
    EXPECT_EQ(run.findings, std::vector<std::string>{fault.finding}) << run.report;
    EXPECT_EQ(run.status, 1) << run.report;
    EXPECT_EQ(run.summary.rfind("check: 1 error, ", 0), 0u) << run.summary;
}

const FaultCase FAULTS[] = {
    {"MisspeltCommand", 13, "dwavve 1,\"se/click.wav\"", "0.utf:13: error: unknown command [dwavve]"},
    {"MisspeltCommandAfterCondition", 16, "if %0 == 1 gotoo *finish", "0.utf:16: error: unknown command [gotoo]"},
    {"JumpToMissingLabel", 18, "goto *finnish", "0.utf:18: error: goto: label \"finnish\" is not found"},
    {"ConditionalJumpToMissingLabel", 16, "if %0 == 1 && %1 != 2 goto *nowhere : mov %1,2",
     "0.utf:16: error: goto: label \"nowhere\" is not found"},
    {"CallOfMissingLabel", 15, "gosub *subb", "0.utf:15: error: gosub: label \"subb\" is not found"},
    {"MissingLabelInTable", 17, "tablegoto %1,*start,*finsh", "0.utf:17: error: tablegoto: label \"finsh\" is not found"},
    {"UserSubroutineWithoutItsLabel", 7, "defsub greet:defsub farewell",
     "0.utf:7: error: defsub: label \"farewell\" is not found"},
    {"ReturnOutsideAnySubroutine", 18, "return", "0.utf:18: error: return outside any subroutine"},
    {"DefinitionOnlyWordAfterGame", 13, "numalias late,1", "0.utf:13: error: numalias: not in the define section"},
    {"DefinitionOnlyWordInACalledLabel", 20, "effect 3,10,100:return",
     "0.utf:20: error: effect: not in the define section"},
    {"UnmatchedInlineTag", 12, "^Hello, ~b world.\\", "0.utf:12: error: non-matching ~tags~"},
    {"ValueWithoutItsBrace", 12, "^Score {%1 points\\", "0.utf:12: error: interpolation missing }"},
    {"MissingPicture", 10, "bg \"titel.png\",2", "0.utf:10: error: picture \"titel.png\" not found"},
    {"MissingPictureInATag", 11, "lsp slot,\":a;chara2.png\",10,20", "0.utf:11: error: picture \"chara2.png\" not found"},
    {"MissingPictureThroughAnAlias", 4, "stralias title_pic,\"nothing.png\"",
     "0.utf:10: error: picture \"nothing.png\" not found"},
    {"MissingTransitionMask", 10, "bg title_pic,18,500,\"wipe.png\"", "0.utf:10: error: picture \"wipe.png\" not found"},
    {"MissingSound", 13, "dwave 1,\"se/clack.wav\"", "0.utf:13: error: sound \"se/clack.wav\" not found"},
    {"MissingVoiceOfAShortcut", 13, "dv12", "0.utf:13: error: sound \"voice\\12\" not found"},
    {"MissingMovie", 13, "mpegplay \"op.mpg\",1", "0.utf:13: error: movie \"op.mpg\" not found"},
};

INSTANTIATE_TEST_SUITE_P(Faults, OneFault, ::testing::ValuesIn(FAULTS),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

TEST(ScriptCheck, FaultsInNumberedFilesNameTheirOwnFileAndLine)
{
    TempDir dir;
    writeGameFiles(dir);
    // Part 0 ends without a line feed and part 1 uses CR LF: neither moves
    // the lines of the parts after them. Part 2 is missing; 03 follows.
    dir.write("game/0.utf", "*define\ngame\n*start\ngoto *second");
    dir.write("game/1.utf", "*second\r\nmov %0,1\r\n\r\nbg \"missing.png\",1\r\ngoto *third\r\n");
    dir.write("game/03.utf", "; part three\n*third\nprintt\nend\n");
    const CheckRun run = checkFolder(dir);
    EXPECT_EQ(run.findings, (std::vector<std::string>{"1.utf:4: error: picture \"missing.png\" not found",
                                                      "03.utf:3: error: unknown command [printt]"}))
        << run.report;
    EXPECT_EQ(run.summary, "check: 2 errors, 0 warnings in 3 script files");
}

TEST(ScriptCheck, FilesAreFoundInAnyLetterCaseAndInArchives)
{
    TempDir dir;
    dir.write("game/CG/Title.PNG", "picture");
    std::vector<ArchiveMember> members = {
        makeArchiveMember("bgm\\theme.ogg", {'O', 'g', 'g', 'S'}, 0),
        makeArchiveMember("cg\\inside.png", {1, 2, 3}, 0),
    };
    std::vector<unsigned char> bytes;
    CBString error;
    ASSERT_TRUE(buildArchive(BaseReader::ARCHIVE_SAR, members, nullptr, bytes, error)) << error;
    dir.write("game/data.sar", std::string(bytes.begin(), bytes.end()));
    dir.write("game/0.utf",
              "*define\narc \"data.sar\"\ngame\n*start\nbg \"cg\\title.png\",1\nbg \"cg\\inside.png\",1\n"
              "bgm \"bgm\\theme.ogg\"\nbg \"cg\\outside.png\",1\nend\n");
    const CheckRun run = checkFolder(dir);
    EXPECT_EQ(run.findings, std::vector<std::string>{"0.utf:8: error: picture \"cg\\outside.png\" not found"})
        << run.report;
}

TEST(ScriptCheck, ReturnIsLeftAloneWhereTheCallsCannotBeKnown)
{
    TempDir dir;
    // The label comes from a variable: any label may be a subroutine.
    dir.write("game/0.utf", "*define\ngame\n*start\nmov $1,\"*helper\"\ngosub $1\nend\n*helper\nreturn\n"
                            "*other\nreturn\n");
    EXPECT_TRUE(checkFolder(dir).findings.empty());
}

TEST(ScriptCheck, ReturnReachedFromASubroutineThroughJumpsIsFine)
{
    TempDir dir;
    dir.write("game/0.utf",
              "*define\ngame\n*start\ngosub *a\ngosub *c\nend\n"
              "*a\ngoto *b\n*b\nreturn\n"         // reached from *a by a jump
              "*c\nmov %0,1\n*d\nreturn\n"        // reached from *c by running on
              "*e\nend\n*f\nreturn\n");           // *e ends: *f is reached by nothing
    const CheckRun run = checkFolder(dir);
    EXPECT_EQ(run.findings, std::vector<std::string>{"0.utf:18: error: return outside any subroutine"})
        << run.report;
}

TEST(ScriptCheck, CodePage932ScriptsAreReadWithTheirEncoding)
{
    TempDir dir;
    // A Shift-JIS text line (whose second bytes include "~" and "\") and a
    // fault after it: no tags in such scripts, and the line count holds.
    dir.write("game/0.txt", "*define\ngame\n*start\n`\x83\x7e\x83\x5c\x82\xa0`\\\nbogus\nend\n");
    const CheckRun run = checkFolder(dir);
    EXPECT_EQ(run.findings, std::vector<std::string>{"0.txt:5: error: unknown command [bogus]"}) << run.report;
}

TEST(ScriptCheck, EveryWordWithArgumentRulesIsACommandWord)
{
    const check::CommandCatalog catalog = commandCatalog();
    for (const CBString& word : check::wordsWithArgumentRules()) EXPECT_TRUE(catalog.count(word)) << word;
}

TEST(ScriptCheck, DefinitionOnlyFindingsQuoteTheEnginesOwnRefusal)
{
    // Rows that carry their own message, and the form with a detail.
    const check::CommandCatalog catalog = commandCatalog();
    EXPECT_EQ(catalog.at("effectcut").refusal, "effectcut: not in the define section.");
    EXPECT_EQ(catalog.at("automode").refusal, "mode_ext: not in the define section");
    EXPECT_EQ(catalog.at("zenkakko").refusal, "zenkakko; not in the define section");
    EXPECT_FALSE(catalog.at("goto").define_only);
}

}  // namespace
