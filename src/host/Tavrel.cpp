#include "host/Tavrel.h"

#include "common/ProgramExit.h"
#include "engine/TavrelLabel.h"
#include "host/Options.h"

#include <cstdio>
#include <memory>

namespace {

int run(int argc, char** argv)
{
    auto engine = std::make_unique<TavrelLabel>();
    CBString script_name;
    parseOptions(readConfigFile("tvl.cfg"), *engine, script_name);
    parseOptions(std::vector<CBString>(argv, argv + argc), *engine, script_name);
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
