// Component side of the physics module: settings, lifecycle, forces.
#include <cmath>

#include "platform/physics/PhysicsInternal.h"

namespace rl {

namespace {

// Connects the physics components to the backend held by PhysicsWorld. Enable hooks look up the
// world's physics system here, with a single warning if there is none, while later hooks reach it
// through the link stored in the component. Setters keep the value in the component first and then
// pass it to the live record if one exists, so settings made earlier are kept on the component.
// Forces act on the Bullet body; outside the world only instant velocity changes are stored.
PhysicsWorld* systemFor(Component& c) {
    World* w = c.world();
    PhysicsWorld* p = w ? w->system<PhysicsWorld>() : nullptr;
    if (!p) {
        static bool warned = false;
        if (!warned)
            logError("physics component on \"", c.gameObject() ? c.gameObject()->name() : std::string("?"),
                     "\": this world has no physics system; call rl::physics::install(world, config) first");
        warned = true;
    }
    return p;
}

// Goes by the stored link rather than the component's world, so it also serves destructors. A
// component that was never added has a null link and gets null.
PhysicsWorld::Impl* implOf(detail::PhysicsLink& worldLink) {
    auto* p = static_cast<PhysicsWorld*>(worldLink.p);
    return p ? &p->impl() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- Collider

void Collider::onEnable() {
    if (PhysicsWorld* p = systemFor(*this)) p->impl().addCollider(this);
}

void Collider::onDisable() {
    // False means the triggers it is in are not kept; the character controller passes its own
    // value here.
    if (auto* im = implOf(m_world)) im->removeCollider(this, false);
}

void Collider::onDestroy() {
    if (auto* im = implOf(m_world)) im->destroyCollider(this);
}

Collider::~Collider() {
    // Only reached with a live record in World's teardown, where no hook runs.
    if (auto* im = implOf(m_world)) im->forgetCollider(this);
}

void Collider::setIsTrigger(bool t) {
    // An unchanged value returns early and saves a needless rebuild.
    if (t == m_isTrigger) return;
    m_isTrigger = t;
    shapeChanged();
}

// A live record is rebuilt at once, while a parked one is only marked, so several edits on a
// disabled collider cost one rebuild. With neither, the new values simply stay in the component.
void Collider::shapeChanged() {
    auto* im = implOf(m_world);
    if (!im) return;
    if (m_link.p)
        im->rebuildCollider(this);
    else if (m_parked.p)
        static_cast<ColliderRec*>(m_parked.p)->shapeDirty = true;  // rebuilt when it comes back
}

bool Collider::inWorld() const {
    ColliderRec* r = recOf(this);
    // A record alone is not enough, as it can exist while its collider is out of the world.
    return r && r->inWorld;
}

Rigidbody* Collider::attachedRigidbody() const {
    // With a record its answer is final, even when it is null; the hierarchy is not searched then.
    if (ColliderRec* r = recOf(this)) return r->attached;
    // Not in the world: answer from the hierarchy.
    return gameObject() ? gameObject()->getComponentInParent<Rigidbody>() : nullptr;
}

Bounds Collider::bounds() const {
    Bounds b;
    if (!gameObject()) return b;
    // Fallback centre for the early returns below, where no shape can give a real box.
    b.center = transform().position();
    ColliderRec* r = recOf(this);
    if (!r || !r->shape) return b;
    btVector3 mn, mx;
    // A collider with its own object is measured directly; one inside a compound has to be placed
    // through its body.
    if (r->own()) {
        r->obj->getCollisionShape()->getAabb(r->obj->getWorldTransform(), mn, mx);
    } else if (r->body) {
        btTransform bodyPose = r->body->body->getWorldTransform();
        btTransform child = r->local;
        // The body's pose sits at its centre of mass, while the child's pose is relative to the
        // object. A child at x = 1 with the centre of mass at x = 0.25 lies at 0.75 from the body.
        child.setOrigin(child.getOrigin() - r->body->com);
        r->shape->getAabb(bodyPose * child, mn, mx);
    } else {
        return b;
    }
    b.center = fromBt((mn + mx) * 0.5f);
    // Extents are half sizes: corners at 1 and 3 give centre 2 and extent 1.
    b.extents = fromBt((mx - mn) * 0.5f);
    return b;
}

void BoxCollider::setSize(Vec3 s) {
    m_size = {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
    shapeChanged();
}

ColliderShape BoxCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.center = m_center;
    s.size = m_size;
    return s;
}

void SphereCollider::setRadius(float r) {
    m_radius = std::fabs(r);
    shapeChanged();
}

ColliderShape SphereCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    s.center = m_center;
    s.radius = m_radius;
    return s;
}

void CapsuleCollider::setRadius(float r) {
    m_radius = std::fabs(r);
    shapeChanged();
}

void CapsuleCollider::setHeight(float h) {
    m_height = std::fabs(h);
    shapeChanged();
}

void CapsuleCollider::setDirection(int d) {
    // Checked before storing, so a bad axis never reaches shape() and the previous one stays in
    // force.
    if (d < 0 || d > 2) {
        logError("CapsuleCollider on \"", gameObject() ? gameObject()->name() : std::string("?"), "\": direction ", d,
                 " is not 0 (X), 1 (Y) or 2 (Z); kept ", m_direction);
        return;
    }
    m_direction = d;
    shapeChanged();
}

ColliderShape CapsuleCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.center = m_center;
    s.radius = m_radius;
    s.height = m_height;
    s.direction = m_direction;
    return s;
}

void MeshCollider::setTriangles(const std::vector<Vec3>& vertices, const std::vector<int>& indices) {
    m_vertices = vertices;
    m_indices.clear();
    m_indices.reserve(indices.size());
    int dropped = 0;
    // Comparing i + 2 skips an incomplete last triangle, and unlike size() - 2 it cannot wrap
    // around on an empty list.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        bool ok = true;
        // With 4 vertices the valid indices are 0 to 3; one bad index rejects its whole triangle,
        // so the rest keep their grouping by three.
        for (std::size_t k = 0; k < 3; ++k)
            if (indices[i + k] < 0 || indices[i + k] >= int(vertices.size())) ok = false;
        if (!ok) {
            ++dropped;
            continue;
        }
        m_indices.insert(m_indices.end(), indices.begin() + std::ptrdiff_t(i), indices.begin() + std::ptrdiff_t(i + 3));
    }
    // Seven indices give two triangles and one left over, which is reported along with the dropped
    // ones.
    if (dropped || indices.size() % 3)
        logWarning("MeshCollider on \"", gameObject() ? gameObject()->name() : std::string("?"), "\": dropped ",
                   dropped, " triangle(s) with an index out of range and ", indices.size() % 3,
                   " trailing index(es); check the mesh data");
    shapeChanged();
}

