/*
 * Runs a helicopter as a small state machine: it drifts between random patrol points until damage
 * turns it on the player, then alternates timed bursts with refill pauses until it or the player
 * dies. The frame step moves it and times the bursts, while the rays run on their own chain of
 * delayed calls, each ray scheduling the next. Every path that ends a burst must therefore break
 * that chain as well as change the state. Tracers are cosmetic and follow each ray on a second
 * chain, which a generation number invalidates.
 */
#include "enemies/Choppergun.h"

#include <cmath>

#include "enemies/Hitvocabulary.h"
#include "enemies/Poolmanager.h"
#include "game/GameClasses.h"
#include "mission/Captions.h"
#include "mission/UIcontrol.h"
#include "platform/anim/Animator.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Render.h"
#include "player/playercontroller.h"

namespace {
// The first two must match the names registered in bind, because the delayed calls are scheduled
// and cancelled by name.
const rl::NameId kShootraycastnowId = rl::intern("Shootraycastnow");
const rl::NameId kChangepointId = rl::intern("Changepoint");
const rl::NameId kCheckhealthId = rl::intern("Checkhealth");
}  // namespace

void Choppergun::bind(rl::ClassBuilder<Choppergun>& b) {
    b.field("_state", &Choppergun::_state);
    b.field("_Guneffects", &Choppergun::_Guneffects);
    b.field("_Shootdirectonobj", &Choppergun::_Shootdirectonobj);
    b.field("_Lookset1", &Choppergun::_Lookset1);
    b.field("_Lookset2", &Choppergun::_Lookset2);
    b.field("Health", &Choppergun::Health);
    b.field("Reducehealth", &Choppergun::Reducehealth);
    b.field("Shootiterationtime", &Choppergun::Shootiterationtime);
    b.field("Shoottimer", &Choppergun::Shoottimer);
    b.field("Reloadtime", &Choppergun::Reloadtime);
    b.field("Movepointscontainer", &Choppergun::Movepointscontainer);
    b.field("_Shootparticles", &Choppergun::_Shootparticles);
    b.field("_smokeobj", &Choppergun::_smokeobj);
    b.field("_Fireobj", &Choppergun::_Fireobj);
    b.field("_Explosionobj", &Choppergun::_Explosionobj);
    b.field("_Thisanimator", &Choppergun::_Thisanimator);
    b.field("_Thisaudio", &Choppergun::_Thisaudio);
    b.field("_clips", &Choppergun::_clips);
    b.field("Gunfiresource", &Choppergun::Gunfiresource);
    b.field("Rotors", &Choppergun::Rotors);
    b.field("Rotorspeed", &Choppergun::Rotorspeed);
    b.method<&Choppergun::Changepoint>("Changepoint");
    b.method<&Choppergun::Playsound>("Playsound");
    b.method<&Choppergun::Shootparticlestatus>("Shootparticlestatus");
    b.method<&Choppergun::CheckHealth>("CheckHealth");
    b.method<&Choppergun::Shootraycastnow>("Shootraycastnow");
    b.method<&Choppergun::Disbaleeffects>("Disbaleeffects");
}

namespace {
// Accepts null, so effect objects left unset in the scene are simply skipped.
void show(rl::GameObject* o, bool on) {
    if (o) o->setActive(on);
}
/// Seconds over which the rotors run down after the death.
constexpr float kRotorRundown = 4;
/// Radians a second the falling wreck turns about its up axis.
constexpr float kFallSpin = 2.2f;
}  // namespace

