#pragma once
// The player's body in a mission: walks with the joystick relative to where the
// camera looks, jumps, falls, slows while crouched or shooting, plays footstep,
// landing and hurt sounds, drives the weapon root's animator, keeps the
// mini-map camera and map icon above the player, takes damage and reports
// death, activates the chosen gun and starts the final-bullet sequence.
#include <memory>
#include <vector>

#include "mission/PlayerLink.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/math/Math.h"

namespace rl {
class Animator;
class AnimatorController;
class AudioClip;
class AudioSource;
class CharacterController;
}  // namespace rl
class UIcontrol;
class Virtualjoystick;

class playercontroller : public rl::Component, public PlayerLink {
    RL_CLASS(playercontroller, rl::Component)
public:
    static void bind(rl::ClassBuilder<playercontroller>& b);

    /// Ground speed while crouched or shooting, units/s.
    static constexpr float kSlowSpeed = 4;
    /// Units walked between two footsteps.
    static constexpr float kStride = 3;
    /// Ground speed below which the body stands still (no footsteps), units/s.
    static constexpr float kWalkingSpeed = 0.25f;
    /// Height of the mini-map camera above the ground plane, units.
    static constexpr float kMapCameraHeight = 70;
    /// Pixels per side of the mini-map picture made when the map camera has none.
    static constexpr int kMapTextureSize = 256;
    /// Child of the weapon root that the walk bob moves (the guns hang under it).
    static constexpr const char* kBobPath = "Bob";
    /// Children of the camera rig: the crouch pose lowers the first, the shake jolts the second.
    static constexpr const char* kCrouchPath = "Crouch";
    static constexpr const char* kShakePath = "Shake";
    /// Camera height above the body's origin (its feet), standing and crouched, units.
    static constexpr float kEyeHeight = 1.7f;
    static constexpr float kCrouchEyeHeight = 1.1f;

    /// The built-in animators: the weapon root's walk bob ("grounded", "speed",
    /// "jump"; "twohanded" is kept for the gun) and the camera rig's "Crouchmode", "Normalmode" and "Shake".
    static std::shared_ptr<rl::AnimatorController> weaponRootController();
    static std::shared_ptr<rl::AnimatorController> cameraRigController();

    rl::GameObject* mycamera = nullptr;   ///< its yaw steers movement and the map
    rl::GameObject* reference = nullptr;  ///< made at creation, unparented; holds only the camera's yaw
    float jumpHeight = 2;                 ///< upward speed of a jump, units/s
    float jumpinterval = 1.5f;            ///< seconds of lock-out after a jump and while airborne
    float nextjump = 1.2f;                ///< earliest game time of the next jump, s
    float hitpoints = kFullHitpoints;     ///< the HUD shows them (UIcontrol::Showplayerhealth)
    float stepinterval = 0;               ///< seconds between footsteps
    float nextstep = 0.5f;                ///< game time of the next footstep, s
    float gravity = 20;                   ///< units/s^2
    float speed = 4;                      ///< current ground speed, units/s
    float runspeed = 8;                   ///< ground speed when neither crouched nor shooting, units/s
    float dampTime = 2;                   ///< damping of the animator's "speed", s
    std::vector<std::shared_ptr<rl::AudioClip>> footSounds;
    std::vector<std::shared_ptr<rl::AudioClip>> Jumpsounds;  ///< element 0 plays on landing, element 1 at take-off
    std::vector<std::shared_ptr<rl::AudioClip>> Hurtsounds;
    rl::Vec3 forward{0, 0, 1};             ///< horizontal forward of the camera's yaw
    rl::Vec3 moveDirection;                ///< velocity given to the mover; its y persists between steps
    rl::Vec3 right;                        ///< horizontal right of the camera's yaw
    rl::GameObject* weaponRoot = nullptr;  ///< carries the animator with "grounded", "speed", "jump"
    bool isenabled = true;
    rl::AudioSource* myAudioSource = nullptr;    ///< footsteps
    rl::AudioSource* Hurtsoundsource = nullptr;  ///< hurt and landing
    bool mb_AutoMove = false;                    ///< walk-in mode: the walk animation speeds up on the spot
    Virtualjoystick* _Joystickinput = nullptr;

    static rl::Ref<playercontroller> Obj;
    bool Finalbulletnow = false;
    bool IsDead = false;
    rl::GameObject* Lookobj = nullptr;      ///< the point enemies aim at
    rl::Animator* Playercamanim = nullptr;  ///< "Shake", "Crouchmode", "Normalmode"
    rl::Ref<UIcontrol> _UIcontrolref;
    std::vector<rl::GameObject*> Allguns;  ///< one per gun index
    rl::GameObject* MapCamera = nullptr;
    rl::GameObject* Mapset = nullptr;     ///< the player's icon on the mini-map
    std::vector<int> WeaponDamagevalues;  ///< damage per gun index
    int Assignweapondamagevalue = 0;      ///< damage of the chosen gun
    rl::Animator* animator = nullptr;     ///< the weapon root's, fetched every physics step
    rl::Vec3 targetDirection;
    rl::CharacterController* controller = nullptr;
    float hor = 0, ver = 0;
    float _walkspeed = 6;  ///< animation speed of the walk-in mode
    rl::GameObject* Finalset = nullptr;

    void awake() override;
    void start() override;
    void fixedUpdate() override;
    void lateUpdate() override;
    void onDestroy() override;

    /// Lowers health; hurt feedback; a death opens the resume offer or fails the mission.
    void DamagePlayer(float damage);
    /// Starts the final-bullet sequence once per mission.
    void Enablefinalbulletnow();
    void Revivenow(float hp) override;
    void Placeplayer(rl::Vec3 position) override;
    rl::Vec3 Playerposition() const override;
    float Hitpoints() const override { return hitpoints; }

private:
    void playFootstep();
    void fillInAnimators();
    void wireMiniMap();
    UIcontrol* ui() const;
    bool m_jumpShown = false;  // mirrors the animator's "jump" so landing works without one
    bool m_setOff = true;      // the next footstep is the first of a walk
    float m_walked = 0;        // units walked since the last footstep
};
