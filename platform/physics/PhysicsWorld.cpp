// The physics system: records that tie components to Bullet objects, the step,
// transform sync both ways, and contact reporting.
#include <algorithm>
#include <cmath>

#include "platform/physics/PhysicsInternal.h"

namespace rl {

namespace {

// Compares magnitudes, so a mirrored (negative) scale counts by its size: maxAbs(-3, 2) is 3.
float maxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

// Tolerance is absolute and per component, not relative to size. A NaN component makes the vectors
// differ, because every comparison with NaN is false.
bool nearlySame(Vec3 a, Vec3 b, float eps = 1e-5f) {
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}

bool nearlySame(const btTransform& a, const btTransform& b) {
    // The limit is on the squared distance, so origins may differ by up to 1e-5 units.
    if ((a.getOrigin() - b.getOrigin()).length2() > 1e-10f) return false;
    btQuaternion qa = a.getRotation(), qb = b.getRotation();
    // A quaternion and its negation are the same rotation, so the dot product's magnitude is
    // tested against 1: both +1 and -1 mean equal.
    return std::fabs(std::fabs(qa.dot(qb)) - 1.0f) < 1e-7f;
}

// Counts ancestors: a root has depth 0, its child 1. writeBack sorts by this so that parents are
// written before their children.
int transformDepth(const Transform& t) {
    int d = 0;
    for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
    return d;
}

/// A body's drag (per second) to Bullet damping (fraction lost per second).
float dampingOf(float drag) { return clamp(1.0f - std::exp(-std::max(0.0f, drag)), 0.0f, 1.0f); }

/// Records live in lists by index (swap-and-pop removal, no search).
template <class Rec>
void unlist(std::vector<Rec*>& list, Rec* r) {
    // The last record takes over r's slot and index. With [A, B, C], removing A gives [C, B] and C
    // gets index 0, so list order is not kept. r must really be in this list, since its index is
    // trusted without a check. If r is itself the last one, the first two lines write it onto
    // itself and the pop removes it.
    list.back()->index = r->index;
    list[r->index] = list.back();
    list.pop_back();
}

// A record has one index field, so it can be in one indexed list at a time; moving it from live to
// parked means unlist first, then enlist.
template <class Rec>
void enlist(std::vector<Rec*>& list, Rec* r) {
    r->index = list.size();
    list.push_back(r);
}

}  // namespace

// ---------------------------------------------------------------- filter

struct ObjInfo {
    // At most one of rec and body is set, chosen by the object's user index; both stay null for an
    // object that carries neither kind of record.
    const ColliderRec* rec = nullptr;
    const BodyRec* body = nullptr;
    // One bit for a lone collider, the union of the children's layer bits for a body.
    std::uint32_t layers = 0;
    bool trigger = false;
    bool controller = false;
    bool dynamic = false;
    bool hasBody = false;
    const Rigidbody* owner = nullptr;  // the body it moves with
};

// The user index has to be read before the user pointer is cast, because the pointer leads to a
// different record type for each index value.
static ObjInfo infoOf(const btCollisionObject* o) {
    ObjInfo i;
    if (o->getUserIndex() == kRecCollider) {
        i.rec = static_cast<const ColliderRec*>(o->getUserPointer());
        i.layers = layerBit(i.rec->layer);
        i.trigger = i.rec->trigger;
        i.controller = i.rec->controller != nullptr;
        // A trigger or mesh riding on a body counts as having a body but not as dynamic: its own
        // world object is kinematic even when the body under it is dynamic.
        i.hasBody = i.rec->attached != nullptr;
        i.owner = i.rec->attached;
    } else if (o->getUserIndex() == kRecBody) {
        i.body = static_cast<const BodyRec*>(o->getUserPointer());
        i.layers = i.body->layers;
        i.hasBody = true;
        // Taken from Bullet's flags rather than the component's setting, so it describes the
        // object as it stands in the world now.
        i.dynamic = !i.body->body->isStaticOrKinematicObject();
        i.owner = i.body->comp;
    }
    return i;
}

// Bullet asks this when the boxes of two objects start to overlap and caches the pair if the
// answer is true. It does not ask again while they keep overlapping, so code that changes a layer,
// the matrix or a body's kinematic state has to re-insert the object.
bool PhysicsWorld::Impl::Filter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    if (!o0 || !o1) return false;
    // Query objects (sweeps, contact tests) carry no record: let them through.
    if (o0->getUserIndex() == -1 || o1->getUserIndex() == -1) return true;
    ObjInfo a = infoOf(o0), b = infoOf(o1);
    // Layers come first because they apply to every kind of pair, triggers and movers included.
    // For a body this is a coarse test over all its children; the child shape hook sorts out the
    // single pairs.
    if (!impl->layerSetsMeet(a.layers, b.layers)) return false;
    // The null test keeps two objects without a body from counting as parts of the same one.
    if (a.owner && a.owner == b.owner) return false;  // a body never meets its own colliders
    // Movers find their triggers themselves and only meet dynamic bodies here.
    if (a.controller || b.controller) return (a.controller ? b.dynamic : a.dynamic) && !a.trigger && !b.trigger;
    // At least one side has to ride on a body: two level triggers that overlap give no pair.
    if (a.trigger || b.trigger) return a.hasBody || b.hasBody;
    // Has to come after the trigger test. A kinematic body entering a level trigger has no dynamic
    // side, yet that pair must be let through so its enter and exit are reported.
    if (!a.dynamic && !b.dynamic) return false;
    // Joined bodies that should not collide.
    return o0->checkCollideWith(o1) && o1->checkCollideWith(o0);
}

// ---------------------------------------------------------------- world

PhysicsWorld::Impl::Impl(PhysicsWorld* o)
    : owner(o), dispatcher(&config), world(&dispatcher, &broadphase, &solver, &config) {
    // Set before the callback is installed, since the filter reads the layer matrix through this
    // pointer.
    filter.impl = this;
    world.getPairCache()->setOverlapFilterCallback(&filter);
    world.setGravity(btVector3(0, -9.81f, 0));
    // Static colliders get their boxes updated when they move (syncToBullet);
    // the step need not touch the hundreds of level pieces that never do.
    world.setForceUpdateAllAabbs(false);
    // All 32 bits set in each row: at first each layer meets each layer.
    for (auto& m : matrix) m = ~0u;
    // Marks the probe as a query object, which the filter lets through without looking for a
    // record.
    probe.setUserIndex(-1);
    // Compound children meet by their own layers: the broadphase passes a body
    // when any of its colliders' layers could meet, this drops the child pairs
    // that cannot. Shapes of other code carry no record and always pass.
    gCompoundChildShapePairCallback = [](const btCollisionShape* a, const btCollisionShape* b) {
        auto* ra = static_cast<const ColliderRec*>(a->getUserPointer());
        auto* rb = static_cast<const ColliderRec*>(b->getUserPointer());
        // The hook is a process-wide Bullet global with no captured state, so it finds the layer
        // matrix through the records. Shapes whose records belong to different worlds pass.
        if (!ra || !rb || !ra->owner || ra->owner != rb->owner) return true;
        return ra->owner->layersMeet(ra->layer, rb->layer) && ra->owner->layersMeet(rb->layer, ra->layer);
    };
    // Bullet keeps a separate hook for pairs where both sides are compounds; both need the same
    // rule.
    gCompoundCompoundChildShapePairCallback = gCompoundChildShapePairCallback;
}

PhysicsWorld::Impl::~Impl() {
    // Components may outlive the system only inside World's teardown, where the
    // objects go first; whatever is left is freed here without touching them.
    for (JointRec* j : joints) {
        // Joints go first: a constraint refers to its two bodies, and freeJoint edits the bodies'
        // joint lists and wakes the bodies.
        freeJoint(*j);
        PhysicsAccess::link(*j->comp).p = nullptr;
        delete j;
    }
    for (ColliderRec* r : colliders) {
        // A compound child may still hold an object from an earlier home, but that object is not
        // in the world, so own() filters it out here while the delete below covers both cases.
        if (r->own() && r->inWorld) world.removeCollisionObject(r->obj);
        delete r->obj;
        r->obj = nullptr;
        // A compound does not own its child shapes, so they are freed with the collider records
        // and not with the body's compound.
        freeShape(*r);
        PhysicsAccess::link(*r->comp).p = nullptr;
        delete r;
    }
    for (BodyRec* b : bodies) {
        world.removeRigidBody(b->body);
        delete b->body;
        delete b->compound;
        // With the link cleared, recOf on a component that outlives this world gives null instead
        // of a freed record.
        PhysicsAccess::link(*b->comp).p = nullptr;
        delete b;
    }
    // Parked records are out of the world already.
    for (ColliderRec* r : parkedColliders) {
        delete r->obj;
        freeShape(*r);
        // A parked record hangs on the parked link instead of the live one, so that is the link to
        // clear.
        PhysicsAccess::parked(*r->comp).p = nullptr;
        delete r;
    }
    for (BodyRec* b : parkedBodies) {
        delete b->body;
        delete b->compound;
        PhysicsAccess::parked(*b->comp).p = nullptr;
        delete b;
    }
}

