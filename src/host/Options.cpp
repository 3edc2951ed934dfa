/*
 * Turns the command line, or the lines of a configuration file, into engine settings. Each
 * recognised word is looked up in a table of OptionSpec entries that call an engine setter, and an
 * option that takes a value consumes the next argument. A bare argument names the archive root,
 * the script, or both. readConfigFile returns a list shaped like argv, with an empty first entry,
 * so parseOptions and runsWithoutWindow can read it unchanged.
 */
#include "host/Options.h"

#include "archive/GameFiles.h"
#include "common/ProgramExit.h"
#include "engine/TavrelLabel.h"
#include "platform/FileSystem.h"
#include "platform/RegularFile.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>

namespace {

// Printed by usageText and versionText. The minor number goes through %02d, so it always shows as
// two digits.
constexpr const char* VERSION_STRING = "20100328";
constexpr int QUELNA_VERSION_MAJOR = 2;
constexpr int QUELNA_VERSION_MINOR = 81;

using Engine = TavrelLabel;

// names holds every spelling of one option. takes_value makes parseOptions pass the next argument
// as value. apply receives the script name by reference so --script can set it without going
// through the engine.
struct OptionSpec {
    std::vector<const char*> names;
    bool takes_value;
    std::function<void(Engine&, CBString& script_name, const CBString& value)> apply;
};

// In the order in which they are tested.
const std::vector<OptionSpec>& optionTable()
{
    // Built once on first use as a function-local static, so the entry addresses that findOption
    // returns stay stable across calls. --help and --version call exitProgram as soon as the parse
    // reaches them, and --autoplay without a seed uses seed 0.
    static const std::vector<OptionSpec> table = {
        {{"-d", "--debug"}, false, [](Engine& e, CBString&, const CBString&) { e.setDebugMode(); }},
        {{"-h", "--help"}, false, [](Engine&, CBString&, const CBString&) { optionHelp(); }},
        {{"-v", "--version"}, false,
         [](Engine&, CBString&, const CBString&) {
             std::fputs(versionText().c_str(), stdout);
             exitProgram(0);
         }},
        {{"--cdaudio"}, false, [](Engine& e, CBString&, const CBString&) { e.enableCDAudio(); }},
        {{"--cdnumber"}, true, [](Engine& e, CBString&, const CBString& v) { e.setCDNumber(std::atoi(v.c_str())); }},
        {{"--registry"}, true, [](Engine& e, CBString&, const CBString& v) { e.setRegistryFile(v); }},
        {{"--dll"}, true, [](Engine& e, CBString&, const CBString& v) { e.setDLLFile(v); }},
        {{"-r", "--root"}, true, [](Engine& e, CBString&, const CBString& v) { e.setArchivePath(v); }},
        {{"-s", "--save"}, true, [](Engine& e, CBString&, const CBString& v) { e.setSavePath(v); }},
        {{"--script"}, true, [](Engine&, CBString& script, const CBString& v) { script = v; }},
        {{"--current-user-appdata"}, false, [](Engine& e, CBString&, const CBString&) { e.setUserAppData(); }},
        {{"--use-app-icons"}, false, [](Engine& e, CBString&, const CBString&) { e.setUseAppIcons(); }},
        {{"--fullscreen"}, false, [](Engine& e, CBString&, const CBString&) { e.setFullscreenMode(); }},
        {{"--window"}, false, [](Engine& e, CBString&, const CBString&) { e.setWindowMode(); }},
        {{"--window-width"}, true,
         [](Engine& e, CBString&, const CBString& v) { e.setPreferredWidth(std::atoi(v.c_str())); }},
        {{"--gameid"}, true, [](Engine& e, CBString&, const CBString& v) { e.setGameIdentifier(v); }},
        {{"--qpk-offset"}, true, [](Engine& e, CBString&, const CBString& v) { e.setQpkOffset(std::atoi(v.c_str())); }},
        {{"--force-button-shortcut"}, false, [](Engine& e, CBString&, const CBString&) { e.enableButtonShortCut(); }},
        {{"--enable-wheeldown-advance"}, false,
         [](Engine& e, CBString&, const CBString&) { e.enableWheelDownAdvance(); }},
        {{"--disable-rescale"}, false, [](Engine& e, CBString&, const CBString&) { e.disableRescale(); }},
        {{"--edit"}, false, [](Engine& e, CBString&, const CBString&) { e.enableEdit(); }},
        {{"--key-exe"}, true, [](Engine& e, CBString&, const CBString& v) { e.setKeyEXE(v); }},
        {{"--force-png-alpha"}, false, [](Engine& e, CBString&, const CBString&) { e.setPngMaskType(1); }},
        {{"--force-png-quelnamask"}, false, [](Engine& e, CBString&, const CBString&) { e.setPngMaskType(2); }},
        {{"--headless"}, false, [](Engine& e, CBString&, const CBString&) { e.setHeadless(); }},
        {{"--autoplay"}, false, [](Engine& e, CBString&, const CBString&) { e.setAutoplay(0); }},
    };
    return table;
}

// Exact, case-sensitive matching of whole words, where the first entry with a matching spelling
// wins. A word like "--autoplay=5" is never found here, which is why parseOptions tests that
// prefix first.
const OptionSpec* findOption(const CBString& word)
{
    for (const OptionSpec& option : optionTable())
        for (const char* name : option.names)
            if (word == name) return &option;
    return nullptr;
}

// A non-option argument: the root folder, the script, or "folder/script".
void applyBareArgument(const CBString& argument, Engine& engine, CBString& script_name)
{
    // Once a root is set, by -r or an earlier bare argument, this argument can only be the script
    // name. If a script is also named already, a further bare argument shows the help.
    bool have_root = engine.archive_path.get_num_paths() > 0;
    if (have_root && !script_name.empty()) optionHelp();

    CBString directory;
    CBString file;
    // rfind takes the last separator, so "games/foo/start.txt" gives root "games/foo" and script
    // "start.txt".
    size_t separator = argument.rfind(platform::PATH_SEPARATOR);
    if (have_root) {
        file = argument;
    } else if (platform::isDirectory(argument)) {
        directory = argument;
    } else if (separator == CBString::npos) {
        file = argument;
    } else {
        directory = argument.substr(0, separator);
        file = argument.substr(separator + 1);
    }
    if (!directory.empty()) engine.setArchivePath(directory);
    if (!file.empty()) {
        // Naming a script twice, through --script and a bare argument or through two bare
        // arguments, shows the help.
        if (!script_name.empty()) optionHelp();
        script_name = file;
    }
}

}  // namespace

