#pragma once
// The automatic rifle: a twin of the sniper rifle (genericShooter) that fires
// through its animator's "AnimCount" cycle instead of a cool-down. Held fire
// shoots whenever "AnimCount" is back at 0 (one round about every 0.1 s); a
// held trigger reported through CheckFire(true) fires too, at most once every
// DelayForShoot seconds. A reload always takes 1.35 s and fills the clip (the
// rounds left in it are dropped). Aiming hides only the gun meshes, twice as
// fast, and never shows the scope overlay.
//
// "AnimCount" on the rifle's own animator:
//   0 idle, ready      1 shot (0.1 s)      2 reload, clip out (0.75 s)
//   3 reload, clip going in (1 s), then 0 again: the rifle fires again 1.75 s
//     after the reload began.
#include <memory>

#include "player/genericShooter.h"

namespace rl {
class Animator;
class AnimatorController;
}  // namespace rl

class GenericShooter_Assault : public genericShooter {
    RL_CLASS(GenericShooter_Assault, genericShooter)
public:
    static void bind(rl::ClassBuilder<GenericShooter_Assault>& b);

    /// Seconds the shot pose holds "AnimCount" at 1.
    static constexpr float kShotSeconds = 0.1f;
    /// Seconds from a shot to "MakeReady".
    static constexpr float kReadySeconds = 0.2f;
    /// Seconds a reload blocks aiming and firing.
    static constexpr float kReloadSeconds = 1.35f;
    /// Seconds the clip mesh is hidden during a reload.
    static constexpr float kClipHiddenSeconds = 1.5f;
    /// Seconds from the start of a reload to the clip going in, and from there to ready.
    static constexpr float kClipOutSeconds = 0.75f;
    static constexpr float kClipInSeconds = 1.0f;

    static rl::Ref<GenericShooter_Assault> myScript;

    std::shared_ptr<rl::AnimationClip> reloadClip;  ///< not read; the animator plays the reload
    rl::GameObject* PointerOnScreen = nullptr;      ///< not read
    bool Is_ReadyToFire = true;                     ///< false from a shot until "MakeReady"
    /// Gives the rifle's animator, when it has none, a controller built from the
    /// model's parts ("Model" kicks on a shot, "Model/Magazine" drops and goes back).
    bool Proceduralanimator = false;

    GenericShooter_Assault();

    void awake() override;
    void start() override;

    void onstart() override;
    void fire() override;
    void reload() override;
    void MakeReady() { Is_ReadyToFire = true; }
    void AnimExit() { setAnimCount(0); }
    void ReloadClip();
    /// The trigger held (true) or let go (false); ignored while firing is blocked or a reload runs.
    void CheckFire(bool Is_FireInput);
    void OnShoot() { Is_ReadyShoot = true; }

    /// The animator's "AnimCount" as the rifle last set it.
    int animCount() const { return m_animCount; }
    /// The animator graph for "AnimCount" 0..3 over a model whose "Model" child
    /// rests at `modelPos`/`modelEuler` and whose magazine rests at `magPos`.
    static std::shared_ptr<rl::AnimatorController> buildController(rl::Vec3 modelPos, rl::Vec3 modelEuler,
                                                                   bool hasMagazine, rl::Vec3 magPos);

protected:
    void fireStep(float dt) override;

private:
    void setAnimCount(int v);
    rl::Animator* m_animator = nullptr;
    int m_animCount = 0;
};
