#pragma once

#include "check/ScriptWalk.h"

#include <vector>

namespace check {

// How control moves between labels, as far as the script says it
// literally. Labels run on into the next one unless they end with a jump.
struct LabelFlow {
    bool falls_through = true;
    std::vector<int> jumps;         // labels jumped to
    std::vector<int> return_jumps;  // labels a `return` continues at
    std::vector<int> calls;         // labels called as subroutines
    bool computed_jump = false;     // a jump whose target is not written literally
    bool jumps_to_tilde_back = false;     // jumpb: back to any "~"
    bool jumps_to_tilde_forward = false;  // jumpf: to a later "~"
    std::vector<int> returns;       // statements that are `return`
    // Statements of definition-only words, with what the engine prints
    // when one runs after `game`.
    struct DefineOnly {
        int statement;
        CBString refusal;
    };
    std::vector<DefineOnly> define_only;
};

struct Flow {
    std::vector<LabelFlow> labels;  // in the order of the label list
    // Labels entered as subroutines: gosub and selgosub targets, user
    // subroutines, the text subroutines, trap labels.
    std::vector<int> subroutine_entries;
    // A call whose target is computed: any label may be a subroutine.
    bool computed_call = false;
    // Where the game runs after `game`: "start", the text subroutines and
    // trap labels. Empty when the script has no `game`.
    std::vector<int> game_roots;
};

// `return` in a label that no subroutine can reach (reported only when no
// computed call or reachable computed jump makes that undecidable), and
// definition-only words in labels the game reaches after `game`.
void checkFlow(const Flow& flow, const ScriptWalk& walk, std::vector<Diagnostic>& out);

}  // namespace check
