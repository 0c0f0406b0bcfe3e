#pragma once
// The scoped sniper rifle the player holds. It moves between the hip and the
// aimed position, zooms the main and the weapon camera, swaps the gun model for
// the scope overlay 0.05 s after the aim changes, fires through the ray firer
// ("fire" by message) with a cool-down of DelayForShoot seconds, counts rounds
// in the clip and in reserve, reloads with a clip animation and sound that
// resume where they stopped, hides the clip mesh for the first half of a
// reload, and throws casings from the ejection port.
//
// The rifle's waits (the scope switch, casings, the reload and the clip mesh)
// are the engine's typed timed calls, which never touch the heap, so a rifle in
// use allocates nothing. Like routines they end, unfinished, when the rifle's
// object is switched off.
#include <array>
#include <memory>
#include <vector>

#include "platform/core/Registry.h"
#include "platform/math/Math.h"

namespace rl {
class Animation;
class AnimationClip;
class AudioClip;
class AudioSource;
class Camera;
class MeshRenderer;
}  // namespace rl
class playercontroller;
class weaponSway;

class genericShooter : public rl::Component {
    RL_CLASS(genericShooter, rl::Component)
public:
    static void bind(rl::ClassBuilder<genericShooter>& b);

    /// Casings thrown before old ones are reused.
    static constexpr int kShellCount = 10;
    /// Seconds the view lags the aim state before the gun and scope swap.
    static constexpr float kScopeLag = 0.05f;

    static rl::Ref<genericShooter> myScript;

    rl::Vec3 normalposition, aimposition;  ///< local to the weapon's parent
    float aimFOV = 45, normalFOV = 65;     ///< main camera, degrees
    /// The scope's magnification range against a plain 60-degree view; with a
    /// Maxmagnification the zoom slider picks the scoped field of view within it
    /// (Minmagnification at its foot) in place of aimFOV. 0 = aimFOV.
    float Minmagnification = 0, Maxmagnification = 0;
    static constexpr float kPlainViewFOV = 60;
    /// The magnification the scope shows now (0 without a range).
    float magnification() const;
    /// Field of view of a magnification against the plain view, degrees.
    static float fieldOfViewFor(float magnification);
    float weaponnormalFOV = 32, weaponaimFOV = 20;  ///< weapon camera, degrees
    float speed = 1;                                ///< units/s between hip and aim
    rl::Transform* player = nullptr;
    rl::Transform* weaponRoot = nullptr;
    bool twohanded = true;
    rl::AudioSource* myAudioSource = nullptr;
    rl::AudioSource* fireAudioSource = nullptr;
    std::shared_ptr<rl::AudioClip> emptySound, fireSound, readySound, reloadSound;
    int ammoToReload = 20;
    int projectilecount = 1;
    float inaccuracy = 0.02f, spreadNormal = 0.08f, spreadAim = 0.02f;
    float force = 500, damage = 50, range = 100;
    std::shared_ptr<rl::AnimationClip> fireAnim;
    float fireAnimSpeed = 1.1f;
    std::shared_ptr<rl::AnimationClip> reloadAnim, readyAnim;
    rl::GameObject* shell = nullptr;
    rl::Transform* shellPos = nullptr;
    float shellejectdelay = 0.3f;  ///< seconds from the shot to its casing
    int ammo = 200;
    int currentammo = 20;
    rl::Transform* muzzle = nullptr;
    rl::Transform* clipShell = nullptr;
    rl::Vec3 retractPos;
    rl::Camera* weaponcamera = nullptr;
    float nextField = 65, weaponnextfield = 32;
    bool canaim = true, retract = false, canfire = true, canreload = true, isreloading = false;
    rl::Transform* rayfirer = nullptr;
    float frame = 0;      ///< normalized time of the reload clip, sampled every frame
    float audioTime = 0;  ///< playback time of myAudioSource, sampled every frame
    float DelayForShoot = 1.2f;
    rl::GameObject* Hands = nullptr;
    std::vector<rl::GameObject*> GunMesh;
    std::vector<rl::GameObject*> Bulletshells;
    rl::Camera* Cam = nullptr;
    bool Ignorenow = false;
    rl::Ref<playercontroller> playerscript;
    float timefire = 0;
    bool Is_Fire = false, Is_ReadyShoot = false, Is_ZoomMode = false;
    /// Builds the shot, reload and ready clips that the scene leaves empty from
    /// the model's parts: "Model" kicks back on a shot and rises on ready,
    /// "Model/Magazine" drops out and goes back in during a reload.
    bool Proceduralclips = false;

    void awake() override;
    void start() override;
    void update() override;
    void onDisable() override;

    virtual void onstart();
    virtual void fire();
    virtual void reload();
    void OnShoot() {
        canfire = true;
        Is_ReadyShoot = true;
    }
    void doRetract() { retract = true; }
    void doNormal();
    void CheckFire(bool Is_FireInput) { Is_Fire = Is_FireInput; }
    void SetZoom(bool Is_ZoomState) { Is_ZoomMode = Is_ZoomState; }
    /// Shows the gun (true) or the scope overlay (false) kScopeLag seconds from now.
    void CamSwitching(bool Is_CamState, bool Is_ScopeState = false);
    void ejectshell(float waitTime);
    void deactivateShell(float waitTime);
    void setreload(float waitTime);

    /// The scope is showing (the gun and arms are hidden).
    bool scoped() const { return m_scoped; }

protected:
    /// The per-frame shot: with the fire control held, one round every DelayForShoot seconds.
    virtual void fireStep(float dt);
    /// Muzzle flash, "fire" to the ray firer and the shot sound.
    void shotEffects();
    /// The reload sound from where a cut-off reload left it (audioTime), with its caption.
    void playReloadSound();
    /// Everything but the class-wide handle: clips, renderers, the sway.
    void awakeParts();
    /// The fire button or key is held and fire may act (the player is alive and
    /// the tutorial does not hold it back).
    static bool fireHeld();

    float m_aimSpeedFactor = 1;  // the aimed position is reached this many times faster than the hip
    float m_weaponZoomRate = 2;  // fraction of the weapon camera's zoom gap closed per second
    bool m_scopeOverlay = true;  // aiming swaps the gun and arms for the scope overlay

private:
    float scopedFieldOfView();
    float m_shownMagnification = -1;
    void applyCamState(bool on);
    /// The ends of the clip-mesh and reload waits; a newer wait of the same kind
    /// (a resumed reload) makes an older one's end do nothing.
    void clipBack(int wait);
    void reloadEnd(int wait);
    void throwShell();
    void aimStep(bool aiming, float dt);
    rl::Animation* clips() const;
    void ensureClip(const std::shared_ptr<rl::AnimationClip>& c);
    void buildClips();

    int m_clipWait = 0, m_reloadWait = 0;
    bool m_scoped = false;
    bool m_camStateKnown = false;
    std::vector<rl::MeshRenderer*> m_gunRenderers, m_handRenderers;
    weaponSway* m_sway = nullptr;
};
