/*
 * Drives the script engine through ScriptRunner to check the commands that configure it: which are
 * refused once game has run, what each one sets, what definereset restores or keeps, and how
 * aliases, integer limits, watches and colour strings behave. Each case builds a whole script
 * whose *define section ends with game, followed by the *start label. It runs the script and reads
 * back the status, the printed say lines, the error text or the engine's settings. Runners built
 * with WINDOWLESS skip the window, while default runners open one, which fixes window-derived
 * values such as the underline.
 */
#include "ScriptRunner.h"

#include "media/MediaWindow.h"

namespace {

using Lines = std::vector<std::string>;
using RGB = ScriptParser::RGBColor;

// One statement that may only appear in the define section, paired with the message its refusal is
// expected to print.
struct RefusedCase {
    const char* statement;
    const char* message;  // the whole first line of the error
};

class DefineOnlyCommands : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(DefineOnlyCommands, RefuseToRunAfterGame)
{
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    // The trailing say would print "ran on" if the refused statement let the script carry on.
    ScriptRun result = runner.run(std::string("*define\ngame\n*start\n") + GetParam().statement + "\nsay \"ran on\"\nend\n");
    // A status of -1 together with an empty list of printed lines shows that the refusal ends the
    // run before the say.
    EXPECT_EQ(result.status, -1);
    EXPECT_EQ(result.err, std::string("Error at line 4: ") + GetParam().message + "\n(*start line 1)\n");
    EXPECT_TRUE(result.lines().empty());
}

// Some words report under another command's name: automode under mode_ext and linepage2 under
// linepage. The expected message is therefore not always the statement's first word.
INSTANTIATE_TEST_SUITE_P(
    Statements, DefineOnlyCommands,
    ::testing::Values(RefusedCase{"roff", "roff: not in the define section"},
                      RefusedCase{"windowback", "windowback; not in the define section"},
                      RefusedCase{"usewheel", "usewheel: not in the define section"},
                      RefusedCase{"useescspc", "useescspc: not in the define section"},
                      RefusedCase{"mode_wave_demo", "mode_wave_demo: not in the define section"},
                      RefusedCase{"mode_saya", "mode_saya: not in the define section"},
                      RefusedCase{"mode_ext", "mode_ext: not in the define section"},
                      RefusedCase{"automode", "mode_ext: not in the define section"},
                      RefusedCase{"zenkakko", "zenkakko; not in the define section"},
                      RefusedCase{"underline 400", "underline: not in the define section"},
                      RefusedCase{"transmode copy", "transmode: not in the define section"},
                      RefusedCase{"shadedistance 2,2", "shadedistance: not in the define section"},
                      RefusedCase{"defaultspeed 1,2,3", "defaultspeed: not in the define section"},
                      RefusedCase{"maxkaisoupage 5", "maxkaisoupage: not in the define section"},
                      RefusedCase{"linepage", "linepage: not in the define section"},
                      RefusedCase{"linepage2 2", "linepage: not in the define section"},
                      RefusedCase{"defaultfont \"gothic\"", "defaultfont: not in the define section"},
                      RefusedCase{"numalias five,5", "numalias: not in the define section"},
                      RefusedCase{"stralias hi,\"hello\"", "stralias: not in the define section"},
                      RefusedCase{"intlimit 1,0,5", "intlimit: not in the define section"},
                      RefusedCase{"watch_var %1", "watch_var: not in the define section"},
                      RefusedCase{"dim ?1[2]", "dim: not in the define section"}));

// The words that only switch a setting: each changes its own setting and
// nothing else.
struct SwitchCase {
    // The statement word, placed alone on its own line in the define section.
    const char* word;
    // Pointer to the DefineSettings member the word should change; the test writes value through
    // it into a default-built DefineSettings.
    bool DefineSettings::*setting;
    bool value;
};

class SwitchWords : public ::testing::TestWithParam<SwitchCase> {};

// Runs with a window (no WINDOWLESS), so fields that depend on the window are copied from the
// result before the comparison.
TEST_P(SwitchWords, SetTheirOwnSettingOnly)
{
    ScriptRunner runner;
    ScriptRun result = runner.run(std::string("*define\n") + GetParam().word + "\ngame\n*start\nend\n");
    ASSERT_EQ(result.status, 0) << result.err;
    // Starts from default-constructed settings and compares the whole struct with operator==, so
    // any other field the word touched makes the test fail.
    DefineSettings expected;
    // Copied from the run so this window-dependent field cannot cause a mismatch.
    expected.underline = result.engine->settings.underline;  // from the window's height
    // The preferences of a first run (no "envdata" yet).
    expected.default_env_font = "Sans";
    expected.kidokumode_flag = true;
    // For example, roff stores false into rmode, the only case here that clears a flag. Automode
    // and mode_ext both set mode_ext.
    expected.*(GetParam().setting) = GetParam().value;
    EXPECT_EQ(result.engine->settings, expected);
}

// The generator turns each word into the test's name, so the words must stay unique within the
// suite; automode and mode_ext share a member but differ as words.
INSTANTIATE_TEST_SUITE_P(Statements, SwitchWords,
                         ::testing::Values(SwitchCase{"roff", &DefineSettings::rmode, false},
                                           SwitchCase{"windowback", &DefineSettings::windowback, true},
                                           SwitchCase{"usewheel", &DefineSettings::usewheel, true},
                                           SwitchCase{"mode_wave_demo", &DefineSettings::mode_wave_demo, true},
                                           SwitchCase{"mode_saya", &DefineSettings::mode_saya, true},
                                           SwitchCase{"mode_ext", &DefineSettings::mode_ext, true},
                                           SwitchCase{"automode", &DefineSettings::mode_ext, true},
                                           SwitchCase{"zenkakko", &DefineSettings::zenkakko, true},
                                           SwitchCase{"labellog", &DefineSettings::labellog_flag, true},
                                           SwitchCase{"effectcut", &DefineSettings::effect_cut_flag, true}),
                         [](const auto& info) { return std::string(info.param.word); });

// The settings a definition section can change, each away from its default.
const char* const CONFIGURING_DEFINE =
    "*define\nroff\nwindowback\nusewheel\nuseescspc\nmode_wave_demo\nmode_saya\nautomode\nzenkakko\nhumanz 300\n"
    "underline 400\ntransmode alpha\nshadedistance 3,4\ndefaultspeed 50,30,5\nmaxkaisoupage 40\nclickstr \"!?\",2\n"
    "linepage2 3\nsavenumber 20\nsavename \"S\",\"L\",\"N\"\nselectcolor \"#ff0000\",#00FF00\n"
    "menuselectcolor \"#010203\",\"#040506\",\"#0a0b0c\"\nmenusetwindow 20,24,1,2,0,1,\"\"\n"
    "rmenu \"Save\",save,\"Quit\",end\ndefaultfont \"gothic\"\ncaption \"Title\"\nversionstr \"a\",\"b\"\n"
    "rubyon 10,10,\"font\"\nrubyoff\n"
    "game\n*start\nexec_dll \"p.dll\"\nend\n";

// Runs CONFIGURING_DEFINE with dll.txt present and checks each setting it changed, plus the values
// exec_dll read.
TEST(Settings, DefineSectionSetsThem)
{
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    // The script's exec_dll "p.dll" reads its section in this file; the str and ret keys should
    // reach interp.dll_str and interp.dll_ret.
    runner.dir().write("game/dll.txt", "[p.dll]\nstr=\"s\"\nret=4\n");
    ScriptRun result = runner.run(CONFIGURING_DEFINE);
    ASSERT_EQ(result.status, 0) << result.err;
    // No warnings either: the error text must be empty, not just the status zero.
    EXPECT_EQ(result.err, "");
    TavrelLabel& e = *result.engine;
    EXPECT_FALSE(e.settings.rmode);
    EXPECT_TRUE(e.settings.windowback && e.settings.usewheel && e.settings.useescspc && e.settings.mode_wave_demo &&
                e.settings.mode_saya && e.settings.mode_ext && e.settings.zenkakko);
    EXPECT_EQ(e.settings.humanz, 300);
    EXPECT_EQ(e.settings.underline, 400);
    // transmode alpha gives 1; copy gives 3 (see TransmodeKeepsTheModeForUnknownWords) and the
    // default restored by definereset is 2.
    EXPECT_EQ(e.settings.transmode, 1);
    EXPECT_EQ(e.settings.shadedistance[0], 3);
    EXPECT_EQ(e.settings.shadedistance[1], 4);
    EXPECT_EQ(e.settings.default_speed[0], 50);
    EXPECT_EQ(e.settings.default_speed[2], 5);
    // maxkaisoupage 40 is stored as max_text_buffer.
    EXPECT_EQ(e.settings.max_text_buffer, 40);
    // linepage2 sets line_page_mode to 2.
    EXPECT_EQ(e.settings.line_page_mode, 2);
    EXPECT_EQ(e.settings.clickstr_line, 3);
    // The clickstr characters "!?" are registered with the script handler, so checkClickstr finds
    // "?".
    EXPECT_GT(e.script_h.checkClickstr("?"), 0);
    EXPECT_EQ(e.settings.savenumber, 20);
    // savename's three strings go to save, load and slot in that order; concatenating them to
    // "SLN" checks the order in one comparison.
    EXPECT_EQ(e.settings.savename.save + e.settings.savename.load + e.settings.savename.slot, "SLN");
    EXPECT_EQ(e.settings.sentence_font_settings.select_on_color, (RGB{0xFF, 0, 0}));
    // The second selectcolor argument is given bare and in upper case (#00FF00 without quotes) and
    // still parses.
    EXPECT_EQ(e.settings.sentence_font_settings.select_off_color, (RGB{0, 0xFF, 0}));
    EXPECT_EQ(e.settings.menu_font_settings.select_on_color, (RGB{1, 2, 3}));
    EXPECT_EQ(e.settings.menu_font_settings.select_off_color, (RGB{4, 5, 6}));
    EXPECT_EQ(e.settings.menu_font_settings.nofile_color, (RGB{10, 11, 12}));
    // For menusetwindow 20,24,1,2,0,1, the 24 becomes base_size, 1 and 2 become the pitches, 0
    // becomes bold and 1 becomes shadow.
    EXPECT_EQ(e.settings.menu_font_settings.base_size, 24);
    EXPECT_EQ(e.settings.menu_font_settings.pitch_x, 1);
    EXPECT_EQ(e.settings.menu_font_settings.pitch_y, 2);
    EXPECT_FALSE(e.settings.menu_font_settings.bold);
    EXPECT_TRUE(e.settings.menu_font_settings.shadow);
    EXPECT_EQ(e.settings.menu_font_settings.window_color, (RGB{0x99, 0x99, 0x99}));
    // rmenu takes pairs of label and system call; "save" maps to call 3 and "end" to call 10.
    ASSERT_EQ(e.settings.rmenu_entries.size(), 2u);
    EXPECT_EQ(e.settings.rmenu_entries[0].label, "Save");
    EXPECT_EQ(e.settings.rmenu_entries[0].system_call_no, 3);
    EXPECT_EQ(e.settings.rmenu_entries[1].system_call_no, 10);
    // defaultfont writes default_env_font.
    EXPECT_EQ(e.settings.default_env_font, "gothic");
    // caption goes to the engine's window_title, outside the settings struct.
    EXPECT_EQ(e.window_title, "Title");
    EXPECT_EQ(e.interp.dll_str, "s");
    EXPECT_EQ(e.interp.dll_ret, 4);
}

// definereset must bring every setting back, whatever the script did.
TEST(Settings, DefineresetRestoresEveryDefault)
{
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    runner.dir().write("game/dll.txt", "[p.dll]\nstr=\"s\"\nret=4\n");
    // Runs the same configuring script, so every field it sets starts away from its default.
    ScriptRun result = runner.run(CONFIGURING_DEFINE);
    ASSERT_EQ(result.status, 0) << result.err;
    TavrelLabel& e = *result.engine;
    // Fields the configuring script does not reach are changed by hand so that their reset is
    // checked too.
    e.settings.menu_font_settings.top_x = 5;
    e.settings.lookback_sp[0] = 3;
    e.settings.lookback_color = RGB{1, 1, 1};
    e.settings.effect_blank = 0;
    e.settings.effect_cut_flag = true;
    // Called directly on the engine after the run has ended, with the statement's own name.
    e.defineresetCommand("definereset");

    // The reset also puts the interpreter back into define mode.
    EXPECT_EQ(e.interp.current_mode, ScriptParser::DEFINE_MODE);
    EXPECT_TRUE(e.settings.rmode);
    EXPECT_FALSE(e.settings.windowback || e.settings.usewheel || e.settings.useescspc || e.settings.mode_wave_demo ||
                 e.settings.mode_saya || e.settings.mode_ext || e.settings.zenkakko);
    // The defaults after reset include, for example, humanz 499, transmode 2, shadedistance 1,1,
    // default_speed 40,20,10, max_text_buffer 17 and savenumber 9.
    EXPECT_EQ(e.settings.humanz, 499);
    EXPECT_EQ(e.settings.transmode, 2);
    EXPECT_EQ(e.settings.shadedistance[0], 1);
    EXPECT_EQ(e.settings.shadedistance[1], 1);
    EXPECT_EQ(e.settings.default_speed[0], 40);
    EXPECT_EQ(e.settings.default_speed[1], 20);
    EXPECT_EQ(e.settings.default_speed[2], 10);
    EXPECT_EQ(e.settings.max_text_buffer, 17);
    EXPECT_EQ(e.settings.line_page_mode, 0);
    EXPECT_EQ(e.settings.clickstr_line, 0);
    // The clickstr set is emptied, so "?" no longer matches.
    EXPECT_EQ(e.script_h.checkClickstr("?"), 0);
    EXPECT_EQ(e.settings.savenumber, 9);
    EXPECT_EQ(e.settings.savename.save, "Save");
    EXPECT_EQ(e.settings.savename.load, "Load");
    EXPECT_EQ(e.settings.savename.slot, "Slot");
    EXPECT_EQ(e.settings.sentence_font_settings.select_on_color, (RGB{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(e.settings.sentence_font_settings.select_off_color, (RGB{0xAA, 0xAA, 0xAA}));
    EXPECT_EQ(e.settings.menu_font_settings.select_on_color, (RGB{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(e.settings.menu_font_settings.select_off_color, (RGB{0xAA, 0xAA, 0xAA}));
    EXPECT_EQ(e.settings.menu_font_settings.nofile_color, (RGB{0x55, 0x55, 0x99}));
    EXPECT_EQ(e.settings.menu_font_settings.window_color, (RGB{0xCC, 0xCC, 0xCC}));
    EXPECT_EQ(e.settings.menu_font_settings.base_size, 26);
    EXPECT_EQ(e.settings.menu_font_settings.size_override, 0);
    EXPECT_EQ(e.settings.menu_font_settings.top_x, 0);
    EXPECT_EQ(e.settings.menu_font_settings.top_y, 16);
    EXPECT_EQ(e.settings.menu_font_settings.area_width, 832);
    EXPECT_EQ(e.settings.menu_font_settings.area_height, 23);
    EXPECT_EQ(e.settings.menu_font_settings.pitch_x, 0);
    EXPECT_EQ(e.settings.menu_font_settings.pitch_y, 0);
    EXPECT_TRUE(e.settings.menu_font_settings.bold && e.settings.menu_font_settings.shadow);
    // The rmenu entries are dropped, not replaced by a default menu.
    EXPECT_TRUE(e.settings.rmenu_entries.empty());
    EXPECT_EQ(e.settings.lookback_sp[0], -1);
    EXPECT_EQ(e.settings.lookback_color, (RGB{0xFF, 0xFF, 0x00}));
    EXPECT_EQ(e.settings.effect_blank, 10);
    EXPECT_FALSE(e.settings.effect_cut_flag);
    // The values read by exec_dll are cleared as well.
    EXPECT_EQ(e.interp.dll_str, "");
    EXPECT_EQ(e.interp.dll_ret, 0);
}

// What definereset leaves alone: the baseline derived from the window, the
// font name of the environment data, the read-state mode, the clock origin
// and the player's text speed.
TEST(Settings, DefineresetKeepsOnlyWhatOutlivesTheScript)
{
    // Runs with a window, so the underline and the environment font follow the first-run path.
    ScriptRunner runner;
    runner.dir().write("game/dll.txt", "[p.dll]\nstr=\"s\"\nret=4\n");
    ScriptRun result = runner.run(CONFIGURING_DEFINE);
    ASSERT_EQ(result.status, 0) << result.err;
    TavrelLabel& e = *result.engine;
    // Hand-set values that definereset should keep, alongside auto_mode and the capture flags that
    // it should clear.
    e.settings.kidokumode_flag = true;
    e.waits.timer_base = 1234;
    e.waits.text_speed_no = 2;
    e.waits.auto_mode = true;
    e.capture.getzxc_flag = e.capture.btndown_mode = true;
    e.defineresetCommand("definereset");

    // Whole-struct comparison: apart from these three fields, every setting must equal its
    // default.
    DefineSettings expected;
    // The script's underline 400 and defaultfont "gothic" survive the reset.
    expected.underline = 400;
    expected.default_env_font = "gothic";
    expected.kidokumode_flag = true;
    EXPECT_EQ(e.settings, expected);
    EXPECT_EQ(e.waits.timer_base, 1234u);
    EXPECT_EQ(e.waits.text_speed_no, 2);
    // auto_mode goes back to false and capture equals a default InputCapture, so both flags set
    // above are cleared.
    EXPECT_FALSE(e.waits.auto_mode);
    EXPECT_EQ(e.capture, InputCapture{});
}

// Once enableButtonShortCut has run, useescspc no longer turns its setting on.
TEST(Settings, ButtonShortcutSwitchOverridesUseescspc)
{
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    ScriptRun result = runner.run("*define\ngame\n*start\nend\n");
    TavrelLabel& e = *result.engine;
    // Starts from defaults, so useescspc is false before the shortcut switch.
    e.defineresetCommand("definereset");
    e.enableButtonShortCut();
    e.useescspcCommand("useescspc");
    EXPECT_FALSE(e.settings.useescspc);
}

// transmode copy sets 3, the unknown word sideways then leaves it unchanged, and the run still
// ends with status 0.
TEST(Settings, TransmodeKeepsTheModeForUnknownWords)
{
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    ScriptRun result = runner.run("*define\ntransmode copy\ntransmode sideways\ngame\n*start\nend\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.engine->settings.transmode, 3);
}

// The script is read as CP932 (second run argument true), and the caption must come out as the
// UTF-8 bytes checked below, both in window_title and in the open window's title.
TEST(Settings, CaptionBecomesUtf8InACp932Script)
{
    ScriptRunner runner;  // the window shows the caption
    ScriptRun result = runner.run("*define\ncaption \"\x93\xFA\x96\x7B\"\ngame\n*start\nend\n", true);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.engine->window_title, "\xE6\x97\xA5\xE6\x9C\xAC");
    ASSERT_NE(result.engine->window, nullptr);
    EXPECT_EQ(result.engine->window->title(), "\xE6\x97\xA5\xE6\x9C\xAC");  // the open window shows it
}

// lookback maps to call 5. The unknown name nosuch keeps its entry with -1, and its notice goes to
// standard output rather than err while the status stays 0.
TEST(Settings, RmenuReportsUnknownSystemCalls)
{
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    ScriptRun result = runner.run("*define\nrmenu \"Log\",lookback,\"Odd\",nosuch\ngame\n*start\nend\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("Unsupported system call nosuch\n"), std::string::npos);
    ASSERT_EQ(result.engine->settings.rmenu_entries.size(), 2u);
    EXPECT_EQ(result.engine->settings.rmenu_entries[0].system_call_no, 5);
    EXPECT_EQ(result.engine->settings.rmenu_entries[1].system_call_no, -1);
}

// One script with its expected say lines and error text; cp932 selects the CP932 reading of the
// script.
struct SayCase {
    const char* name;
    std::string script;
    Lines output;
    std::string err;
    bool cp932 = false;
};

class SettingsScripts : public ::testing::TestWithParam<SayCase> {};

// Every script here must finish with status 0, including those expected to print error text.
TEST_P(SettingsScripts, BehaveAsSet)
{
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    ScriptRun result = runner.run(GetParam().script, GetParam().cp932);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.lines(), GetParam().output);
    EXPECT_EQ(result.err, GetParam().err);
}

// Five is defined and five is used, so alias names match without regard to case. Defining on twice
// keeps the last value and warns once per definition. In CP932 mode the alias tavrel reads 1
// whatever is defined, while in UTF-8 it reads as given. intlimit 5,0,10 ignores writes outside
// 0..10, so %5 reads 0, then 10, then stays 10 after -1. A watched write is reported with its line
// and old and new values.
INSTANTIATE_TEST_SUITE_P(
    Scripts, SettingsScripts,
    ::testing::Values(
        SayCase{"Aliases", "*define\nnumalias Five,5\nstralias greet,\"hello\"\ngame\n*start\nmov %0,five\nsay %0,greet\nend\n",
                {"\"5\", \"hello\""}, ""},
        SayCase{"LastNumaliasWinsAndBarewordsWarn",
                "*define\nnumalias on,1\nnumalias on,2\ngame\n*start\nmov %0,on\nsay %0\nend\n", {"\"2\""},
                "Warning: alias `on' may conflict with some barewords\n"
                "Warning: alias `on' may conflict with some barewords\n"},
        SayCase{"TavrelAliasIsOneInCp932", "*define\nnumalias tavrel,0\ngame\n*start\nsay tavrel\nend\n", {"\"1\""}, "",
                true},
        SayCase{"TavrelAliasAsGivenInUtf8", "*define\nnumalias tavrel,0\ngame\n*start\nsay tavrel\nend\n", {"\"0\""}, ""},
        SayCase{"IntlimitIgnoresWritesOutsideTheRange",
                "*define\nintlimit 5,0,10\ngame\n*start\nmov %5,11\nsay %5\nmov %5,10\nsay %5\nmov %5,-1\nsay %5\nend\n",
                {"\"0\"", "\"10\"", "\"10\""}, ""},
        SayCase{"WatchVarReportsWrites", "*define\nwatch_var %250\ngame\n*start\nmov %250,3\nend\n", {},
                "WATCH (line 5): %250: 0 -> 3\n"},
        SayCase{"WatchVarOnStringWarns", "*define\nwatch_var $1\ngame\n*start\nend\n", {},
                "Error at line 2: watch_var not implemented for string variables\n(*define line 1)\n"},
        SayCase{"WatchVarTooManyArguments", "*define\nwatch_var %250,%2\ngame\n*start\nsay \"on\"\nend\n", {"\"on\""},
                "Error at line 2: Too many arguments to watch_var\n(*define line 1)\n"},
        SayCase{"HumanzSavenumberAndClickstrAlsoAfterGame",
                "*define\ngame\n*start\nhumanz 10:savenumber 3:clickstr \"!\",1:savename \"a\",\"b\",\"c\":say \"ok\"\nend\n",
                {"\"ok\""}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// One colour statement that must fail, with the message it should print.
struct ColourError {
    const char* name;
    std::string statement;
    std::string message;
};

class ColourErrors : public ::testing::TestWithParam<ColourError> {};

TEST_P(ColourErrors, AreFatal)
{
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    ScriptRun result = runner.run("*define\n" + GetParam().statement + "\ngame\n*start\nend\n");
    EXPECT_EQ(result.status, -1);
    EXPECT_EQ(result.err, "Error at line 2: " + GetParam().message + "\n(*define line 1)\n");
}

// A missing #, a non-hex digit and the three-digit "#fff" are all refused; the short form fails
// with the same convHexToDec message as a bad digit.
INSTANTIATE_TEST_SUITE_P(
    Statements, ColourErrors,
    ::testing::Values(ColourError{"NoHash", "selectcolor \"ff0000\",\"#000000\"", "readColour: no preceeding #."},
                      ColourError{"BadDigit", "menuselectcolor \"#ff00zz\",\"#000000\",\"#000000\"",
                                  "convHexToDec: not valid character for color."},
                      ColourError{"TooShort", "menusetwindow 1,1,0,0,1,1,\"#fff\"",
                                  "convHexToDec: not valid character for color."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
