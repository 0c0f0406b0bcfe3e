#pragma once
// Hands on a gun and an upper-body pose for a humanoid: in the animator's IK
// pass both hands go to their targets (weight 5, clamped to full) and the chest
// and head take the rotation `offset` (Euler degrees).
#include "platform/core/Registry.h"
#include "platform/math/Math.h"

namespace rl {
class Animator;
}

class Ikweight : public rl::Component {
    RL_CLASS(Ikweight, rl::Component)
public:
    static void bind(rl::ClassBuilder<Ikweight>& b);
    rl::Animator* Anim = nullptr;
    rl::Transform* Spine = nullptr;
    rl::GameObject* righhandpos = nullptr;
    rl::GameObject* Lefthandpos = nullptr;
    rl::Vec3 offset;
    void start() override;
    void onAnimatorIK(int layer) override;
};