CBString usageText()
{
    CBString text = formatString("Tavrel version %s (Quelna %d.%02d)\n", VERSION_STRING, QUELNA_VERSION_MAJOR,
                                 QUELNA_VERSION_MINOR);
    text += "Usage: tavrel [option ...] [root path]\n";
    text += "      --cdaudio\t\tuse CD audio if available\n";
    text += "      --cdnumber no\tchoose the CD-ROM drive number\n";
    text += "      --registry file\tset a registry file\n";
    text += "      --dll file\tset a dll file\n";
    text += "  -r, --root path\tset the root path to the archives\n";
    text += "  -s, --save path\tset the path to use for saved games(default: platform-dependent)\n";
    text += "      --current-user-appdata\tuse the current user's AppData folder instead of AllUsers' AppData\n";
    text += "      --script path\tset the script filename\n";
    text += "      --fullscreen\tstart in fullscreen mode\n";
    text += "      --window\t\tstart in windowed mode\n";
    text += "      --gameid id\t\tset game identifier (like with game.id)\n";
    text += "      --force-png-alpha\t\talways use PNG alpha channels\n";
    text += "      --force-png-quelnamask\talways use Quelna-style masks\n";
    text += "      --force-button-shortcut\tignore useescspc and getenter command\n";
    text += "      --enable-wheeldown-advance\tadvance the text on mouse wheeldown event\n";
    text += "  -d, --debug\t\trun in debug mode (repeat for verbosity)\n";
    text += "  -h, --help\t\tshow this help and exit\n";
    text += "  -v, --version\t\tshow the version information and exit\n";
    // Beyond the classic options: for running games unattended.
    text += "      --headless\t\trun without a window or sound\n";
    text += "      --autoplay[=SEED]\tanswer every wait at once and print a summary at exit\n";
    text += "      --check\t\tcheck the script for faults without playing it\n";
    return text;
}

