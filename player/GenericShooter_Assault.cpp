#include "player/GenericShooter_Assault.h"

#include <algorithm>

#include "mission/TutorialLink.h"
#include "mission/UIcontrol.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "player/playercontroller.h"

namespace {
const rl::NameId kOnShootId = rl::intern("OnShoot");
const rl::NameId kAnimExitId = rl::intern("AnimExit");
const rl::NameId kMakeReadyId = rl::intern("MakeReady");
const rl::NameId kReloadClipId = rl::intern("ReloadClip");
}  // namespace

rl::Ref<GenericShooter_Assault> GenericShooter_Assault::myScript;

namespace {
const char* const kAnimCount = "AnimCount";
}

void GenericShooter_Assault::bind(rl::ClassBuilder<GenericShooter_Assault>& b) {
    b.field("reloadClip", &GenericShooter_Assault::reloadClip);
    b.field("PointerOnScreen", &GenericShooter_Assault::PointerOnScreen);
    b.field("Proceduralanimator", &GenericShooter_Assault::Proceduralanimator);
    b.method<&GenericShooter_Assault::onstart>("onstart");
    b.method<&GenericShooter_Assault::fire>("fire");
    b.method<&GenericShooter_Assault::reload>("reload");
    b.method<&GenericShooter_Assault::MakeReady>("MakeReady");
    b.method<&GenericShooter_Assault::AnimExit>("AnimExit");
    b.method<&GenericShooter_Assault::ReloadClip>("ReloadClip");
    b.method<&GenericShooter_Assault::CheckFire>("CheckFire");
    b.method<&GenericShooter_Assault::OnShoot>("OnShoot");
}

GenericShooter_Assault::GenericShooter_Assault() {
    m_aimSpeedFactor = 2;
    m_weaponZoomRate = 5;
    m_scopeOverlay = false;
}

std::shared_ptr<rl::AnimatorController> GenericShooter_Assault::buildController(rl::Vec3 m0, rl::Vec3 r0,
                                                                                bool hasMagazine, rl::Vec3 g0) {
    auto still = std::make_shared<rl::AnimationClip>("assault_idle");
    still->addPositionKey("Model", 0, m0);
    still->addEulerKey("Model", 0, r0);
    if (hasMagazine) still->addPositionKey("Model/Magazine", 0, g0);
    still->setLength(1);
    still->setLoop(true);
    // The recoil: a short kick back and up, settled inside the 0.1 s shot.
    auto shot = std::make_shared<rl::AnimationClip>("assault_shot");
    shot->addPositionKey("Model", 0, m0);
    shot->addPositionKey("Model", 0.03f, m0 + rl::Vec3{0, 0.006f, -0.035f});
    shot->addPositionKey("Model", kShotSeconds, m0);
    shot->addEulerKey("Model", 0, r0);
    shot->addEulerKey("Model", 0.03f, r0 + rl::Vec3{-3.5f, 0.4f, 0});
    shot->addEulerKey("Model", kShotSeconds, r0);
    shot->setLength(kShotSeconds);
    // Reload, first part: the rifle tilts and the magazine drops out.
    auto out = std::make_shared<rl::AnimationClip>("assault_clip_out");
    out->addEulerKey("Model", 0, r0);
    out->addEulerKey("Model", 0.25f, r0 + rl::Vec3{12, 0, -30});
    out->addEulerKey("Model", kClipOutSeconds, r0 + rl::Vec3{12, 0, -30});
    if (hasMagazine) {
        out->addPositionKey("Model/Magazine", 0, g0);
        out->addPositionKey("Model/Magazine", 0.2f, g0);
        out->addPositionKey("Model/Magazine", 0.5f, g0 + rl::Vec3{0, -0.3f, 0});
        out->addPositionKey("Model/Magazine", kClipOutSeconds, g0 + rl::Vec3{0, -0.3f, 0});
    }
    out->setLength(kClipOutSeconds);
    // Second part: the new magazine goes in and the rifle comes back level.
    auto in = std::make_shared<rl::AnimationClip>("assault_clip_in");
    in->addEulerKey("Model", 0, r0 + rl::Vec3{12, 0, -30});
    in->addEulerKey("Model", 0.55f, r0 + rl::Vec3{12, 0, -30});
    in->addEulerKey("Model", 0.62f, r0 + rl::Vec3{9, 0, -27});  // the slap home
    in->addEulerKey("Model", kClipInSeconds, r0);
    if (hasMagazine) {
        in->addPositionKey("Model/Magazine", 0, g0 + rl::Vec3{0, -0.3f, 0});
        in->addPositionKey("Model/Magazine", 0.55f, g0);
        in->addPositionKey("Model/Magazine", kClipInSeconds, g0);
    }
    in->setLength(kClipInSeconds);

    auto c = std::make_shared<rl::AnimatorController>();
    c->addInt(kAnimCount, 0);
    rl::AnimatorLayer& base = c->addLayer("Base");
    base.addState("Idle", still);
    base.addState("Shot", shot);
    base.addState("Clipout", out);
    base.addState("Clipin", in);
    base.addTransition("Any", "Idle").when(rl::ConditionMode::Equals, kAnimCount, 0).fade(0.05f);
    base.addTransition("Any", "Shot").when(rl::ConditionMode::Equals, kAnimCount, 1).fade(0.0f);
    base.addTransition("Any", "Clipout").when(rl::ConditionMode::Equals, kAnimCount, 2).fade(0.1f);
    base.addTransition("Any", "Clipin").when(rl::ConditionMode::Equals, kAnimCount, 3).fade(0.05f);
    return c;
}

