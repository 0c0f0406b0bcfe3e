/*
 * Flies the last bullet to its recorded hit and films it with a chase camera. The static positions
 * must be written before start() runs, since it aims the bullet and works out the speed cap from
 * them. After a short delay Movenow lets fixedUpdate() drive the body and cast the look-ahead ray,
 * while lateUpdate() places the camera and steers the bullet for the next physics step. The ray,
 * the trigger and the arrival or time limit all end in Strike(), whose Lookcharacternow flag stops
 * the flight and turns the camera to the victim.
 */
#include "player/Finalbullet.h"

#include <algorithm>
#include <cmath>

#include "enemies/AIplayercontrol.h"
#include "enemies/Brainhealth.h"
#include "enemies/Brainhitbox.h"
#include "enemies/Poolmanager.h"
#include "menus/Upgradepage.h"
#include "mission/UIcontrol.h"
#include "platform/anim/Animator.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Render.h"
#include "player/playercontroller.h"

rl::Ref<Finalbullet> Finalbullet::instance;
rl::Vec3 Finalbullet::Finalcharacterpos, Finalbullet::Finalcampos, Finalbullet::Finalcamrot,
    Finalbullet::Finalbullethitpos;

// Behind the bullet first (right, left, above, below), then wider to either side.
const std::array<rl::Vec3, 6> Finalbullet::kFollowOffsets = {{
    {0.25f, 0.12f, -0.9f},
    {-0.25f, 0.12f, -0.9f},
    {0, 0.45f, -0.8f},
    {0, -0.3f, -0.8f},
    {0.8f, 0.3f, -0.4f},
    {-0.8f, 0.3f, -0.4f},
}};

void Finalbullet::bind(rl::ClassBuilder<Finalbullet>& b) {
    b.field("Bulletobj", &Finalbullet::Bulletobj);
    b.field("Maincamera", &Finalbullet::Maincamera);
    b.field("Weaponcamera", &Finalbullet::Weaponcamera);
    b.field("Followcamera", &Finalbullet::Followcamera);
    b.field("Bullettransform", &Finalbullet::Bullettransform);
    b.field("Allanimators", &Finalbullet::Allanimators);
    b.field("Clips", &Finalbullet::Clips);
    b.field("Source", &Finalbullet::Source);
    b.field("Allweapons", &Finalbullet::Allweapons);
    b.method<&Finalbullet::Enablemovenow>("Enablemovenow");
    b.method<&Finalbullet::Enabletimescalenow>("Enabletimescalenow");
    b.method<&Finalbullet::Enablefinalbullet>("Enablefinalbullet");
}

void Finalbullet::awake() { instance = this; }

void Finalbullet::onDestroy() {
    // Cleared only while it still points here, so a newer instance that has taken over is kept.
    if (instance.get() == this) instance = nullptr;
}

void Finalbullet::Enabletimescalenow() { rl::Time::setTimeScale(1); }

std::uint32_t Finalbullet::rayLayers() const {
    // Not the player (its body, hit capsule and gun) and nothing drawn only on the map or the HUD.
    std::uint32_t skip = rl::layerBit(rl::kIgnoreRaycastLayer) | rl::layerBit(5) | rl::layerBit(8) | rl::layerBit(9) |
                         rl::layerBit(11) | rl::layerBit(13);
    // Inverted, so a layer not listed above stops both the bullet's ray and the camera's sight
    // line.
    return ~skip;
}

void Finalbullet::start() {
    // An empty mask draws no layer, which leaves the picture to the chase camera; Maincamera's
    // transform is still read below for the muzzle position.
    if (Maincamera) Maincamera->setCullingMask(0);
    if (Weaponcamera) Weaponcamera->setCullingMask(0);
    for (rl::GameObject* w : Allweapons)
        if (w) w->setActive(false);
    // An index outside the list, or an empty slot, leaves every weapon of the set hidden.
    const int gun = Upgradepage::Gunindexvalue;
    if (gun >= 0 && gun < int(Allweapons.size()) && Allweapons[std::size_t(gun)])
        Allweapons[std::size_t(gun)]->setActive(true);
    if (!Allanimators.empty() && Allanimators[0]) Allanimators[0]->transform().setLocalScale({0, 0, 0});

    // The bullet leaves from just in front of the player's view, along the shot.
    if (Maincamera) {
        rl::Transform& eye = Maincamera->transform();
        const rl::Vec3 from = eye.position() + eye.forward() * 0.6f;
        const rl::Vec3 toHit = Finalbullethitpos - from;
        // A hit point within a millimetre of the muzzle gives no usable direction, so the eye's
        // rotation is taken instead.
        const rl::Quat facing = toHit.length() > 1e-3f ? rl::lookRotation(toHit) : eye.rotation();
        transform().setPositionAndRotation(from, facing);
    }
    if (Followcamera) {
        Followcamera->fieldOfView = kStartFov;
        Followcamera->transform().setPosition(offsetPosition(m_offset));
        Followcamera->transform().lookAt(transform().position());
    }
    if (Bulletobj) Bulletobj->setIsKinematic(false);
    callAfter<&Finalbullet::Enablemovenow>(kMoveDelay);
    // Half of this distance caps the speed in fixedUpdate(): 40 units allow 20 units/s, reached
    // after 39 steps from 0.5.
    if (playercontroller* body = playercontroller::Obj.get())
        distance = (body->transform().position() - Finalcharacterpos).length();
    if (Source && !Clips.empty() && Clips[0]) {
        Source->loop = false;
        Source->playOneShot(Clips[0]);
    }
}