void MeshCollider::setHeightmap(const std::vector<float>& heights, int countX, int countZ, Vec3 size) {
    // The counts are tested before the product, so a negative count is refused before it is turned
    // into an unsigned size.
    if (countX < 2 || countZ < 2 || heights.size() < std::size_t(countX) * std::size_t(countZ)) {
        logError("MeshCollider::setHeightmap on \"", gameObject() ? gameObject()->name() : std::string("?"),
                 "\": needs at least 2 x 2 samples and countX * countZ heights (got ", countX, " x ", countZ, ", ",
                 heights.size(), " heights); the collider is left unchanged");
        return;
    }
    std::vector<Vec3> v;
    v.reserve(std::size_t(countX) * std::size_t(countZ));
    // Dividing by the count less one puts the last sample on the far edge: with 5 samples over 8
    // units, x = 3 lies at 6. The minimum of 2 keeps the divisor above zero.
    for (int z = 0; z < countZ; ++z)
        for (int x = 0; x < countX; ++x)
            v.push_back({size.x * float(x) / float(countX - 1), size.y * heights[std::size_t(z * countX + x)],
                         size.z * float(z) / float(countZ - 1)});
    std::vector<int> idx;
    // Two triangles, so six indices, for each cell: 3 x 2 samples make 2 cells and 12 indices.
    idx.reserve(std::size_t(countX - 1) * std::size_t(countZ - 1) * 6);
    for (int z = 0; z + 1 < countZ; ++z)
        for (int x = 0; x + 1 < countX; ++x) {
            // Corners a and b lie along X, c and d one row further in Z. With countX 3, the cell
            // at x = 1, z = 0 has corners 1, 2, 4, 5 and gives (1, 4, 2) and (2, 4, 5). For
            // positive sizes this order turns the faces toward +Y.
            int a = z * countX + x, b = a + 1, c = a + countX, d = c + 1;
            idx.insert(idx.end(), {a, c, b, b, c, d});
        }
    setTriangles(v, idx);
}

void MeshCollider::setVertexList(std::vector<Vec3> v) {
    m_vertices = std::move(v);
    shapeChanged();
}

