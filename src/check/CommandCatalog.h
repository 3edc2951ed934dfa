#pragma once

#include "interp/ScriptParser.h"

#include <map>

namespace check {

// What the checker knows of one command word. It is read from the command
// tables themselves (the base table and the engine's), so a word the engine
// gains changes what the checker says without an edit here.
struct CommandInfo {
    bool define_only = false;  // refused after `game`
    CBString refusal;          // what the engine prints then
    // The base table's handler; null for the engine's words. The checker
    // runs the few that change how the script is read (aliases, archives).
    ScriptParser::CommandHandler base_handler = nullptr;
};

using CommandCatalog = std::map<CBString, CommandInfo>;

// The rows of one command table.
template <class Table>
void addCommandTable(CommandCatalog& catalog, const Table& table)
{
    for (const auto& [word, entry] : table) {
        CommandInfo& info = catalog[word];
        info.define_only = entry.place != ANYWHERE;
        info.refusal = defineOnlyRefusal(word, entry.place, entry.refusal);
    }
}

// The base table alone, with its handlers.
CommandCatalog baseCommandCatalog();

}  // namespace check