void Finalbullet::fixedUpdate() {
    if (!Movenow) return;
    rl::Transform& t = transform();
    // Kept from before the increase, so the velocity set here and the ray's reach below describe
    // the same step.
    const float stepSpeed = speed;
    if (Bulletobj && !Lookcharacternow) Bulletobj->setVelocity(t.forward() * stepSpeed);
    // Upper bound last: a victim nearer than 1 unit caps the speed below the start speed.
    speed = std::min(std::max(speed + kSpeedStep, kStartSpeed), distance * 0.5f);
    if (Followcamera) Followcamera->fieldOfView = std::clamp(Followcamera->fieldOfView + kFovStep, kStartFov, kEndFov);
    if (Bullettransform) Bullettransform->transform().rotate({0, 0, kSpinPerStep}, true);
    // Speed and field of view go on changing after the impact, so the camera finishes opening;
    // only the flight ends here.
    if (Lookcharacternow) return;

    m_flight += rl::Time::fixedDeltaTime();
    // The ray reaches at least as far as this step flies: a far victim makes the
    // bullet fast enough to pass half a unit in one step.
    const float reach = std::max(kLookAhead, stepSpeed * rl::Time::fixedDeltaTime() + 0.1f);
    // With a 0.02 s step the 0.5 look-ahead holds up to 20 units/s; at 30 the reach grows to 0.7.
    rl::RaycastHit h;
    if (rl::Physics::raycast(t.position(), t.forward(), h, reach, rayLayers())) {
        hit = h;
        // The collider's own object comes first because throwVictim() starts its search for the
        // hit box there.
        Strike(h.collider ? h.collider->gameObject() : h.object, h.point);
        return;
    }
    // A target without a collider in the bullet's path (or a flight that lost it)
    // still ends: at the target, or where the bullet is when the flight runs long.
    if ((Finalbullethitpos - t.position()).length() < kArrivedDistance || m_flight > kMaxFlight) {
        // With null nobody is thrown, but the effect, the sound and the level-complete call still
        // follow.
        Strike(nullptr, t.position());
    }
}

// Catches a hit box that overlaps the bullet without the ray having met it. Other colliders are
// ignored here, so scenery ends the flight only through the ray.
void Finalbullet::onTriggerEnter(rl::Collider& col) {
    if (Lookcharacternow) return;
    rl::GameObject* o = col.gameObject();
    if (!o || !o->getComponent<Brainhitbox>()) return;
    Strike(o, transform().position());
}

void Finalbullet::throwVictim(rl::GameObject* struck) {
    if (!struck) return;
    // Taken from the bullet's heading, so the push follows the flight's final direction, not the
    // line from the player.
    const rl::Vec3 push = transform().forward() * kPushForce;
    Brainhitbox* box = struck->getComponent<Brainhitbox>();
    if (!box && struck->transform().parent()) box = struck->getComponentInParent<Brainhitbox>();
    if (box) {
        startRoutine(box->Pushnow(push));
        // The box's own link wins; without one, the health is looked for on the struck object and
        // its parents.
        Brainhealth* health = box->health ? box->health : struck->getComponentInParent<Brainhealth>();
        if (health) health->Completedeath();
        return;
    }
    // A scripted soldier held its fall for the bullet: it falls now.
    if (AIplayercontrol* guard = struck->getComponentInParent<AIplayercontrol>(); guard && guard->IsDead)
        guard->Deadactionnow();
}

