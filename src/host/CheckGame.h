#pragma once

#include "check/CommandCatalog.h"
#include "common/StringUtil.h"

class TavrelLabel;

// Every command word of this build, from the base and the engine tables.
check::CommandCatalog commandCatalog();

// `tavrel --check`: reads the game's script as a start would (the search
// directories, "--script" and "--key-exe" of the options), checks it and
// prints the report to standard output. No window, sound card or game
// state is touched. Returns the exit status: 0 clean, 1 with errors, -1
// when no script could be read.
int checkGame(TavrelLabel& engine, const CBString& script_name);
