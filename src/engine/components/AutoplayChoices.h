#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

// How unattended play answers a wait that offers buttons or choices: a
// pseudo-random pick that the seed alone decides, so a run can be repeated,
// preferring answers not yet taken at the same script position, so that a
// game's menus are explored rather than circled in.
struct AutoplayChoices {
    bool seeded = false;
    uint64_t state = 0;
    // Answers taken so far, by the script offset of the waiting command.
    std::map<int, std::set<int>> taken;
    long choices_made = 0;

    void seed(unsigned value)
    {
        seeded = true;
        state = value;
        taken.clear();
        choices_made = 0;
    }

    // splitmix64: the same numbers on every platform and library, unlike
    // the distributions of <random>.
    uint64_t next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // One of `answers` (not empty) for the wait at `position`.
    int choose(int position, const std::vector<int>& answers)
    {
        std::set<int>& done = taken[position];
        std::vector<int> fresh;
        for (int answer : answers)
            if (!done.count(answer)) fresh.push_back(answer);
        // Once every answer was taken, all are fair again.
        const std::vector<int>& pool = fresh.empty() ? answers : fresh;
        const int pick = pool[std::size_t(next() % pool.size())];
        done.insert(pick);
        ++choices_made;
        return pick;
    }
};
