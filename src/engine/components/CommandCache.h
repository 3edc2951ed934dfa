#pragma once

#include "common/StringUtil.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// The table rows that command words resolved to, by the address of their
// statement: a statement that runs again (each pass of a loop) finds its
// row here instead of looking its word up in the tables again.
//
// A slot holds one statement, and another statement hashed to the same slot
// replaces it. A slot is trusted only while its word is the word read now,
// so a replaced or stale slot costs one table lookup, never a wrong
// command. Only rows are kept, which depend on nothing but the word: user
// subroutines (which `defsub` adds while the script runs), voice words and
// unknown words are left to the full lookup.
template <class BaseRow, class EngineRow>
class CommandCache {
public:
    struct Command {
        const char* address = nullptr;
        const CBString* word = nullptr;  // the table's own key, so it outlives any statement
        const BaseRow* base = nullptr;   // exactly one of base and engine is set
        const EngineRow* engine = nullptr;
    };

    // The command stored for `word` read at `address`; null when there is none.
    const Command* find(const char* address, std::string_view word) const
    {
        const Command& slot = slots_[slotOf(address)];
        if (slot.address != address || slot.word == nullptr || *slot.word != word) return nullptr;
        return &slot;
    }

    const Command& store(const Command& command) { return slots_[slotOf(command.address)] = command; }

private:
    static constexpr int SLOT_BITS = 12;

    static size_t slotOf(const char* address)
    {
        // Fibonacci hashing: statements a few bytes apart land far apart.
        const uint64_t key = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(address));
        return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - SLOT_BITS));
    }

    std::vector<Command> slots_ = std::vector<Command>(size_t(1) << SLOT_BITS);
};