void Finalbullet::Strike(rl::GameObject* struck, rl::Vec3 point) {
    // The ray and the trigger can both report the same impact; the first call wins, so the throw,
    // the sound and the level-complete timer happen once.
    if (Lookcharacternow) return;
    throwVictim(struck);
    if (Bulletobj) {
        // The velocity is cleared while the body is still dynamic; making it kinematic then holds
        // it at the impact, where offsetPosition() goes on measuring from it.
        Bulletobj->setVelocity({});
        Bulletobj->setIsKinematic(true);
    }
    Lookcharacternow = true;
    Characterobj = struck;
    rl::logInfo("Final bullet struck ", struck ? struck->name() : std::string("nothing"), " at ", point.x, ", ",
                point.y, ", ", point.z, " after ", m_flight, " s");
    if (Bullettransform) Bullettransform->setActive(false);
    if (Poolmanager* pool = Poolmanager::Obj.get()) {
        if (rl::GameObject* fx = pool->GetHiteffectobj()) {
            fx->transform().setPosition(point);
            fx->setActive(true);
        }
    }
    if (Source && Clips.size() > 1 && Clips[1]) {
        Source->loop = false;
        Source->playOneShot(Clips[1]);
    }
    // The delay is scheduled on the UI object, not on this component.
    if (UIcontrol* u = UIcontrol::Obj.get()) u->callAfter<&UIcontrol::ShowLevelComplete>(kCompleteDelay);
}

// Flattens the flight direction so the camera keeps level when the bullet climbs or dives. For a
// bullet at the origin heading along +z, offset 0 gives (0.25, 0.12, -0.9). A vertical flight has
// no flat direction and uses +z.
rl::Vec3 Finalbullet::offsetPosition(int i) const {
    const rl::Transform& t = transform();
    rl::Vec3 fwd = t.forward();
    fwd.y = 0;
    if (fwd.length() < 1e-4f) fwd = {0, 0, 1};
    fwd = fwd.normalized();
    const rl::Vec3 right = rl::cross(rl::Vec3::up(), fwd).normalized();
    const rl::Vec3 o = kFollowOffsets[std::size_t(i)];
    return t.position() + right * o.x + rl::Vec3::up() * o.y + fwd * o.z;
}

bool Finalbullet::clearLine(rl::Vec3 from, rl::Vec3 to) const {
    const rl::Vec3 d = to - from;
    const float len = d.length();
    // What stands within a body's width of the victim is the victim.
    if (len < 0.7f) return true;
    rl::RaycastHit h;
    // Stops 0.6 short of the target so the victim's own colliders don't count as a block: a victim
    // 5 units away is tested over 4.4. The early return above keeps this length at 0.1 or more.
    return !rl::Physics::raycast(from, d, h, len - 0.6f, rayLayers());
}

// Stays at the present offset while its view is clear, so the camera doesn't jump about; otherwise
// it takes the first clear one in table order. When none is clear the offset stays as it is, and
// the warning is logged once although this runs every frame.
void Finalbullet::chooseOffset() {
    const rl::Vec3 victim = Characterobj ? Characterobj->transform().position() : Finalbullethitpos;
    if (clearLine(offsetPosition(m_offset), victim)) return;
    for (int i = 0; i < int(kFollowOffsets.size()); ++i) {
        if (i != m_offset && clearLine(offsetPosition(i), victim)) {
            m_offset = i;
            return;
        }
    }
    if (!m_noLineLogged) {
        m_noLineLogged = true;
        rl::logWarning("Final bullet: no clear line from the chase camera to the victim at ", victim.x, ", ", victim.y,
                       ", ", victim.z);
    }
}

void Finalbullet::lateUpdate() {
    if (!Followcamera) return;
    rl::Transform& t = transform();
    rl::Transform& cam = Followcamera->transform();
    if (Lookcharacternow) {
        chooseOffset();
        cam.setPosition(offsetPosition(m_offset));
        // With nothing struck, or the struck object since destroyed, the camera looks one unit
        // above the last victim's recorded root.
        if (Characterobj && !Characterobj->destroyed())
            cam.lookAt(Characterobj->transform().position());
        else
            cam.lookAt(Finalcharacterpos + rl::Vec3{0, 1, 0});
        return;
    }
    // The last second of the flight: frame the victim from where nothing stands between.
    if ((Finalbullethitpos - t.position()).length() <= std::max(speed, kStartSpeed) * 1.0f) chooseOffset();
    cam.setPosition(offsetPosition(m_offset));
    cam.lookAt(t.position());

    const rl::Vec3 toHit = Finalbullethitpos - t.position();
    // On the target there is no direction left; the zero vector skips the steering below and the
    // bullet keeps its heading.
    dir = toHit.length() < 0.00001f ? rl::Vec3{} : toHit.normalized();
    if (dir.length() > 0) {
        // At 60 frames a second this is about 0.083 of the way per frame; frames of 0.2 s or
        // longer turn it fully. The new rotation sets the velocity's direction in the next physics
        // step.
        const float f = std::clamp(kSteerRate * rl::Time::deltaTime(), 0.0f, 1.0f);
        t.setRotation(rl::lerp(t.rotation(), rl::lookRotation(dir, rl::Vec3::up()), f));
    }
}

// The delay is read only here, so deadtime has to be set before awake() runs; a later change has
// no effect.
void FTIE01_DeadTime::awake() {
    if (deadtime != 0 && world()) world()->destroy(gameObject(), deadtime);
}
