#include "host/Tavrel.h"

#include "common/ProgramExit.h"
#include "engine/TavrelLabel.h"
#include "host/CheckGame.h"
#include "host/Options.h"
#include "media/MediaEvents.h"
#include "media/MediaSystem.h"
#include "platform/QuitSignals.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <stdexcept>

namespace {

// Like graphical programs, a game refuses a session without a display at
// once, in one line, rather than playing where nobody can see it.
constexpr int NO_DISPLAY_STATUS = 1;

// The window manager's close and the terminal's Ctrl+C or SIGTERM end the
// game alike.
void postQuit()
{
    media::MediaEvent quit;
    quit.kind = media::MediaEvent::QUIT;
    media::pushEvent(quit);
}

int run(int argc, char** argv)
{
    const std::vector<CBString> config = readConfigFile("tvl.cfg");
    std::vector<CBString> arguments(argv, argv + argc);
    // "--check" reads the script for faults instead of playing it.
    auto check = std::find(arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end(), "--check");
    const bool checking = check != arguments.end();
    if (checking) arguments.erase(check);
    // Before the options are applied: they announce the game folder.
    if (!checking && !media::displayAvailable() && !runsWithoutWindow(config) && !runsWithoutWindow(arguments)) {
        std::fputs("no display: set DISPLAY, or use --headless to run without a window\n", stderr);
        return NO_DISPLAY_STATUS;
    }
    auto engine = std::make_unique<TavrelLabel>();
    CBString script_name;
    parseOptions(config, *engine, script_name);
    parseOptions(arguments, *engine, script_name);
    if (checking) return checkGame(*engine, script_name);

    const platform::QuitSignals signals(postQuit);
    if (engine->init(script_name) != 0) return -1;
    // The game ends inside the loop (end, the end of the script, a quit
    // request) through ProgramExit; the loop itself returns only when the
    // event queue fails, and the program then shuts down as after a quit.
    engine->eventLoop();
    return 0;
}

}  // namespace

int tavrelMain(int argc, char** argv)
{
    try {
        return run(argc, argv);
    } catch (const ProgramExit& exit) {
        std::fflush(stdout);
        return exit.status;
    } catch (const std::bad_alloc&) {
        // Outside a statement (start-up, input, drawing): still a message
        // and the failure status, never an abort.
        std::fflush(stdout);
        std::fputs("ERROR: out of memory\n", stderr);
        return -1;
    } catch (const std::length_error&) {
        std::fflush(stdout);
        std::fputs("ERROR: out of memory\n", stderr);
        return -1;
    }
}
