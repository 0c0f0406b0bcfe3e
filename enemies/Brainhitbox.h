#pragma once
// A hit box of a combat-brain soldier: one per body part, collider tag "HitBox",
// with a damage multiplier and a link to the soldier's health part. The bone's
// rigid body (kinematic while alive, a ragdoll part after death) takes the push.
#include "platform/core/Registry.h"
#include "platform/math/Math.h"

class Brainhealth;

class Brainhitbox : public rl::Component {
    RL_CLASS(Brainhitbox, rl::Component)
public:
    static void bind(rl::ClassBuilder<Brainhitbox>& b);

    float damageMultiplier = 1;     ///< head 3 or so, limbs below 1
    Brainhealth* health = nullptr;  ///< found in the parents when left empty

    /// The player's bullet: health drops by damage × multiplier (a shot), then
    /// the body part is pushed along `direction` with `force` (impulse).
    void Hitdamage(float damage, float force, rl::Vec3 direction);
    /// Plain damage (explosions), not a shot.
    void Applydamage(float damage);
    /// Pushes the body part one frame later (after a death has turned it into a ragdoll part).
    rl::Routine Pushnow(rl::Vec3 impulse);

    void awake() override;
    float damageTaken() const { return m_taken; }

private:
    void push(rl::Vec3 impulse);
    Brainhealth* link();
    float m_taken = 0;
};
