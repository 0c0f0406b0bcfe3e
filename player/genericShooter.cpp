/*
 * Runs a gun from frame to frame: easing the view between hip and aim, firing while the trigger is
 * held, reloading, and throwing casings. update() is the hub: it eases the cameras toward targets
 * that aimStep() sets, refills an empty clip through reload(), then lets fireStep() decide on a
 * shot. Delayed steps such as the scope switch, the end of a reload and the casing are timed
 * calls, which onDisable() cancels. The isreloading flag and the saved clip and sound positions
 * outlive such a cut, so onstart() can pick the reload up where it stopped.
 */
#include "player/genericShooter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "mission/Captions.h"
#include "mission/TutorialLink.h"
#include "mission/UIcontrol.h"
#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Render.h"
#include "platform/ui/Graphic.h"
#include "player/CameraControllesAssaults.h"
#include "player/ZoomScript.h"
#include "player/playercontroller.h"
#include "player/raycastfire.h"
#include "player/weaponSway.h"

namespace {
const rl::NameId kOnShootId = rl::intern("OnShoot");
}  // namespace

rl::Ref<genericShooter> genericShooter::myScript;

namespace {
const rl::NameId kFireId = rl::intern("fire");
constexpr rl::Vec3 kShellForce{20, 80, 0};
constexpr rl::Vec3 kShellTorque{35, 45, 0};
}  // namespace

// The quoted strings are the names by which the registry reaches these members, so they are
// separate from the C++ names and must stay as other users of the registry spell them.
void genericShooter::bind(rl::ClassBuilder<genericShooter>& b) {
    b.field("normalposition", &genericShooter::normalposition);
    b.field("aimposition", &genericShooter::aimposition);
    b.field("aimFOV", &genericShooter::aimFOV);
    b.field("Minmagnification", &genericShooter::Minmagnification);
    b.field("Maxmagnification", &genericShooter::Maxmagnification);
    b.field("normalFOV", &genericShooter::normalFOV);
    b.field("weaponnormalFOV", &genericShooter::weaponnormalFOV);
    b.field("weaponaimFOV", &genericShooter::weaponaimFOV);
    b.field("speed", &genericShooter::speed);
    b.field("player", &genericShooter::player);
    b.field("weaponRoot", &genericShooter::weaponRoot);
    b.field("twohanded", &genericShooter::twohanded);
    b.field("myAudioSource", &genericShooter::myAudioSource);
    b.field("fireAudioSource", &genericShooter::fireAudioSource);
    b.field("emptySound", &genericShooter::emptySound);
    b.field("fireSound", &genericShooter::fireSound);
    b.field("readySound", &genericShooter::readySound);
    b.field("reloadSound", &genericShooter::reloadSound);
    b.field("ammoToReload", &genericShooter::ammoToReload);
    b.field("projectilecount", &genericShooter::projectilecount);
    b.field("inaccuracy", &genericShooter::inaccuracy);
    b.field("spreadNormal", &genericShooter::spreadNormal);
    b.field("spreadAim", &genericShooter::spreadAim);
    b.field("force", &genericShooter::force);
    b.field("damage", &genericShooter::damage);
    b.field("range", &genericShooter::range);
    b.field("fireAnim", &genericShooter::fireAnim);
    b.field("fireAnimSpeed", &genericShooter::fireAnimSpeed);
    b.field("reloadAnim", &genericShooter::reloadAnim);
    b.field("readyAnim", &genericShooter::readyAnim);
    b.field("shell", &genericShooter::shell);
    b.field("shellPos", &genericShooter::shellPos);
    b.field("shellejectdelay", &genericShooter::shellejectdelay);
    b.field("ammo", &genericShooter::ammo);
    b.field("currentammo", &genericShooter::currentammo);
    b.field("muzzle", &genericShooter::muzzle);
    b.field("clipShell", &genericShooter::clipShell);
    b.field("retractPos", &genericShooter::retractPos);
    b.field("weaponcamera", &genericShooter::weaponcamera);
    b.field("rayfirer", &genericShooter::rayfirer);
    b.field("DelayForShoot", &genericShooter::DelayForShoot);
    b.field("Hands", &genericShooter::Hands);
    b.field("GunMesh", &genericShooter::GunMesh);
    b.field("Bulletshells", &genericShooter::Bulletshells);
    b.field("Cam", &genericShooter::Cam);
    b.field("Ignorenow", &genericShooter::Ignorenow);
    b.field("Proceduralclips", &genericShooter::Proceduralclips);
    b.method<&genericShooter::onstart>("onstart");
    b.method<&genericShooter::fire>("fire");
    b.method<&genericShooter::reload>("reload");
    // fire() schedules this one by name through kOnShootId, so the two strings must match.
    b.method<&genericShooter::OnShoot>("OnShoot");
    b.method<&genericShooter::doRetract>("doRetract");
    b.method<&genericShooter::doNormal>("doNormal");
    b.method<&genericShooter::CheckFire>("CheckFire");
    b.method<&genericShooter::SetZoom>("SetZoom");
    b.method<&genericShooter::ejectshell>("ejectshell");
    b.method<&genericShooter::deactivateShell>("deactivateShell");
    b.method<&genericShooter::setreload>("setreload");
}

