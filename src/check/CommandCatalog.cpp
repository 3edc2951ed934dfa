/*
 * Builds the catalog from the interpreter's base command table, keeping each word's placement
 * rules and its handler.
 */
#include "check/CommandCatalog.h"

namespace check {

CommandCatalog baseCommandCatalog()
{
    CommandCatalog catalog;
    const ScriptParser::func_lut_t& table = ScriptParser::commandTable();
    addCommandTable(catalog, table);
    for (const auto& [word, entry] : table) catalog[word].base_handler = entry.handler;
    return catalog;
}

}  // namespace check
