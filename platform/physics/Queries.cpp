// Ray casts, overlaps and sweeps, and the triangles handed to the navigation bake.
#include <algorithm>
#include <cmath>

#include "platform/physics/PhysicsInternal.h"

namespace rl {

namespace {

// Finite distances are cut to this length too: a ray asked to run 250000 units ends at 100000.
constexpr float kFarAway = 100000.0f;  // rays "without end" stop here, units

/// Shared filter of the queries: layers by mask (the collider's own object
/// layer), triggers only when asked.
struct QueryFilter {
    std::uint32_t mask;
    bool hitTriggers;
    // Runs before the exact shape test. A collider with its own object carries its ColliderRec in
    // the user pointer, so trigger flag and layer decide here. A body passes whole because its
    // children may sit on different layers; the callbacks then ask passChild() about the child
    // that was hit.
    bool passObject(const btCollisionObject* o) const {
        if (!o) return false;
        if (o->getUserIndex() == kRecCollider) {
            auto* r = static_cast<const ColliderRec*>(o->getUserPointer());
            if (r->trigger && !hitTriggers) return false;
            return (mask & layerBit(r->go->layer())) != 0;
        }
        return o->getUserIndex() == kRecBody;  // children are tested one by one
    }
    bool passChild(const ColliderRec* r) const { return r && (mask & layerBit(r->go->layer())) != 0; }
};

// Each accepted hit lowers m_closestHitFraction, and Bullet ignores what lies beyond it from then
// on, so the last accepted hit is the nearest.
struct ClosestRay : btCollisionWorld::RayResultCallback {
    const PhysicsWorld::Impl* impl;
    QueryFilter filter;
    ColliderRec* rec = nullptr;
    btVector3 normal;
    ClosestRay(const PhysicsWorld::Impl* i, QueryFilter f) : impl(i), filter(f) {}
    bool needsCollision(btBroadphaseProxy* p) const override {
        return filter.passObject(static_cast<const btCollisionObject*>(p->m_clientObject));
    }
    // Returning the unchanged m_closestHitFraction refuses a hit without shortening the ray, so a
    // collider behind a masked-out child can still be found.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound of simple shapes Bullet hands over the child's index in m_triangleIndex;
        // -1 stands for no shape info.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRec* c = impl->resolve(r.m_collisionObject, child);
        if (r.m_collisionObject->getUserIndex() == kRecBody && !filter.passChild(c)) return m_closestHitFraction;
        if (!c) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        rec = c;
        // A normal given in the object's own axes is turned by the basis alone, since a direction
        // must not pick up the object's position.
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

// Gathers one entry per accepted collider, in whatever order Bullet reports them; raycastAll()
// sorts afterwards.
struct AllRay : btCollisionWorld::RayResultCallback {
    const PhysicsWorld::Impl* impl;
    QueryFilter filter;
    struct Hit {
        float fraction;
        btVector3 normal;
        ColliderRec* rec;
    };
    std::vector<Hit> hits;
    AllRay(const PhysicsWorld::Impl* i, QueryFilter f) : impl(i), filter(f) {}
    bool needsCollision(btBroadphaseProxy* p) const override {
        return filter.passObject(static_cast<const btCollisionObject*>(p->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRec* c = impl->resolve(r.m_collisionObject, child);
        if (!c || (r.m_collisionObject->getUserIndex() == kRecBody && !filter.passChild(c)))
            return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        m_collisionObject = r.m_collisionObject;
        // One collider can be reported several times, for example for several triangles of a mesh.
        // The nearest report wins: fractions 0.6 and then 0.2 leave a single entry at 0.2, with
        // the normal of the nearer hit.
        for (Hit& h : hits)
            if (h.rec == c) {
                if (r.m_hitFraction < h.fraction) h = {r.m_hitFraction, n, c};
                return m_closestHitFraction;
            }
        hits.push_back({r.m_hitFraction, n, c});
        return m_closestHitFraction;  // stays 1: keep collecting
    }
};

// r must not be null. For a collider attached to a body, object and transform name the body's
// object, while collider still names the part that was hit.
void fillHit(RaycastHit& hit, ColliderRec* r, Vec3 point, Vec3 normal, float distance) {
    hit.point = point;
    hit.normal = normal.normalized();
    hit.distance = distance;
    hit.collider = r->comp;
    hit.rigidbody = r->attached;
    hit.object = r->attached ? r->attached->gameObject() : r->go;
    hit.transform = &hit.object->transform();
}

// Splits a ray into unit direction and length. Returns false for a direction of 1e-8 or shorter, a
// distance of zero or less, or an origin that is not finite. dir and len may be written even then,
// so use them after true only.
bool rayEnds(Vec3 origin, Vec3 direction, float maxDistance, Vec3& dir, float& len) {
    float l = direction.length();
    // The comparisons are negated so that NaN, which fails them, is refused as well. An infinite
    // maxDistance passes here and becomes kFarAway below.
    if (!(l > 1e-8f) || !(maxDistance > 0)) return false;
    dir = direction / l;
    len = std::isfinite(maxDistance) ? std::min(maxDistance, kFarAway) : kFarAway;
    return std::isfinite(origin.x) && std::isfinite(origin.y) && std::isfinite(origin.z);
}

}  // namespace

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, std::uint32_t layerMask,
                           bool hitTriggers) const {
    Vec3 dir;
    float len;
    if (!rayEnds(origin, direction, maxDistance, dir, len)) return false;
    btVector3 from = toBt(origin), to = toBt(origin + dir * len);
    ClosestRay cb(m.get(), {layerMask, hitTriggers});
    m->world.rayTest(from, to, cb);
    if (!cb.rec) return false;
    // The fraction is relative to the ray's length: 0.2 of a 50 unit ray gives a distance of 10.
    float d = cb.m_closestHitFraction * len;
    fillHit(hit, cb.rec, origin + dir * d, fromBt(cb.normal), d);
    return true;
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                                 std::uint32_t layerMask, bool hitTriggers) const {
    std::vector<RaycastHit> out;
    Vec3 dir;
    float len;
    if (!rayEnds(origin, direction, maxDistance, dir, len)) return out;
    AllRay cb(m.get(), {layerMask, hitTriggers});
    m->world.rayTest(toBt(origin), toBt(origin + dir * len), cb);
    std::sort(cb.hits.begin(), cb.hits.end(), [](auto& a, auto& b) { return a.fraction < b.fraction; });
    out.resize(cb.hits.size());
    for (std::size_t i = 0; i < cb.hits.size(); ++i) {
        float d = cb.hits[i].fraction * len;
        fillHit(out[i], cb.hits[i].rec, origin + dir * d, fromBt(cb.hits[i].normal), d);
    }
    return out;
}

std::vector<Collider*> PhysicsWorld::overlapSphere(Vec3 center, float radius, std::uint32_t layerMask,
                                                   bool hitTriggers) const {
    std::vector<Collider*> out;
    overlapSphereInto(out, center, radius, layerMask, hitTriggers);
    return out;
}

// Lets a caller reuse one vector between queries. The list is emptied before the radius is
// checked, so a zero, negative or NaN radius gives an empty result, not a stale one.
void PhysicsWorld::overlapSphereInto(std::vector<Collider*>& out, Vec3 center, float radius, std::uint32_t layerMask,
                                     bool hitTriggers) const {
    out.clear();
    if (!(radius > 0)) return;
    struct Overlap : btCollisionWorld::ContactResultCallback {
        const PhysicsWorld::Impl* impl;
        QueryFilter filter;
        const btCollisionObject* probe;
        std::vector<Collider*>* out;
        bool needsCollision(btBroadphaseProxy* p) const override {
            return filter.passObject(static_cast<const btCollisionObject*>(p->m_clientObject));
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                                 const btCollisionObjectWrapper* w1, int, int i1) override {
            // Bullet can also report points that are still apart; a positive distance means the
            // sphere does not touch the surface there.
            if (cp.getDistance() > 0) return 0;
            // The probe may come as either side of the pair. The child index must be taken from
            // the other object's side: i1 when the probe is first, i0 otherwise.
            bool probeIsA = w0->getCollisionObject() == probe;
            const btCollisionObject* o = probeIsA ? w1->getCollisionObject() : w0->getCollisionObject();
            ColliderRec* r = impl->resolve(o, probeIsA ? i1 : i0);
            if (!r || (o->getUserIndex() == kRecBody && !filter.passChild(r))) return 0;
            // A pair can yield several contact points for the same collider, so the list is
            // searched before adding.
            if (std::find(out->begin(), out->end(), r->comp) == out->end()) out->push_back(r->comp);
            return 0;
        }
    } cb;
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setUserIndex(-1);
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
    cb.impl = m.get();
    cb.filter = {layerMask, hitTriggers};
    cb.probe = &probe;
    cb.out = &out;
    m->world.contactTest(&probe, cb);
}

// Reports the first collider a moving sphere meets, leaving triggers out. The distance is how far
// the centre travelled, not how far away the touched point is: a sphere of radius 1 moving
// straight at a wall 10 units ahead gives about 9.
bool PhysicsWorld::sphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance,
                              std::uint32_t layerMask) const {
    Vec3 dir;
    float len;
    if (!(radius > 0) || !rayEnds(origin, direction, maxDistance, dir, len)) return false;
    struct Sweep : btCollisionWorld::ClosestConvexResultCallback {
        const PhysicsWorld::Impl* impl;
        QueryFilter filter;
        ColliderRec* rec = nullptr;
        Sweep(const btVector3& a, const btVector3& b) : ClosestConvexResultCallback(a, b) {}
        bool needsCollision(btBroadphaseProxy* p) const override {
            return filter.passObject(static_cast<const btCollisionObject*>(p->m_clientObject));
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
            int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            ColliderRec* c = impl->resolve(r.m_hitCollisionObject, child);
            // A refused hit leaves m_closestHitFraction alone, so it does not hide colliders
            // farther along the sweep.
            if (!c || (r.m_hitCollisionObject->getUserIndex() == kRecBody && !filter.passChild(c))) return 1;
            rec = c;
            return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
        }
    };
    btVector3 from = toBt(origin), to = toBt(origin + dir * len);
    Sweep cb(from, to);
    cb.impl = m.get();
    cb.filter = {layerMask, false};
    btSphereShape sphere(radius);
    m->world.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                             btTransform(btQuaternion::getIdentity(), to), cb, 0);
    if (!cb.hasHit() || !cb.rec) return false;
    // The closest callback keeps the record of its last accepted (= closest) hit.
    fillHit(hit, cb.rec, fromBt(cb.m_hitPointWorld), fromBt(cb.m_hitNormalWorld), cb.m_closestHitFraction * len);
    return true;
}

// ---------------------------------------------------------------- Physics statics

PhysicsWorld* Physics::world() {
    World* w = World::current();
    return w ? w->system<PhysicsWorld>() : nullptr;
}

namespace {
// The error is logged once per program run, however many worlds lack physics; after that the
// static queries quietly return their fallback answers.
PhysicsWorld* queryWorld() {
    PhysicsWorld* p = Physics::world();
    if (!p) {
        static bool warned = false;
        if (!warned)
            logError("Physics query: the current world has no physics system; call rl::physics::install first");
        warned = true;
    }
    return p;
}
}  // namespace

bool Physics::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, std::uint32_t layerMask,
                      bool hitTriggers) {
    PhysicsWorld* p = queryWorld();
    return p && p->raycast(origin, direction, hit, maxDistance, layerMask, hitTriggers);
}

