#pragma once
// Switches its own object off a short time after each time it is switched on
// (muzzle flashes, hit markers and other pooled short-lived effects).
#include "platform/core/Registry.h"

class Disableit : public rl::Component {
    RL_CLASS(Disableit, rl::Component)
public:
    static void bind(rl::ClassBuilder<Disableit>& b) {
        b.field("Timedelay", &Disableit::Timedelay);
        b.method<&Disableit::Disableobjnow>("Disableobjnow");
    }
    float Timedelay = 0.15f;  ///< seconds of game time the object stays on

    void onEnable() override;
    void Disableobjnow();
};
