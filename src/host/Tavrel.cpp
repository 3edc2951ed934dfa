#include "host/Tavrel.h"

#include "common/ProgramExit.h"
#include "engine/TavrelLabel.h"
#include "host/CheckGame.h"
#include "host/Options.h"
#include "media/MediaEvents.h"
#include "platform/QuitSignals.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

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
    std::vector<CBString> args(argv, argv + argc);
    // "--check" reads the script for faults instead of playing it.
    auto check = std::find(args.begin() + (args.empty() ? 0 : 1), args.end(), "--check");
    const bool checking = check != args.end();
    if (checking) args.erase(check);

    auto engine = std::make_unique<TavrelLabel>();
    CBString script_name;
    parseOptions(readConfigFile("tvl.cfg"), *engine, script_name);
    parseOptions(args, *engine, script_name);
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
    }
}
