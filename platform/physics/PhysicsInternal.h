#pragma once
// Backend records of the physics module. Included only by the module's .cpp
// files: this is the one place Bullet types meet the engine's.
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Log.h"
#include "platform/physics/Physics.h"

namespace rl {

struct BodyRec;
struct JointRec;

/// Collision-object user index: what the user pointer points at.
enum : int { kRecCollider = 1, kRecBody = 2 };

inline btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat fromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

inline bool nearlySameScale(Vec3 a, Vec3 b, float eps = 1e-5f) {
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}

struct ColliderRec {
    Collider* comp = nullptr;
    Handle handle;
    GameObject* go = nullptr;
    CharacterController* controller = nullptr;
    ColliderShape::Kind kind = ColliderShape::Kind::Box;
    Vec3 center;                           // local, unscaled (not for meshes)
    btCollisionShape* shape = nullptr;     // owned; scale baked in
    std::unique_ptr<btTriangleMesh> mesh;  // mesh colliders: scaled copy of the triangles
    btCollisionObject* obj = nullptr;      // owned; own world object (kept, unused, while a compound child)
    BodyRec* body = nullptr;               // compound owner
    Rigidbody* attached = nullptr;         // nearest rigid body in the world (triggers too)
    bool trigger = false;
    bool inWorld = false;     // obj in the world, or a child of a body in the world
    int layer = 0;            // layer the broadphase filter was built with
    bool shapeDirty = false;  // settings changed while parked: rebuild on return
    const PhysicsWorld::Impl* owner = nullptr;
    std::uint32_t stamp = 0;                         // transform change stamp last synced
    Vec3 scale = Vec3::one();                        // lossy scale the shape was built with
    btTransform local = btTransform::getIdentity();  // compound child: pose in the body object's frame
    /// Its own world object; null for a compound child, which may still hold one
    /// from an earlier home for reuse.
    btCollisionObject* own() const { return body ? nullptr : obj; }
    std::size_t index = 0;  // in Impl::colliders, or Impl::parkedColliders while switched off
};

struct BodyRec {
    Rigidbody* comp = nullptr;
    Handle handle;
    GameObject* go = nullptr;
    btRigidBody* body = nullptr;          // owned
    btCompoundShape* compound = nullptr;  // owned
    std::vector<ColliderRec*> children;
    btVector3 com{0, 0, 0};  // centre of mass in the object's frame (world units)
    std::uint32_t stamp = 0;
    int layer = 0;
    std::uint32_t layers = 0;  // layer bits of its colliders (its own layer when it has none)
    int depth = 0;             // transform depth, for parent-first write-back
    Vec3 prevVelocity;         // before the last step, for collision reports
    std::vector<JointRec*> joints;
    std::size_t index = 0;  // in Impl::bodies, or Impl::parkedBodies while switched off
};

struct JointRec {
    Joint* comp = nullptr;
    Handle handle;
    btTypedConstraint* constraint = nullptr;  // owned; null until both bodies are in the world
    BodyRec* a = nullptr;
    BodyRec* b = nullptr;
};

struct ContactEvent {
    enum Kind { TriggerEnter, TriggerExit, CollisionEnter } kind = TriggerEnter;
    Collider* a = nullptr;
    Handle ha;
    Collider* b = nullptr;
    Handle hb;
    Collision toA;  // what A hears about B
    Collision toB;
    bool dead = false;
};

/// One touching pair, `a` < `b` by address. Kept sorted so a step's pairs are
/// matched against the last step's by a merge walk (no hashing, no per-step allocation).
struct ContactPair {
    const ColliderRec* a = nullptr;
    const ColliderRec* b = nullptr;
    bool trigger = false;
    bool touching = false;  // a point deep enough to count as a new touch
    const btManifoldPoint* point = nullptr;
    bool swapped = false;  // the point's body 0 is b
    bool operator<(const ContactPair& o) const { return a != o.a ? a < o.a : b < o.b; }
    bool same(const ContactPair& o) const { return a == o.a && b == o.b; }
};

struct PhysicsWorld::Impl {
    struct Filter : btOverlapFilterCallback {
        const Impl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
    };

    explicit Impl(PhysicsWorld* o);
    ~Impl();

    PhysicsWorld* owner;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    Filter filter;
    std::uint32_t matrix[32];

    std::vector<ColliderRec*> colliders;
    std::vector<BodyRec*> bodies;
    std::vector<JointRec*> joints;
    // Records of switched-off components: out of the world but kept whole, so
    // pooled objects switched off and on again reuse them instead of rebuilding.
    std::vector<ColliderRec*> parkedColliders;
    std::vector<BodyRec*> parkedBodies;
    std::vector<BodyRec*> writeOrder;  // dynamic bodies, parents first
    bool orderDirty = true;
    bool jointsPending = false;
    std::vector<ContactPair> pairs;    // touching now, sorted
    std::vector<ContactPair> scanned;  // this step's, scratch
    std::vector<ContactPair> kept;     // scratch
    std::unordered_map<const Collider*, std::vector<std::pair<Collider*, Handle>>>
        controllerTriggers;  // mover -> triggers it is in
    std::vector<ContactEvent> events;
    std::uint64_t stepCount = 0;
    btCollisionObject probe;  // shape holder for contact tests
    std::vector<ColliderRec*> scratchRecs;

