#pragma once
// Switches another object on when this component is created.
#include "platform/core/Registry.h"

class Enableobjectnow : public rl::Component {
    RL_CLASS(Enableobjectnow, rl::Component)
public:
    static void bind(rl::ClassBuilder<Enableobjectnow>& b) {
        b.field("Objecttobeenabled", &Enableobjectnow::Objecttobeenabled);
    }
    rl::GameObject* Objecttobeenabled = nullptr;

    void awake() override;
};
