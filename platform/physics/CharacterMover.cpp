// The capsule mover's collide-and-slide, done with convex sweeps against the
// world: up by the step offset, across with sliding, then down to the ground.
#include <algorithm>
#include <cmath>

#include "platform/physics/PhysicsInternal.h"

namespace rl {

namespace {

// Moves an upright capsule through the Bullet world and reports what it touched. moveController
// first pushes the capsule out of overlaps, then lifts, slides and drops it with sweeps, and
// repeats that without the step lift if the step ended on ground it may not stand on. Both passes
// start from the same recovered position, and only the chosen end is written to the transform and
// the collision object. The trigger test comes last because it compares the overlaps at that final
// place with the remembered ones and queues enter and exit events.
constexpr int kSlideIterations = 4;
constexpr int kRecoverIterations = 4;

struct SweepHit {
    bool hit = false;
    float distance = 0;  // along the sweep, units
    Vec3 normal;
    Vec3 point;
};

/// Closest blocking hit of a sweep: skips the mover itself, triggers, layers it
/// does not meet and surfaces it is moving away from.
struct MoverSweep : btCollisionWorld::ClosestConvexResultCallback {
    const btCollisionObject* self;
    const PhysicsWorld::Impl* impl;
    int layer;
    // Unit direction of the sweep, compared with hit normals to tell a surface ahead from one
    // being left. The sweep must have a length, which the caller ensures by returning early on
    // tiny moves.
    btVector3 dir;
    MoverSweep(const btVector3& from, const btVector3& to, const btCollisionObject* s, const PhysicsWorld::Impl* i,
               int l)
        : ClosestConvexResultCallback(from, to), self(s), impl(i), layer(l), dir((to - from).normalized()) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!o || o == self) return false;
        int other = 0;
        if (o->getUserIndex() == kRecCollider) {
            auto* r = static_cast<const ColliderRec*>(o->getUserPointer());
            if (r->trigger) return false;
            other = r->layer;
        } else if (o->getUserIndex() == kRecBody) {
            // A body carries a set of layers, so this is only a coarse test; addSingleResult
            // checks the layer of the child that was really hit.
            return impl->layerSetsMeet(layerBit(layer), static_cast<const BodyRec*>(o->getUserPointer())->layers);
        } else {
            return false;
        }
        // Both directions are asked, so a pair blocks only if each layer accepts the other.
        return impl->layersMeet(layer, other) && impl->layersMeet(other, layer);
    }
    // Returning 1 without calling the base leaves the closest fraction as it was, so a rejected
    // surface cannot hide a blocking one farther along.
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        if (r.m_hitCollisionObject->getUserIndex() == kRecBody) {
            int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            // The child index leads back to the one collider inside a compound, whose own layer
            // may differ from that of its siblings.
            const ColliderRec* c = impl->resolve(r.m_hitCollisionObject, child);
            if (c && !(impl->layersMeet(layer, c->layer) && impl->layersMeet(c->layer, layer))) return 1;
        }
        // The facing test needs a world normal, so a local one is turned by the hit object's
        // rotation first.
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (n.dot(dir) >= -1e-4f) return 1;  // touching from behind: does not block this way
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

/// Penetrations of the probe and the triggers it overlaps.
struct MoverContacts : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self;
    const btCollisionObject* probe;
    const PhysicsWorld::Impl* impl;
    int layer;
    bool wantTriggers;
    // Correction gathered over the whole contact test, in world units; it stays zero when nothing
    // overlaps.
    btVector3 push{0, 0, 0};
    std::vector<ColliderRec*>* triggers = nullptr;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!o || o == self || o == probe) return false;
        int other = 0;
        if (o->getUserIndex() == kRecCollider) {
            auto* r = static_cast<const ColliderRec*>(o->getUserPointer());
            if (r->trigger != wantTriggers) return false;
            other = r->layer;
        } else if (o->getUserIndex() == kRecBody) {
            if (wantTriggers) return false;
            return impl->layerSetsMeet(layerBit(layer), static_cast<const BodyRec*>(o->getUserPointer())->layers);
        } else {
            return false;
        }
        return impl->layersMeet(layer, other) && impl->layersMeet(other, layer);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        float d = cp.getDistance();
        // Bullet gives a negative distance for overlap; points that are merely close have a gap
        // and are ignored.
        if (d >= 0) return 0;
        const bool probeIsA = w0->getCollisionObject() == probe;
        const btCollisionObject* other = probeIsA ? w1->getCollisionObject() : w0->getCollisionObject();
        if (wantTriggers) {
            // The cast holds because needsCollision lets only single-collider objects through when
            // triggers are wanted. One trigger can yield several contact points, hence the search
            // before adding.
            auto* r = static_cast<ColliderRec*>(other->getUserPointer());
            if (std::find(triggers->begin(), triggers->end(), r) == triggers->end()) triggers->push_back(r);
            return 0;
        }
        // Bullet's normal points from B toward A, so it is flipped when the probe is B and then
        // always points toward the probe.
        btVector3 n = probeIsA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        // A depth of 0.05 on a floor gives d = -0.05 and a push of (0, 0.05, 0). A second floor
        // contact of 0.03 leaves the push at 0.05, not 0.08.
        btVector3 p = n * -d;
        // Keep the largest push along each axis rather than summing overlaps.
        for (int i = 0; i < 3; ++i)
            if (std::fabs(p[i]) > std::fabs(push[i])) push[i] = p[i];
        return 0;
    }
};

}  // namespace

