#pragma once
// Rigid bodies. A dynamic body is moved by the physics steps and writes its pose
// back to its transform after each step; setting its transform teleports it
// (velocity kept). A kinematic body follows its transform and pushes dynamic
// bodies without being pushed. The switch between the two works at any time: a
// body made dynamic starts from rest and falls at the next step.
#include "platform/physics/Collider.h"

namespace rl {

enum class ForceMode {
    Force,           ///< mass × units/s², spread over the next step
    Acceleration,    ///< units/s², mass ignored, spread over the next step
    Impulse,         ///< mass × units/s, at once
    VelocityChange,  ///< units/s, at once, mass ignored
};

class Rigidbody : public Component {
    RL_CLASS(Rigidbody, Component)
public:
    static void bind(ClassBuilder<Rigidbody>& b) {
        b.property("mass", &Rigidbody::setMass);
        b.property("drag", &Rigidbody::setDrag);
        b.property("angularDrag", &Rigidbody::setAngularDrag);
        b.property("useGravity", &Rigidbody::setUseGravity);
        b.property("isKinematic", &Rigidbody::setIsKinematic);
        b.property("freezeRotation", &Rigidbody::setFreezeRotation);
        b.method<&Rigidbody::wakeUp>("WakeUp");
    }

    float mass() const { return m_mass; }
    /// Mass units; values ≤ 0 are refused with an error line.
    void setMass(float m);
    float drag() const { return m_drag; }
    /// Linear damping per second (0 = none); the velocity shrinks by about e^(−drag·t).
    void setDrag(float d);
    float angularDrag() const { return m_angularDrag; }
    void setAngularDrag(float d);
    bool useGravity() const { return m_useGravity; }
    void setUseGravity(bool g);
    bool isKinematic() const { return m_isKinematic; }
    void setIsKinematic(bool k);
    bool freezeRotation() const { return m_freezeRotation; }
    void setFreezeRotation(bool f);

    /// World-space linear velocity, units/s (zero while kinematic).
    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    /// World-space angular velocity, radians/s.
    Vec3 angularVelocity() const;
    void setAngularVelocity(Vec3 w);

    /// World-space force at the centre of mass. Forces and accelerations act
    /// during the next physics step; impulses and velocity changes at once.
    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
    /// The same with the force in the body's own axes.
    void addRelativeForce(Vec3 force, ForceMode mode = ForceMode::Force);
    /// World-space force applied at a world point (adds the torque it causes).
    void addForceAtPosition(Vec3 force, Vec3 position, ForceMode mode = ForceMode::Force);
    /// Pushes away from `position`, full strength at the centre, none beyond
    /// `radius`; `upwardsModifier` lifts the apparent centre down by that much.
    void addExplosionForce(float force, Vec3 position, float radius, float upwardsModifier = 0,
                           ForceMode mode = ForceMode::Force);
    /// World-space torque (Force: mass × rad/s² through the inertia; Impulse; ...).
    void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void addRelativeTorque(Vec3 torque, ForceMode mode = ForceMode::Force);

    /// Keeps a resting body simulated (bodies fall asleep after a while at rest).
    void wakeUp();
    void sleep();
    bool isSleeping() const;
    /// The body's world position (its object's origin).
    Vec3 position() const;
    Quat rotation() const;
    /// World-space centre of mass.
    Vec3 worldCenterOfMass() const;
    /// In the world right now.
    bool inWorld() const { return m_link.p != nullptr; }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    ~Rigidbody() override;

private:
    friend class PhysicsWorld;
    friend struct PhysicsAccess;
    float m_mass = 1;
    float m_drag = 0;
    float m_angularDrag = 0.05f;
    bool m_useGravity = true;
    bool m_isKinematic = false;
    bool m_freezeRotation = false;
    // Kept while the body is outside the world, applied when it enters.
    Vec3 m_velocity;
    Vec3 m_angularVelocity;
    detail::PhysicsLink m_link;
    detail::PhysicsLink m_world;
    detail::PhysicsLink m_parked;  // its record while switched off, reused when it comes back
};

}  // namespace rl
