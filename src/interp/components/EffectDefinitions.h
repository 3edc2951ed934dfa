#pragma once

#include "graphics/AnimationInfo.h"
#include "save/RecordSync.h"

#include <vector>

// One transition: a defined effect of the define section, the text
// window's, or one given in place. For quakes `no` is the amplitude.
struct Effect {
    int no = 0;
    int kind = 10;
    int duration = 0;  // ms
    AnimationInfo anim;  // the mask picture of the mask fades
};

// The transitions the script has defined or named.
struct EffectDefinitions {
    std::vector<Effect> effect_list;  // in definition order; first match wins
    Effect tmp_effect;                // the last one given in place
    Effect window_effect{0, 1, 0, {}};  // the text window's: instant

    // definereset: no defined effects and an instant text window. The
    // in-place effect keeps its loaded mask, which a waiting command that
    // runs again still draws with.
    void reset()
    {
        effect_list.clear();
        window_effect.kind = 1;
        window_effect.duration = 0;
        window_effect.anim.remove();
    }

    // A saved game keeps the text window's effect. On load its mask picture
    // is dropped and only named: it is loaded when the effect next runs.
    void sync(RecordSync& s, SaveFileRecord& r)
    {
        s.value(r.window_effect_kind, window_effect.kind);
        s.value(r.window_effect_duration, window_effect.duration);
        if (s.applying()) window_effect.anim.remove();
        s.text(r.window_effect_mask, window_effect.anim.image_name);
    }
};
