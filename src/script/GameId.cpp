#include "script/GameId.h"

#include "script/ScriptHandler.h"

CBString getGameId(ScriptHandler& script)
{
    if (!script.game_identifier.empty()) return script.game_identifier;
    return formatString("Tavrel-%x", static_cast<unsigned>(script.script_length));
}