PhysicsWorld::PhysicsWorld() : m(std::make_unique<Impl>(this)) {}
PhysicsWorld::~PhysicsWorld() = default;

Vec3 PhysicsWorld::gravity() const { return fromBt(m->world.getGravity()); }

void PhysicsWorld::setGravity(Vec3 g) {
    m->world.setGravity(toBt(g));
    // Bullet keeps gravity per body. Going through the settings gives the new value to bodies that
    // use gravity and zero to those that do not. Parked bodies are not in this list; they pick up
    // the current gravity when addBody applies their settings.
    for (BodyRec* b : m->bodies) m->applyBodySettings(*b);
}

void PhysicsWorld::setLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        logError("PhysicsWorld::setLayerCollision(", a, ", ", b, "): layers are 0-31; nothing changed");
        return;
    }
    // Both directions are written to keep the matrix symmetric; layerSetsMeet needs both before it
    // lets a pair through.
    auto set = [&](int x, int y) {
        if (collide)
            m->matrix[x] |= layerBit(y);
        else
            m->matrix[x] &= ~layerBit(y);
    };
    set(a, b);
    set(b, a);
    // Existing pairs of those layers must be dropped or found again: re-insert
    // every object of the two layers.
    for (ColliderRec* r : m->colliders)
        if (r->own() && r->inWorld && (r->layer == a || r->layer == b)) {
            // The filter runs when an overlap begins, so taking the object out and putting it back
            // makes Bullet forget its pairs and ask again. Removal also wakes bodies resting on
            // it.
            m->removeObject(*r);
            m->addObject(*r);
        }
    for (BodyRec* bd : m->bodies)
        if (bd->layer == a || bd->layer == b) {
            // These two also take the body's joint constraints out and put them back, so the body
            // is not out of the world while a constraint still acts on it.
            m->removeBodyFromWorld(*bd);
            m->addBodyToWorld(*bd);
        }
}

bool PhysicsWorld::layerCollision(int a, int b) const {
    // layersMeet masks its arguments to 0-31, so without this check layer 32 would answer for
    // layer 0.
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return m->layersMeet(a, b);
}

// A layer outside 0-31 gives an empty mask instead of indexing past the matrix.
std::uint32_t PhysicsWorld::layerCollisionMask(int a) const { return (a < 0 || a > 31) ? 0u : m->matrix[a]; }

std::size_t PhysicsWorld::colliderCount() const { return m->colliders.size(); }
std::size_t PhysicsWorld::bodyCount() const { return m->bodies.size(); }
// Movers find their triggers outside the pair list, so the triggers each mover is in are added to
// the scanned pairs.
std::size_t PhysicsWorld::contactPairCount() const {
    std::size_t n = m->pairs.size();
    for (auto& [cc, list] : m->controllerTriggers) n += list.size();
    return n;
}

// ---------------------------------------------------------------- poses and shapes

btTransform PhysicsWorld::Impl::objectPose(GameObject* o) const {
    const Transform& t = o->transform();
    // Scale is left out because a Bullet pose is rotation and translation only; buildShape bakes
    // the scale into the shape.
    return btTransform(toBt(t.rotation()), toBt(t.position()));
}

btTransform PhysicsWorld::Impl::colliderPose(const ColliderRec& r) const {
    const Transform& t = r.go->transform();
    Quat q = t.rotation();
    Vec3 p = t.position();
    // The local centre is scaled, then turned, then added: an unrotated object at (5, 0, 0) with
    // scale 2 and centre (0, 1, 0) puts the shape at (5, 2, 0). A mesh has no centre, its vertices
    // already being in the object's space. This uses the true rotation, so it must come before a
    // mover's rotation is replaced.
    if (r.kind != ColliderShape::Kind::Mesh) p += q * scale(t.lossyScale(), r.center);
    // Movers stay upright whatever their object's rotation.
    if (r.controller) q = Quat::identity();
    return btTransform(toBt(q), toBt(p));
}

// Makes the shape from the component's current settings and the object's current scale. Returns
// false, leaving r.shape null, when a mesh has no usable triangle. The old shape is deleted first,
// so the caller has to give the new one to whatever used it: setCollisionShape for an own object,
// rebuildCompound for a child.
bool PhysicsWorld::Impl::buildShape(ColliderRec& r) {
    freeShape(r);
    r.shapeDirty = false;
    ColliderShape s = r.comp->shape();
    Vec3 sc = r.go->transform().lossyScale();
    r.kind = s.kind;
    r.center = s.center;
    // Remembered so that attach and syncToBullet can tell a move from a change of scale, which
    // alone needs a new shape.
    r.scale = sc;
    switch (s.kind) {
        case ColliderShape::Kind::Box: {
            // Bullet takes half extents. The absolute values below handle mirrored scales, and the
            // floor of 1e-4 keeps a flat box from having zero thickness.
            Vec3 h = scale(s.size, sc) * 0.5f;
            btVector3 half(std::fabs(h.x), std::fabs(h.y), std::fabs(h.z));
            half.setMax(btVector3(1e-4f, 1e-4f, 1e-4f));
            auto* box = new btBoxShape(half);
            // The margin is at most 0.04 and shrinks for thin boxes: a smallest half extent of
            // 0.05 gives 0.01, and anything from 0.2 up gives the full 0.04.
            box->setMargin(std::min(0.04f, 0.2f * half[half.minAxis()]));
            r.shape = box;
            break;
        }
        case ColliderShape::Kind::Sphere: {
            // A Bullet sphere cannot be stretched, so the largest axis scale wins: radius 0.5 at
            // scale (1, 2, 3) becomes 1.5.
            float k = std::max(maxAbs(sc.x, sc.y), std::fabs(sc.z));
            r.shape = new btSphereShape(std::max(1e-4f, s.radius * k));
            break;
        }
        case ColliderShape::Kind::Capsule: {
            // Direction 0, 1 or 2 is the X, Y or Z axis; other values are clamped so that indexing
            // the scale stays in range.
            int d = clamp(s.direction, 0, 2);
            float axisScale = std::fabs(sc[d]);
            // The cross-section has to stay round, so the larger scale of the two axes across the
            // capsule sets the radius.
            float radScale = d == 0 ? maxAbs(sc.y, sc.z) : d == 1 ? maxAbs(sc.x, sc.z) : maxAbs(sc.x, sc.y);
            float rad = std::max(1e-4f, s.radius * radScale);
            // Bullet's capsule height excludes the two caps. Height 2 with radius 0.5 leaves a
            // cylinder of 1; a height below the diameter gives 0, which is a sphere.
            float cyl = std::max(0.0f, s.height * axisScale - 2 * rad);
            if (d == 0)
                r.shape = new btCapsuleShapeX(rad, cyl);
            else if (d == 2)
                r.shape = new btCapsuleShapeZ(rad, cyl);
            else
                r.shape = new btCapsuleShape(rad, cyl);
            break;
        }
        case ColliderShape::Kind::Mesh: {
            if (!s.vertices || !s.indices || s.indices->size() < 3) return false;
            const auto& v = *s.vertices;
            const auto& idx = *s.indices;
            auto mesh = std::make_unique<btTriangleMesh>(true, false);
            int added = 0;
            // Steps by whole triangles; one or two indices left over at the end are ignored.
            for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
                int a = idx[i], b = idx[i + 1], c = idx[i + 2];
                // A triangle with an index outside the vertex list is skipped whole, and the rest
                // of the mesh is still used.
                if (a < 0 || b < 0 || c < 0 || a >= int(v.size()) || b >= int(v.size()) || c >= int(v.size())) continue;
                mesh->addTriangle(toBt(scale(v[std::size_t(a)], sc)), toBt(scale(v[std::size_t(b)], sc)),
                                  toBt(scale(v[std::size_t(c)], sc)), false);
                ++added;
            }
            // Checked before the tree is built, so a mesh whose triangles were all skipped counts
            // as empty.
            if (added == 0) return false;
            // The shape keeps a pointer to the triangle data, so the mesh must live as long as the
            // shape. Moving the unique_ptr into the record does not change the mesh's address.
            r.shape = new btBvhTriangleMeshShape(mesh.get(), true);
            r.mesh = std::move(mesh);
            break;
        }
    }
    // Ties the shape back to its record: resolve uses it to name the child of a compound that was
    // touched, and the child pair hook to read its layer.
    r.shape->setUserPointer(&r);
    return true;
}