void GenericShooter_Assault::awake() {
    myScript = this;
    awakeParts();
    m_animator = getComponent<rl::Animator>();
    if (Proceduralanimator && m_animator && !m_animator->controller()) {
        rl::Transform* model = transform().find("Model");
        if (!model) {
            rl::logWarning("GenericShooter_Assault on \"", name(),
                           "\": Proceduralanimator needs a child \"Model\"; the rifle does not move");
        } else {
            rl::Transform* mag = model->find("Magazine");
            m_animator->setController(buildController(model->localPosition(), model->localEulerAngles(), mag != nullptr,
                                                      mag ? mag->localPosition() : rl::Vec3{}));
        }
    }
}

void GenericShooter_Assault::setAnimCount(int v) {
    m_animCount = v;
    if (m_animator && m_animator->hasParameter(kAnimCount)) m_animator->setInt(kAnimCount, v);
}

void GenericShooter_Assault::start() {
    setAnimCount(0);
    onstart();
    Is_ReadyToFire = true;
    if (muzzle) muzzle->gameObject()->setActive(false);
    if (player) playerscript = player->gameObject()->getComponent<playercontroller>();
}

void GenericShooter_Assault::onstart() {
    // The sniper's readying, with the animator back at idle in place of the
    // clips; this rifle has no clip player, so no ready clip plays.
    setAnimCount(0);
    genericShooter::onstart();
}

void GenericShooter_Assault::fireStep(float) {
    if (fireHeld() && canfire && !isreloading) fire();
    if (Is_Fire && Is_ReadyShoot) fire();
}

void GenericShooter_Assault::fire() {
    // The last shot's pose, or a reload, still runs.
    if (m_animCount != 0) return;
    Is_ReadyToFire = false;
    Is_ReadyShoot = false;
    invoke(kOnShootId, DelayForShoot);
    shotEffects();
    setAnimCount(1);
    currentammo -= 1;
    ejectshell(shellejectdelay);
    if (currentammo <= 0) {
        Is_Fire = false;
        reload();
    } else {
        invoke(kAnimExitId, kShotSeconds);
        invoke(kMakeReadyId, kReadySeconds);
    }
}

void GenericShooter_Assault::reload() {
    // A reload cut off by readying the gun again starts over, but its rounds
    // were moved when it began: taking them again would empty the reserve.
    const bool resuming = isreloading;
    cancelInvoke(kReloadClipId);
    cancelInvoke(kAnimExitId);
    setreload(kReloadSeconds);
    deactivateShell(kClipHiddenSeconds);
    playReloadSound();
    setAnimCount(2);
    invoke(kReloadClipId, kClipOutSeconds);
    if (!resuming) {
        // The clip is filled, not topped up: rounds left in it are lost. The clip
        // size shrinks for good when the reserve runs low.
        ammoToReload = std::min(ammoToReload, ammo);
        ammo -= ammoToReload;
        currentammo = ammoToReload;
    }
    if (TutorialLink* tut = TutorialLink::instance) tut->Reloadstarted();
}

void GenericShooter_Assault::ReloadClip() {
    setAnimCount(3);
    invoke(kAnimExitId, kClipInSeconds);
    invoke(kMakeReadyId, kClipInSeconds);
}

void GenericShooter_Assault::CheckFire(bool Is_FireInput) {
    // Letting go always stops the held fire: a release during a reload or with
    // the gun lowered would otherwise leave the rifle firing by itself once it is
    // back. The fire button reaches every assault rifle of the scene; only the
    // one in the hands takes the press.
    if (!Is_FireInput)
        Is_Fire = false;
    else if (canfire && !isreloading && isActiveAndEnabled())
        Is_Fire = true;
}
