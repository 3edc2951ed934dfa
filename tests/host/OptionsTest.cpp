/*
 * These tests cover command-line parsing and config-file reading. Each test passes an argument
 * list through parse, which puts the program name in front, captures standard output and error,
 * and records the status of any ProgramExit; it then checks the engine's fields, the script name
 * and the printed text. Config tests call readConfigFile, whose result starts with an empty
 * program-name slot and goes straight into parseOptions. A later parseOptions call on the same
 * engine overrides earlier values. runsWithoutWindow is checked to look at the arguments without
 * printing anything.
 */
#include "archive/GameFiles.h"
#include "common/ProgramExit.h"
#include "engine/TavrelLabel.h"
#include "host/Options.h"
#include "support/SpecialFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// exit_status starts at 1000 so that a run with no ProgramExit can be told apart from help or
// version, which exit with 0.
struct Parsed {
    std::unique_ptr<TavrelLabel> engine = std::make_unique<TavrelLabel>();
    CBString script_name;
    std::string out;
    std::string err;
    int exit_status = 1000;  // none
};

Parsed parse(const std::vector<CBString>& args)
{
    Parsed result;
    // parseOptions reads element 0 as the program's name, so the test's arguments must start at
    // index 1.
    std::vector<CBString> argv{"tavrel"};
    argv.insert(argv.end(), args.begin(), args.end());
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // Help, version and too many bare arguments throw ProgramExit; catching it ends only the
    // parse, and the output captured up to that point is still collected below.
    try {
        parseOptions(argv, *result.engine, result.script_name);
    } catch (const ProgramExit& exit) {
        result.exit_status = exit.status;
    }
    result.out = ::testing::internal::GetCapturedStdout();
    result.err = ::testing::internal::GetCapturedStderr();
    return result;
}

TEST(Options, FlagsAndValuesReachTheEngine)
{
    Parsed p = parse({"-d", "--debug", "--cdaudio", "--cdnumber", "3", "--registry", "reg.txt", "--dll", "d.txt",
                      "--current-user-appdata", "--use-app-icons", "--fullscreen", "--window", "--gameid", "G",
                      "--qpk-offset", "12", "--force-button-shortcut", "--enable-wheeldown-advance",
                      "--disable-rescale", "--edit", "--key-exe", "game.exe", "--force-png-quelnamask",
                      "--script", "main.utf", "-s", "saves"});
    TavrelLabel& e = *p.engine;
    // Each of "-d" and "--debug" adds one level, which gives 2.
    EXPECT_EQ(e.debug_level, 2);
    EXPECT_TRUE(e.options.cdaudio_flag);
    EXPECT_EQ(e.options.cdrom_drive_number, 3);
    EXPECT_EQ(e.options.registry_file, "reg.txt");
    EXPECT_EQ(e.options.dll_file, "d.txt");
    EXPECT_TRUE(e.options.current_user_appdata_flag && e.options.use_app_icons_flag && e.options.fullscreen_mode &&
                e.options.window_mode);
    EXPECT_EQ(e.options.game_identifier_option, "G");
    EXPECT_EQ(e.options.archive_offset, 12);
    EXPECT_TRUE(e.options.force_button_shortcut_flag && e.options.wheeldown_advance_flag &&
                e.options.disable_rescale_flag && e.options.edit_flag);
    EXPECT_EQ(e.options.key_exe_file, "game.exe");
    EXPECT_EQ(e.options.png_mask_type, 2);
    EXPECT_EQ(p.script_name, "main.utf");
    // A slash is added to the save path, so "saves" becomes "saves/".
    EXPECT_EQ(e.options.save_path, "saves/");
    // Still 1000: none of these options ends the program.
    EXPECT_EQ(p.exit_status, 1000);
}

// One option with its value, and the preferred_width and archive_offset expected afterwards; the
// field that the option does not set must stay 0.
struct NumberCase {
    const char* option;
    const char* value;
    int preferred_width;
    int archive_offset;
};

