#pragma once
// The helicopter gunship: called in for the mission's last stand (see
// SetChoppersetup). It flies between its patrol points until the player's bullet
// strikes it ("CheckHealth"); from then on it hovers 50 units above and beside
// the player and fires bursts: a hit-scan ray at the player every
// `Shootiterationtime` seconds for `Shoottimer` seconds, each shown by ten pooled
// tracers from its barrels, then a reload pause of `Reloadtime` seconds. A ray
// that finds the player dead sends it back to patrolling. It smokes at half its
// health, burns at a quarter, and at 0 it falls, explodes and completes the
// mission five seconds later. Its death never touches the kill counter.
//
// Every frame step does nothing once it is dead, except the rotors, which run down.
#include <memory>
#include <vector>

#include "platform/core/Registry.h"
#include "platform/math/Math.h"

namespace rl {
class Animator;
class AudioClip;
class AudioSource;
}  // namespace rl
class playercontroller;
class Poolmanager;

class Choppergun : public rl::Component {
    RL_CLASS(Choppergun, rl::Component)
public:
    static void bind(rl::ClassBuilder<Choppergun>& b);

    enum Chopperstatus : int { Patrol = 0, Shoot = 1, Dead = 2, Refillmode = 3 };

    /// Speed between patrol points, units a second.
    static constexpr float kPatrolSpeed = 2;
    /// Where it hovers while attacking, from the player.
    static constexpr rl::Vec3 kHoverOffset{50, 50, 50};
    /// Damage of one ray that reaches the player (of the player's 100 hit points).
    static constexpr float kPlayerDamage = 5;
    static constexpr float kShotRange = 1000;
    /// Tracers per shot ray, one every kTracerGap seconds.
    static constexpr int kTracersPerRay = 10;
    static constexpr float kTracerGap = 0.1f;
    /// Seconds from the death to the mission-complete page and to the effects going out.
    static constexpr float kDeathDelay = 5;

    int _state = Patrol;
    std::vector<rl::GameObject*> _Guneffects;  ///< barrel points; tracers start there
    rl::GameObject* _playerobj = nullptr;
    rl::GameObject* _Shootdirectonobj = nullptr;  ///< gun pivot, turned to the player for each ray
    rl::GameObject* _Lookset1 = nullptr;          ///< the two gun mounts, shown while attacking
    rl::GameObject* _Lookset2 = nullptr;
    int Health = 100;
    int Reducehealth = 5;  ///< health a hit takes
    int Initialhealth = 0;
    int Layermaskval = -1;            ///< layers the shot ray meets; -1 all
    float Shootiterationtime = 0.5f;  ///< seconds between rays within a burst
    bool Isdead = false;
    bool Isshooting = false;
    float Shoottimer = 3;  ///< seconds a burst lasts
    float Checkshoottimer = 0;
    float Reloadtime = 4;  ///< seconds of the reload pause
    float checkreloadtime = 0;
    rl::GameObject* Movepointscontainer = nullptr;  ///< its children are the patrol points
    std::vector<rl::GameObject*> _Allpoints;
    std::vector<rl::GameObject*> _Shootparticles;  ///< muzzle effects shown during a burst
    rl::GameObject* _smokeobj = nullptr;
    rl::GameObject* _Fireobj = nullptr;
    rl::GameObject* _Explosionobj = nullptr;
    rl::Animator* _Thisanimator = nullptr;               ///< optional; "Fallnow" at death
    rl::AudioSource* _Thisaudio = nullptr;               ///< the rotor, then the death sound
    std::vector<std::shared_ptr<rl::AudioClip>> _clips;  ///< 0 rotor loop, 1 death sound
    playercontroller* _Playercontrollerref = nullptr;
    Poolmanager* _Poolmanagerref = nullptr;
    rl::AudioSource* Gunfiresource = nullptr;
    rl::GameObject* Movepos = nullptr;  ///< the current patrol point
    int randomvalue = 0;                ///< the barrel of the last tracer
    /// Rotors spun about their own up axis while it flies, degrees a second;
    /// they run down over a few seconds after its death.
    std::vector<rl::GameObject*> Rotors;
    float Rotorspeed = 1400;

    void start() override;
    void update() override;

    void Changepoint();
    void Playsound(int n);
    void Shootparticlestatus(bool on);
    /// The player's bullet struck it.
    void CheckHealth();
    void Shootraycastnow();
    void Disbaleeffects();

    /// Rays fired so far and how many reached the player (diagnostics and tests).
    int Raysfired() const { return m_rays; }
    int Playerhits() const { return m_playerHits; }

private:
    void movetopos(rl::Vec3 target, float speed, float dt);
    void shootnow(float dt);
    void refillingstate(float dt);
    void hideMounts();
    void startTracers();
    void Tracernow(int generation);
    void spinRotors(float dt);
    /// Where the rays aim: the player's aim point when it has one, else its position.
    rl::Vec3 aimPoint() const;

    int m_tracerGeneration = 0;
    int m_tracersLeft = 0;
    float m_rotorSpin = 1;  ///< share of Rotorspeed; falls to 0 after death
    int m_rays = 0;
    int m_playerHits = 0;
};