void MeshCollider::setIndexList(std::vector<int> i) {
    // Scene fields may come in either order: indices are checked where they are
    // used (shape build, navigation triangles), not against vertices not yet set.
    m_indices = std::move(i);
    // Cuts an incomplete last triangle: 8 indices become 6.
    m_indices.resize(m_indices.size() - m_indices.size() % 3);
    shapeChanged();
}

ColliderShape MeshCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Mesh;
    // These point at the collider's own lists, not at copies, so the description must not outlive
    // the collider and shows later edits.
    s.vertices = &m_vertices;
    s.indices = &m_indices;
    return s;
}

// ---------------------------------------------------------------- CharacterController

void CharacterController::setRadius(float r) {
    m_radius = std::fabs(r);
    shapeChanged();
}

void CharacterController::setHeight(float h) {
    m_height = std::fabs(h);
    shapeChanged();
}

ColliderShape CharacterController::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.center = m_center;
    s.radius = m_radius;
    // The end caps alone take two radii. A height of 0.5 with radius 0.5 is raised to 1, which is
    // a sphere; the stored height is untouched.
    s.height = std::max(m_height, 2 * m_radius);
    // The axis is fixed to Y, which fits the mover's sweeps with no rotation.
    s.direction = 1;
    return s;
}

void CharacterController::onDisable() {
    // Switched off while its object stays active: keep the triggers it is in.
    auto* p = static_cast<PhysicsWorld*>(PhysicsAccess::worldLink(*this).p);
    if (!p) return;
    // If the whole object was switched off this passes false, and the triggers are not kept.
    p->impl().removeCollider(this, gameObject()->activeInHierarchy());
}

int CharacterController::move(Vec3 displacement) {
    auto* p = static_cast<PhysicsWorld*>(PhysicsAccess::worldLink(*this).p);
    // Callers get "touched nothing" here, the same value as for a free move, so the flags alone do
    // not show that the move was skipped.
    if (!p || !inWorld() || !isActiveAndEnabled()) {
        if (!m_warnedIdle)
            logWarning("CharacterController.move on \"", gameObject() ? gameObject()->name() : std::string("?"),
                       "\": the controller is disabled or has no physics system; nothing moved (said once)");
        // Set for this controller and not cleared here, so a call in each frame does not fill the
        // log.
        m_warnedIdle = true;
        return kCollidedNone;
    }
    return p->impl().moveController(*this, displacement);
}

// ---------------------------------------------------------------- Rigidbody

void Rigidbody::onEnable() {
    if (PhysicsWorld* p = systemFor(*this)) p->impl().addBody(this);
}

void Rigidbody::onDisable() {
    if (auto* im = implOf(m_world)) im->removeBody(this);
}

void Rigidbody::onDestroy() {
    if (auto* im = implOf(m_world)) im->destroyBody(this);
}

Rigidbody::~Rigidbody() {
    if (auto* im = implOf(m_world)) im->forgetBody(this);
}

void Rigidbody::setMass(float m) {
    // Written as a negated comparison so NaN is refused too; infinity is caught by the second
    // test.
    if (!(m > 0) || !std::isfinite(m)) {
        logError("Rigidbody on \"", gameObject() ? gameObject()->name() : std::string("?"), "\": mass ", m,
                 " must be above 0; kept ", m_mass);
        return;
    }
    m_mass = m;
    // The link is used without a check, so a body record must never exist without its world link.
    if (BodyRec* b = recOf(this)) implOf(m_world)->applyBodySettings(*b);
}

void Rigidbody::setDrag(float d) {
    // Negative drag becomes 0, and so does NaN, since max returns its first argument when the
    // comparison fails.
    m_drag = std::max(0.0f, d);
    if (BodyRec* b = recOf(this)) implOf(m_world)->applyBodySettings(*b);
}

void Rigidbody::setAngularDrag(float d) {
    m_angularDrag = std::max(0.0f, d);
    if (BodyRec* b = recOf(this)) implOf(m_world)->applyBodySettings(*b);
}

void Rigidbody::setUseGravity(bool g) {
    m_useGravity = g;
    if (BodyRec* b = recOf(this)) {
        implOf(m_world)->applyBodySettings(*b);
        // Bullet does not move sleeping bodies, so without this a resting one would hang in the
        // air after gravity is turned on.
        b->body->activate(true);
    }
}

void Rigidbody::setIsKinematic(bool k) {
    if (k == m_isKinematic) return;
    m_isKinematic = k;
    // The field is already updated when setKinematic runs, so both agree during the switch.
    if (BodyRec* b = recOf(this)) implOf(m_world)->setKinematic(*b, k);
}