CBString versionText()
{
    CBString text = formatString("Tavrel version %s (Quelna %d.%02d)\n", VERSION_STRING, QUELNA_VERSION_MAJOR,
                                 QUELNA_VERSION_MINOR);
    text += "A player for script-driven visual novels.\n";
    text += "This is free software; see the source for copying conditions.\n";
    return text;
}

void optionHelp()
{
    std::fputs(usageText().c_str(), stdout);
    exitProgram(0);
}

bool runsWithoutWindow(const std::vector<CBString>& args)
{
    // The options that need no window: headless, help and version. Comparing table pointers
    // matches every spelling, so -h counts as --help.
    const OptionSpec* windowless[] = {findOption("--headless"), findOption("--help"), findOption("--version")};
    // Index 0, the program name or the empty entry from readConfigFile, is skipped.
    for (size_t i = 1; i < args.size(); ++i) {
        const OptionSpec* option = findOption(args[i]);
        if (!option) continue;
        for (const OptionSpec* without_window : windowless)
            if (option == without_window) return true;
        // Its value is no option, whatever it looks like.
        if (option->takes_value) ++i;
    }
    return false;
}

void parseOptions(const std::vector<CBString>& args, TavrelLabel& engine, CBString& script_name)
{
    // Arguments are applied left to right, skipping index 0, so a later option's setter runs after
    // an earlier one's.
    for (size_t i = 1; i < args.size(); ++i) {
        const CBString& argument = args[i];
        // An empty word or one that does not start with '-' is a bare argument.
        if (argument.empty() || argument[0] != '-') {
            applyBareArgument(argument, engine, script_name);
            continue;
        }
        // "--autoplay=SEED" carries its value in the same word.
        if (startsWith(argument, "--autoplay=")) {
            // The seed starts after the 11 characters of "--autoplay=". strtoul gives 0 for a
            // missing or non-numeric seed, the same as plain --autoplay.
            engine.setAutoplay(static_cast<unsigned>(std::strtoul(argument.c_str() + 11, nullptr, 10)));
            continue;
        }
        const OptionSpec* option = findOption(argument);
        if (!option) {
            // Unknown options are reported on standard output and skipped, and parsing goes on.
            std::printf(" unknown option %s\n", argument.c_str());
            continue;
        }
        CBString value;
        if (option->takes_value) {
            // A value option at the end of the list is reported and skipped without calling apply.
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, " option %s needs a value\n", argument.c_str());
                continue;
            }
            // The next word is taken as the value even when it starts with '-', matching the skip
            // in runsWithoutWindow.
            value = args[++i];
        }
        // Options without a value receive an empty string.
        option->apply(engine, script_name, value);
    }
}

std::vector<CBString> readConfigFile(const CBString& file_name)
{
    // The first entry stands in for argv[0], which parsing skips, so a missing or rejected file
    // gives a list that applies nothing.
    std::vector<CBString> args{CBString()};
    // Only a regular file of a sane size: a FIFO of that name would hold
    // start-up for ever, and a huge file would only fill the memory.
    platform::RegularFileRead read = platform::readRegularFile(file_name, gameFileCap(GameFileKind::CONFIG));
    // A missing file is silent; any other failure is reported on standard error.
    if (read.status == platform::RegularFileRead::MISSING) return args;
    if (read.status != platform::RegularFileRead::OK) {
        const char* why = read.status == platform::RegularFileRead::NOT_REGULAR ? "not a regular file"
                          : read.status == platform::RegularFileRead::TOO_LARGE ? "file too large"
                                                                                : "read error";
        std::fprintf(stderr, "Ignoring '%s': %s\n", file_name.c_str(), why);
        return args;
    }
    std::printf("Reading command-line options from '%s'\n", file_name.c_str());
    std::istringstream file(std::string(read.bytes.begin(), read.bytes.end()));
    CBString line;
    while (std::getline(file, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        // Blank lines and lines starting with '#' are skipped.
        if (line.empty() || line[0] == '#') continue;
        // Each line is an option name without its dashes: "fullscreen" becomes "--fullscreen", and
        // "root=games" becomes the two words "--root" and "games". Only the first '=' splits the
        // line, so a value may contain more.
        size_t equals = line.find('=');
        if (equals == CBString::npos) {
            args.push_back("--" + line);
        } else {
            args.push_back("--" + line.substr(0, equals));
            args.push_back(line.substr(equals + 1));
        }
    }
    return args;
}