int PhysicsWorld::Impl::moveController(CharacterController& cc, Vec3 displacement) {
    ColliderRec* rec = recOf(&cc);
    if (!rec || !rec->obj || !rec->shape || !rec->inWorld) return kCollidedNone;
    Transform& t = cc.transform();
    // The shape has the scale built in, so a changed scale needs a new shape before any sweep uses
    // it.
    if (!nearlySameScale(t.lossyScale(), rec->scale)) {
        buildShape(*rec);
        rec->obj->setCollisionShape(rec->shape);
    }
    auto* shape = static_cast<btConvexShape*>(rec->shape);
    const float skin = std::max(0.001f, cc.skinWidth);
    // Smallest upward part of a unit normal that still counts as walkable: a limit of 60 degrees
    // gives 0.5, and a flat floor has 1.
    const float walkable = std::cos(clamp(cc.slopeLimit, 0.0f, 90.0f) * kDeg2Rad);
    const int layer = rec->go->layer();
    probe.setCollisionShape(rec->shape);

    const btTransform startPose = colliderPose(*rec);
    btVector3 pos = startPose.getOrigin();

    auto sweep = [&](const btVector3& from, const btVector3& delta) {
        SweepHit h;
        float len = delta.length();
        // Too short to have a usable direction; the default result means no hit.
        if (len < 1e-6f) return h;
        // Identity rotation at both ends keeps the capsule upright however the object is turned.
        btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), from + delta);
        MoverSweep cb(from, from + delta, rec->obj, this, layer);
        world.convexSweepTest(shape, a, b, cb, 0);
        if (!cb.hasHit()) return h;
        h.hit = true;
        h.distance = cb.m_closestHitFraction * len;
        h.normal = fromBt(cb.m_hitNormalWorld).normalized();
        h.point = fromBt(cb.m_hitPointWorld);
        return h;
    };

    // Pushed out of anything it overlaps (a door closed on it, a spawn inside a wall).
    for (int i = 0; i < kRecoverIterations; ++i) {
        // A fresh collector for each pass, since a push out of one surface can lead into another
        // and the old overlaps no longer apply.
        MoverContacts mc;
        mc.self = rec->obj;
        mc.probe = &probe;
        mc.impl = this;
        mc.layer = layer;
        mc.wantTriggers = false;
        probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), pos));
        world.contactTest(&probe, mc);
        // The limit is on squared length, so a push shorter than 0.0001 units ends the loop.
        if (mc.push.length2() < 1e-8f) break;
        // Slightly more than the measured depth, so rounding does not leave the capsule still
        // touching.
        pos += mc.push * 1.001f;
    }

    int flags = kCollidedNone;
    // Moves `pos` along `delta`, keeping `skin` off surfaces; returns the distance moved.
    auto straight = [&](btVector3& p, const btVector3& delta, SweepHit& hit) {
        float len = delta.length();
        if (len < 1e-6f) return 0.0f;
        btVector3 dir = delta / len;
        // Looks one skin farther than the move, so a wall just past the end still shortens it.
        // With a move of 1 and a skin of 0.08, a hit at 1.05 allows 0.97.
        hit = sweep(p, dir * (len + skin));
        // A surface already nearer than the skin gives 0 rather than a step backwards.
        float travel = hit.hit ? std::max(0.0f, hit.distance - skin) : len;
        travel = std::min(travel, len);
        p += dir * travel;
        return travel;
    };
    auto slide = [&](btVector3& p, Vec3 delta) {
        Vec3 remaining = delta;
        for (int it = 0; it < kSlideIterations; ++it) {
            float len = remaining.length();
            if (len < 1e-5f) break;
            SweepHit hit;
            float moved = straight(p, toBt(remaining), hit);
            if (!hit.hit || moved >= len - 1e-6f) break;
            // Keeps the untravelled share: 3 units with 1 moved leaves 2 for the next pass.
            remaining = remaining * (1.0f - moved / len);
            // Everything met sideways counts as upright wall: the slide never
            // climbs, not even up a step's edge under the round bottom. Steps
            // and ramps are climbed by the lift before and the drop after.
            flags |= kCollidedSides;
            // Dropping the vertical part makes a slope act as a wall, so the slide cannot gain
            // height.
            Vec3 n{hit.normal.x, 0, hit.normal.z};
            n = n.normalized();
            // A purely vertical normal has no sideways direction to slide along.
            if (n.sqrLength() < 1e-8f) break;
            // Removes the part heading into the wall: (1, 0, 1) against normal (-1, 0, 0) becomes
            // (0, 0, 1).
            remaining = remaining - n * dot(remaining, n);
            // In a tight corner the next wall may turn the rest against the requested direction;
            // stopping avoids jitter.
            if (dot(remaining, delta) <= 0) break;
        }
    };

    const Vec3 horizontal{displacement.x, 0, displacement.z};
    // Stepping needs ground from the previous move, so a jump or a fall cannot catch on ledges.
    const bool wantStep =
        cc.isGrounded() && displacement.y <= 0 && horizontal.sqrLength() > 1e-10f && cc.stepOffset > 0;

    // Takes the position by value and resets the shared flags, so it can be run a second time from
    // the same start.
    auto run = [&](btVector3 p, bool useStep, int& outFlags, bool& grounded, Vec3& groundNormal, Vec3& groundPoint) {
        flags = kCollidedNone;
        float up = (useStep ? cc.stepOffset : 0.0f) + std::max(0.0f, displacement.y);
        float climbed = 0;
        if (up > 0) {
            SweepHit hit;
            climbed = straight(p, btVector3(0, up, 0), hit);
            // A ceiling met only by the step lift is not reported; the move itself has to go up.
            if (hit.hit && displacement.y > 0 && climbed < up - 1e-5f) flags |= kCollidedAbove;
        }
        slide(p, horizontal);
        // Down: what the step lifted plus the move's own fall; a skin-deep probe
        // below finds the ground even when the move has no vertical part.
        float stepPart = useStep ? std::min(climbed, cc.stepOffset) : 0.0f;
        float down = stepPart + std::max(0.0f, -displacement.y);
        grounded = false;
        // A rising move is never grounded, even if it starts on the floor.
        if (displacement.y <= 0) {
            SweepHit hit;
            btVector3 before = p;
            // Without any drop the sweep only looks for ground and leaves the position alone.
            if (down > 0)
                straight(p, btVector3(0, -down, 0), hit);
            else
                hit = sweep(p, btVector3(0, -skin * 2, 0));
            (void)before;
            // The normal must point at least slightly up, so a wall brushed on the way down is not
            // ground.
            if (hit.hit && hit.normal.y > 0.01f && hit.distance <= down + skin * 2) {
                flags |= kCollidedBelow;
                grounded = true;
                groundNormal = hit.normal;
                groundPoint = hit.point;
            }
        }
        outFlags = flags;
        return p;
    };

    int f1 = 0;
    bool g1 = false;
    Vec3 n1 = Vec3::up(), p1;
    btVector3 end = run(pos, wantStep, f1, g1, n1, p1);
    if (wantStep && end.y() > pos.y() + 1e-3f) {
        // A step that lands higher on ground too steep to walk is no step: redo
        // without. The capsule's round bottom on a step's edge reports a tilted
        // normal, so the surface itself is asked with a short ray just past the edge.
        bool walkableLanding = g1;
        if (g1 && n1.y < walkable) {
            Vec3 ahead = horizontal.normalized() * 0.02f;
            // A ray 0.1 long, centred on the contact height and 0.02 past it in the walking
            // direction, to read the tread instead of the edge.
            btVector3 from = toBt(p1 + ahead + Vec3{0, 0.05f, 0}), to = toBt(p1 + ahead - Vec3{0, 0.05f, 0});
            btCollisionWorld::ClosestRayResultCallback ray(from, to);
            ray.m_collisionFilterGroup = btBroadphaseProxy::AllFilter;
            ray.m_collisionFilterMask = btBroadphaseProxy::AllFilter;
            world.rayTest(from, to, ray);
            auto* capsule = static_cast<btCapsuleShape*>(rec->shape);
            // Height of the ground under the start: capsule bottom less the skin gap. A centre at
            // 1.08, half height 0.5, radius 0.5 and skin 0.08 give 0.
            float startGround = pos.y() - capsule->getHalfHeight() - capsule->getRadius() - skin;
            walkableLanding = ray.hasHit() && ray.m_collisionObject != rec->obj &&
                              ray.m_hitNormalWorld.normalized().y() >= walkable &&
                              ray.m_hitPointWorld.y() - startGround <= cc.stepOffset + 0.01f;
        }
        // The second run overwrites all results of the rejected step, so flags and ground data
        // match the new end.
        if (!walkableLanding) end = run(pos, false, f1, g1, n1, p1);
    }
    flags = f1;

    // Measured from the pose before recovery, so the transform and the reported velocity include
    // the push out of overlaps.
    btVector3 moved = end - startPose.getOrigin();
    t.setPosition(t.position() + fromBt(moved));
    rec->obj->setWorldTransform(btTransform(btQuaternion::getIdentity(), end));
    // Refreshes the bounds in the broad phase, so later queries find the capsule at its new place.
    world.updateSingleAabb(rec->obj);
    // Must follow setPosition, or the record would hold a stamp from before this move.
    rec->stamp = t.changeStamp();

    float dt = 0;
    if (World* w = cc.world()) dt = w->time().deltaTime;
    // Speed comes from the distance really covered, not the one asked for; a zero time step gives
    // zero.
    Vec3 vel = dt > 0 ? fromBt(moved) / dt : Vec3{};
    PhysicsAccess::setMoveResult(cc, g1 || (flags & kCollidedBelow), flags, vel);

    // Triggers: enter and exit by what the capsule overlaps where it ends up.
    std::vector<ColliderRec*>& found = scratchRecs;
    // The buffer is shared scratch space, so records from an earlier use are cleared first.
    found.clear();
    MoverContacts tc;
    tc.self = rec->obj;
    tc.probe = &probe;
    tc.impl = this;
    tc.layer = layer;
    tc.wantTriggers = true;
    tc.triggers = &found;
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), end));
    world.contactTest(&probe, tc);
    auto& inside = controllerTriggers[&cc];
    for (ColliderRec* r : found) {
        bool known = std::any_of(inside.begin(), inside.end(), [&](auto& p) { return p.first == r->comp; });
        if (known) continue;
        // The handle is kept beside the pointer so a later move can tell whether the trigger still
        // exists.
        inside.emplace_back(r->comp, r->handle);
        ContactEvent e;
        e.kind = ContactEvent::TriggerEnter;
        e.a = &cc;
        e.ha = cc.handle();
        e.b = r->comp;
        e.hb = r->handle;
        events.push_back(e);
    }
    for (std::size_t i = 0; i < inside.size();) {
        Collider* trig = inside[i].first;
        // The handle is asked first; a destroyed trigger is dropped from the list without an exit
        // event.
        bool still = inside[i].second.alive() &&
                     std::any_of(found.begin(), found.end(), [&](ColliderRec* r) { return r->comp == trig; });
        if (still) {
            ++i;
            continue;
        }
        if (inside[i].second.alive()) {
            ContactEvent e;
            e.kind = ContactEvent::TriggerExit;
            e.a = &cc;
            e.ha = cc.handle();
            e.b = trig;
            e.hb = inside[i].second;
            events.push_back(e);
        }
        // The next entry moves into this slot, so the index stays put.
        inside.erase(inside.begin() + std::ptrdiff_t(i));
    }
    return flags;
}

}  // namespace rl
