#pragma once
// The aim rotator of a combat-brain soldier: turns the soldier toward what it
// fights and points each shot. Whether a shot is aimed at the player or just
// past them is decided here, from the soldier's `Accuracy`, the distance, how
// long it has had the player in view (aim settles), and whether the player
// crouches; the gun's hit-scan then flies that way, so cover still stops it.
#include "platform/core/Registry.h"
#include "platform/math/Math.h"

class Brainaim : public rl::Component {
    RL_CLASS(Brainaim, rl::Component)
public:
    static void bind(rl::ClassBuilder<Brainaim>& b);

    float Turnspeed = 360;        ///< degrees a second toward the aim
    float Accuracy = 0.6f;        ///< chance a settled shot at close range reaches a standing player
    float Falloffdistance = 220;  ///< units at which the chance has halved
    float Settletime = 1.0f;      ///< seconds in view until the aim has settled
    float Crouchfactor = 0.45f;   ///< chance multiplier against a crouching player

    /// Turning toward `point` (world) each frame until Stopaiming().
    void Aimat(rl::Vec3 point);
    void Stopaiming() { m_aiming = false; }
    bool Aiming() const { return m_aiming; }
    rl::Vec3 Aimpoint() const { return m_point; }
    /// Points `spawn` for one shot at the player (a hit) or just past them (a miss).
    void Aimshot(rl::Transform& spawn);
    /// The chance a shot now reaches the player, 0..1.
    float Hitchance(float distance) const;
    /// Body's yaw is within `degrees` of the aim.
    bool Facing(float degrees = 12) const;

    void update() override;

private:
    bool m_aiming = false;
    rl::Vec3 m_point;
};
