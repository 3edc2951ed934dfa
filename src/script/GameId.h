#pragma once

#include "common/StringUtil.h"

class ScriptHandler;

// The identifier that names the game's save folder: the one given by
// "--gameid", "game.id" or the header line; else the shorter of the caption
// and version string set in the define section; else "Tavrel-" and the
// script's length in hexadecimal.
CBString getGameId(ScriptHandler& script);
