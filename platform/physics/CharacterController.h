#pragma once
// The capsule mover: an upright capsule that moves only when told to, sliding
// along what it meets, climbing steps up to stepOffset and walkable slopes up to
// slopeLimit. It is kinematic: dynamic bodies bump into it, it never gets pushed.
// Other colliders' rays and bodies see it only while it is enabled; switching
// the component off (as the player body does between its moves) keeps the
// triggers it stands in, so no exit/enter pair fires for the switch.
#include "platform/physics/Collider.h"

namespace rl {

/// Which sides touched something during the last move (bit set).
enum CollisionFlags : int {
    kCollidedNone = 0,
    kCollidedSides = 1,
    kCollidedAbove = 2,
    kCollidedBelow = 4,
};

class CharacterController : public Collider {
    RL_CLASS(CharacterController, Collider)
public:
    static void bind(ClassBuilder<CharacterController>& b) {
        b.property("radius", &CharacterController::setRadius);
        b.property("height", &CharacterController::setHeight);
        b.property("center", &CharacterController::setCenter);
        b.field("stepOffset", &CharacterController::stepOffset);
        b.field("slopeLimit", &CharacterController::slopeLimit);
        b.field("skinWidth", &CharacterController::skinWidth);
    }

    float stepOffset = 0.3f;  ///< highest step climbed, units
    float slopeLimit = 45;    ///< steepest walkable slope, degrees
    float skinWidth = 0.08f;  ///< gap kept between the capsule and what it touches, units

    float radius() const { return m_radius; }
    float height() const { return m_height; }
    Vec3 center() const { return m_center; }
    void setRadius(float r);
    /// Full height, end caps included (at least 2 × radius).
    void setHeight(float h);
    void setCenter(Vec3 c) {
        m_center = c;
        shapeChanged();
    }

    /// Moves by `displacement` (world units) with collide-and-slide; returns the
    /// sides that touched. Ignored with a warning while disabled.
    int move(Vec3 displacement);
    /// Touched ground during the last move.
    bool isGrounded() const { return m_grounded; }
    /// The last move's actual displacement divided by the time step it ran in, units/s.
    Vec3 velocity() const { return m_velocity; }
    int collisionFlags() const { return m_flags; }

    ColliderShape shape() const override;
    void onDisable() override;

private:
    friend class PhysicsWorld;
    friend struct PhysicsAccess;
    Vec3 m_center;
    float m_radius = 0.5f;
    float m_height = 2;
    bool m_grounded = false;
    bool m_warnedIdle = false;
    int m_flags = 0;
    Vec3 m_velocity;
};

}  // namespace rl
