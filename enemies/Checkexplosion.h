#pragma once
// On an explosion object: each time it is switched on it checks once, a moment
// later, whether the player stands within 11 units; if so (and no final bullet
// is flying) the player loses 30 hit points and the camera shakes.
#include "platform/core/Registry.h"

class Checkexplosion : public rl::Component {
    RL_CLASS(Checkexplosion, rl::Component)
public:
    static void bind(rl::ClassBuilder<Checkexplosion>& b);
    static constexpr float kRadius = 11;
    static constexpr float kDamage = 30;
    float dist = 0;
    void onEnable() override;
    void CheckPlayer();
};