rl::Animation* genericShooter::clips() const { return getComponent<rl::Animation>(); }

// Leaves a clip alone when the Animation already has a state of that name, so an existing state is
// not replaced. A null clip or a gun without an Animation is ignored.
void genericShooter::ensureClip(const std::shared_ptr<rl::AnimationClip>& c) {
    rl::Animation* a = clips();
    if (a && c && !a->state(c->name())) a->addClip(c);
}

// Builds only the clips that are still null, so assigned ones win. All keys are offsets from the
// pose "Model" has at the time of the call, so this must run before any animation has moved the
// model, or the shifted pose would become the rest pose.
void genericShooter::buildClips() {
    rl::Transform* model = transform().find("Model");
    if (!model) {
        rl::logWarning("genericShooter on \"", name(), "\": Proceduralclips needs a child \"Model\"; no clips built");
        return;
    }
    const rl::Vec3 m0 = model->localPosition();
    const rl::Vec3 r0 = model->localEulerAngles();
    if (!fireAnim) {
        auto c = std::make_shared<rl::AnimationClip>("fire");
        // The kick peaks at 0.05 s and eases back to the rest pose by 0.35 s. First and last keys
        // are equal, so repeated shots do not make the model drift.
        c->addPositionKey("Model", 0, m0);
        c->addPositionKey("Model", 0.05f, m0 + rl::Vec3{0, 0.01f, -0.06f});
        c->addPositionKey("Model", 0.35f, m0);
        c->addEulerKey("Model", 0, r0);
        c->addEulerKey("Model", 0.05f, r0 + rl::Vec3{-7, 0, 0});
        c->addEulerKey("Model", 0.35f, r0);
        c->setLength(0.35f);
        fireAnim = c;
    }
    if (!reloadAnim) {
        auto c = std::make_shared<rl::AnimationClip>("reload");
        c->addEulerKey("Model", 0, r0);
        c->addEulerKey("Model", 0.3f, r0 + rl::Vec3{10, 0, -25});
        c->addEulerKey("Model", 1.7f, r0 + rl::Vec3{10, 0, -25});
        c->addEulerKey("Model", 2.0f, r0);
        // The magazine is optional. It is down by 0.4 s, stays there until 1.0 s and is home at
        // 1.5 s. reload() shows clipShell again at half the clip's length, which for these 2 s is
        // 1.0 s, just as the magazine starts to rise.
        if (rl::Transform* mag = model->find("Magazine")) {
            const rl::Vec3 g0 = mag->localPosition();
            c->addPositionKey("Model/Magazine", 0, g0);
            c->addPositionKey("Model/Magazine", 0.4f, g0 + rl::Vec3{0, -0.25f, 0});
            c->addPositionKey("Model/Magazine", 1.0f, g0 + rl::Vec3{0, -0.25f, 0});
            c->addPositionKey("Model/Magazine", 1.5f, g0);
        }
        c->setLength(2.0f);
        reloadAnim = c;
    }
    if (!readyAnim) {
        auto c = std::make_shared<rl::AnimationClip>("ready");
        c->addPositionKey("Model", 0, m0 + rl::Vec3{0, -0.2f, 0});
        c->addPositionKey("Model", 0.4f, m0);
        c->addEulerKey("Model", 0, r0 + rl::Vec3{20, 0, 0});
        c->addEulerKey("Model", 0.4f, r0);
        c->setLength(0.4f);
        readyAnim = c;
    }
}