class NumericOptions : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumericOptions, ApplyTheirLimits)
{
    Parsed p = parse({GetParam().option, GetParam().value});
    EXPECT_EQ(p.engine->options.preferred_width, GetParam().preferred_width);
    EXPECT_EQ(p.engine->options.archive_offset, GetParam().archive_offset);
}

// Widths 1 and 100 are raised to 160, 1024 is kept, and 0 or -5 leave the width at 0; the value of
// "--qpk-offset" is stored unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, NumericOptions,
                         ::testing::Values(NumberCase{"--window-width", "100", 160, 0},
                                           NumberCase{"--window-width", "1", 160, 0},
                                           NumberCase{"--window-width", "1024", 1024, 0},
                                           NumberCase{"--window-width", "0", 0, 0},
                                           NumberCase{"--window-width", "-5", 0, 0},
                                           NumberCase{"--qpk-offset", "0", 0, 0},
                                           NumberCase{"--qpk-offset", "77", 0, 77}));

TEST(Options, UnknownOptionIsReportedAndParsingGoesOn)
{
    Parsed p = parse({"--bogus", "-x", "--fullscreen"});
    // Unknown options go to standard output with a leading space, one line each, and parsing goes
    // on, so the later "--fullscreen" still takes effect.
    EXPECT_EQ(p.out, " unknown option --bogus\n unknown option -x\n");
    EXPECT_TRUE(p.engine->options.fullscreen_mode);
}

TEST(Options, ValueOptionAtTheEndIsReportedNotReadPast)
{
    Parsed p = parse({"--fullscreen", "--gameid"});
    // The missing value is reported on standard error, the field stays empty, and the option
    // before it has already been applied.
    EXPECT_EQ(p.err, " option --gameid needs a value\n");
    EXPECT_EQ(p.engine->options.game_identifier_option, "");
    EXPECT_TRUE(p.engine->options.fullscreen_mode);
}

TEST(Options, HelpPrintsUsageExactlyAndExitsZero)
{
    // Help throws as soon as it is read, so "--fullscreen" after it is never applied.
    Parsed p = parse({"--help", "--fullscreen"});
    EXPECT_EQ(p.exit_status, 0);
    EXPECT_FALSE(p.engine->options.fullscreen_mode);
    EXPECT_EQ(p.out,
              "Tavrel version 20100328 (Quelna 2.81)\n"
              "Usage: tavrel [option ...] [root path]\n"
              "      --cdaudio\t\tuse CD audio if available\n"
              "      --cdnumber no\tchoose the CD-ROM drive number\n"
              "      --registry file\tset a registry file\n"
              "      --dll file\tset a dll file\n"
              "  -r, --root path\tset the root path to the archives\n"
              "  -s, --save path\tset the path to use for saved games(default: platform-dependent)\n"
              "      --current-user-appdata\tuse the current user's AppData folder instead of AllUsers' AppData\n"
              "      --script path\tset the script filename\n"
              "      --fullscreen\tstart in fullscreen mode\n"
              "      --window\t\tstart in windowed mode\n"
              "      --gameid id\t\tset game identifier (like with game.id)\n"
              "      --force-png-alpha\t\talways use PNG alpha channels\n"
              "      --force-png-quelnamask\talways use Quelna-style masks\n"
              "      --force-button-shortcut\tignore useescspc and getenter command\n"
              "      --enable-wheeldown-advance\tadvance the text on mouse wheeldown event\n"
              "  -d, --debug\t\trun in debug mode (repeat for verbosity)\n"
              "  -h, --help\t\tshow this help and exit\n"
              "  -v, --version\t\tshow the version information and exit\n"
              "      --headless\t\trun without a window or sound\n"
              "      --autoplay[=SEED]\tanswer every wait at once and print a summary at exit\n"
              "      --check\t\tcheck the script for faults without playing it\n");
}

TEST(Options, VersionBannerExitsZero)
{
    Parsed p = parse({"-v"});
    EXPECT_EQ(p.exit_status, 0);
    // rfind with position 0 checks that the output begins with the banner.
    EXPECT_EQ(p.out.rfind("Tavrel version 20100328 (Quelna 2.81)\n", 0), 0u);
}

