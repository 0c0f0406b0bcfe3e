/*
 * Flies a pooled tracer by casting a ray along each frame's path instead of relying on collision
 * callbacks. onEnable resets the state of the last flight, update either moves the bullet or
 * handles its one hit, and Disablenow ends the flight. After a hit m_hit stops the movement, and a
 * timed call switches the object off. Running out of Lifetime switches it off directly.
 */
#include "enemies/brain/Enemybullet.h"

#include "enemies/Hitvocabulary.h"
#include "enemies/Poolmanager.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

void Enemybullet::bind(rl::ClassBuilder<Enemybullet>& b) {
    b.field("Speed", &Enemybullet::Speed);
    b.field("Lifetime", &Enemybullet::Lifetime);
    b.field("Damage", &Enemybullet::Damage);
    b.field("Damagemessage", &Enemybullet::Damagemessage);
    b.field("Friendlytag", &Enemybullet::Friendlytag);
    b.field("Hiteffecttag", &Enemybullet::Hiteffecttag);
    b.field("Usehiteffect", &Enemybullet::Usehiteffect);
    b.field("Usemisseffect", &Enemybullet::Usemisseffect);
    b.field("Force", &Enemybullet::Force);
    b.field("Afterhitdelay", &Enemybullet::Afterhitdelay);
    b.method<&Enemybullet::Disablenow>("Disablenow");
}

namespace {
// Tracers pass through soldiers' hit boxes, map icons and the player's body mover;
// they stop on the world and on the player's hit capsule.
constexpr std::uint32_t kBulletLayers =
    rl::kDefaultRaycastLayers &
    ~(rl::layerBit(hitvocab::kHitBoxLayer) | rl::layerBit(hitvocab::kMinimapLayer) | rl::layerBit(9));
}  // namespace

// Interned once here, so a Damagemessage changed after awake has no effect on this bullet.
void Enemybullet::awake() { m_message = rl::intern(Damagemessage); }

void Enemybullet::onEnable() {
    m_age = 0;
    m_hit = false;
    m_pushFrames = -1;
    m_pushBody = nullptr;
    cancelTimedCalls();  // a switch-off left over from the copy's last flight
    // A pooled bullet may come back still parented where it last was.
    if (transform().parent()) transform().setParent(nullptr, true);
}

void Enemybullet::Disablenow() { gameObject()->setActive(false); }

void Enemybullet::update() {
    const float dt = rl::Time::deltaTime();
    if (m_pushFrames >= 0 && --m_pushFrames < 0) {
        if (auto* rb = static_cast<rl::Rigidbody*>(m_pushBody.get()); rb && !rb->isKinematic())
            rb->addForceAtPosition(m_pushDir * Force, m_pushPoint, rl::ForceMode::Impulse);
        m_pushBody = nullptr;
    }
    // The bullet rests at the impact point until the timed switch-off, and cannot hit twice.
    if (m_hit) return;
    m_age += dt;
    if (m_age >= Lifetime) {
        Disablenow();
        return;
    }
    const rl::Vec3 from = transform().position();
    const rl::Vec3 dir = transform().forward();
    // The ray is exactly as long as this frame's move, so a fast bullet cannot skip a thin wall:
    // at 160 units a second and 60 frames a second it tests about 2.7 units.
    const float step = Speed * dt;
    rl::RaycastHit h;
    if (!rl::Physics::raycast(from, dir, h, step, kBulletLayers) || !h.collider) {
        transform().setPosition(from + dir * step);
        return;
    }
    m_hit = true;
    transform().setPosition(h.point);
    rl::GameObject* own = h.collider->gameObject();
    // The tag check is separate from the layer mask: an object tagged friendly on a layer the ray
    // does meet still stops the bullet, but gets no damage message.
    if (!own->compareTag(Friendlytag)) own->sendMessage(m_message, rl::Arg(Damage));
    Poolmanager* pool = Poolmanager::Obj.get();
    if (pool) {
        if (Usehiteffect && own->compareTag(Hiteffecttag)) {
            if (rl::GameObject* fx = pool->GetHiteffectobj()) {
                fx->transform().setParent(nullptr, true);
                fx->transform().setPositionAndRotation(h.point, transform().rotation());
                fx->setActive(true);
            }
        } else if (Usemisseffect && !own->compareTag(hitvocab::kPlayer)) {
            if (rl::GameObject* fx = pool->GetMuzzleeffectobj()) {
                fx->transform().setParent(nullptr, true);
                // Lifted slightly off the surface so the effect does not lie in the same plane,
                // and turned to face along the normal.
                fx->transform().setPositionAndRotation(h.point + h.normal * 0.01f, rl::lookRotation(h.normal));
                fx->setActive(true);
            }
        }
    }
    if (rl::Rigidbody* rb = h.object ? h.object->getComponent<rl::Rigidbody>() : nullptr) {
        m_pushBody = rb;
        m_pushPoint = h.point;
        m_pushDir = dir;
        m_pushFrames = 1;
    }
    callAfter<&Enemybullet::Disablenow>(Afterhitdelay);
}
