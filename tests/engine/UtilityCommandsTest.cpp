/*
 * Each test runs a small script through ScriptRunner in a windowless engine and checks the lines
 * printed by say and the text on the error stream. getreg looks up registry.txt in the game
 * folder, and exec_dll and getret look up dll.txt there. shell hands its text to the opener
 * program named by TAVREL_OPENER. The Shell fixture points that variable at a shell script that
 * records its argument count and first argument. It writes them to a temporary file and then
 * renames it, so waitForFile only ever sees a complete record.
 */
#include "ScriptRunner.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using Lines = std::vector<std::string>;

// Wraps the body between a define section holding game and the start label, and ends it with end
// so the run finishes after the body.
std::string startScript(const std::string& body) { return "*define\ngame\n*start\n" + body + "end\n"; }

// The wanted key also sits under a wrong section before the right one. The text also has a line
// without quotes, a CRLF ending, a value with no closing quote and a key placed after the next
// header, each read by the test below.
const char* const REGISTRY =
    "[Other]\n"
    "\"Path\"=\"wrong section\"\n"
    "[Software\\Vendor]\n"
    "no quotes here\n"
    "\"Path\"=\"C:\\Game\"\r\n"
    "\"Open\"=\"runs to the end\n"
    "[Later]\n"
    "\"Beyond\"=\"found past the next header\"\n";

TEST(Getreg, ReadsValuesOfItsSectionFromTheGameFolder)
{
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    runner.dir().write("game/registry.txt", REGISTRY);
    ScriptRun result = runner.run(startScript(
        "getreg $0,\"Software\\Vendor\",\"Path\":getreg $1,\"Software\\Vendor\",\"Open\"\n"
        "getreg $2,\"Software\\Vendor\",\"Beyond\"\nsay $0,$1,$2\n"));
    EXPECT_EQ(result.status, 0) << result.err;
    // say doubles the backslash when it prints, so the single backslash read from the file shows
    // as two. The CR is not part of Path, the unclosed Open value runs to the end of its line, and
    // Beyond is still found after the [Later] header.
    EXPECT_EQ(result.lines(), (Lines{"\"C:\\\\Game\", \"runs to the end\", \"found past the next header\""}));
    EXPECT_EQ(result.err, "");
}

TEST(Getreg, MissingKeyOrFileLeavesTheDestination)
{
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    runner.dir().write("game/registry.txt", REGISTRY);
    // The section name is matched by case: the lower-case section is not found. Each miss prints
    // its own message and leaves $0 as it was.
    ScriptRun result = runner.run(startScript("mov $0,\"kept\":getreg $0,\"Software\\Vendor\",\"Nothing\"\n"
                                              "getreg $0,\"software\\vendor\",\"Path\"\nsay $0\n"));
    EXPECT_EQ(result.lines(), (Lines{"\"kept\""}));
    EXPECT_EQ(result.err, "Registry key Software\\Vendor\\Nothing not found.\n"
                          "Registry key software\\vendor\\Path not found.\n");

    ScriptRunner without_file{ScriptRunner::WINDOWLESS};
    // Without registry.txt the error names the file, and the destination still keeps its value.
    ScriptRun missing = without_file.run(startScript("mov $0,\"kept\":getreg $0,\"A\",\"B\"\nsay $0\n"));
    EXPECT_EQ(missing.lines(), (Lines{"\"kept\""}));
    EXPECT_EQ(missing.err, "Cannot open file [registry.txt]\n");
}

// Covers a header with spaces around it and a CRLF ending, a tab before a key, a number followed
// by letters, a line without an equals sign and a negative number without a space after the equals
// sign.
const char* const PLUGINS =
    "[other.dll]\n"
    "str = \"not this one\"\n"
    "  [plugin.dll]  \r\n"
    "str = \"hello\"\n"
    "\tret = 12abc\n"
    "a line without an equals sign\n"
    "colour = blue\n"
    "[next.dll]\n"
    "ret = 99\n"
    "[negative.dll]\n"
    "ret= -5\n";

TEST(ExecDll, AnswersFromThePluginFile)
{
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    runner.dir().write("game/dll.txt", PLUGINS);
    // Only the part before the slash names the section. getret with $ takes str and getret with %
    // takes ret, so 12abc gives 12. negative.dll has no str, so $1 comes back empty.
    ScriptRun result = runner.run(startScript("exec_dll \"plugin.dll/some parameters\"\ngetret $0:getret %0\nsay $0,%0\n"
                                              "exec_dll \"negative.dll\":getret $1:getret %1\nsay $1,%1\n"));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.lines(), (Lines{"\"hello\", \"12\"", "\"\", \"-5\""}));
    EXPECT_EQ(result.err, "");
}