TEST(Options, RootReplacesSearchDirectories)
{
    // The second root replaces the first instead of adding to it, and the path is announced on
    // standard output.
    Parsed p = parse({"-r", "first", "--root", "second"});
    EXPECT_EQ(p.engine->archive_path.get_all_paths(), "second/");
    EXPECT_NE(p.out.find("archive_path: second/\n"), std::string::npos);
}

TEST(BareArguments, DirectoryBecomesTheOnlySearchDirectory)
{
    TempDir dir;
    // A path that does not exist is split: its folder becomes the search directory and its last
    // part the script name.
    Parsed p = parse({dir.path() + "game"});  // does not exist: folder + file
    EXPECT_EQ(p.engine->archive_path.get_all_paths(), dir.path());
    EXPECT_EQ(p.script_name, "game");

    dir.makeDir("game");
    // Once "game" exists as a folder, the whole argument becomes the search directory, with a
    // slash added, and no script is named.
    Parsed q = parse({dir.path() + "game"});
    EXPECT_EQ(q.engine->archive_path.get_all_paths(), dir.path() + "game/");
    EXPECT_EQ(q.script_name, "");
}

TEST(BareArguments, AfterARootTheArgumentIsTheScript)
{
    TempDir dir;
    // With a root already set, a bare argument is the script name as given, slashes and all.
    Parsed p = parse({"-r", dir.path(), "story/0.utf"});
    EXPECT_EQ(p.engine->archive_path.get_all_paths(), dir.path());
    EXPECT_EQ(p.script_name, "story/0.utf");
}

TEST(BareArguments, PlainNameIsTheScript)
{
    Parsed p = parse({"story.utf"});
    // A name with no folder part adds no search directory.
    EXPECT_EQ(p.engine->archive_path.get_num_paths(), 0);
    EXPECT_EQ(p.script_name, "story.utf");
}

TEST(BareArguments, TooManyPrintUsage)
{
    TempDir dir;
    // The third bare argument prints the usage and exits with 0; the script name from the second
    // is kept.
    Parsed p = parse({dir.path(), "a.utf", "b.utf"});
    EXPECT_EQ(p.exit_status, 0);
    EXPECT_EQ(p.script_name, "a.utf");
    EXPECT_NE(p.out.find("Usage: tavrel"), std::string::npos);

    // Two plain names are also one too many, because the first already names the script.
    Parsed q = parse({"a.utf", "b.utf"});
    EXPECT_EQ(q.exit_status, 0);
}

TEST(ConfigFile, LinesBecomeOptionsThatTheCommandLineOverrides)
{
    TempDir dir;
    dir.makeDir("root dir");
    // Lines starting with # and empty lines are skipped and CR LF endings are cut. Each
    // "key=value" becomes "--key" and "value", and the spaces around "=" are not trimmed.
    dir.write("tvl.cfg",
              "# comment\r\n"
              "\n"
              "fullscreen\r\n"
              "root=" + dir.path() + "root dir\n"
              "gameid=FromFile\n"
              "gameid = spaced\n"
              "debug\n");
    ScopedWorkingDir cwd(dir.path());
    ::testing::internal::CaptureStdout();
    std::vector<CBString> args = readConfigFile("tvl.cfg");
    std::string announced = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(announced, "Reading command-line options from 'tvl.cfg'\n");
    // Nine entries: the empty name slot, "--fullscreen", "--root" and its path, two pairs of
    // gameid option and value, and "--debug".
    ASSERT_EQ(args.size(), 9u);
    EXPECT_EQ(args[0], "");
    EXPECT_EQ(args[1], "--fullscreen");
    EXPECT_EQ(args[4], "--gameid");
    EXPECT_EQ(args[5], "FromFile");
    // The space kept before "=" makes "--gameid " an option name that the parser does not know.
    EXPECT_EQ(args[6], "--gameid ");
    EXPECT_EQ(args[7], " spaced");
    EXPECT_EQ(args[8], "--debug");

    Parsed p;
    ::testing::internal::CaptureStdout();
    parseOptions(args, *p.engine, p.script_name);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(" unknown option --gameid \n"), std::string::npos);
    // The value after an unknown option is a bare argument: with a root
    // already set, it names the script.
    EXPECT_EQ(p.script_name, " spaced");
    EXPECT_TRUE(p.engine->options.fullscreen_mode);
    EXPECT_EQ(p.engine->archive_path.get_all_paths(), dir.path() + "root dir/");
    EXPECT_EQ(p.engine->options.game_identifier_option, "FromFile");

    ::testing::internal::CaptureStdout();
    // This second parse overrides the identifier from the file, and debug_level reaches 2 because
    // the file's "debug" and this "-d" add up.
    parseOptions({"tavrel", "--gameid", "FromCommandLine", "-d"}, *p.engine, p.script_name);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(p.engine->options.game_identifier_option, "FromCommandLine");
    EXPECT_EQ(p.engine->debug_level, 2);
}