void Choppergun::start() {
    if (playercontroller* p = playercontroller::Obj.get()) {
        _playerobj = p->gameObject();
        _Playercontrollerref = p;
    }
    // Kept as the reference for the smoke and fire thresholds, so it has to be taken before any
    // damage arrives.
    Initialhealth = Health;

    // The patrol points stay where the helicopter was made; they never show.
    _Allpoints.clear();
    if (Movepointscontainer) {
        Movepointscontainer->transform().setParent(nullptr, true);
        rl::Transform& c = Movepointscontainer->transform();
        for (int i = 0; i < c.childCount(); ++i) {
            rl::GameObject* p = c.child(i)->gameObject();
            _Allpoints.push_back(p);
            if (rl::MeshRenderer* r = p->getComponent<rl::MeshRenderer>()) r->setEnabled(false);
        }
    }
    if (_Allpoints.empty())
        rl::logError("Choppergun \"", name(), "\": no patrol points under Movepointscontainer; it hovers where it is");

    // As an unsigned mask, -1 has all 32 bits set, so the gun ray tests every layer.
    Layermaskval = -1;
    cancelInvoke(kShootraycastnowId);
    // Picks a first target at once, since the repeating call below only starts after 1 s and then
    // runs every 10 s. It keeps running during combat, where it changes nothing but the stored
    // target.
    Changepoint();
    _state = Patrol;
    invokeRepeating(kChangepointId, 1, 10);

    show(_smokeobj, false);
    show(_Fireobj, false);
    show(_Explosionobj, false);
    Shootparticlestatus(false);

    if (_Thisaudio) {
        _Thisaudio->spatialBlend = 1;
        _Thisaudio->minDistance = 15;
        _Thisaudio->maxDistance = 20;
        _Thisaudio->playOnAwake = false;
    }
    Playsound(0);

    hideMounts();
    if (Poolmanager* pool = Poolmanager::Obj.get()) _Poolmanagerref = pool;
}

void Choppergun::Changepoint() {
    if (_Allpoints.empty()) return;
    // The pick is independent of the current target, so the same point can come up twice and the
    // helicopter then stays on it for another interval.
    Movepos = _Allpoints[std::size_t(rl::random::range(0, int(_Allpoints.size())))];
}

// Clip 0 loops and any other plays once. A bad index or an empty slot returns before the stop,
// leaving the current sound running.
void Choppergun::Playsound(int n) {
    if (!_Thisaudio || n < 0 || n >= int(_clips.size()) || !_clips[std::size_t(n)]) return;
    _Thisaudio->stop();
    _Thisaudio->clip = _clips[std::size_t(n)];
    _Thisaudio->loop = n == 0;
    _Thisaudio->play();
}

void Choppergun::Shootparticlestatus(bool on) {
    for (rl::GameObject* o : _Shootparticles) show(o, on);
}

void Choppergun::hideMounts() {
    show(_Lookset1, false);
    show(_Lookset2, false);
}

void Choppergun::spinRotors(float dt) {
    // After death the spin share drops by a quarter each second; a frame of 0.02 s takes off
    // 0.005. The clamp stops the rotors from turning backwards.
    if (Isdead) m_rotorSpin = std::max(0.0f, m_rotorSpin - dt / kRotorRundown);
    const float step = Rotorspeed * m_rotorSpin * dt;
    if (step == 0) return;
    for (rl::GameObject* r : Rotors)
        if (r) r->transform().rotate({0, step, 0}, false);
}

void Choppergun::update() {
    const float dt = rl::Time::deltaTime();
    // Comes before the death check so that the rotors of a wreck can still run down.
    spinRotors(dt);
    // Paused (no time passes): a burst that begins now would fire a ray every frame.
    if (Isdead || dt <= 0) return;
    // Developer shortcut (the launcher's --dev-keys): S turns it on the player at once.
    if (rl::game::developerKeys() && rl::Input::getKeyDown(rl::Key::S)) {
        _state = Shoot;
        Isshooting = true;
        shootnow(dt);
        // Leaves before the switch, which would otherwise run the burst step again and count this
        // frame's time twice.
        return;
    }
    switch (_state) {
        case Patrol:
            if (Movepos) movetopos(Movepos->transform().position(), kPatrolSpeed, dt);
            break;
        case Shoot:
            shootnow(dt);
            break;
        case Refillmode:
            refillingstate(dt);
            break;
        default:
            break;
    }
}

void Choppergun::movetopos(rl::Vec3 target, float speed, float dt) {
    rl::Transform& t = transform();
    t.setPosition(rl::moveToward(t.position(), target, speed * dt));
    if (Isshooting) return;
    const rl::Vec3 to = target - t.position();
    // On arrival no direction is left to look along, so the last rotation is kept.
    if (to.length() < 1e-4f) return;
    // A very slow turn: at 0.02 s a frame it covers 0.3% of the remaining angle.
    t.setRotation(rl::lerp(t.rotation(), rl::lookRotation(to), 0.15f * dt));
}