// The shape goes before the mesh it points into. Nothing in the world may still use the shape
// afterwards.
void PhysicsWorld::Impl::freeShape(ColliderRec& r) {
    delete r.shape;
    r.shape = nullptr;
    r.mesh.reset();
}

// ---------------------------------------------------------------- colliders

Rigidbody* PhysicsWorld::Impl::nearestBody(GameObject* o) const {
    // The search starts at the object itself and climbs. A rigid body without a live record is
    // passed over, so a collider under a switched-off body goes to the next body further up, or to
    // none.
    for (GameObject* g = o; g;) {
        for (auto& c : g->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get()))
                if (recOf(rb)) return rb;
        Transform* p = g->transform().parent();
        g = p ? p->gameObject() : nullptr;
    }
    return nullptr;
}

// Compares addresses and does not look inside r, so the pointer may be stale. A linear search,
// used when a joint is built and not in each step.
BodyRec* PhysicsWorld::Impl::findBody(const Rigidbody* r) const {
    if (!r) return nullptr;
    for (BodyRec* b : bodies)
        if (b->comp == r) return b;
    return nullptr;
}

// Three cases: a record still linked (a mover parked between moves is put back, anything else is
// left alone), a record parked while the component was off (relinked and attached), or no record
// yet (a new one is made).
void PhysicsWorld::Impl::addCollider(Collider* c) {
    if (ColliderRec* r = recOf(c)) {
        // A parked mover comes back with the shape and object it had.
        if (r->controller && r->obj && !r->inWorld) {
            if (!nearlySameScale(r->go->transform().lossyScale(), r->scale)) {
                buildShape(*r);
                r->obj->setCollisionShape(r->shape);
            }
            // The object may have moved while out of the world, so pose and stamp are brought up
            // to date before it is added.
            r->stamp = r->go->transform().changeStamp();
            r->obj->setWorldTransform(colliderPose(*r));
            addObject(*r);
        }
        return;
    }
    if (auto* r = static_cast<ColliderRec*>(PhysicsAccess::parked(*c).p)) {
        // Switched on again: same record, shape and object, put back where it belongs now.
        PhysicsAccess::parked(*c).p = nullptr;
        unlist(parkedColliders, r);
        enlist(colliders, r);
        PhysicsAccess::link(*c).p = r;
        attach(*r);
        return;
    }
    auto* r = new ColliderRec();
    r->comp = c;
    // Kept so that pending events can later ask whether the component is still alive without
    // touching it.
    r->handle = c->handle();
    r->go = c->gameObject();
    r->controller = dynamic_cast<CharacterController*>(c);
    r->owner = this;
    enlist(colliders, r);
    PhysicsAccess::link(*c).p = r;
    PhysicsAccess::worldLink(*c).p = owner;
    attach(*r);
}

