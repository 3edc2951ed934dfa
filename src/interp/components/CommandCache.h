#pragma once

#include "common/StringUtil.h"
#include "interp/CommandEntry.h"

#include <map>

class ScriptParser;

// The table rows that command words were found to name, each kept once at
// an address that never moves, so that the word's reading in the script
// store can carry a pointer to it (`ScriptHandler::wordNote`): a statement
// that runs again (each pass of a loop) finds its row there instead of
// looking its word up in the tables again.
//
// Only rows are kept, which depend on nothing but the word: user
// subroutines (which `defsub` adds while the script runs), voice words and
// unknown words are left to the full lookup. The tables never change, so
// nothing kept is ever wrong or dropped; it is a lookup aid, not game
// state, and nothing of it is saved.
class CommandCache {
public:
    // Rows of both tables are kept in the base's form: the engine's
    // handlers are members of the class derived from ScriptParser and are
    // only ever called on that object, so they convert to this type.
    using Handler = int (ScriptParser::*)(const CBString& word);

    // The script store holds pointers to the commands kept here: they stay
    // with this object, which is never copied.
    CommandCache() = default;
    CommandCache(const CommandCache&) = delete;
    CommandCache& operator=(const CommandCache&) = delete;

    struct Command {
        const CBString* word = nullptr;  // the table's own key, so it outlives any statement
        CommandEntry<Handler> row;
    };

    // The command kept for the table row keyed by `word`; the first call
    // for a word keeps `row`, later ones return what was kept.
    const Command& remember(const CBString& word, const CommandEntry<Handler>& row)
    {
        return commands_.try_emplace(&word, Command{&word, row}).first->second;
    }

private:
    std::map<const CBString*, Command> commands_;
};
