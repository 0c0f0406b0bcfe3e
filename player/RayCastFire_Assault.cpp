/*
 * Casts spread rays when told to fire and sticks a mark where one meets untagged geometry. fire()
 * aims and casts each ray, filters the hit and hands it to mark(), which takes the next slot of
 * the ring and either builds a mark or moves the old one. The ring and its index live across
 * shots, so consecutive shots share them.
 */
#include "player/RayCastFire_Assault.h"

#include "enemies/Hitvocabulary.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"

rl::Ref<RayCastFire_Assault> RayCastFire_Assault::myScript;

void RayCastFire_Assault::bind(rl::ClassBuilder<RayCastFire_Assault>& b) {
    b.field("force", &RayCastFire_Assault::force);
    b.field("damage", &RayCastFire_Assault::damage);
    b.field("range", &RayCastFire_Assault::range);
    b.field("projectilecount", &RayCastFire_Assault::projectilecount);
    b.field("inaccuracy", &RayCastFire_Assault::inaccuracy);
    b.field("impactnormal", &RayCastFire_Assault::impactnormal);
    b.field("impactBlood", &RayCastFire_Assault::impactBlood);
    b.field("BloodPart", &RayCastFire_Assault::BloodPart);
    b.field("BloodPart2", &RayCastFire_Assault::BloodPart2);
    b.field("mf_Range", &RayCastFire_Assault::mf_Range);
    b.field("mf_DamgeVal", &RayCastFire_Assault::mf_DamgeVal);
    b.method<&RayCastFire_Assault::fire>("fire");
}

void RayCastFire_Assault::awake() { myScript = this; }

void RayCastFire_Assault::fire() {
    rl::Transform& t = transform();
    for (int i = 0; i < projectilecount; ++i) {
        const float a = rl::random::range(-inaccuracy, inaccuracy);
        const float b = rl::random::range(-inaccuracy, inaccuracy);
        // The offsets are added to the unit forward axis before normalizing, so inaccuracy works
        // as a tangent: at 0.1 a ray in the corner of the spread is off by about 0.14, roughly 8
        // degrees.
        rl::Vec3 dir = t.forward() + t.up() * a + t.right() * b;
        dir = dir.length() < 0.00001f ? rl::Vec3::zero() : dir.normalized();
        ++m_rays;
        rl::RaycastHit h;
        if (!rl::Physics::raycast(t.position(), dir, h, kRange, rl::kDefaultRaycastLayers)) continue;
        hit = h;
        if (!h.object) continue;
        // An object that was never tagged carries the engine's default (empty) tag.
        if (h.object->tagId() == rl::kNoName || h.object->compareTag(hitvocab::kUntagged)) mark(h);
    }
}

void RayCastFire_Assault::mark(const rl::RaycastHit& h) {
    if (!impactnormal || !world()) return;
    const rl::Quat onSurface = rl::fromToRotation(rl::Vec3::up(), h.normal);
    rl::Ref<rl::GameObject>& slot = m_marks[std::size_t(m_next)];
    // Advanced before the mark exists, so a failed instantiate leaves this slot alone and the next
    // hit tries the following one.
    m_next = (m_next + 1) % kMarkCount;
    rl::GameObject* m = slot.get();
    if (!m || m->destroyed()) {
        m = world()->instantiate(impactnormal, h.point, onSurface);
        if (!m) return;
        m->setName(kMarkName);
        slot = m;
    } else {
        m->transform().setParent(nullptr, false);
        m->transform().setPositionAndRotation(h.point, onSurface);
    }
    // Parenting makes the mark follow the object it hit. It also ties the mark's life to that
    // object, which is why a slot is tested for destroyed() on reuse.
    m->transform().setParent(&h.object->transform(), true);
    m->setActive(true);
}
