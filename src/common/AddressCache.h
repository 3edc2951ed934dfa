#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A direct-mapped cache keyed by addresses in the script buffer: what was
// worked out for the statement or argument at an address, kept so that
// running it again (each pass of a loop) need not work it out again.
//
// Each address has one slot, shared with the addresses that hash to it; a
// later store replaces the earlier one, so the cache never grows and a
// miss costs only the work it would have cost anyway. An entry must depend
// on nothing but the bytes at its address (or be checked by its user), and
// the cache is cleared when the buffer is replaced.
template <class Entry, int SLOT_BITS>
class AddressCache {
public:
    // The entry stored for `address`; null when its slot holds another.
    const Entry* find(const char* address) const
    {
        const Slot& slot = slots_[slotOf(address)];
        return slot.address == address && address != nullptr ? &slot.entry : nullptr;
    }

    Entry* find(const char* address)
    {
        Slot& slot = slots_[slotOf(address)];
        return slot.address == address && address != nullptr ? &slot.entry : nullptr;
    }

    Entry& store(const char* address, const Entry& entry)
    {
        Slot& slot = slots_[slotOf(address)];
        slot.address = address;
        slot.entry = entry;
        return slot.entry;
    }

    void clear() { slots_.assign(slots_.size(), Slot{}); }

private:
    struct Slot {
        const char* address = nullptr;
        Entry entry{};
    };

    static size_t slotOf(const char* address)
    {
        // Fibonacci hashing: addresses a few bytes apart land far apart.
        const uint64_t key = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(address));
        return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - SLOT_BITS));
    }

    std::vector<Slot> slots_ = std::vector<Slot>(size_t(1) << SLOT_BITS);
};
