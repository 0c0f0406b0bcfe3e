#pragma once
// Dresses a level set for the day or the night variant chosen in the menu: one
// of its two looks (light, sky, fog) is switched on when the set is switched on.
#include "platform/core/Registry.h"

class Daynightlevel : public rl::Component {
    RL_CLASS(Daynightlevel, rl::Component)
public:
    static void bind(rl::ClassBuilder<Daynightlevel>& b) {
        b.field("Daylook", &Daynightlevel::Daylook);
        b.field("Nightlook", &Daynightlevel::Nightlook);
    }
    rl::GameObject* Daylook = nullptr;
    rl::GameObject* Nightlook = nullptr;

    void awake() override;
};
