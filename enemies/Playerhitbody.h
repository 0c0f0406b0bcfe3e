#pragma once
// On the player's hit capsule (tag "Player", its own layer): the collider enemy
// shots hit. It stays in the physics world all the time, unlike the body's mover
// capsule, which is in it only while it moves; the mover is told to pass
// through it. It follows the player's crouch: crouched, the capsule is as low as
// the crouching eye, so cover that hides the view also stops the shots.
#include "platform/core/Registry.h"

namespace rl {
class CapsuleCollider;
}

class Playerhitbody : public rl::Component {
    RL_CLASS(Playerhitbody, rl::Component)
public:
    static void bind(rl::ClassBuilder<Playerhitbody>& b);
    float Standingheight = 1.8f;  ///< units, feet to crown
    float Crouchingheight = 1.25f;

    void awake() override;
    void update() override;

private:
    rl::CapsuleCollider* m_capsule = nullptr;
    int m_crouched = -1;  // the pose the capsule has, -1 before the first frame
};