// Decides where the collider lives. A solid primitive with a body above it becomes a child of that
// body's compound. A trigger, a mesh, a mover or a collider without a body gets its own world
// object. The record must be detached before this is called.
void PhysicsWorld::Impl::attach(ColliderRec& r) {
    r.trigger = r.comp->isTrigger() && !r.controller;
    r.layer = r.go->layer();
    r.stamp = r.go->transform().changeStamp();
    r.attached = r.controller ? nullptr : nearestBody(r.go);
    // The shape is kept while only its home changes; rebuilt when its settings or scale did.
    if (!r.shape || r.shapeDirty || !nearlySameScale(r.go->transform().lossyScale(), r.scale)) {
        // On failure the record stays listed but out of the world, with no object; a later
        // rebuildCollider tries again.
        if (!buildShape(r)) {  // an empty mesh: nothing to collide with yet
            delete r.obj;
            r.obj = nullptr;
            return;
        }
    }
    BodyRec* b = r.attached ? recOf(r.attached) : nullptr;
    // Triggers stay out of the compound because the no-response flag belongs to a whole object.
    // Meshes stay out because Bullet's triangle mesh shape is for static or kinematic objects, not
    // dynamic ones.
    if (b && !r.trigger && r.kind != ColliderShape::Kind::Mesh) {
        r.body = b;
        b->children.push_back(&r);
        r.inWorld = true;
        // Adding a child moves the centre of mass and changes the inertia and layer set, so the
        // whole compound is recomputed.
        rebuildCompound(*b);
        return;
    }
    if (!r.obj) {
        r.obj = new btCollisionObject();
        r.obj->setUserIndex(kRecCollider);
        r.obj->setUserPointer(&r);
    }
    r.obj->setCollisionShape(r.shape);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    // Static pieces count as asleep, so the step leaves their boxes alone
    // (syncToBullet updates one when it moves); the moving side of a pair wakes it.
    r.obj->forceActivationState(ISLAND_SLEEPING);
    if (r.controller || r.attached) {
        // A collider that rides on a body, or a mover, changes pose often. As a kinematic object
        // that cannot fall asleep it keeps having its box updated by the step.
        flags = btCollisionObject::CF_KINEMATIC_OBJECT;
        r.obj->forceActivationState(DISABLE_DEACTIVATION);
    }
    // Contacts are still generated, which is what scanContacts reads, but the solver does not push
    // anything apart.
    if (r.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    r.obj->setCollisionFlags(flags);
    // Set before the object is added, because Bullet computes its first broadphase box from this
    // pose.
    r.obj->setWorldTransform(colliderPose(r));
    addObject(r);
}

// Reads the layer afresh, so removing and adding is enough to apply a layer change. The layer
// indexes the matrix directly and must be 0-31.
void PhysicsWorld::Impl::addObject(ColliderRec& r) {
    r.layer = r.go->layer();
    world.addCollisionObject(r.obj, int(layerBit(r.layer)), int(matrix[r.layer]));
    r.inWorld = true;
}

void PhysicsWorld::Impl::removeObject(ColliderRec& r) {
    if (!r.inWorld || !r.obj) return;
    btVector3 mn, mx;
    // The box is taken while the object still has its last pose, to know where to look for
    // sleeping bodies after it is gone.
    r.obj->getCollisionShape()->getAabb(r.obj->getWorldTransform(), mn, mx);
    world.removeCollisionObject(r.obj);
    r.inWorld = false;
    // Bodies resting on it must not sleep in mid-air.
    wakeArea(mn, mx);
}

// Takes the record out of its current home and keeps its shape and object. Its touching pairs are
// dropped first, without exit events, so nothing in the pair list refers to it while it is out.
void PhysicsWorld::Impl::detach(ColliderRec& r) {
    purgePairs(&r);
    if (r.body) {
        BodyRec* b = r.body;
        b->children.erase(std::remove(b->children.begin(), b->children.end(), &r), b->children.end());
        r.body = nullptr;
        r.inWorld = false;
        // The remaining children get a new centre of mass. r must already be off the child list
        // and have no body here, or it would be added again.
        rebuildCompound(*b);
    } else if (r.obj) {
        removeObject(r);
    }
    r.inWorld = false;
    r.attached = nullptr;
}

// With keepControllerTriggers a mover takes the short way: out of the world but still linked and
// listed, which addCollider recognises. Everything else is detached and its record moved to the
// parked list.
void PhysicsWorld::Impl::removeCollider(Collider* c, bool keepControllerTriggers) {
    ColliderRec* r = recOf(c);
    if (!r) return;
    if (keepControllerTriggers && r->controller && r->obj) {
        // The player body switches its capsule off between moves, every step:
        // park it out of the world instead of rebuilding it each time.
        purgePairs(r);
        if (r->inWorld) {
            // Bypasses removeObject on purpose of cost: nothing around the mover is woken each
            // time it is switched off between moves.
            world.removeCollisionObject(r->obj);
            r->inWorld = false;
        }
        return;
    }
    detach(*r);
    // A mover switched off between its moves still hears what its last move found.
    if (!keepControllerTriggers) purgeEvents(c);
    // A collider that goes away leaves the trigger lists of all movers, so no mover later holds a
    // pointer to it.
    for (auto& [cc, list] : controllerTriggers)
        list.erase(std::remove_if(list.begin(), list.end(), [&](auto& p) { return p.first == c; }), list.end());
    if (r->controller && !keepControllerTriggers) controllerTriggers.erase(c);
    unlist(colliders, r);
    PhysicsAccess::link(*c).p = nullptr;
    // Out of the world with no pair or event left; kept whole for when it comes back.
    enlist(parkedColliders, r);
    PhysicsAccess::parked(*c).p = r;
}

// removeCollider does nothing when the component is already off, so freeing the parked record
// afterwards covers both states. The last erase clears a mover's trigger list in the case where
// there was no live record.
void PhysicsWorld::Impl::destroyCollider(Collider* c) {
    removeCollider(c, false);
    freeParked(c);
    controllerTriggers.erase(c);
}

void PhysicsWorld::Impl::freeParked(Collider* c) {
    auto* r = static_cast<ColliderRec*>(PhysicsAccess::parked(*c).p);
    if (!r) return;
    PhysicsAccess::parked(*c).p = nullptr;
    unlist(parkedColliders, r);
    delete r->obj;  // not in the world
    freeShape(*r);
    delete r;
}

// Unlike removeCollider this reads no transform, as the objects may be half destroyed. That is why
// the body's compound is edited directly instead of being rebuilt, and why nothing is woken.
void PhysicsWorld::Impl::forgetCollider(Collider* c) {
    freeParked(c);
    ColliderRec* r = recOf(c);
    // Done before the early return, because trigger lists can name a collider that has no live
    // record.
    controllerTriggers.erase(c);
    for (auto& [cc, list] : controllerTriggers)
        list.erase(std::remove_if(list.begin(), list.end(), [&](auto& p) { return p.first == c; }), list.end());
    if (!r) return;
    purgePairs(r);
    purgeEvents(c);
    // From here to freeShape the order matters: the world lets go of the object and the compound
    // lets go of the shape before either is deleted.
    if (r->own() && r->inWorld) world.removeCollisionObject(r->obj);
    delete r->obj;
    if (r->body) {
        BodyRec* b = r->body;
        b->children.erase(std::remove(b->children.begin(), b->children.end(), r), b->children.end());
        b->compound->removeChildShape(r->shape);
    }
    freeShape(*r);
    unlist(colliders, r);
    PhysicsAccess::link(*c).p = nullptr;
    delete r;
}

void PhysicsWorld::Impl::forgetBody(Rigidbody* rbc) {
    freeParked(rbc);
    BodyRec* b = recOf(rbc);
    if (!b) return;
    while (!b->joints.empty()) freeJoint(*b->joints.back());
    // The joints are already freed at this point, so no constraint in the world still refers to
    // the body.
    world.removeRigidBody(b->body);
    for (ColliderRec* r : colliders) {
        // Children are left without a home instead of being attached elsewhere, since finding one
        // would read objects that may be going away.
        if (r->body == b) {
            b->compound->removeChildShape(r->shape);
            r->body = nullptr;
            r->inWorld = false;
        }
        if (r->attached == rbc) r->attached = nullptr;
    }
    // The write order holds plain pointers and is rebuilt only when marked dirty, so the body is
    // taken out here directly.
    writeOrder.erase(std::remove(writeOrder.begin(), writeOrder.end(), b), writeOrder.end());
    unlist(bodies, b);
    PhysicsAccess::link(*rbc).p = nullptr;
    delete b->body;
    delete b->compound;
    delete b;
}

// A full detach and attach, because a changed setting can change the collider's home as well as
// its shape: turning a box into a trigger moves it from the compound to its own object.
void PhysicsWorld::Impl::rebuildCollider(Collider* c) {
    ColliderRec* r = recOf(c);
    if (!r) return;
    r->shapeDirty = true;
    detach(*r);
    attach(*r);
    if (r->controller && r->obj && !c->isActiveAndEnabled()) {  // parked: stay out
        // attach has just put the mover into the world, but this one is switched off, so it goes
        // straight back out with its new shape kept.
        world.removeCollisionObject(r->obj);
        r->inWorld = false;
    }
}

void PhysicsWorld::Impl::wakeArea(const btVector3& mn, const btVector3& mx) {
    struct Waker : btBroadphaseAabbCallback {
        bool process(const btBroadphaseProxy* p) override {
            auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
            // Only rigid bodies are woken; lone colliders have nothing to simulate.
            if (o && o->getUserIndex() == kRecBody) o->activate(true);
            return true;
        }
    } waker;
    // Bodies at rest can sit a little off the surface, so the box grows by 0.05 on each side to
    // catch them.
    btVector3 pad(0.05f, 0.05f, 0.05f);
    broadphase.aabbTest(mn - pad, mx + pad, waker);
}

// Finds the collider behind one side of a contact. A lone object is its own answer; for a body the
// child index picks the shape. Without a valid index a body with a single child is still clear,
// but with several it is not, and the result is null, which scanContacts skips.
ColliderRec* PhysicsWorld::Impl::resolve(const btCollisionObject* o, int childIndex) const {
    if (!o) return nullptr;
    if (o->getUserIndex() == kRecCollider) return static_cast<ColliderRec*>(o->getUserPointer());
    if (o->getUserIndex() != kRecBody) return nullptr;
    auto* b = static_cast<BodyRec*>(o->getUserPointer());
    if (childIndex >= 0 && childIndex < b->compound->getNumChildShapes())
        return static_cast<ColliderRec*>(b->compound->getChildShape(childIndex)->getUserPointer());
    return b->children.size() == 1 ? b->children[0] : nullptr;
}

// ---------------------------------------------------------------- bodies

void PhysicsWorld::Impl::applyBodySettings(BodyRec& b) {
    Rigidbody& rb = *b.comp;
    btRigidBody* body = b.body;
    body->setDamping(dampingOf(rb.drag()), dampingOf(rb.angularDrag()));
    if (rb.useGravity()) {
        // The flag decides whether Bullet hands the body the world's gravity when it is added;
        // without it a body with gravity off would start to fall after being re-inserted.
        body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(world.getGravity());
    } else {
        body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(btVector3(0, 0, 0));
    }
    // A factor of 0 cancels every turn the solver would apply, while linear motion is unaffected.
    body->setAngularFactor(rb.freezeRotation() ? 0.0f : 1.0f);
    if (rb.isKinematic()) {
        // Zero mass is Bullet's way of saying that forces and contacts cannot move the body.
        body->setMassProps(0, btVector3(0, 0, 0));
    } else {
        btVector3 inertia(0, 0, 0);
        if (b.compound->getNumChildShapes() > 0) b.compound->calculateLocalInertia(rb.mass(), inertia);
        // A body without shapes (or flat ones) still needs a finite inertia.
        float fallback = rb.mass() * 0.1f;
        // The test is written as "not greater" so that NaN also takes the fallback. For a mass of
        // 2 the fallback is 0.2 on each axis that has no usable inertia.
        for (int i = 0; i < 3; ++i)
            if (!(inertia[i] > 1e-6f)) inertia[i] = fallback;
        body->setMassProps(rb.mass(), inertia);
    }
    body->updateInertiaTensor();
}

// Brings the body into the world, from its parked record or a new one. The record is linked first,
// then colliders below are moved to it, then mass and velocity are set, and only then is the body
// added to Bullet.
void PhysicsWorld::Impl::addBody(Rigidbody* rbc) {
    if (recOf(rbc)) return;
    auto* b = static_cast<BodyRec*>(PhysicsAccess::parked(*rbc).p);
    if (b) {
        // Switched on again: the same body, back in the state a new one starts in.
        PhysicsAccess::parked(*rbc).p = nullptr;
        unlist(parkedBodies, b);
        btRigidBody* body = b->body;
        // Cleared here and set again further down if the body is kinematic now, since the setting
        // may have changed while it was off.
        body->setCollisionFlags(body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        // Forced, because Bullet ignores a plain state change on a body whose deactivation is
        // disabled, as a former kinematic one is.
        body->forceActivationState(ACTIVE_TAG);
        body->setDeactivationTime(0);
        body->clearForces();
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
        body->setInterpolationLinearVelocity(btVector3(0, 0, 0));
        body->setInterpolationAngularVelocity(btVector3(0, 0, 0));
        b->prevVelocity = {};
    } else {
        b = new BodyRec();
        b->comp = rbc;
        b->handle = rbc->handle();
        b->go = rbc->gameObject();
        b->compound = new btCompoundShape(true);
        // The motion state is null: poses travel by syncToBullet and writeBack instead.
        btRigidBody::btRigidBodyConstructionInfo info(rbc->isKinematic() ? 0.0f : rbc->mass(), nullptr, b->compound);
        b->body = new btRigidBody(info);
        b->body->setUserIndex(kRecBody);
        b->body->setUserPointer(b);
    }
    b->layer = b->go->layer();
    b->depth = transformDepth(b->go->transform());
    b->body->setWorldTransform(objectPose(b->go));
    // Equal current and previous poses mean the jump to this place is not read as motion.
    b->body->setInterpolationWorldTransform(b->body->getWorldTransform());
    b->stamp = b->go->transform().changeStamp();
    enlist(bodies, b);
    // Must precede the search below: nearestBody counts a rigid body only once it has a record, so
    // without the link no collider would find this one.
    PhysicsAccess::link(*rbc).p = b;
    PhysicsAccess::worldLink(*rbc).p = owner;
    if (rbc->isKinematic()) {
        b->body->setCollisionFlags(b->body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        b->body->forceActivationState(DISABLE_DEACTIVATION);
    }
    // Colliders below this object that now belong to it (or that moved from a
    // farther body) are re-homed; triggers change from static to moving.
    std::vector<ColliderRec*>& move = scratchRecs;
    move.clear();
    for (ColliderRec* r : colliders)
        if (!r->controller && r->go->transform().isChildOf(&b->go->transform()) && nearestBody(r->go) == rbc)
            move.push_back(r);
    // All are detached before any is attached. The shared scratch list stays intact meanwhile, as
    // neither call uses it.
    for (ColliderRec* r : move) detach(*r);
    for (ColliderRec* r : move) attach(*r);
    // Needed even with no colliders: it sets the body's layer bits, centre of mass and pose.
    rebuildCompound(*b);
    applyBodySettings(*b);
    if (!rbc->isKinematic()) {
        // Restores the speed that removeBody saved, which the reset above had cleared. Kinematic
        // bodies get their speed from their moves instead.
        b->body->setLinearVelocity(toBt(PhysicsAccess::cachedVelocity(*rbc)));
        b->body->setAngularVelocity(toBt(PhysicsAccess::cachedAngular(*rbc)));
    }
    // Comes last, since Bullet sorts a body into static or dynamic and applies gravity when it is
    // added, by the flags and mass it has then.
    addBodyToWorld(*b);
    orderDirty = true;
    jointsPending = true;
}

// Adds the body with its present layer, then its built joints. Bullet's second constraint argument
// means "disable collisions between the linked bodies", hence the negated setting. During addBody
// the joint list is empty and the joints are built at the next step.
void PhysicsWorld::Impl::addBodyToWorld(BodyRec& b) {
    b.layer = b.go->layer();
    world.addRigidBody(b.body, int(layerBit(b.layer)), int(matrix[b.layer]));
    if (b.comp->isKinematic())
        b.body->setActivationState(DISABLE_DEACTIVATION);
    else
        b.body->activate(true);
    for (JointRec* j : b.joints)
        if (j->constraint) world.addConstraint(j->constraint, !j->comp->enableCollision);
}

// The constraints leave first so that none acts on a body outside the world. They are not deleted,
// and addBodyToWorld puts them back.
void PhysicsWorld::Impl::removeBodyFromWorld(BodyRec& b) {
    for (JointRec* j : b.joints)
        if (j->constraint) world.removeConstraint(j->constraint);
    world.removeRigidBody(b.body);
}

void PhysicsWorld::Impl::removeBody(Rigidbody* rbc) {
    BodyRec* b = recOf(rbc);
    if (!b) return;
    // Saved in the component, from where addBody takes it when the body is switched on again.
    PhysicsAccess::cachedVelocity(*rbc) = fromBt(b->body->getLinearVelocity());
    PhysicsAccess::cachedAngular(*rbc) = fromBt(b->body->getAngularVelocity());
    while (!b->joints.empty()) freeJoint(*b->joints.back());
    // Only the constraints were freed; the joint records remain and are tried again at each step
    // until both bodies are back.
    jointsPending = true;
    btVector3 mn, mx;
    b->body->getAabb(mn, mx);
    removeBodyFromWorld(*b);
    // Cleared before the colliders look for a new home, so that nearestBody passes over this body.
    PhysicsAccess::link(*rbc).p = nullptr;
    // Its colliders and the triggers riding on it find another home: a farther
    // body, or the static world. Ones that are going away anyway just detach.
    std::vector<ColliderRec*>& move = scratchRecs;
    move.clear();
    for (ColliderRec* r : colliders)
        if (r->body == b || r->attached == rbc) move.push_back(r);
    // This empties the compound and drops the records' pointers to the body, so it can be parked
    // without children.
    for (ColliderRec* r : move) detach(*r);
    for (ColliderRec* r : move)
        if (r->comp->isActiveAndEnabled()) attach(*r);
    unlist(bodies, b);
    // Kept whole (an empty compound now) for when it comes back.
    enlist(parkedBodies, b);
    PhysicsAccess::parked(*rbc).p = b;
    // The box was taken before removal; whatever rested on the body has to fall now.
    wakeArea(mn, mx);
    orderDirty = true;
}

// removeBody does nothing for a body that is already off, so the parked record is freed in either
// case.
void PhysicsWorld::Impl::destroyBody(Rigidbody* rbc) {
    removeBody(rbc);
    freeParked(rbc);
}

void PhysicsWorld::Impl::freeParked(Rigidbody* rbc) {
    auto* b = static_cast<BodyRec*>(PhysicsAccess::parked(*rbc).p);
    if (!b) return;
    PhysicsAccess::parked(*rbc).p = nullptr;
    unlist(parkedBodies, b);
    delete b->body;  // not in the world, no joint, no child
    delete b->compound;
    delete b;
}

// Rebuilds the compound from the child list and puts the body back at its object's pose. Bullet
// wants a body's origin at its centre of mass, so the children are shifted by -com and the body by
// +com, which leaves each shape where its transform says.
void PhysicsWorld::Impl::rebuildCompound(BodyRec& b) {
    btCompoundShape* cs = b.compound;
    while (cs->getNumChildShapes() > 0) cs->removeChildShapeByIndex(cs->getNumChildShapes() - 1);
    btTransform pose = objectPose(b.go);
    btTransform inv = pose.inverse();
    btVector3 com(0, 0, 0);
    b.layers = b.children.empty() ? layerBit(b.go->layer()) : 0u;
    for (ColliderRec* r : b.children) {
        r->layer = r->go->layer();
        b.layers |= layerBit(r->layer);
        // Pose relative to the body's object, before the centre of mass is taken off; syncToBullet
        // compares against it to see whether a child moved on its own.
        r->local = inv * colliderPose(*r);
        com += r->local.getOrigin();
        r->stamp = r->go->transform().changeStamp();
    }
    // A plain average of the child centres, not weighted by volume. Children at x = 0 and x = 2
    // give com x = 1 and end up at -1 and +1 in the compound.
    if (!b.children.empty()) com /= btScalar(b.children.size());
    b.com = com;
    for (ColliderRec* r : b.children) {
        btTransform t = r->local;
        t.setOrigin(t.getOrigin() - com);
        cs->addChildShape(t, r->shape);
    }
    cs->recalculateLocalAabb();
    btTransform bodyPose = pose * btTransform(btQuaternion::getIdentity(), com);
    b.body->setWorldTransform(bodyPose);
    b.body->setInterpolationWorldTransform(bodyPose);
    b.stamp = b.go->transform().changeStamp();
    // Inertia depends on the set of child shapes, so mass properties are computed again.
    applyBodySettings(b);
    // False while addBody is still preparing the body; adding it computes the box then.
    if (b.body->isInWorld()) {
        world.updateSingleAabb(b.body);
        if (!b.comp->isKinematic()) b.body->activate(true);
    }
}

// Bullet treats kinematic and dynamic bodies differently from the moment they are added, so the
// body is taken out, changed and put back. It starts at rest in both directions of the switch.
void PhysicsWorld::Impl::setKinematic(BodyRec& b, bool kinematic) {
    removeBodyFromWorld(b);
    int flags = b.body->getCollisionFlags();
    if (kinematic) {
        b.body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        b.body->setLinearVelocity(btVector3(0, 0, 0));
        b.body->setAngularVelocity(btVector3(0, 0, 0));
        b.body->setActivationState(DISABLE_DEACTIVATION);
    } else {
        b.body->setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        // Leaving the disabled-deactivation state of a kinematic body needs the forced form.
        b.body->forceActivationState(ACTIVE_TAG);
        b.body->setDeactivationTime(0);
        b.body->setLinearVelocity(btVector3(0, 0, 0));
        b.body->setAngularVelocity(btVector3(0, 0, 0));
    }
    b.body->clearForces();
    // Start from where the transform is now (a ragdoll leaves the animated pose).
    b.body->setWorldTransform(objectPose(b.go) * btTransform(btQuaternion::getIdentity(), b.com));
    // The previous pose is set to the same place, so the switch itself gives no velocity.
    b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
    b.stamp = b.go->transform().changeStamp();
    // Has to precede the re-insertion, so the body enters the world with the right mass: zero for
    // kinematic, its own otherwise.
    applyBodySettings(b);
    addBodyToWorld(b);
    // Triggers riding on the body are re-inserted so their pairs follow the new state.
    for (ColliderRec* r : colliders)
        if (r->own() && r->attached == b.comp) {
            removeObject(*r);
            addObject(*r);
        }
    // The write order holds dynamic bodies only, so this body joins or leaves it.
    orderDirty = true;
}

// ---------------------------------------------------------------- joints

void PhysicsWorld::Impl::addJoint(Joint* j) {
    // A second call for the same joint changes nothing. A new joint gets just a record here; the
    // constraint is made by buildPendingJoints at the next step.
    if (PhysicsAccess::link(*j).p) return;
    auto* r = new JointRec();
    r->comp = j;
    r->handle = j->handle();
    joints.push_back(r);
    PhysicsAccess::link(*j).p = r;
    PhysicsAccess::worldLink(*j).p = owner;
    jointsPending = true;
}

void PhysicsWorld::Impl::removeJoint(Joint* j) {
    auto* r = static_cast<JointRec*>(PhysicsAccess::link(*j).p);
    if (!r) return;
    // Done while the record is intact, as the bodies' lists and the world still refer to it.
    freeJoint(*r);
    joints.erase(std::remove(joints.begin(), joints.end(), r), joints.end());
    PhysicsAccess::link(*j).p = nullptr;
    delete r;
}

// Frees the constraint but keeps the record, so the joint can be built again. Does nothing when it
// is not built, which lets removeJoint call it after a body has already freed the constraint.
void PhysicsWorld::Impl::freeJoint(JointRec& j) {
    if (!j.constraint) return;
    world.removeConstraint(j.constraint);
    for (BodyRec* b : {j.a, j.b})
        if (b) b->joints.erase(std::remove(b->joints.begin(), b->joints.end(), &j), b->joints.end());
    // A body that hung from the joint may be asleep and would otherwise stay in the air.
    if (j.a) j.a->body->activate(true);
    if (j.b) j.b->body->activate(true);
    delete j.constraint;
    j.constraint = nullptr;
    j.a = j.b = nullptr;
}

// Builds the constraint if both bodies are in the world, and otherwise returns with it still null,
// which the caller takes as "try again". An orthonormal frame is made from axis and second axis,
// then expressed in the space of each body.
void PhysicsWorld::Impl::buildJoint(JointRec& j) {
    Joint& jc = *j.comp;
    // The body has to sit on the joint's own object; one on a parent does not count.
    Rigidbody* own = jc.gameObject()->getComponent<Rigidbody>();
    BodyRec* a = own ? recOf(own) : nullptr;
    if (!a) return;
    BodyRec* b = nullptr;
    if (jc.connectedBody) {
        b = findBody(jc.connectedBody);  // never dereferences a body that is gone
        if (!b || b == a) return;
    }
    const Transform& t = jc.transform();
    Vec3 axis = t.transformDirection(jc.axis).normalized();
    // A zero axis has no direction, so the object's right is used.
    if (axis.sqrLength() < 1e-8f) axis = t.right();
    Vec3 second = Vec3::up();
    if (auto* cj = dynamic_cast<CharacterJoint*>(&jc)) second = cj->swingAxis;
    Vec3 s = t.transformDirection(second);
    // Takes out the part of s along the axis so the two are perpendicular: axis (1, 0, 0) and s
    // (1, 1, 0) give (0, 1, 0).
    s = (s - axis * dot(s, axis)).normalized();
    // The second axis was parallel to the first, so any perpendicular will do: the cross product
    // with up, or with right when the axis is itself vertical.
    if (s.sqrLength() < 1e-8f) {
        s = cross(axis, Vec3::up());
        if (s.sqrLength() < 1e-8f) s = cross(axis, Vec3::right());
        s = s.normalized();
    }
    Vec3 third = cross(axis, s);
    btMatrix3x3 basis;
    btTransform frame;
    frame.setOrigin(toBt(t.transformPoint(jc.anchor)));
    btRigidBody& ra = *a->body;
    // A joint to the world uses Bullet's shared fixed body, for which the frame stays in world
    // space.
    btRigidBody& rb = b ? *b->body : btTypedConstraint::getFixedBody();
    btTransform worldB = b ? rb.getWorldTransform() : btTransform::getIdentity();
    btTypedConstraint* c = nullptr;
    if (auto* cj = dynamic_cast<CharacterJoint*>(&jc)) {
        // Twist about frame X (axis); swing 1 about Z (swingAxis), swing 2 about Y.
        basis.setValue(axis.x, -third.x, s.x, axis.y, -third.y, s.y, axis.z, -third.z, s.z);
        // setValue takes rows, so the columns are axis, -third and s. The minus sign keeps the
        // basis right-handed: axis × -third = s.
        frame.setBasis(basis);
        auto* ct =
            new btConeTwistConstraint(ra, rb, ra.getWorldTransform().inverse() * frame, worldB.inverse() * frame);
        // The default range -20 to 70 therefore allows 70 degrees each way.
        float twist = std::max(std::fabs(cj->lowTwistLimit), std::fabs(cj->highTwistLimit));
        // Each limit is at least 1 degree, so a zero or negative setting gives a very narrow
        // range.
        ct->setLimit(std::max(1.0f, cj->swing1Limit) * kDeg2Rad, std::max(1.0f, cj->swing2Limit) * kDeg2Rad,
                     std::max(1.0f, twist) * kDeg2Rad);
        c = ct;
    } else if (auto* hj = dynamic_cast<HingeJoint*>(&jc)) {
        // The hinge turns about frame Z.
        basis.setValue(s.x, third.x, axis.x, s.y, third.y, axis.y, s.z, third.z, axis.z);
        frame.setBasis(basis);
        auto* h = new btHingeConstraint(ra, rb, ra.getWorldTransform().inverse() * frame, worldB.inverse() * frame);
        // Without this call the hinge turns freely.
        if (hj->useLimits) h->setLimit(hj->minLimit * kDeg2Rad, hj->maxLimit * kDeg2Rad);
        c = h;
    } else {
        basis.setValue(axis.x, s.x, third.x, axis.y, s.y, third.y, axis.z, s.z, third.z);
        frame.setBasis(basis);
        // Also the result for a plain Joint. Both local frames come from the same world frame, so
        // the relative pose of this moment is the one that is held.
        c = new btFixedConstraint(ra, rb, ra.getWorldTransform().inverse() * frame, worldB.inverse() * frame);
    }
    j.constraint = c;
    j.a = a;
    j.b = b;
    // Listed with both bodies, so whichever is removed first can free the constraint.
    a->joints.push_back(&j);
    if (b) b->joints.push_back(&j);
    world.addConstraint(c, !jc.enableCollision);
    // The joined pair may already sit in the pair cache; drop it so the joint's
    // no-collision rule applies at once.
    if (!jc.enableCollision && b) {
        world.getPairCache()->removeOverlappingPair(ra.getBroadphaseHandle(), rb.getBroadphaseHandle(), &dispatcher);
    }
}

void PhysicsWorld::Impl::buildPendingJoints() {
    if (!jointsPending) return;
    // Cleared before the loop and raised again by a joint that could not be built, so steps with
    // nothing missing skip the walk. A switched-off joint does not raise it.
    jointsPending = false;
    for (JointRec* j : joints) {
        if (j->constraint) continue;
        if (!j->comp->isActiveAndEnabled()) continue;
        buildJoint(*j);
        if (!j->constraint) jointsPending = true;  // a body is missing; try again next step
    }
}

// ---------------------------------------------------------------- step

void PhysicsWorld::physicsStep(float dt) {
    // Written so that NaN is rejected along with zero and negative steps. The order below matters:
    // game poses go in, Bullet steps, poses come out, contacts are scanned, and hooks run last,
    // when they may change the world without disturbing the scan and see the new transforms.
    if (!(dt > 0)) return;
    m->buildPendingJoints();
    m->syncToBullet();
    // Taken before the solver changes anything, so a collision report gives the speed of the
    // impact and not what is left after the bounce.
    for (BodyRec* b : m->bodies) b->prevVelocity = fromBt(b->body->getLinearVelocity());
    // Zero sub-steps makes Bullet take exactly one step of length dt, without its own time
    // accumulator.
    m->world.stepSimulation(dt, 0);
    m->writeBack();
    m->scanContacts();
    m->deliverEvents();
}

// Carries changes made by game code into Bullet. Change stamps make this cheap for objects that
// did not move. Lone colliders come first, then bodies with their children.
void PhysicsWorld::Impl::syncToBullet() {
    for (ColliderRec* r : colliders) {
        // Compound children are handled with their body below.
        if (!r->own() || !r->inWorld) continue;
        const Transform& t = r->go->transform();
        if (r->go->layer() != r->layer) {
            // Checked before the stamp, which tells of transform changes and not of a new layer.
            removeObject(*r);
            addObject(*r);
        }
        if (t.changeStamp() == r->stamp) continue;
        r->stamp = t.changeStamp();
        if (!nearlySame(t.lossyScale(), r->scale)) {
            buildShape(*r);
            if (!r->shape) {
                removeObject(*r);
                continue;
            }
            r->obj->setCollisionShape(r->shape);
        }
        btVector3 mn0, mx0;
        // The box at the old pose has to be read before the new pose is set; it is where bodies
        // may have been resting.
        r->obj->getCollisionShape()->getAabb(r->obj->getWorldTransform(), mn0, mx0);
        r->obj->setWorldTransform(colliderPose(*r));
        // Needed because the step does not refresh the boxes of sleeping objects, and static
        // pieces count as asleep.
        world.updateSingleAabb(r->obj);
        // Bodies asleep on a static collider that moved away must notice.
        if (!r->attached && !r->controller && !r->trigger) wakeArea(mn0, mx0);
    }
    for (BodyRec* b : bodies) {
        const Transform& t = b->go->transform();
        if (b->go->layer() != b->layer) {
            removeBodyFromWorld(*b);
            addBodyToWorld(*b);
        }
        bool rebuild = false;
        bool relayer = false;
        for (ColliderRec* r : b->children) {
            if (r->go->layer() != r->layer) relayer = true;
            const Transform& ct = r->go->transform();
            if (ct.changeStamp() == r->stamp) continue;
            r->stamp = ct.changeStamp();
            if (!nearlySame(ct.lossyScale(), r->scale)) {
                buildShape(*r);
                rebuild = true;
            } else if (r->go != b->go && !nearlySame(r->local, objectPose(b->go).inverse() * colliderPose(*r))) {
                // The child moved relative to its body. One that merely rode along also has a new
                // stamp, but its local pose is unchanged and nothing is rebuilt.
                rebuild = true;
            }
        }
        if (rebuild || relayer) {
            // This also takes over the object's new pose and stamp, so the body needs no further
            // handling in this pass.
            rebuildCompound(*b);
            if (relayer) {
                // A child's new layer changes the body's layer bits, and pairs are filtered again
                // only on re-insertion.
                removeBodyFromWorld(*b);
                addBodyToWorld(*b);
            }
            continue;
        }
        if (t.changeStamp() == b->stamp) continue;
        // Moved by game code: kinematic bodies follow, dynamic ones are teleported.
        b->stamp = t.changeStamp();
        // The body's origin is its centre of mass, so the object's pose is shifted by com.
        btTransform pose = objectPose(b->go) * btTransform(btQuaternion::getIdentity(), b->com);
        b->body->setWorldTransform(pose);
        // A kinematic body keeps its previous pose as the interpolation pose, so
        // Bullet derives its velocity from the move and pushes what it meets.
        if (!b->comp->isKinematic()) {
            // A teleport must not look like fast motion, so the previous pose jumps along.
            b->body->setInterpolationWorldTransform(pose);
            b->body->activate(true);
        }
        world.updateSingleAabb(b->body);
    }
}

// Copies the poses of awake dynamic bodies to their transforms. Parents go first, because writing
// a parent also moves the objects below it and a child's own pose has to be written after that.
void PhysicsWorld::Impl::writeBack() {
    if (orderDirty) {
        writeOrder.clear();
        for (BodyRec* b : bodies) {
            b->depth = transformDepth(b->go->transform());
            if (!b->comp->isKinematic()) writeOrder.push_back(b);
        }
        // Ties keep list order; std::sort needs no buffer (a stable sort would allocate
        // every time a pooled body comes and goes).
        std::sort(writeOrder.begin(), writeOrder.end(), [](const BodyRec* x, const BodyRec* y) {
            return x->depth != y->depth ? x->depth < y->depth : x->index < y->index;
        });
        orderDirty = false;
    }
    for (BodyRec* b : writeOrder) {
        // A sleeping body has not moved, and writing it would change stamps for nothing.
        if (!b->body->isActive()) continue;
        // Undoes the centre of mass shift: an unrotated body at (0, 3, 0) with com (0, 1, 0) puts
        // its object at (0, 2, 0).
        btTransform pose = b->body->getWorldTransform() * btTransform(btQuaternion::getIdentity(), -b->com);
        Transform& t = b->go->transform();
        t.setPositionAndRotation(fromBt(pose.getOrigin()), fromBt(pose.getRotation()));
        // Recorded so that the next syncToBullet does not take this write for a move by game code
        // and teleport the body; the children's stamps follow for the same reason.
        b->stamp = t.changeStamp();
        for (ColliderRec* r : b->children) r->stamp = r->go->transform().changeStamp();
    }
}

// ---------------------------------------------------------------- contacts

static Vec3 velocityOf(const ColliderRec* r) {
    // A collider without a body counts as standing still. For one with a body this is the speed of
    // the body's centre, without the part that comes from spin.
    if (!r->attached) return {};
    const BodyRec* b = recOf(r->attached);
    return b ? b->prevVelocity : Vec3{};
}

// Describes one side of a contact for the other. The game object is the rigid body's when there is
// one, so a hit on a child collider still names the whole body.
static Collision describe(const ColliderRec* other, Vec3 relVel, Vec3 point, Vec3 normal) {
    Collision c;
    c.collider = other->comp;
    c.rigidbody = other->attached;
    c.gameObject = other->attached ? other->attached->gameObject() : other->go;
    c.relativeVelocity = relVel;
    c.point = point;
    c.normal = normal;
    return c;
}

// Turns Bullet's contact points into events: collect points as pairs, sort, reduce to one entry
// per pair, then walk the result against the last step's pairs. It queues events and calls no
// hook, so the manifolds stay unchanged while it reads them.
void PhysicsWorld::Impl::scanContacts() {
    ++stepCount;
    scanned.clear();
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* man = dispatcher.getManifoldByIndexInternal(i);
        const int pts = man->getNumContacts();
        for (int k = 0; k < pts; ++k) {
            const btManifoldPoint& pt = man->getContactPoint(k);
            ColliderRec* a = resolve(man->getBody0(), pt.m_index0);
            ColliderRec* b = resolve(man->getBody1(), pt.m_index1);
            if (!a || !b || a == b) continue;
            ContactPair c;
            c.trigger = a->trigger || b->trigger;
            // Ordering the two by address makes (A, B) and (B, A) the same pair; swapped remembers
            // which one was the manifold's body 0.
            c.swapped = b < a;
            c.a = c.swapped ? b : a;
            c.b = c.swapped ? a : b;
            // A new pair must really touch; once in, it stays while the manifold has points.
            c.touching = pt.getDistance() <= (c.trigger ? 0.0f : 0.01f);
            c.point = &pt;
            scanned.push_back(c);
        }
    }
    std::sort(scanned.begin(), scanned.end());
    // Merge the points of one pair: touching if any point touches, described by that point.
    std::size_t w = 0;
    // Compacts in place, w being the number of pairs finished. Points of one pair at distances
    // 0.02 and 0.005 become a single entry that is touching, because 0.005 is within the 0.01
    // allowed for collisions.
    for (std::size_t r = 0; r < scanned.size(); ++r) {
        if (w > 0 && scanned[w - 1].same(scanned[r])) {
            if (scanned[r].touching && !scanned[w - 1].touching) scanned[w - 1] = scanned[r];
            continue;
        }
        scanned[w++] = scanned[r];
    }
    scanned.resize(w);

    kept.clear();
    std::size_t p = 0, q = 0;
    auto exitOf = [&](const ContactPair& old) {
        // Collisions have no exit hook, so such a pair just disappears.
        if (!old.trigger) return;
        ContactEvent e;
        e.kind = ContactEvent::TriggerExit;
        e.a = old.a->comp;
        e.ha = old.a->handle;
        e.b = old.b->comp;
        e.hb = old.b->handle;
        events.push_back(e);
    };
    auto enterOf = [&](const ContactPair& c) {
        ContactEvent e;
        e.kind = c.trigger ? ContactEvent::TriggerEnter : ContactEvent::CollisionEnter;
        // Reported in the manifold's order, so A is the point's body 0.
        const ColliderRec* a = c.swapped ? c.b : c.a;
        const ColliderRec* b = c.swapped ? c.a : c.b;
        e.a = a->comp;
        e.ha = a->handle;
        e.b = b->comp;
        e.hb = b->handle;
        if (!c.trigger) {
            const btManifoldPoint& pt = *c.point;
            Vec3 va = velocityOf(a), vb = velocityOf(b);
            Vec3 nb = fromBt(pt.m_normalWorldOnB);  // from B toward A
            Vec3 at = (fromBt(pt.getPositionWorldOnA()) + fromBt(pt.getPositionWorldOnB())) * 0.5f;
            // Each side hears the other's speed relative to its own, and a normal pointing toward
            // itself. If A falls at (0, -5, 0) onto a resting B, A gets (0, 5, 0) and B gets (0,
            // -5, 0).
            e.toA = describe(b, vb - va, at, nb);
            e.toB = describe(a, va - vb, at, -nb);
        }
        events.push_back(e);
    };
    // Both lists are sorted, so one pass is enough. With last step's [P, Q] and this step's [Q,
    // R], P exits, Q is kept without an event, and R enters if it touches.
    while (p < pairs.size() || q < scanned.size()) {
        if (q == scanned.size() || (p < pairs.size() && pairs[p] < scanned[q])) {
            exitOf(pairs[p++]);
        } else if (p == pairs.size() || scanned[q] < pairs[p]) {
            // A new pair that is merely near is not kept, so the next step tests it again as new.
            if (scanned[q].touching) {
                enterOf(scanned[q]);
                kept.push_back(scanned[q]);
            }
            ++q;
        } else {
            // A known pair stays even when its points have drifted apart a little, which stops
            // enter and exit from flickering.
            kept.push_back(scanned[q]);
            ++p;
            ++q;
        }
    }
    for (ContactPair& c : kept) c.point = nullptr;  // manifold points do not outlive the step
    // Swapping keeps the capacity of both buffers for the next step.
    pairs.swap(kept);
}

// Removes the record's pairs without an exit event. The rest keep their order, which the merge
// walk relies on.
void PhysicsWorld::Impl::purgePairs(const ColliderRec* r) {
    pairs.erase(std::remove_if(pairs.begin(), pairs.end(), [&](const ContactPair& c) { return c.a == r || c.b == r; }),
                pairs.end());
}

// Events are marked, not erased, because a hook may get here while deliverEvents is walking the
// list by index.
void PhysicsWorld::Impl::purgeEvents(const Collider* c) {
    for (ContactEvent& e : events)
        if (e.a == c || e.b == c) e.dead = true;
}

void PhysicsWorld::Impl::deliverEvents() {
    // Hooks may add events (a mover moved from a hook) or kill them (a collider
    // switched off); index-based so both are safe.
    for (std::size_t i = 0; i < events.size(); ++i) {
        // A copy, since a hook that adds events can make the vector reallocate and leave a
        // reference dangling.
        ContactEvent e = events[i];
        if (e.dead || !e.ha.alive() || !e.hb.alive()) continue;
        deliverTo(e.a, e.b, e.kind, &e.toA);
        // The flag is read from the list again, as the first side's hook may have killed the event
        // after the copy was made.
        if (events[i].dead || !e.ha.alive() || !e.hb.alive()) continue;
        deliverTo(e.b, e.a, e.kind, &e.toB);
    }
    // The loop has also reached events added by hooks on the way, so nothing undelivered is lost
    // here.
    events.clear();
}

void PhysicsWorld::Impl::deliverTo(Collider* self, Collider* other, ContactEvent::Kind kind, const Collision* c) {
    // Handles are taken up front: a hook may destroy either collider, and the pointers can no
    // longer be asked then.
    Handle hs = self->handle(), ho = other->handle();
    GameObject* g = self->gameObject();
    Rigidbody* rb = self->attachedRigidbody();
    GameObject* rbObj = rb ? rb->gameObject() : nullptr;
    // When the body sits on the collider's own object the second target is null, so its components
    // hear the event once.
    GameObject* targets[2] = {g, rbObj != g ? rbObj : nullptr};
    for (GameObject* o : targets) {
        if (!o) continue;
        // Index and size are read anew each time because a hook may add or remove components.
        for (std::size_t k = 0; k < o->components().size(); ++k) {
            // Tested before each call, so one hook destroying a collider ends the delivery for all
            // that follow.
            if (!hs.alive() || !ho.alive()) return;
            // An object switched off by a hook stops hearing at once, while the other target still
            // gets its turn.
            if (o->destroyed() || !o->activeInHierarchy()) break;
            Component* comp = o->components()[k].get();
            if (!comp->handle().alive()) continue;
            switch (kind) {
                case ContactEvent::TriggerEnter:
                    comp->onTriggerEnter(*other);
                    break;
                case ContactEvent::TriggerExit:
                    comp->onTriggerExit(*other);
                    break;
                case ContactEvent::CollisionEnter:
                    comp->onCollisionEnter(*c);
                    break;
            }
        }
    }
}

void PhysicsWorld::onObjectDestroyed(GameObject* o) {
    // Its components left the world in their disable steps; this catches any
    // record still naming the object (never deliver to what is gone).
    for (ContactEvent& e : m->events)
        if ((e.ha.alive() && e.a->gameObject() == o) || (e.hb.alive() && e.b->gameObject() == o)) e.dead = true;
    // Gathered first, because destroying a collider reorders the lists being walked.
    std::vector<Collider*> left;
    for (ColliderRec* r : m->colliders)
        if (r->go == o) left.push_back(r->comp);
    for (ColliderRec* r : m->parkedColliders)
        if (r->go == o) left.push_back(r->comp);
    for (Collider* c : left) m->destroyCollider(c);
    std::vector<Rigidbody*> bodies;
    for (BodyRec* b : m->bodies)
        if (b->go == o) bodies.push_back(b->comp);
    for (BodyRec* b : m->parkedBodies)
        if (b->go == o) bodies.push_back(b->comp);
    // Bodies follow the colliders, so the object's own are gone before removeBody looks for new
    // homes for what the body carried.
    for (Rigidbody* b : bodies) m->destroyBody(b);
    std::vector<Joint*> js;
    for (JointRec* j : m->joints)
        if (j->comp->gameObject() == o) js.push_back(j->comp);
    // By now removing the body has freed the constraints attached to it; this drops the joint
    // records themselves.
    for (Joint* j : js) m->removeJoint(j);
}

}  // namespace rl
