#pragma once
// Despite the name it only switches its own object off after a delay from each
// switch-on, so pooled objects carrying it can be handed out again.
#include "platform/core/Registry.h"

class DestroyAfter : public rl::Component {
    RL_CLASS(DestroyAfter, rl::Component)
public:
    static void bind(rl::ClassBuilder<DestroyAfter>& b) {
        b.field("destroyAfter", &DestroyAfter::destroyAfter);
        b.method<&DestroyAfter::Setfalse>("Setfalse");
    }
    float destroyAfter = 0.15f;  ///< seconds of game time the object stays on

    void onEnable() override;
    void Setfalse();
};
