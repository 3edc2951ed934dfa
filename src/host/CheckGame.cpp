/*
 * Builds the full command vocabulary and runs the script checker on one opened script, turning its
 * findings into a printed report and an exit status.
 */
#include "host/CheckGame.h"

#include "check/ScriptChecker.h"
#include "engine/TavrelLabel.h"

#include <cstdio>

check::CommandCatalog commandCatalog()
{
    check::CommandCatalog catalog = check::baseCommandCatalog();
    check::addCommandTable(catalog, TavrelLabel::commandTable());
    return catalog;
}

int checkGame(TavrelLabel& engine, const CBString& script_name)
{
    if (engine.openScript(script_name) != 0) return -1;
    const std::vector<check::Diagnostic> found = check::checkScript(engine, commandCatalog());
    return check::printReport(engine.script_h, found, stdout);
}