// Prefers the player's look object, then the player's own position. With neither it returns the
// helicopter's position, so callers always get a usable point.
rl::Vec3 Choppergun::aimPoint() const {
    if (_Playercontrollerref && _Playercontrollerref->Lookobj)
        return _Playercontrollerref->Lookobj->transform().position();
    return _playerobj ? _playerobj->transform().position() : transform().position();
}

void Choppergun::shootnow(float dt) {
    _state = Shoot;
    // A zero timer marks the start of a burst. The first ray is fired directly, after cancelling
    // any pending one so that two chains never run side by side; adding the frame time below keeps
    // this branch from repeating during the burst.
    if (Checkshoottimer <= 0) {
        cancelInvoke(kShootraycastnowId);
        Shootraycastnow();
        Shootparticlestatus(true);
    }
    Checkshoottimer += dt;
    if (Shoottimer <= Checkshoottimer) {
        // The reset arms the next burst's first ray, and the cancel stops the chain so nothing
        // fires during the refill.
        Checkshoottimer = 0;
        _state = Refillmode;
        cancelInvoke(kShootraycastnowId);
        if (Gunfiresource) Gunfiresource->stop();
    }
    if (!Isshooting || !_playerobj) return;
    rl::Transform& t = transform();
    const rl::Vec3 player = _playerobj->transform().position();
    // Closes a share of the gap to the hover point each frame, 1% at 0.02 s, so it trails a moving
    // player. The clamp prevents overshoot on a very long frame.
    t.setPosition(rl::lerp(t.position(), player + kHoverOffset, rl::clamp(0.5f * dt, 0.0f, 1.0f)));
    // Only the heading follows the player; pitch and roll stay as they are.
    const rl::Vec3 to = player - t.position();
    // With the player straight above or below there is no horizontal direction to take a heading
    // from.
    if (std::fabs(to.x) + std::fabs(to.z) > 1e-4f) {
        const rl::Vec3 now = t.eulerAngles();
        const float heading = rl::lookRotation(to).euler().y;
        t.setRotation(rl::lerp(t.rotation(), rl::fromEuler(now.x, heading, now.z), 5 * dt));
    }
    // The mounts turn three times as fast as the body: at 0.02 s they cover 30% of the remaining
    // angle against its 10%, so they settle on the player first.
    for (rl::GameObject* mount : {_Lookset1, _Lookset2}) {
        if (!mount) continue;
        rl::Transform& m = mount->transform();
        const rl::Vec3 d = player - m.position();
        if (d.length() > 1e-4f) m.setRotation(rl::lerp(m.rotation(), rl::lookRotation(d), 15 * dt));
    }
}

// Only time passes here: this step neither moves nor turns the helicopter. The particles go off on
// the first frame, and once the reload time is exceeded the state returns to shooting, where the
// zeroed burst timer starts a new burst.
void Choppergun::refillingstate(float dt) {
    _state = Refillmode;
    if (checkreloadtime <= 0) Shootparticlestatus(false);
    checkreloadtime += dt;
    if (checkreloadtime > Reloadtime) {
        checkreloadtime = 0;
        _state = Shoot;
    }
}

// One link of the firing chain. Returning early, as both death checks do, skips the scheduling at
// the end and so ends the chain.
void Choppergun::Shootraycastnow() {
    if (Isdead) return;
    if (_Playercontrollerref && _Playercontrollerref->IsDead) {
        // The player is down: back to the patrol, and no further ray.
        Isshooting = false;
        _state = Patrol;
        hideMounts();
        if (Gunfiresource) Gunfiresource->stop();
        return;
    }
    if (_Shootdirectonobj && _playerobj) {
        rl::Transform& gun = _Shootdirectonobj->transform();
        // Must come before the cast, which uses the gun's forward direction. Only the first thing
        // struck counts, so cover between gun and player absorbs the shot.
        gun.lookAt(aimPoint());
        rl::RaycastHit h;
        ++m_rays;
        if (rl::Physics::raycast(gun.position(), gun.forward(), h, kShotRange, std::uint32_t(Layermaskval)) &&
            h.collider) {
            rl::GameObject* struck = h.collider->gameObject();
            if (struck->compareTag(hitvocab::kPlayer)) {
                if (_Playercontrollerref) {
                    _Playercontrollerref->DamagePlayer(kPlayerDamage);
                    ++m_playerHits;
                }
            } else if (struck->compareTag(hitvocab::kVehicle)) {
                // The message goes to the root, so a hit on any tagged part reaches the vehicle as
                // a whole.
                struck->transform().root()->gameObject()->sendMessageUpwards(kCheckhealthId);
            }
        }
    }
    // Outside the aiming block, so sound, tracers and the next ray continue even when the gun
    // object or the player is unset.
    invoke(kShootraycastnowId, Shootiterationtime);
    startTracers();
    if (Gunfiresource) Gunfiresource->play();
    Captions::Heard("Helicopter gunfire", transform().position());
}

