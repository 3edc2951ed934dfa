// Transition definitions: the define-section `effect`, `effectblank` and
// `effectcut`, the text window's `windoweffect`, and the reading of the
// "kind [, duration [, mask]]" tail that every picture command accepts.
// Running a transition is the engine's (TavrelLabel_effect.cpp).

#include "interp/ScriptParser.h"

#include "common/ProgramExit.h"

#include <cstdio>

namespace {

// Defined effects are numbered 2..255: 0 and 1 are the built-in "none" and
// "instant" and may not be redefined.
constexpr int FIRST_EFFECT_NO = 2;
constexpr int LAST_EFFECT_NO = 255;

}  // namespace

int ScriptParser::effectCommand(const CBString& word)
{
    if (word == "windoweffect") {
        readEffect(effects.window_effect);
        return RESULT_CONTINUE;
    }
    Effect effect;
    effect.no = script_h.readIntValue();
    if (effect.no < FIRST_EFFECT_NO || effect.no > LAST_EFFECT_NO) errorAndExit("Effect No. is out of range");
    readEffect(effect);
    effects.effect_list.push_back(effect);
    return RESULT_CONTINUE;
}

int ScriptParser::effectblankCommand(const CBString&)
{
    settings.effect_blank = script_h.readIntValue();
    return RESULT_CONTINUE;
}

int ScriptParser::readEffect(Effect& effect)
{
    int count = 1;
    effect.kind = script_h.readIntValue();
    if (script_h.hasMoreArgs()) {
        ++count;
        effect.duration = script_h.readIntValue();
        if (script_h.hasMoreArgs()) {
            ++count;
            effect.anim.image_name = script_h.readStrValue();
        } else {
            effect.anim.remove();
        }
    } else if (effect.kind < 0 || effect.kind > LAST_EFFECT_NO) {
        std::fprintf(stderr, "Effect %d out of range: using 0.\n", effect.kind);
        effect.kind = 0;
    }
    return count;
}

ScriptParser::Effect& ScriptParser::parseEffect(bool init)
{
    if (init) effects.tmp_effect.anim.remove();
    const int count = readEffect(effects.tmp_effect);
    if (count > 1 || effects.tmp_effect.kind < FIRST_EFFECT_NO) return effects.tmp_effect;
    for (Effect& defined : effects.effect_list) {
        if (defined.no == effects.tmp_effect.kind) return defined;
    }
    std::fprintf(stderr, "Effect No. %d is not found.\n", effects.tmp_effect.kind);
    exitProgram(-1);
}
