#pragma once
// The final-bullet camera. On the mission's last kill the player body shows the
// final-bullet set; this component sits on the set's bullet (a rigid body with
// a trigger collider) and flies it from the muzzle to the recorded hit:
//   - it leaves slowly (0.5 units/s) and gains 0.5 units/s every physics step, up
//     to half the distance from the player to the victim per second (when that
//     cap is below 0.5 the cap wins);
//   - the chase camera opens from 15 to 80 degrees by 0.5 a step, the bullet
//     model spins 50 degrees a step about its flight axis;
//   - it steers toward Finalbullethitpos, turning 5 × frame time of the way a frame;
//   - a look-ahead ray of 0.5 units, or the trigger meeting a soldier's hit box,
//     ends the flight: the camera turns to what was struck, the soldier is thrown,
//     the hit effect and the impact sound play, and the mission-complete page
//     opens 3 s later, once.
// The chase camera rides behind the bullet at one of a few offsets; in the last
// second of the flight it takes the first offset from which a ray reaches the
// victim unblocked, and logs when none does.
//
// The positions are class-wide because the set stays switched off until the last
// kill: the ray firer and the soldiers write them while no camera exists yet.
#include <array>
#include <memory>
#include <vector>

#include "platform/core/Registry.h"
#include "platform/math/Math.h"
#include "platform/physics/Physics.h"

namespace rl {
class Rigidbody;
class Camera;
class Animator;
class AudioSource;
class AudioClip;
class Collider;
}  // namespace rl

class Finalbullet : public rl::Component {
    RL_CLASS(Finalbullet, rl::Component)
public:
    static void bind(rl::ClassBuilder<Finalbullet>& b);

    /// Seconds from the set's showing to the bullet's first move.
    static constexpr float kMoveDelay = 0.15f;
    static constexpr float kStartSpeed = 0.5f, kSpeedStep = 0.5f;
    static constexpr float kStartFov = 15, kEndFov = 80, kFovStep = 0.5f;
    static constexpr float kSpinPerStep = 50;
    static constexpr float kLookAhead = 0.5f;
    static constexpr float kPushForce = 50;
    static constexpr float kSteerRate = 5;
    /// Seconds from impact to the mission-complete page.
    static constexpr float kCompleteDelay = 3;
    /// A bullet this close to its target without striking anything has arrived.
    static constexpr float kArrivedDistance = 0.3f;
    /// A flight longer than this (seconds) ends where the bullet is.
    static constexpr float kMaxFlight = 15;

    /// The live final-bullet camera, or null (set while its object exists).
    static rl::Ref<Finalbullet> instance;
    /// Position of the last victim (the soldier's root).
    static rl::Vec3 Finalcharacterpos;
    /// The ray firer's local position and Euler angles at the last hit-box hit.
    static rl::Vec3 Finalcampos, Finalcamrot;
    /// Where the bullet steers: the body part last hit.
    static rl::Vec3 Finalbullethitpos;
    /// Forgets the positions (a new mission scene).
    static void Clearpositions();

    rl::Rigidbody* Bulletobj = nullptr;
    rl::Camera* Maincamera = nullptr;
    rl::Camera* Weaponcamera = nullptr;
    rl::Camera* Followcamera = nullptr;
    rl::GameObject* Bullettransform = nullptr;  ///< the model: spun in flight, hidden at impact
    std::vector<rl::Animator*> Allanimators;    ///< element 0's object is shrunk to nothing
    bool Lookcharacternow = false;
    bool Movenow = false;
    float speed = kStartSpeed;
    float distance = 0;
    std::vector<std::shared_ptr<rl::AudioClip>> Clips;  ///< 0: flight, 1: impact
    rl::AudioSource* Source = nullptr;
    std::vector<rl::GameObject*> Allweapons;
    rl::RaycastHit hit;
    rl::Vec3 dir;
    rl::GameObject* Characterobj = nullptr;

    void awake() override;
    void start() override;
    void fixedUpdate() override;
    void lateUpdate() override;
    void onTriggerEnter(rl::Collider& col) override;
    void onDestroy() override;

    void Enablemovenow() { Movenow = true; }
    void Enabletimescalenow();
    void Enablefinalbullet() {}

    /// Ends the flight at `point` with `struck` (may be null) as what the camera turns to; once.
    void Strike(rl::GameObject* struck, rl::Vec3 point);

    /// The chase camera's offsets from the bullet, in its flight frame (x right, y up, z ahead).
    static const std::array<rl::Vec3, 6> kFollowOffsets;
    int followOffset() const { return m_offset; }
    bool noClearLineLogged() const { return m_noLineLogged; }

private:
    std::uint32_t rayLayers() const;
    bool clearLine(rl::Vec3 from, rl::Vec3 to) const;
    rl::Vec3 offsetPosition(int i) const;
    void chooseOffset();
    void throwVictim(rl::GameObject* struck);
    int m_offset = 0;
    bool m_noLineLogged = false;
    float m_flight = 0;
};

/// Removes its own object `deadtime` seconds after it is created (0 keeps it).
class FTIE01_DeadTime : public rl::Component {
    RL_CLASS(FTIE01_DeadTime, rl::Component)
public:
    static void bind(rl::ClassBuilder<FTIE01_DeadTime>& b) { b.field("deadtime", &FTIE01_DeadTime::deadtime); }
    float deadtime = 0;
    void awake() override;
};
