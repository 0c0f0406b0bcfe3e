#pragma once
// Colliders: the shapes objects have in the physics world.
//
// A collider is in the world while it is active and enabled. It follows its
// transform (position, rotation and lossy scale): moving the object moves the
// collider at the next physics step. Non-trigger colliders on a rigid body's
// object or on its children (with no nearer rigid body in between) form one
// compound shape on that body; every other collider is static and moved only by
// its transform. Every collider meets others, and is found by queries, by its
// own object's layer, in a compound too. Triggers never block anything; they report enter and exit once
// per pair when at least one side has a rigid body or is a character mover.
#include <cstdint>
#include <vector>

#include "platform/core/Registry.h"
#include "platform/math/Math.h"

namespace rl {

class Collider;
class Rigidbody;
class PhysicsWorld;

namespace detail {
/// Backend link of a physics component. Copies start unlinked, so a component
/// copied for instantiation never shares the original's physics objects.
struct PhysicsLink {
    void* p = nullptr;
    PhysicsLink() = default;
    PhysicsLink(const PhysicsLink&) {}
    PhysicsLink& operator=(const PhysicsLink&) {
        p = nullptr;
        return *this;
    }
};
}  // namespace detail

/// Axis-aligned box in world space.

/// What a collision-enter hook hears about the other side.
struct Collision {
    Collider* collider = nullptr;      ///< the other collider
    Rigidbody* rigidbody = nullptr;    ///< its rigid body, or null
    GameObject* gameObject = nullptr;  ///< its rigid body's object, else its own
    Vec3 relativeVelocity;             ///< other's velocity minus ours before the step, units/s
    Vec3 point;                        ///< a contact point, world space
    Vec3 normal;                       ///< unit, pointing from the other toward us
};

/// Plain description of a collider's shape in its object's local space (unscaled).
struct ColliderShape {
    enum class Kind { Box, Sphere, Capsule, Mesh };
    Kind kind = Kind::Box;
    Vec3 center;
    Vec3 size = Vec3::one();
    float radius = 0.5f;
    float height = 2;
    int direction = 1;  ///< capsule axis: 0 = X, 1 = Y, 2 = Z
    const std::vector<Vec3>* vertices = nullptr;
    const std::vector<int>* indices = nullptr;
};

class Collider : public Component {
    RL_CLASS(Collider, Component)
public:
    static void bind(ClassBuilder<Collider>& b) { b.property("isTrigger", &Collider::setIsTrigger); }

    bool isTrigger() const { return m_isTrigger; }
    void setIsTrigger(bool t);
    /// The rigid body this collider moves with (its own object's or an ancestor's), or null.
    Rigidbody* attachedRigidbody() const;
    /// World-space bounding box; the transform's box when the collider is not in the world.
    Bounds bounds() const;
    /// In the world right now (active, enabled, not destroyed, with a shape).
    bool inWorld() const;

    virtual ColliderShape shape() const = 0;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    ~Collider() override;

protected:
    /// Rebuilds the backend shape after a size change (no-op when not in the world).
    void shapeChanged();

private:
    friend class PhysicsWorld;
    friend struct PhysicsAccess;
    bool m_isTrigger = false;
    detail::PhysicsLink m_link;
    detail::PhysicsLink m_world;   // the PhysicsWorld it was added to
    detail::PhysicsLink m_parked;  // its record while switched off, reused when it comes back
};

class BoxCollider : public Collider {
    RL_CLASS(BoxCollider, Collider)
public:
    static void bind(ClassBuilder<BoxCollider>& b) {
        b.property("center", &BoxCollider::setCenter);
        b.property("size", &BoxCollider::setSize);
    }
    Vec3 center() const { return m_center; }
    Vec3 size() const { return m_size; }
    void setCenter(Vec3 c) {
        m_center = c;
        shapeChanged();
    }
    /// Full size in local units; negative parts are taken as positive.
    void setSize(Vec3 s);
    ColliderShape shape() const override;

private:
    Vec3 m_center;
    Vec3 m_size = Vec3::one();
};

class SphereCollider : public Collider {
    RL_CLASS(SphereCollider, Collider)
public:
    static void bind(ClassBuilder<SphereCollider>& b) {
        b.property("center", &SphereCollider::setCenter);
        b.property("radius", &SphereCollider::setRadius);
    }
    Vec3 center() const { return m_center; }
    float radius() const { return m_radius; }
    void setCenter(Vec3 c) {
        m_center = c;
        shapeChanged();
    }
    /// Local units, scaled by the largest axis of the lossy scale.
    void setRadius(float r);
    ColliderShape shape() const override;

private:
    Vec3 m_center;
    float m_radius = 0.5f;
};

class CapsuleCollider : public Collider {
    RL_CLASS(CapsuleCollider, Collider)
public:
    static void bind(ClassBuilder<CapsuleCollider>& b) {
        b.property("center", &CapsuleCollider::setCenter);
        b.property("radius", &CapsuleCollider::setRadius);
        b.property("height", &CapsuleCollider::setHeight);
        b.property("direction", &CapsuleCollider::setDirection);
    }
    Vec3 center() const { return m_center; }
    float radius() const { return m_radius; }
    /// Full height, end caps included.
    float height() const { return m_height; }
    int direction() const { return m_direction; }
    void setCenter(Vec3 c) {
        m_center = c;
        shapeChanged();
    }
    void setRadius(float r);
    void setHeight(float h);
    /// 0 = X, 1 = Y, 2 = Z; anything else is refused with an error line.
    void setDirection(int d);
    ColliderShape shape() const override;

private:
    Vec3 m_center;
    float m_radius = 0.5f;
    float m_height = 2;
    int m_direction = 1;
};

/// A static triangle mesh (level geometry, terrain). On an object with a moving
/// rigid body it still collides as a static shape that follows its transform.
class MeshCollider : public Collider {
    RL_CLASS(MeshCollider, Collider)
public:
    static void bind(ClassBuilder<MeshCollider>& b) {
        b.property("vertices", &MeshCollider::setVertexList);
        b.property("indices", &MeshCollider::setIndexList);
    }
    /// Local-space vertices and three indices per triangle. Triangles with an
    /// index out of range are dropped with one warning line.
    void setTriangles(const std::vector<Vec3>& vertices, const std::vector<int>& indices);
    /// A height grid: `countX` × `countZ` samples (row by row along X, rows along
    /// Z), spanning (0, 0, 0) to (size.x, size.y, size.z) in local space; a
    /// sample of 1 sits at height size.y. Needs at least 2 × 2 samples.
    void setHeightmap(const std::vector<float>& heights, int countX, int countZ, Vec3 size);
    const std::vector<Vec3>& vertices() const { return m_vertices; }
    const std::vector<int>& indices() const { return m_indices; }
    int triangleCount() const { return int(m_indices.size() / 3); }
    ColliderShape shape() const override;

private:
    void setVertexList(std::vector<Vec3> v);
    void setIndexList(std::vector<int> i);
    std::vector<Vec3> m_vertices;
    std::vector<int> m_indices;
};

}  // namespace rl