bool Physics::raycast(Vec3 origin, Vec3 direction, float maxDistance, std::uint32_t layerMask) {
    RaycastHit hit;
    return raycast(origin, direction, hit, maxDistance, layerMask);
}

std::vector<RaycastHit> Physics::raycastAll(Vec3 origin, Vec3 direction, float maxDistance, std::uint32_t layerMask,
                                            bool hitTriggers) {
    PhysicsWorld* p = queryWorld();
    return p ? p->raycastAll(origin, direction, maxDistance, layerMask, hitTriggers) : std::vector<RaycastHit>{};
}

// The segment's length becomes the ray's maximum distance, so colliders beyond end are not
// reported. The direction goes in unnormalised because rayEnds() scales it.
bool Physics::linecast(Vec3 start, Vec3 end, RaycastHit& hit, std::uint32_t layerMask) {
    Vec3 d = end - start;
    float len = d.length();
    if (len < 1e-8f) return false;
    return raycast(start, d, hit, len, layerMask);
}

bool Physics::linecast(Vec3 start, Vec3 end, std::uint32_t layerMask) {
    RaycastHit hit;
    return linecast(start, end, hit, layerMask);
}

std::vector<Collider*> Physics::overlapSphere(Vec3 center, float radius, std::uint32_t layerMask, bool hitTriggers) {
    PhysicsWorld* p = queryWorld();
    return p ? p->overlapSphere(center, radius, layerMask, hitTriggers) : std::vector<Collider*>{};
}

