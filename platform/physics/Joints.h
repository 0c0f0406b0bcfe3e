#pragma once
// Joints between this object's rigid body and `connectedBody` (null = the world).
// The joint is made at the first physics step at which both bodies are in the
// world, from their poses at that moment; anchor and axes are in this object's
// local space. Ragdolls are built from these: bodies start kinematic and game
// code switches them dynamic.
#include "platform/physics/Rigidbody.h"

namespace rl {

class Joint : public Component {
    RL_CLASS(Joint, Component)
public:
    static void bind(ClassBuilder<Joint>& b) {
        b.field("connectedBody", &Joint::connectedBody);
        b.field("anchor", &Joint::anchor);
        b.field("axis", &Joint::axis);
        b.field("enableCollision", &Joint::enableCollision);
    }
    Rigidbody* connectedBody = nullptr;
    Vec3 anchor;                   ///< local point of this object where the bodies meet
    Vec3 axis = Vec3::right();     ///< local twist / hinge axis
    bool enableCollision = false;  ///< let the two joined bodies collide with each other
    /// Made in the world right now.
    bool built() const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    ~Joint() override;

private:
    friend class PhysicsWorld;
    friend struct PhysicsAccess;
    detail::PhysicsLink m_link;
    detail::PhysicsLink m_world;
};

/// Ball-and-socket with a twist range about `axis` and a swing cone.
class CharacterJoint : public Joint {
    RL_CLASS(CharacterJoint, Joint)
public:
    static void bind(ClassBuilder<CharacterJoint>& b) {
        b.field("swingAxis", &CharacterJoint::swingAxis);
        b.field("lowTwistLimit", &CharacterJoint::lowTwistLimit);
        b.field("highTwistLimit", &CharacterJoint::highTwistLimit);
        b.field("swing1Limit", &CharacterJoint::swing1Limit);
        b.field("swing2Limit", &CharacterJoint::swing2Limit);
    }
    Vec3 swingAxis = Vec3::up();  ///< local axis of the first swing limit
    float lowTwistLimit = -20;    ///< degrees; the twist range is made symmetric (the larger side)
    float highTwistLimit = 70;
    float swing1Limit = 40;  ///< degrees about swingAxis
    float swing2Limit = 40;  ///< degrees about axis × swingAxis
};

/// One rotation axis, optionally limited.
class HingeJoint : public Joint {
    RL_CLASS(HingeJoint, Joint)
public:
    static void bind(ClassBuilder<HingeJoint>& b) {
        b.field("useLimits", &HingeJoint::useLimits);
        b.field("minLimit", &HingeJoint::minLimit);
        b.field("maxLimit", &HingeJoint::maxLimit);
    }
    bool useLimits = false;
    float minLimit = -45;  ///< degrees
    float maxLimit = 45;
};

/// Holds the two bodies in their relative pose of the moment it is made.
class FixedJoint : public Joint {
    RL_CLASS(FixedJoint, Joint)
};

}  // namespace rl