void Rigidbody::setFreezeRotation(bool f) {
    m_freezeRotation = f;
    if (BodyRec* b = recOf(this)) {
        implOf(m_world)->applyBodySettings(*b);
        // Stops the spin the body already has; the setting alone is not relied on for that.
        if (f) b->body->setAngularVelocity(btVector3(0, 0, 0));
    }
}

Vec3 Rigidbody::velocity() const {
    // A kinematic body reports zero even if a velocity was set on it. Without a record the stored
    // value is returned.
    if (BodyRec* b = recOf(this)) return m_isKinematic ? Vec3{} : fromBt(b->body->getLinearVelocity());
    return m_velocity;
}

void Rigidbody::setVelocity(Vec3 v) {
    m_velocity = v;
    if (BodyRec* b = recOf(this)) {
        // The value is kept in the component, but the Bullet body is left alone while it is
        // kinematic.
        if (m_isKinematic) return;
        b->body->setLinearVelocity(toBt(v));
        // Setting zero does not wake a sleeping body, as it would have nothing to do.
        if (v.sqrLength() > 0) b->body->activate(true);
    }
}

Vec3 Rigidbody::angularVelocity() const {
    if (BodyRec* b = recOf(this)) return m_isKinematic ? Vec3{} : fromBt(b->body->getAngularVelocity());
    return m_angularVelocity;
}

void Rigidbody::setAngularVelocity(Vec3 w) {
    m_angularVelocity = w;
    if (BodyRec* b = recOf(this)) {
        if (m_isKinematic) return;
        b->body->setAngularVelocity(toBt(w));
        if (w.sqrLength() > 0) b->body->activate(true);
    }
}

void Rigidbody::addForce(Vec3 f, ForceMode mode) {
    BodyRec* b = recOf(this);
    if (!b) {
        // Outside the world only instant changes can be kept for later.
        if (mode == ForceMode::Impulse)
            m_velocity += f / m_mass;
        else if (mode == ForceMode::VelocityChange)
            m_velocity += f;
        return;
    }
    if (m_isKinematic) return;
    btRigidBody* body = b->body;
    // Wakes the body first, because a sleeping one is skipped by the simulation and would not
    // react.
    body->activate(true);
    switch (mode) {
        case ForceMode::Force:
            body->applyCentralForce(toBt(f));
            break;
        case ForceMode::Acceleration:
            // Bullet divides force by mass, so the mass is multiplied in: an acceleration of 2 on
            // mass 4 needs a force of 8.
            body->applyCentralForce(toBt(f * m_mass));
            break;
        case ForceMode::Impulse:
            body->applyCentralImpulse(toBt(f));
            break;
        case ForceMode::VelocityChange:
            // Added straight to the velocity, so the mass plays no part.
            body->setLinearVelocity(body->getLinearVelocity() + toBt(f));
            break;
    }
}

void Rigidbody::addRelativeForce(Vec3 f, ForceMode mode) { addForce(rotation() * f, mode); }

void Rigidbody::addForceAtPosition(Vec3 f, Vec3 position, ForceMode mode) {
    BodyRec* b = recOf(this);
    // Without a usable body the point of attack is dropped, and addForce decides whether the
    // change is stored or ignored.
    if (!b || m_isKinematic) {
        addForce(f, mode);
        return;
    }
    btRigidBody* body = b->body;
    body->activate(true);
    // Bullet expects the lever arm from the centre of mass in world axes, not a world position.
    btVector3 rel = toBt(position) - body->getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force:
            body->applyForce(toBt(f), rel);
            break;
        case ForceMode::Acceleration:
            body->applyForce(toBt(f * m_mass), rel);
            break;
        case ForceMode::Impulse:
            body->applyImpulse(toBt(f), rel);
            break;
        case ForceMode::VelocityChange:
            // Scaling by mass gives the centre of mass the asked change: 3 on mass 2 is an impulse
            // of 6, so 3 again, plus the spin from the lever arm.
            body->applyImpulse(toBt(f * m_mass), rel);
            break;
    }
}

void Rigidbody::addExplosionForce(float force, Vec3 position, float radius, float upwardsModifier, ForceMode mode) {
    Vec3 com = worldCenterOfMass();
    // Lowering the centre tilts the push upward. Range and falloff below are measured from this
    // lowered point too.
    Vec3 centre = position - Vec3{0, upwardsModifier, 0};
    Vec3 d = com - centre;
    float dist = d.length();
    if (radius > 0 && dist > radius) return;
    // Falls off evenly to 0 at the rim: at distance 4 of radius 10 the factor is 0.6. A radius of
    // 0 or less means full force at any distance.
    float k = radius > 0 ? 1.0f - dist / radius : 1.0f;
    // At the very centre there is no direction to normalise, so the push goes straight up.
    Vec3 dir = dist > 1e-5f ? d / dist : Vec3::up();
    addForce(dir * (force * k), mode);
}