void Physics::overlapSphereInto(std::vector<Collider*>& out, Vec3 center, float radius, std::uint32_t layerMask,
                                bool hitTriggers) {
    // Cleared here too, since without a physics system the world's own clearing does not run.
    out.clear();
    if (PhysicsWorld* p = queryWorld()) p->overlapSphereInto(out, center, radius, layerMask, hitTriggers);
}

bool Physics::sphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance,
                         std::uint32_t layerMask) {
    PhysicsWorld* p = queryWorld();
    return p && p->sphereCast(origin, radius, direction, hit, maxDistance, layerMask);
}

void Physics::ignoreLayerCollision(int a, int b, bool ignore) {
    if (PhysicsWorld* p = queryWorld()) p->setLayerCollision(a, b, !ignore);
}

Vec3 Physics::gravity() {
    PhysicsWorld* p = queryWorld();
    // Without physics, callers still get a downward pull instead of zero.
    return p ? p->gravity() : Vec3{0, -9.81f, 0};
}

void Physics::setGravity(Vec3 g) {
    if (PhysicsWorld* p = queryWorld()) p->setGravity(g);
}

// ---------------------------------------------------------------- navigation triangles

namespace physics {

namespace {

// Appends 8 corners and 12 triangles. Bits of the corner number choose the side, bit 0 for x, bit
// 1 for y, bit 2 for z, so corner 5 is at +x, -y, +z. transformPoint() then brings in the object's
// pose and scale.
void addBox(const Transform& t, Vec3 center, Vec3 half, std::vector<Vec3>& v, std::vector<int>& idx) {
    int base = int(v.size());
    for (int i = 0; i < 8; ++i) {
        Vec3 c{(i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z};
        v.push_back(t.transformPoint(center + c));
    }
    // Two triangles per side; {2, 6, 3} and {3, 6, 7} form the +y side. The index order sets the
    // outward normals, so keep it when editing.
    static const int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                     {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    for (auto& f : faces)
        for (int k : f) idx.push_back(base + k);
}

/// An 8-sided prism along `axis` (world), standing in for spheres and capsules.
/// Faces wind like the boxes' so that their normals point outward (the
/// navigation bake reads walkable slopes from them).
void addPrism(Vec3 c, Vec3 axis, float radius, float halfLength, std::vector<Vec3>& v, std::vector<int>& idx) {
    Vec3 a = axis.normalized();
    // The helper vector must not run along the axis, or the cross product shrinks to nothing. Up
    // serves until the axis is within about 26 degrees of vertical; then right takes over.
    Vec3 u = std::fabs(a.y) < 0.9f ? cross(a, Vec3::up()).normalized() : cross(a, Vec3::right()).normalized();
    Vec3 w = cross(a, u);
    // Layout: base and base + 1 are the end centres, followed by a low and a high rim point for
    // each of the 8 sides, 18 vertices in all.
    int base = int(v.size());
    v.push_back(c - a * halfLength);
    v.push_back(c + a * halfLength);
    for (int i = 0; i < 8; ++i) {
        float ang = float(i) * kPi / 4.0f;
        Vec3 r = (u * std::cos(ang) + w * std::sin(ang)) * radius;
        v.push_back(c - a * halfLength + r);
        v.push_back(c + a * halfLength + r);
    }
    for (int i = 0; i < 8; ++i) {
        int j = (i + 1) % 8;
        // The last side wraps to the first: for i = 7 the low points are base + 16 and base + 2.
        int lo0 = base + 2 + 2 * i, hi0 = lo0 + 1, lo1 = base + 2 + 2 * j, hi1 = lo1 + 1;
        idx.insert(idx.end(), {lo0, lo1, hi0, lo1, hi1, hi0, base, lo1, lo0, base + 1, hi0, hi1});
    }
}

}  // namespace

// Appends to both lists without clearing them. Colliders of kinematic bodies are included at their
// present pose; dynamic bodies, triggers and character controllers are not.
void gatherStaticTriangles(World& world, std::vector<Vec3>& verts, std::vector<int>& indices, std::uint32_t layerMask) {
    for (Collider* c : world.findObjectsOfType<Collider>()) {
        if (!c->isActiveAndEnabled() || c->isTrigger() || dynamic_cast<CharacterController*>(c)) continue;
        if (!(layerMask & layerBit(c->gameObject()->layer()))) continue;
        Rigidbody* rb = c->attachedRigidbody();
        if (rb && !rb->isKinematic()) continue;
        const Transform& t = c->transform();
        ColliderShape s = c->shape();
        Vec3 sc = t.lossyScale();
        switch (s.kind) {
            case ColliderShape::Kind::Box:
                addBox(t, s.center, s.size * 0.5f, verts, indices);
                break;
            case ColliderShape::Kind::Sphere: {
                // The largest axis scale counts, whatever its sign: radius 0.5 under scale (1, 2,
                // -3) gives 1.5. The half length equals the radius, so the prism is as tall as the
                // sphere.
                float r = s.radius * std::max({std::fabs(sc.x), std::fabs(sc.y), std::fabs(sc.z)});
                addPrism(t.transformPoint(s.center), Vec3::up(), r, r, verts, indices);
                break;
            }
            case ColliderShape::Kind::Capsule: {
                // 0 is x, 1 is y and 2 is z; the clamp also keeps sc[d] in range.
                int d = clamp(s.direction, 0, 2);
                Vec3 local = d == 0 ? Vec3::right() : d == 1 ? Vec3::up() : Vec3::forward();
                float rs = d == 0   ? std::max(std::fabs(sc.y), std::fabs(sc.z))
                           : d == 1 ? std::max(std::fabs(sc.x), std::fabs(sc.z))
                                    : std::max(std::fabs(sc.x), std::fabs(sc.y));
                float r = s.radius * rs;
                // The height includes the round ends, so half is kept from falling below the
                // radius: height 0.5 with radius 0.5 at unit scale gives 0.5, not 0.25.
                float half = std::max(s.height * std::fabs(sc[d]) * 0.5f, r);
                addPrism(t.transformPoint(s.center), t.transformDirection(local), r, half, verts, indices);
                break;
            }
            case ColliderShape::Kind::Mesh: {
                if (!s.vertices || !s.indices) break;
                // Taken before the vertices go in; it shifts the mesh's own indices to the shared
                // list, so local index 3 after 100 earlier vertices becomes 103.
                int base = int(verts.size());
                const int n = int(s.vertices->size());
                for (const Vec3& p : *s.vertices) verts.push_back(t.transformPoint(p));
                const auto& ix = *s.indices;
                // Leftover indices that do not fill a triangle are dropped: 8 indices give at most
                // two triangles.
                for (std::size_t i = 0; i + 2 < ix.size(); i += 3) {
                    if (ix[i] < 0 || ix[i + 1] < 0 || ix[i + 2] < 0 || ix[i] >= n || ix[i + 1] >= n || ix[i + 2] >= n)
                        continue;  // a bad triangle would hand the bake an index past the list
                    indices.insert(indices.end(), {base + ix[i], base + ix[i + 1], base + ix[i + 2]});
                }
                break;
            }
        }
    }
}

}  // namespace physics

}  // namespace rl