TEST(ExecDll, UnknownPluginOrMissingFileKeepsTheResults)
{
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    runner.dir().write("game/dll.txt", PLUGINS);
    // The unknown plugin after a known one is reported and leaves the known one's results, hello
    // and 12, in place.
    ScriptRun result = runner.run(startScript("exec_dll \"plugin.dll\":exec_dll \"absent.dll\"\ngetret $0:getret %0\n"
                                              "say $0,%0\n"));
    EXPECT_EQ(result.lines(), (Lines{"\"hello\", \"12\""}));
    EXPECT_EQ(result.err, "The DLL is not found in dll.txt.\n");

    ScriptRunner without_file{ScriptRunner::WINDOWLESS};
    // Without dll.txt the results keep their starting values: 0 for the number and empty for the
    // string.
    ScriptRun missing = without_file.run(startScript("exec_dll \"plugin.dll\":getret %0:getret $0\nsay %0,$0\n"));
    EXPECT_EQ(missing.lines(), (Lines{"\"0\", \"\""}));
    EXPECT_EQ(missing.err, "Cannot open file [dll.txt]\n");
}

// shell starts the opener without waiting for it, so the record appears later. This polls 500
// times 10 ms, about five seconds, before giving up.
bool waitForFile(const std::string& path)
{
    struct stat info;
    for (int i = 0; i < 500; ++i) {
        if (::stat(path.c_str(), &info) == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The opener is replaced by a small program that records how many
// arguments it got and the first one. Shell metacharacters in the script's
// text must arrive as one literal argument, and nothing they spell may run.
class Shell : public ::testing::Test {
protected:
    void SetUp() override
    {
        recorder_ = runner_.dir().file("opener.sh");
        record_ = runner_.dir().file("record");
        // Prints $# and $1 on a line each into record.tmp, then renames that file to record.
        runner_.dir().write("opener.sh", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" + record_ + ".tmp'\nmv '" +
                                             record_ + ".tmp' '" + record_ + "'\n");
        ::chmod(recorder_.c_str(), 0755);
        ::setenv("TAVREL_OPENER", recorder_.c_str(), 1);
    }
    // Later tests must not start the recorder.
    void TearDown() override { ::unsetenv("TAVREL_OPENER"); }

    ScriptRunner runner_{ScriptRunner::WINDOWLESS};
    std::string recorder_;
    std::string record_;
};

TEST_F(Shell, PassesTheTextAsOneLiteralArgument)
{
    const std::string marker = runner_.dir().file("pwned");
    // Chains a separator, &&, command substitution in both forms, a pipe, a redirection and a
    // glob. Each of them would create the marker file if a shell ran it.
    const std::string text = "x; touch " + marker + " && echo $(touch " + marker + ") | `touch " + marker + "` > *";
    ScriptRun result = runner_.run(startScript("shell \"" + text + "\"\nsay \"after\"\n"));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.lines(), (Lines{"\"after\""}));
    ASSERT_TRUE(waitForFile(record_));
    // A count of 1 and the text unchanged show that the whole text arrived as one argument.
    EXPECT_EQ(runner_.dir().read("record"), "1\n" + text + "\n");
    struct stat info;
    EXPECT_NE(::stat(marker.c_str(), &info), 0) << "a shell ran part of the text";
}

TEST_F(Shell, TextStartingWithADashIsNotAnOption)
{
    ScriptRun result = runner_.run(startScript("shell \"--help\"\n"));
    EXPECT_EQ(result.status, 0) << result.err;
    ASSERT_TRUE(waitForFile(record_));
    // A leading dash gets ./ put in front, so the opener reads it as a path and not as an option.
    EXPECT_EQ(runner_.dir().read("record"), "1\n./--help\n");
}

TEST_F(Shell, HeadlessRunsPrintTheDocumentInsteadOfOpeningIt)
{
    // The engine is made headless only after it has started, so shell prints what it would open
    // instead of starting the opener.
    runner_.afterStart([](TavrelLabel& engine) { engine.setHeadless(); });
    ScriptRun result = runner_.run(startScript("shell \"http://example.invalid/manual.html\"\nsay \"on\"\n"));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.lines(), (Lines{"shell: would open http://example.invalid/manual.html", "\"on\""}));
    // The opener would have written its record by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    struct stat info;
    EXPECT_NE(::stat(record_.c_str(), &info), 0) << "the desktop opener was started";
}

TEST_F(Shell, MissingOpenerIsSilent)
{
    ::setenv("TAVREL_OPENER", runner_.dir().file("no-such-opener").c_str(), 1);
    // The opener path does not exist: nothing is written to the error stream and the script goes
    // on.
    ScriptRun result = runner_.run(startScript("shell \"doc.txt\"\nsay \"on\"\n"));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.lines(), (Lines{"\"on\""}));
    EXPECT_EQ(result.err, "");
}

}  // namespace