void Choppergun::startTracers() {
    // A new ray's tracers replace the last ray's that are still to come.
    ++m_tracerGeneration;
    m_tracersLeft = kTracersPerRay;
    callAfter<&Choppergun::Tracernow>(kTracerGap, m_tracerGeneration);
}

void Choppergun::Tracernow(int generation) {
    // Calls already queued for an earlier ray carry an older number and drop out here, as do those
    // of a hidden helicopter.
    if (generation != m_tracerGeneration || m_tracersLeft <= 0 || !gameObject()->activeInHierarchy()) return;
    --m_tracersLeft;
    if (_Poolmanagerref && !_Guneffects.empty())
        if (rl::GameObject* bullet = _Poolmanagerref->Getriflebulletobj()) {
            randomvalue = rl::random::range(0, int(_Guneffects.size()));
            if (rl::GameObject* barrel = _Guneffects[std::size_t(randomvalue)]) {
                // Placed before activation, so whatever runs when the bullet switches on already
                // sees the barrel's pose.
                bullet->transform().setPositionAndRotation(barrel->transform().position(),
                                                           barrel->transform().rotation());
                bullet->setActive(true);
                barrel->setActive(true);
            }
        }
    // Continues even when no bullet or barrel was available; the count has already dropped, so the
    // chain still ends.
    if (m_tracersLeft > 0) callAfter<&Choppergun::Tracernow>(kTracerGap, m_tracerGeneration);
}

// Each call costs one fixed step of health, whatever the weapon. From 100 with steps of 10, smoke
// starts at the fifth hit (50), fire at the eighth (20), and the tenth brings it down.
void Choppergun::CheckHealth() {
    if (Isdead) return;
    Health -= Reducehealth;
    if (!Isshooting) {
        // The first hit turns a patrolling helicopter on the player.
        Isshooting = true;
        _state = Shoot;
        show(_Lookset1, true);
        show(_Lookset2, true);
    }
    if (Health <= Initialhealth / 4) show(_Fireobj, true);
    if (Health <= Initialhealth / 2) show(_smokeobj, true);
    if (Health > 0) return;

    // Set first, because the frame step, the ray and this method all check it; later hits cannot
    // repeat the death or schedule the level's completion twice.
    Isdead = true;
    _state = Dead;
    Playsound(1);
    rl::Rigidbody* body = getComponent<rl::Rigidbody>();
    // Physics takes over the fall, so a body is added when the helicopter has none.
    if (!body) body = gameObject()->addComponent<rl::Rigidbody>();
    // With its tail rotor gone it spins as it falls.
    body->setAngularVelocity({0, kFallSpin, 0.25f});
    show(_Shootdirectonobj, false);
    show(_Explosionobj, true);
    hideMounts();
    callAfter<&Choppergun::Disbaleeffects>(kDeathDelay);
    if (_Thisanimator) _Thisanimator->setTrigger("Fallnow");
    if (Gunfiresource) Gunfiresource->stop();
    cancelInvoke(kShootraycastnowId);
    // Invalidates tracers still queued from the last ray, which cancelling the ray call does not
    // reach.
    ++m_tracerGeneration;
    Shootparticlestatus(false);
    if (UIcontrol* u = UIcontrol::Obj.get()) {
        rl::logInfo("Showlevelcomplete...");
        // Uses the same delay as the effects' switch-off, so the completion page comes as the
        // explosion and smoke disappear.
        u->callAfter<&UIcontrol::ShowLevelComplete>(kDeathDelay);
    }
}

void Choppergun::Disbaleeffects() {
    show(_smokeobj, false);
    show(_Fireobj, false);
    show(_Explosionobj, false);
}