void Rigidbody::addTorque(Vec3 t, ForceMode mode) {
    BodyRec* b = recOf(this);
    if (!b) {
        // Only a velocity change can be stored out of the world; a torque impulse would need the
        // body's inertia and is dropped.
        if (mode == ForceMode::VelocityChange) m_angularVelocity += t;
        return;
    }
    if (m_isKinematic || m_freezeRotation) return;
    btRigidBody* body = b->body;
    body->activate(true);
    switch (mode) {
        case ForceMode::Force:
            body->applyTorque(toBt(t));
            break;
        case ForceMode::Impulse:
            body->applyTorqueImpulse(toBt(t));
            break;
        case ForceMode::Acceleration: {
            // Torque that gives this angular acceleration: world inertia × alpha.
            btMatrix3x3 invI = body->getInvInertiaTensorWorld();
            body->applyTorque(invI.inverse() * toBt(t));
            break;
        }
        case ForceMode::VelocityChange:
            body->setAngularVelocity(body->getAngularVelocity() + toBt(t));
            break;
    }
}

void Rigidbody::addRelativeTorque(Vec3 t, ForceMode mode) { addTorque(rotation() * t, mode); }

void Rigidbody::wakeUp() {
    if (BodyRec* b = recOf(this)) b->body->activate(true);
}

void Rigidbody::sleep() {
    if (BodyRec* b = recOf(this))
        if (!m_isKinematic) {
            // Both velocities are cleared before the state changes, so the body does not resume
            // its old motion when something wakes it.
            b->body->setLinearVelocity(btVector3(0, 0, 0));
            b->body->setAngularVelocity(btVector3(0, 0, 0));
            b->body->setActivationState(ISLAND_SLEEPING);
        }
}

bool Rigidbody::isSleeping() const {
    BodyRec* b = recOf(this);
    // Kinematic bodies and those outside the world count as awake.
    return b && !m_isKinematic && !b->body->isActive();
}

Vec3 Rigidbody::position() const { return gameObject() ? transform().position() : Vec3{}; }
Quat Rigidbody::rotation() const { return gameObject() ? transform().rotation() : Quat{}; }

Vec3 Rigidbody::worldCenterOfMass() const {
    // The body's centre of mass can differ from the object's position, which serves only as the
    // answer without a record.
    if (BodyRec* b = recOf(this)) return fromBt(b->body->getCenterOfMassPosition());
    return position();
}

// ---------------------------------------------------------------- Joint

bool Joint::built() const {
    auto* r = static_cast<JointRec*>(m_link.p);
    // A joint can have a record while no constraint exists yet; only a real constraint counts.
    return r && r->constraint;
}

void Joint::onEnable() {
    if (PhysicsWorld* p = systemFor(*this)) p->impl().addJoint(this);
}

void Joint::onDisable() {
    if (auto* im = implOf(m_world)) im->removeJoint(this);
}

void Joint::onDestroy() {
    if (auto* im = implOf(m_world)) im->removeJoint(this);
}

// The link test limits this to a joint whose record is still there, so one already removed is not
// removed again.
Joint::~Joint() {
    // removeJoint touches only the joint's own records and the bodies' Bullet objects.
    if (auto* im = implOf(m_world))
        if (m_link.p) im->removeJoint(this);
}

// ---------------------------------------------------------------- module

namespace physics {

void registerClasses() {
    registerClass<Collider>();
    registerClass<BoxCollider>();
    registerClass<SphereCollider>();
    registerClass<CapsuleCollider>();
    registerClass<MeshCollider>();
    registerClass<CharacterController>();
    registerClass<Rigidbody>();
    registerClass<Joint>();
    registerClass<CharacterJoint>();
    registerClass<HingeJoint>();
    registerClass<FixedJoint>();
}

PhysicsWorld* install(World& world, const EngineConfig&) {
    // Calling install again returns the system already there, so components linked to it keep a
    // valid target.
    if (PhysicsWorld* p = world.system<PhysicsWorld>()) return p;
    return world.addSystem(std::make_unique<PhysicsWorld>());
}

}  // namespace physics

}  // namespace rl