void genericShooter::awake() {
    // Each gun that runs this overwrites the pointer, so it names the last one to wake.
    myScript = this;
    awakeParts();
}

// Clips must be built before ensureClip() adds them, since it skips null ones. The renderers are
// collected once here because applyCamState() runs over them again and again during play.
void genericShooter::awakeParts() {
    if (Proceduralclips) buildClips();
    ensureClip(fireAnim);
    ensureClip(reloadAnim);
    ensureClip(readyAnim);
    Bulletshells.reserve(std::size_t(kShellCount));
    for (rl::GameObject* g : GunMesh)
        if (g)
            if (auto* r = g->getComponent<rl::MeshRenderer>()) m_gunRenderers.push_back(r);
    if (Hands) Hands->getComponentsInChildren<rl::MeshRenderer>(m_handRenderers, true);
    m_sway = getComponent<weaponSway>();
}

void genericShooter::start() {
    if (rl::Animation* a = clips()) a->stop();
    onstart();
    if (muzzle) muzzle->gameObject()->setActive(false);
    if (player) playerscript = player->gameObject()->getComponent<playercontroller>();
}

// Readies the gun, or carries on a reload that was cut off. In that second case it returns before
// the ready sound and clip, and before canfire is set.
void genericShooter::onstart() {
    if (myAudioSource) myAudioSource->stop();
    if (fireAudioSource) fireAudioSource->stop();
    retract = false;
    if (weaponRoot)
        if (auto* an = weaponRoot->gameObject()->getComponent<rl::Animator>()) an->setBool("twohanded", twohanded);
    // The ray firer works from its own copy of these settings, which is written here each time the
    // gun is readied.
    if (rayfirer) {
        if (auto* rf = rayfirer->gameObject()->getComponent<raycastfire>()) {
            rf->inaccuracy = inaccuracy;
            rf->range = range;
            rf->force = force;
            rf->damage = damage;
            rf->projectilecount = projectilecount;
        } else {
            rl::logError("genericShooter on \"", name(), "\": its rayfirer carries no raycastfire; shots hit nothing");
        }
    }
    // Needed before the reload() below, which refuses to start while any clip is playing. The
    // reload position is not lost, as update() has saved it in `frame`.
    if (rl::Animation* a = clips()) a->stop();
    if (isreloading) {
        reload();
        return;
    }
    if (clipShell) clipShell->gameObject()->setActive(true);
    if (myAudioSource && readySound) {
        myAudioSource->clip = readySound;
        myAudioSource->loop = false;
        myAudioSource->setVolume(1);
        myAudioSource->setTime(0);
        myAudioSource->play();
    }
    if (rl::Animation* a = clips(); a && readyAnim) a->playFromStart(readyAnim->name());
    canfire = true;
}

void genericShooter::doNormal() {
    retract = false;
    onstart();
}

// Returns 0 when no maximum is set, which tells scopedFieldOfView() to use aimFOV. A missing
// minimum, or one above the maximum, gives a fixed power. With 4 to 12 and the slider at half, the
// result is 4 + 8 * 0.5 = 8; without a slider it is the minimum, 4.
float genericShooter::magnification() const {
    if (Maxmagnification <= 0) return 0;
    const float low = std::min(Minmagnification > 0 ? Minmagnification : Maxmagnification, Maxmagnification);
    const ZoomScript* z = ZoomScript::myScript.get();
    return low + (Maxmagnification - low) * (z ? z->zoomFraction() : 0.0f);
}

