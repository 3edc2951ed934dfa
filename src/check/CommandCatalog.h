#pragma once

#include "interp/ScriptParser.h"

#include <map>

namespace check {

// What the checker knows of one command word. It is read from the command
// tables themselves (the base table and the engine's), so a word the engine
// gains, or a row that stops pointing at unsupportedCommand, changes what
// the checker says without an edit here.
struct CommandInfo {
    bool supported = true;     // false: the row still points at unsupportedCommand
    bool define_only = false;  // refused after `game`
    CBString refusal;          // what the engine prints then
    // The base table's handler; null for the engine's words. The checker
    // runs the few that change how the script is read (aliases, archives).
    ScriptParser::CommandHandler base_handler = nullptr;
};

using CommandCatalog = std::map<CBString, CommandInfo>;

// The rows of one command table. `unsupported` is that table's pointer to
// ScriptParser::unsupportedCommand.
template <class Table, class Handler>
void addCommandTable(CommandCatalog& catalog, const Table& table, Handler unsupported)
{
    for (const auto& [word, entry] : table) {
        CommandInfo& info = catalog[word];
        info.supported = entry.handler != unsupported;
        info.define_only = entry.place != ANYWHERE;
        info.refusal = defineOnlyRefusal(word, entry.place, entry.refusal);
    }
}

// The base table alone, with its handlers.
CommandCatalog baseCommandCatalog();

}  // namespace check
