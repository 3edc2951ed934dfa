#pragma once

#include "check/CommandCatalog.h"
#include "check/ScriptWalk.h"

#include <cstdio>
#include <vector>

class ScriptParser;
class ScriptHandler;

namespace check {

// Checks the script that `parser` has read (ScriptParser::open: the same
// files, encodings and numbered parts as a game start), without a window,
// a sound card or playing: the definition section's aliases and archive
// commands are run through the interpreter's own handlers, everything else
// is only read. Finds unknown commands, jumps and calls to missing labels,
// `return` outside any subroutine, definition-only words after `game`,
// faults in display text that stop the engine, and pictures, sounds and
// movies named literally that are in neither the game folder nor its
// archives. Sorted by buffer line.
std::vector<Diagnostic> checkScript(ScriptParser& parser, const CommandCatalog& catalog);

// Prints each finding as "FILE:LINE: error: message" (or "warning"), with
// the script file and line the author wrote, then one summary line.
// Returns the exit status: 0 without errors, 1 with.
int printReport(const ScriptHandler& script, const std::vector<Diagnostic>& diagnostics, std::FILE* out);

}  // namespace check