// Magnification scales the tangent of the half angle, not the angle itself. From a plain view of
// 60 degrees, 4x gives 2 * atan(0.577 / 4), about 16.4 degrees, where plain division would give
// 15. The magnification must be above 0.
float genericShooter::fieldOfViewFor(float magnification) {
    constexpr float kDeg = 3.14159265f / 180;
    return 2 * std::atan(std::tan(kPlainViewFOV / 2 * kDeg) / magnification) / kDeg;
}

float genericShooter::scopedFieldOfView() {
    const float m = magnification();
    if (m <= 0) return aimFOV;
    // The label is rewritten only when the power changes. The shown value is stored only after a
    // write, so a label that appears later still gets its text.
    if (UIcontrol* u = UIcontrol::Obj.get(); u && u->Magnificationtext && m != m_shownMagnification) {
        char text[16];
        std::snprintf(text, sizeof text, "%.1fx", double(m));
        u->Magnificationtext->setText(text);
        m_shownMagnification = m;
    }
    return fieldOfViewFor(m);
}

void genericShooter::aimStep(bool aiming, float dt) {
    rl::Transform& t = transform();
    inaccuracy = aiming ? spreadAim : spreadNormal;
    if (m_sway) m_sway->doaim = aiming;
    // The extra speed factor applies only on the way into the aim; the return to the hip runs at
    // plain speed.
    const float step = (aiming ? m_aimSpeedFactor : 1.0f) * speed * dt;
    t.setLocalPosition(rl::moveToward(t.localPosition(), aiming ? aimposition : normalposition, step));
    // The argument means "meshes visible", hence the negation. This runs every frame, and each
    // call takes effect kScopeLag later, so the scope follows the aim with that delay.
    CamSwitching(!aiming);
    // The camera is eased before this is set within update(), so a new target shows from the next
    // frame.
    nextField = aiming ? scopedFieldOfView() : normalFOV;
    weaponnextfield = aiming ? weaponaimFOV : weaponnormalFOV;
}

void genericShooter::update() {
    // While Ignorenow is set, the shot timer, aiming and reload checks all stand still.
    if (!Ignorenow) {
        const float dt = rl::Time::deltaTime();
        // These two positions are saved each frame because stopping the sound or clip would lose
        // them; reload() resumes from them.
        if (myAudioSource) audioTime = myAudioSource->time();
        if (rl::Animation* a = clips(); a && reloadAnim)
            if (rl::AnimationState* s = a->state(reloadAnim->name())) frame = s->normalizedTime();

        if (Cam) {
            // Covers a share of the remaining gap each frame: 10% at 0.02 s. The clamp makes a
            // frame of 0.2 s or longer land on the target instead of overshooting it.
            Cam->fieldOfView += (nextField - Cam->fieldOfView) * rl::clamp01(5 * dt);
            // Keeps the look controller's target equal to the camera's present value, so the two
            // do not pull in different directions.
            CameraControllesAssaults::_targetFieldOfView = Cam->fieldOfView;
        }
        if (weaponcamera)
            weaponcamera->fieldOfView +=
                (weaponnextfield - weaponcamera->fieldOfView) * rl::clamp01(m_weaponZoomRate * dt);

        if (retract) {
            canfire = false;
            transform().setLocalPosition(rl::moveToward(transform().localPosition(), retractPos, 5 * dt));
            nextField = normalFOV;
            weaponnextfield = weaponnormalFOV;
        }

        const bool aimHeld = UIcontrol::Enablezoom;
        // canaim is false during a reload, so a held zoom drops to the hip and comes back by
        // itself when reloadEnd() runs.
        aimStep(aimHeld && canaim, dt);

        if (currentammo <= 0) {
            if (ammo <= 0) {
                // Stays off until onstart() readies the gun again.
                canfire = false;
                canreload = false;
                if (rl::Input::getButtonDown("Fire1")) {
                    if (myAudioSource && emptySound) myAudioSource->playOneShot(emptySound);
                    rl::logInfo("Dry fire: no rounds left");
                } else {
                    canreload = true;
                }
            } else {
                // Called every frame while the clip is empty, which makes up for calls that
                // reload() turned down because a clip was still playing.
                reload();
            }
        }

        fireStep(dt);
    }
}

