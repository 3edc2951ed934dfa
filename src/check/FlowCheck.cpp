// What can be said of subroutines and of the definition section from the
// labels alone: which labels run inside a call, and which run after `game`.

#include "check/FlowCheck.h"

namespace check {

namespace {

struct Reach {
    std::vector<bool> visited;
    bool met_computed_jump = false;
};

// Every label reachable from `roots` over fall-through, jumps (and, when
// asked, calls and the labels a `return` continues at).
Reach reachable(const Flow& flow, const ScriptWalk& walk, const std::vector<int>& roots, bool follow_calls)
{
    const int count = static_cast<int>(flow.labels.size());
    Reach reach;
    reach.visited.assign(flow.labels.size(), false);
    std::vector<int> pending;
    auto visit = [&](int label) {
        if (label < 0 || label >= count || reach.visited[static_cast<size_t>(label)]) return;
        reach.visited[static_cast<size_t>(label)] = true;
        pending.push_back(label);
    };
    for (int root : roots) visit(root);
    while (!pending.empty()) {
        const int label = pending.back();
        pending.pop_back();
        const LabelFlow& here = flow.labels[static_cast<size_t>(label)];
        if (here.computed_jump) reach.met_computed_jump = true;
        if (here.falls_through) visit(label + 1);
        for (int target : here.jumps) visit(target);
        if (follow_calls) {
            for (int target : here.calls) visit(target);
            for (int target : here.return_jumps) visit(target);
        }
        // jumpf and jumpb land after a "~": in a later label, or in any.
        const bool to_tilde = here.jumps_to_tilde_back || here.jumps_to_tilde_forward;
        for (int other = 0; to_tilde && other < count; ++other) {
            if (!walk.labels[static_cast<size_t>(other)].has_tilde) continue;
            if (here.jumps_to_tilde_back || (here.jumps_to_tilde_forward && other >= label)) visit(other);
        }
    }
    return reach;
}

}  // namespace

void checkFlow(const Flow& flow, const ScriptWalk& walk, std::vector<Diagnostic>& out)
{
    // A return needs a call on the stack. Calls are followed from their
    // entries only: what a subroutine calls is an entry of its own.
    if (!flow.computed_call) {
        const Reach in_call = reachable(flow, walk, flow.subroutine_entries, false);
        if (!in_call.met_computed_jump) {
            for (size_t label = 0; label < flow.labels.size(); ++label) {
                if (in_call.visited[label]) continue;
                for (int statement : flow.labels[label].returns)
                    out.push_back({walk.statements[static_cast<size_t>(statement)].line, Diagnostic::ERROR,
                                   "return outside any subroutine"});
            }
        }
    }

    if (flow.game_roots.empty()) return;
    const Reach in_game = reachable(flow, walk, flow.game_roots, true);
    for (size_t label = 0; label < flow.labels.size(); ++label) {
        if (!in_game.visited[label]) continue;
        for (const LabelFlow::DefineOnly& refused : flow.labels[label].define_only)
            out.push_back({walk.statements[static_cast<size_t>(refused.statement)].line, Diagnostic::ERROR,
                           refused.refusal});
    }
}

}  // namespace check