    // records
    void addCollider(Collider* c);
    void removeCollider(Collider* c, bool keepControllerTriggers);
    void rebuildCollider(Collider* c);
    void addBody(Rigidbody* r);
    void removeBody(Rigidbody* r);
    void setKinematic(BodyRec& b, bool kinematic);
    void applyBodySettings(BodyRec& b);
    void addJoint(Joint* j);
    void removeJoint(Joint* j);
    // Teardown forms: free the backend without touching any object (they may be half gone).
    void forgetCollider(Collider* c);
    void forgetBody(Rigidbody* r);
    // Destroy forms: switch off, then free the parked record too.
    void destroyCollider(Collider* c);
    void destroyBody(Rigidbody* r);
    void freeParked(Collider* c);
    void freeParked(Rigidbody* r);

    // Put a record's shape where it belongs (a body's compound or its own object)
    // and take it out again; both keep the shape and object for reuse.
    void attach(ColliderRec& r);
    void detach(ColliderRec& r);
    bool buildShape(ColliderRec& r);
    void freeShape(ColliderRec& r);
    void rebuildCompound(BodyRec& b);
    void addObject(ColliderRec& r);
    void removeObject(ColliderRec& r);
    void addBodyToWorld(BodyRec& b);
    void removeBodyFromWorld(BodyRec& b);
    void buildJoint(JointRec& j);
    void freeJoint(JointRec& j);
    void buildPendingJoints();
    void wakeArea(const btVector3& mn, const btVector3& mx);
    void purgePairs(const ColliderRec* r);
    void purgeEvents(const Collider* c);
    BodyRec* findBody(const Rigidbody* r) const;
    Rigidbody* nearestBody(GameObject* o) const;
    ColliderRec* resolve(const btCollisionObject* o, int childIndex) const;
    btTransform colliderPose(const ColliderRec& r) const;
    btTransform objectPose(GameObject* o) const;

    // stepping
    void syncToBullet();
    void writeBack();
    void scanContacts();
    void deliverEvents();
    void deliverTo(Collider* self, Collider* other, ContactEvent::Kind kind, const Collision* c);

    // character movers
    int moveController(CharacterController& cc, Vec3 displacement);

    bool layersMeet(int a, int b) const { return (matrix[a & 31] >> (b & 31)) & 1u; }
    /// Whether any layer of set `a` meets any of set `b`, both ways.
    bool layerSetsMeet(std::uint32_t a, std::uint32_t b) const {
        bool ab = false, ba = false;
        for (std::uint32_t s = a; s && !ab; s &= s - 1) ab = (matrix[__builtin_ctz(s)] & b) != 0;
        for (std::uint32_t s = b; s && !ba; s &= s - 1) ba = (matrix[__builtin_ctz(s)] & a) != 0;
        return ab && ba;
    }
};

/// Friend bridge so module code can reach component internals.
struct PhysicsAccess {
    static detail::PhysicsLink& link(Collider& c) { return c.m_link; }
    static detail::PhysicsLink& worldLink(Collider& c) { return c.m_world; }
    static detail::PhysicsLink& link(Rigidbody& r) { return r.m_link; }
    static detail::PhysicsLink& worldLink(Rigidbody& r) { return r.m_world; }
    static detail::PhysicsLink& parked(Collider& c) { return c.m_parked; }
    static detail::PhysicsLink& parked(Rigidbody& r) { return r.m_parked; }
    static Vec3& cachedVelocity(Rigidbody& r) { return r.m_velocity; }
    static Vec3& cachedAngular(Rigidbody& r) { return r.m_angularVelocity; }
    static detail::PhysicsLink& link(Joint& j) { return j.m_link; }
    static detail::PhysicsLink& worldLink(Joint& j) { return j.m_world; }
    static void setMoveResult(CharacterController& c, bool grounded, int flags, Vec3 v) {
        c.m_grounded = grounded;
        c.m_flags = flags;
        c.m_velocity = v;
    }
};

inline ColliderRec* recOf(const Collider* c) {
    return static_cast<ColliderRec*>(PhysicsAccess::link(const_cast<Collider&>(*c)).p);
}
inline BodyRec* recOf(const Rigidbody* r) {
    return static_cast<BodyRec*>(PhysicsAccess::link(const_cast<Rigidbody&>(*r)).p);
}

}  // namespace rl