bool genericShooter::fireHeld() {
    // Ctrl (the keyboard half of "Fire1") fires like F; the mouse half of "Fire1" is
    // the look finger and only clicks dry.
    const bool key = rl::Input::getKey(rl::Key::F) || rl::Input::getKey(rl::Key::LeftControl) ||
                     rl::Input::getKey(rl::Key::RightControl);
    // A finger still on the fire button when the player dies fires no more.
    return (key || UIcontrol::Enableshoot) && TutorialLink::open(Tutorialcontrol::Shoot);
}

// The timer runs on while the trigger is up, so the first shot after a pause is immediate. It is
// set, not added to, so waiting time is not saved up for a burst, and at most one round leaves per
// frame.
void genericShooter::fireStep(float dt) {
    timefire -= dt;
    if (fireHeld() && canfire && !isreloading && timefire <= 0) {
        fire();
        timefire = DelayForShoot;
    }
}

void genericShooter::fire() {
    Is_Fire = true;
    Is_ReadyShoot = false;
    invoke(kOnShootId, DelayForShoot);
    shotEffects();
    if (rl::Animation* a = clips(); a && fireAnim) {
        if (rl::AnimationState* s = a->state(fireAnim->name())) s->speed = fireAnimSpeed;
        a->playFromStart(fireAnim->name());
    }
    currentammo -= 1;
    ejectshell(shellejectdelay);
    // With a shot clip playing, reload() returns at once; update() then repeats the call until the
    // clip has ended.
    if (currentammo <= 0) reload();
}

void genericShooter::shotEffects() {
    if (muzzle && !muzzle->gameObject()->activeSelf()) muzzle->gameObject()->setActive(true);
    if (rayfirer) rayfirer->gameObject()->sendMessage(kFireId, rl::Arg::none());
    if (fireAudioSource && fireSound) {
        fireAudioSource->clip = fireSound;
        // Varies the pitch a little per shot so rapid fire does not sound mechanical: a random
        // value of 0.5 gives 1.03.
        fireAudioSource->setPitch(0.98f + 0.1f * rl::random::value());
        fireAudioSource->play();
    }
}

void genericShooter::playReloadSound() {
    if (!myAudioSource || !reloadSound) return;
    myAudioSource->stop();
    myAudioSource->clip = reloadSound;
    myAudioSource->loop = false;
    myAudioSource->setVolume(1);
    // Starts from the position update() last saved, so an interrupted reload sound continues
    // rather than starting over.
    myAudioSource->setTime(audioTime);
    myAudioSource->play();
    Captions::Say("Reloading");
}

void genericShooter::reload() {
    rl::Animation* a = clips();
    // A playing clip is not cut short: the shot or ready clip has to finish first. A gun without
    // an Animation passes this test.
    if ((a && a->isPlaying()) || !canreload) return;
    const float L = reloadAnim ? reloadAnim->length() : 0.0f;
    const float p = frame;
    // A reload cut off by lowering or readying the gun continues its clip and
    // sound; its rounds were moved when it began.
    const bool resuming = isreloading;
    // Only the rest of the clip is waited for. With a 2 s clip cut off at a quarter, p is 0.25:
    // the reload ends in 1.5 s, clipShell returns in 0.5 s and the clip resumes at 0.5 s. Without
    // a reload clip, L and the waits are 0.
    setreload(L - L * p);
    deactivateShell(0.5f * L - L * p);
    playReloadSound();
    if (a && reloadAnim) {
        a->play(reloadAnim->name());
        if (rl::AnimationState* s = a->state(reloadAnim->name())) s->time = L * p;
    }
    if (!resuming) {
        // The clip size shrinks for good when the reserve runs low.
        ammoToReload = std::min(ammoToReload, ammo);
        ammo -= ammoToReload;
        // Rounds move at the start, not the end, so update() no longer sees an empty clip and does
        // not call again; isreloading is what holds fire until the clip is done. With a clip size
        // of 5 and 3 in reserve, 3 rounds move and the reserve is 0.
        currentammo += ammoToReload;
    }
    // Takes the scope away at once instead of after kScopeLag.
    if (UIcontrol* u = UIcontrol::Obj.get()) u->Showscope(false);
    if (TutorialLink* tut = TutorialLink::instance) tut->Reloadstarted();
}

