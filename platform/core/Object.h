#pragma once
// Scene objects and their transforms.
//
// An object has a name, a tag, a physics layer (0-31), its own active flag and a
// transform. It is active in the hierarchy when it and all its ancestors are
// active. Components hang on objects (see Component.h).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Name.h"
#include "platform/core/Ref.h"
#include "platform/math/Math.h"

namespace rl {

class Component;
class GameObject;
class World;
struct Arg;
struct ClassInfo;

/// Position, rotation and scale relative to the parent, with cached world values.
class Transform {
public:
    GameObject* gameObject() const { return m_owner; }

    Vec3 localPosition() const { return m_localPos; }
    Quat localRotation() const { return m_localRot; }
    Vec3 localScale() const { return m_localScale; }
    /// Local Euler angles in degrees, each in [0, 360).
    Vec3 localEulerAngles() const { return m_localRot.euler(); }
    void setLocalPosition(Vec3 p);
    void setLocalRotation(Quat q);
    void setLocalScale(Vec3 s);
    void setLocalEulerAngles(Vec3 e) { setLocalRotation(fromEuler(e)); }

    Vec3 position() const;
    Quat rotation() const;
    /// World scale, ignoring any skew a rotated parent would add.
    Vec3 lossyScale() const;
    Vec3 eulerAngles() const { return rotation().euler(); }
    void setPosition(Vec3 p);
    void setRotation(Quat q);
    void setEulerAngles(Vec3 e) { setRotation(fromEuler(e)); }
    void setPositionAndRotation(Vec3 p, Quat q);

    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }

    /// Moves by `d` along the object's own axes (or world axes when !local).
    void translate(Vec3 d, bool local = true);
    /// Rotates by Euler angles, in local axes by default (else about world axes).
    void rotate(Vec3 eulerDeg, bool local = true);
    void rotateAround(Vec3 point, Vec3 axis, float angleDeg);
    void lookAt(Vec3 target, Vec3 up = Vec3::up());

    Vec3 transformPoint(Vec3 localPoint) const;
    Vec3 inverseTransformPoint(Vec3 worldPoint) const;
    Vec3 transformDirection(Vec3 localDir) const;
    Vec3 inverseTransformDirection(Vec3 worldDir) const;
    Mat4 localToWorld() const;

    Transform* parent() const { return m_parent; }
    /// Re-parents; with `keepWorld` the world position, rotation and scale are kept.
    void setParent(Transform* parent, bool keepWorld = true);
    int childCount() const { return int(m_children.size()); }
    /// nullptr when out of range.
    Transform* child(int i) const;
    const std::vector<Transform*>& children() const { return m_children; }
    /// Room for `n` children, made now: a parent that takes pooled objects in
    /// turn (a muzzle its flashes) then never grows its list in play.
    void reserveChildren(int n) { m_children.reserve(std::size_t(n > 0 ? n : 0)); }
    /// Finds a descendant by name or by a "a/b/c" path of names; nullptr when absent.
    Transform* find(std::string_view path) const;
    void detachChildren();
    Transform* root();
    bool isChildOf(const Transform* ancestor) const;
    int siblingIndex() const;
    void setSiblingIndex(int i);

    /// Grows every time the world transform of this object changes (physics and
    /// rendering compare it to skip unchanged objects).
    std::uint32_t changeStamp() const { return m_stamp; }

private:
    friend class GameObject;
    friend class World;
    void markDirty();
    void updateWorld() const;

    GameObject* m_owner = nullptr;
    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;
    Vec3 m_localPos;
    Quat m_localRot;
    Vec3 m_localScale = Vec3::one();
    mutable Vec3 m_worldPos;
    mutable Quat m_worldRot;
    mutable Vec3 m_worldScale = Vec3::one();
    mutable bool m_dirty = true;
    std::uint32_t m_stamp = 1;
};

class GameObject {
public:
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return m_name; }
    void setName(std::string n) { m_name = std::move(n); }
    const std::string& tag() const { return nameOf(m_tag); }
    NameId tagId() const { return m_tag; }
    void setTag(std::string_view t) { m_tag = intern(t); }
    bool compareTag(std::string_view t) const { return nameOf(m_tag) == t; }
    /// Physics layer 0-31.
    int layer() const { return m_layer; }
    /// Values outside 0-31 are refused with an error line.
    void setLayer(int layer);

    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    /// Switches the object on or off; components get their enable/disable steps at once.
    void setActive(bool active);

    Transform& transform() { return m_transform; }
    const Transform& transform() const { return m_transform; }
    World* world() const { return m_world; }
    Handle handle() const { return m_handle; }
    bool destroyed() const { return m_destroyRequested; }
    /// Scene this object belongs to (0 = none / kept across loads).
    int scene() const { return m_scene; }

    /// Adds a component of a registered class; nullptr (and an error line) when unknown.
    Component* addComponent(std::string_view className);
    template <class T>
    T* addComponent() {
        return static_cast<T*>(addComponentInternal(std::make_unique<T>()));
    }
    Component* addComponentInternal(std::unique_ptr<Component> c);
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

    template <class T>
    T* getComponent() const {
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    void getComponents(std::vector<T*>& out) const {
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    Component* getComponent(const ClassInfo* cls) const;
    /// Searches this object, then its descendants depth-first.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !m_activeInHierarchy) return nullptr;
        if (T* t = getComponent<T>()) return t;
        for (Transform* c : m_transform.m_children)
            if (T* t = c->gameObject()->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !m_activeInHierarchy) return;
        getComponents<T>(out);
        for (Transform* c : m_transform.m_children) c->gameObject()->getComponentsInChildren<T>(out, includeInactive);
    }
    /// Searches this object, then its ancestors.
    template <class T>
    T* getComponentInParent() const {
        for (const GameObject* o = this; o; o = o->m_transform.m_parent ? o->m_transform.m_parent->m_owner : nullptr)
            if (T* t = o->getComponent<T>()) return t;
        return nullptr;
    }

    /// Calls the operation named `method` on every component of this object that
    /// has it (disabled ones too). Inactive objects receive nothing; a message
    /// nobody receives is dropped silently. Returns the number of receivers.
    int sendMessage(std::string_view method, const Arg& arg);
    int sendMessage(std::string_view method);
    int sendMessage(NameId method, const Arg& arg);
    int sendMessage(NameId method);
    /// The same for this object and each of its ancestors.
    int sendMessageUpwards(std::string_view method, const Arg& arg);
    int sendMessageUpwards(std::string_view method);
    int sendMessageUpwards(NameId method, const Arg& arg);
    int sendMessageUpwards(NameId method);

private:
    friend class World;
    GameObject() = default;

    std::string m_name;
    NameId m_tag = 0;
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false;
    bool m_awake = false;  // first activation has happened
    bool m_destroyRequested = false;
    bool m_inWorld = false;  // linked into the world's activation
    int m_scene = 0;
    Transform m_transform;
    std::vector<std::unique_ptr<Component>> m_components;
    World* m_world = nullptr;
    Handle m_handle;
};

}  // namespace rl