TEST(ConfigFile, OnlyARegularFileOfSaneSizeIsRead)
{
    struct Case {
        const char* what;
        void (*make)(const std::string& path);
        const char* message;
    };
    // Each case makes "tvl.cfg" as something readConfigFile must refuse, and gives the reason it
    // should print on standard error.
    const Case cases[] = {
        {"fifo", [](const std::string& path) { makeFifo(path); }, "Ignoring 'tvl.cfg': not a regular file\n"},
        {"folder", [](const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0700), 0); },
         "Ignoring 'tvl.cfg': not a regular file\n"},
        {"too large", [](const std::string& path) { makeSparseFile(path, gameFileCap(GameFileKind::CONFIG) + 1); },
         "Ignoring 'tvl.cfg': file too large\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        c.make(dir.file("tvl.cfg"));
        ScopedWorkingDir cwd(dir.path());
        std::vector<CBString> args;
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        // Opening a fifo for reading could wait for a writer; this checks that the read returns
        // without one, so the file's type must be checked before it is opened.
        const bool finished = finishesWithoutAWriter({dir.file("tvl.cfg")}, [&] { args = readConfigFile("tvl.cfg"); });
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << c.what;
        EXPECT_TRUE(finished) << c.what << ": start-up waited for a writer";
        EXPECT_EQ(err, c.message) << c.what;
        // A refused file prints nothing on standard output and gives only the empty program-name
        // slot, the same as a missing file.
        EXPECT_EQ(args, std::vector<CBString>{CBString()}) << c.what;
    }
}

TEST(Options, RunsWithoutWindowOnlyForHeadlessHelpAndVersion)
{
    struct Case {
        std::vector<CBString> args;  // after the program's name
        bool without_window;
    };
    // Only "--headless", "-h"/"--help" and "-v"/"--version" read as options count; "--autoplay"
    // alone does not.
    const Case cases[] = {
        {{}, false},
        {{"game"}, false},
        {{"--autoplay", "game"}, false},
        {{"-d", "--headless", "game"}, true},
        {{"--autoplay=3", "--headless"}, true},
        {{"-h"}, true},
        {{"--version"}, true},
        // An option's value is not an option, whatever it looks like.
        {{"--gameid", "--headless", "game"}, false},
        {{"--root", "-h"}, false},
        {{"--root", "-h", "--headless"}, true},
        // A value missing at the end reads past nothing.
        {{"--gameid"}, false},
    };
    for (const Case& c : cases) {
        std::vector<CBString> argv{"tavrel"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const bool without_window = runsWithoutWindow(argv);
        // It only looks: nothing is printed and nothing ends the program.
        EXPECT_EQ(::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr(), "");
        std::string joined;
        // The arguments are joined only to name the failing case in the message.
        for (const CBString& arg : c.args) joined += std::string(arg.c_str()) + " ";
        EXPECT_EQ(without_window, c.without_window) << joined;
    }
}

TEST(ConfigFile, MissingFileGivesNoOptionsAndNoMessage)
{
    TempDir dir;
    ScopedWorkingDir cwd(dir.path());
    ::testing::internal::CaptureStdout();
    std::vector<CBString> args = readConfigFile("tvl.cfg");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    // A missing file is silent and gives the same single empty slot as a refused one.
    EXPECT_EQ(args, std::vector<CBString>{CBString()});
}

}  // namespace
