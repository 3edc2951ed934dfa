// Unattended play (--autoplay[=SEED]) at a wait that offers buttons or
// choices: it answers with one of them, as a click on it would.

#include "engine/TavrelLabel.h"

#include <cstdio>
#include <vector>

bool TavrelLabel::chooseUnattended()
{
    std::vector<int> answers;
    for (const auto& entry : buttons.button_map)
        if (entry.first > 0) answers.push_back(entry.first);
    if (answers.empty()) return false;
    if (!autoplay_choices.seeded) autoplay_choices.seed(options.autoplay_seed);
    // The waiting command's own position: the same menu reached again is
    // the same position, whatever led there.
    const char* statement = input.rerun_statement ? input.rerun_statement : script_h.getCurrent();
    const int answer = autoplay_choices.choose(script_h.getOffset(statement), answers);
    waits.button_result = waits.wait_input = answer;
    // The answers are part of the run's record: the same seed gives the
    // same lines.
    std::printf("autoplay: answer %d at line %d\n", answer, script_h.getLineByAddress(statement, true));
    std::fflush(stdout);
    return true;
}
