#pragma once
// The physics module: a Bullet world behind the engine's own types.
//
//   rl::physics::registerClasses();
//   rl::physics::install(world, config);  // adds the PhysicsWorld system
//   rl::RaycastHit hit;
//   const bool struck = rl::Physics::raycast(origin, dir, hit, 1000, rl::layerBit(10));
//
// The world steps once per engine physics step (fixed step, gravity −9.81 on Y),
// after every fixedUpdate of that step. Then dynamic bodies write their poses to
// their transforms, and trigger and collision hooks run: onTriggerEnter/Exit once
// per pair (not per step) and onCollisionEnter when two bodies start touching.
// They go to every component of both objects (disabled ones too, so a hook can
// switch its component on), and also to the rigid body's object when the
// collider sits on a child. A pair whose side is switched off or destroyed is
// dropped without an exit; nothing is ever delivered to a destroyed component.
//
// Layers are GameObject::layer() (0-31); masks are bit sets of 1u << layer. Two
// colliders interact only when the layer matrix lets both layers meet.
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/EngineConfig.h"
#include "platform/core/World.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joints.h"
#include "platform/physics/Rigidbody.h"

namespace rl {

constexpr std::uint32_t layerBit(int layer) { return 1u << (unsigned(layer) & 31u); }
constexpr int kIgnoreRaycastLayer = 2;
/// Every layer except "Ignore Raycast" (2).
constexpr std::uint32_t kDefaultRaycastLayers = ~layerBit(kIgnoreRaycastLayer);
constexpr std::uint32_t kAllLayers = ~0u;

struct RaycastHit {
    Vec3 point;                      ///< world space
    Vec3 normal;                     ///< unit surface normal at the point
    float distance = 0;              ///< from the ray's origin, units
    Collider* collider = nullptr;    ///< the collider hit (its own object gives tag and layer)
    Rigidbody* rigidbody = nullptr;  ///< the body that collider moves with, or null
    GameObject* object = nullptr;    ///< the rigid body's object, else the collider's own
    Transform* transform = nullptr;  ///< object's transform
};

class PhysicsWorld : public System {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    void physicsStep(float dt) override;
    void onObjectDestroyed(GameObject* o) override;

    Vec3 gravity() const;
    void setGravity(Vec3 g);
    /// Whether layers a and b (0-31) interact; symmetric. All pairs do at first.
    void setLayerCollision(int a, int b, bool collide);
    bool layerCollision(int a, int b) const;
    /// The mask of layers that layer `a` interacts with.
    std::uint32_t layerCollisionMask(int a) const;

    // Queries. Directions need not be unit length; a zero direction hits nothing.
    bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = INFINITY,
                 std::uint32_t layerMask = kDefaultRaycastLayers, bool hitTriggers = false) const;
    /// Every collider along the ray, nearest first (one hit per collider).
    std::vector<RaycastHit> raycastAll(Vec3 origin, Vec3 direction, float maxDistance = INFINITY,
                                       std::uint32_t layerMask = kDefaultRaycastLayers, bool hitTriggers = false) const;
    /// Colliders whose shape overlaps the sphere, each once.
    std::vector<Collider*> overlapSphere(Vec3 center, float radius, std::uint32_t layerMask = kAllLayers,
                                         bool hitTriggers = false) const;
    /// As overlapSphere, into `out` (cleared first). A buffer the caller keeps
    /// makes the query allocation-free once it has grown to the largest answer.
    void overlapSphereInto(std::vector<Collider*>& out, Vec3 center, float radius, std::uint32_t layerMask = kAllLayers,
                           bool hitTriggers = false) const;
    /// A sphere swept along the ray; the hit point is where it touches.
    bool sphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance = INFINITY,
                    std::uint32_t layerMask = kDefaultRaycastLayers) const;

    std::size_t colliderCount() const;
    std::size_t bodyCount() const;
    /// Trigger and collision pairs touching now.
    std::size_t contactPairCount() const;

    /// Backend state (internal to the module).
    struct Impl;
    Impl& impl() const { return *m; }

private:
    std::unique_ptr<Impl> m;
};

/// Queries on the current world's physics (no world or no physics: nothing hit,
/// with one error line).
struct Physics {
    static bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = INFINITY,
                        std::uint32_t layerMask = kDefaultRaycastLayers, bool hitTriggers = false);
    /// Hit-less form: whether anything is in the way.
    static bool raycast(Vec3 origin, Vec3 direction, float maxDistance = INFINITY,
                        std::uint32_t layerMask = kDefaultRaycastLayers);
    static std::vector<RaycastHit> raycastAll(Vec3 origin, Vec3 direction, float maxDistance = INFINITY,
                                              std::uint32_t layerMask = kDefaultRaycastLayers,
                                              bool hitTriggers = false);
    /// A ray from `start` to `end`.
    static bool linecast(Vec3 start, Vec3 end, RaycastHit& hit, std::uint32_t layerMask = kDefaultRaycastLayers);
    static bool linecast(Vec3 start, Vec3 end, std::uint32_t layerMask = kDefaultRaycastLayers);
    static std::vector<Collider*> overlapSphere(Vec3 center, float radius, std::uint32_t layerMask = kAllLayers,
                                                bool hitTriggers = false);
    static void overlapSphereInto(std::vector<Collider*>& out, Vec3 center, float radius,
                                  std::uint32_t layerMask = kAllLayers, bool hitTriggers = false);
    static bool sphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance = INFINITY,
                           std::uint32_t layerMask = kDefaultRaycastLayers);
    /// `ignore` = true stops layers a and b from interacting.
    static void ignoreLayerCollision(int a, int b, bool ignore = true);
    static Vec3 gravity();
    static void setGravity(Vec3 g);
    /// The current world's physics system, or null.
    static PhysicsWorld* world();
};

namespace physics {
/// Registers the physics component classes.
void registerClasses();
/// Adds the physics system to `world` (headless or not, the same system).
PhysicsWorld* install(World& world, const EngineConfig& config);
/// World-space triangles of every active, enabled, non-trigger collider that
/// does not move with a dynamic (non-kinematic) rigid body and lies on a layer
/// of `layerMask`; character movers are left out. Boxes and meshes are exact,
/// spheres and capsules are approximated by 8-sided prisms. Appends to the
/// lists; indices are three per triangle into `verts`.
void gatherStaticTriangles(World& world, std::vector<Vec3>& verts, std::vector<int>& indices,
                           std::uint32_t layerMask = ~0u);
}  // namespace physics

}  // namespace rl
