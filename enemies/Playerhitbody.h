#pragma once
// On the player's hit capsule (tag "Player", its own layer): the collider enemy
// shots hit. It stays in the physics world all the time, unlike the body's mover
// capsule, which is in it only while it moves; the mover is told to pass
// through it.
#include "platform/core/Registry.h"

class Playerhitbody : public rl::Component {
    RL_CLASS(Playerhitbody, rl::Component)
public:
    static void bind(rl::ClassBuilder<Playerhitbody>&) {}
    void awake() override;
};
