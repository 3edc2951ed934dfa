#pragma once

#include "common/AddressCache.h"
#include "common/StringUtil.h"
#include "interp/CommandEntry.h"

#include <string_view>

class ScriptParser;

// The table rows that command words resolved to, by the address of their
// statement: a statement that runs again (each pass of a loop) finds its
// row here instead of looking its word up in the tables again.
//
// A row is trusted only while its word is the word read now, so a replaced
// or stale slot costs one table lookup, never a wrong command. Only rows
// are kept, which depend on nothing but the word: user subroutines (which
// `defsub` adds while the script runs), voice words and unknown words are
// left to the full lookup. A lookup aid, not game state: nothing of it is
// saved, and a reset only empties it.
class CommandCache {
public:
    // Rows of both tables are kept in the base's form: the engine's
    // handlers are members of the class derived from ScriptParser and are
    // only ever called on that object, so they convert to this type.
    using Handler = int (ScriptParser::*)(const CBString& word);

    struct Command {
        const CBString* word = nullptr;  // the table's own key, so it outlives any statement
        CommandEntry<Handler> row;
    };

    // The command stored for `word` read at `address`; null when there is none.
    const Command* find(const char* address, std::string_view word) const
    {
        const Command* command = commands_.find(address);
        return command && sameWord(*command->word, word) ? command : nullptr;
    }

    const Command& store(const char* address, const Command& command) { return commands_.store(address, command); }

    void reset() { commands_.clear(); }

private:
    // Command words are a few letters: a loop beats a call to memcmp.
    static bool sameWord(const CBString& stored, std::string_view word)
    {
        if (stored.size() != word.size()) return false;
        for (size_t i = 0; i < word.size(); ++i)
            if (stored[i] != word[i]) return false;
        return true;
    }

    AddressCache<Command, 12> commands_;
};