void genericShooter::CamSwitching(bool Is_CamState, bool) {
    callAfter<&genericShooter::applyCamState>(kScopeLag, Is_CamState);
}

void genericShooter::applyCamState(bool on) {
    for (rl::MeshRenderer* r : m_gunRenderers) r->setEnabled(on);
    // Guns without the overlay hide just their own meshes when aiming; hands and scope stay as
    // they are.
    if (!m_scopeOverlay) return;
    for (rl::MeshRenderer* r : m_handRenderers) r->setEnabled(on);
    if (UIcontrol* u = UIcontrol::Obj.get()) u->Showscope(!on);
    m_scoped = !on;
}

void genericShooter::ejectshell(float waitTime) { callAfter<&genericShooter::throwShell>(waitTime); }

void genericShooter::deactivateShell(float waitTime) {
    if (clipShell) clipShell->gameObject()->setActive(false);
    // The raised number marks this wait as the current one. An earlier call still pending carries
    // a lower number, and clipBack() ignores it.
    callAfter<&genericShooter::clipBack>(waitTime, ++m_clipWait);
}

void genericShooter::clipBack(int wait) {
    if (wait == m_clipWait && clipShell) clipShell->gameObject()->setActive(true);
}

void genericShooter::setreload(float waitTime) {
    canaim = false;
    isreloading = true;
    // Same numbering as for the clip mesh. If a reload is resumed while the first wait, number 1,
    // is pending, the new wait is number 2, and the first one cannot end the reload early.
    callAfter<&genericShooter::reloadEnd>(waitTime, ++m_reloadWait);
}

void genericShooter::reloadEnd(int wait) {
    if (wait != m_reloadWait) return;
    isreloading = false;
    canaim = true;
}

// Creates casings until kShellCount exist, then reuses inactive ones. If all are still active,
// this shot throws none.
void genericShooter::throwShell() {
    if (!shell || !shellPos || !world()) return;
    rl::GameObject* casing = nullptr;
    if (int(Bulletshells.size()) < kShellCount) {
        casing = world()->instantiate(shell, shellPos->position(), shellPos->rotation());
        if (!casing) return;
        casing->setActive(true);
        Bulletshells.push_back(casing);
    } else {
        for (rl::GameObject* o : Bulletshells)
            if (o && !o->destroyed() && !o->activeSelf()) {
                casing = o;
                break;
            }
        if (!casing) return;
        if (auto* rb = casing->getComponent<rl::Rigidbody>()) {
            // Clears the motion left from the last throw, which would otherwise add to the new
            // push.
            rb->setVelocity({});
            rb->setAngularVelocity({});
        }
        casing->setActive(true);
        casing->transform().setLocalPosition(shellPos->position());
        casing->transform().setLocalRotation(shellPos->rotation());
    }
    if (auto* rb = casing->getComponent<rl::Rigidbody>()) {
        // Force and torque are relative to the casing, which has just taken shellPos's rotation,
        // so it flies out to the same side of the gun whichever way the player faces.
        rb->addRelativeForce(kShellForce);
        rb->addRelativeTorque(kShellTorque);
    }
}

void genericShooter::onDisable() {
    // Like routines, the rifle's waits end unfinished when it is switched off.
    cancelTimedCalls();
}
