/*
 * Keeps the table behind weak handles, the tree of cached transforms, and the component list of
 * scene objects. A transform write stores local values and marks the subtree dirty; world values
 * are worked out on the next read, parents first. World-space setters convert into the parent's
 * space and end in the local setters. Activation changes, new parents and added components are
 * passed on to the object's world when it has one, and a message goes by name id through each
 * component's class to the bound operation.
 */
#include "platform/core/Object.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"

namespace rl {

namespace detail {
Slots& slots() {
    static Slots s;
    return s;
}
// A new slot starts at generation 0 and is raised to 1 here; release makes it 2 and the next
// acquire 3. A live slot therefore has an odd generation and a free one an even one.
std::uint32_t Slots::acquire(void* p) {
    std::uint32_t slot;
    if (!freeList.empty()) {
        slot = freeList.back();
        freeList.pop_back();
    } else {
        slot = std::uint32_t(ptr.size());
        ptr.push_back(nullptr);
        gen.push_back(0);
    }
    ptr[slot] = p;
    // Generations start at 1 and only grow, so a stale handle never matches again.
    gen[slot] = gen[slot] + 1;
    return slot;
}
void Slots::release(std::uint32_t slot) {
    if (slot >= ptr.size()) return;
    ptr[slot] = nullptr;
    // Raising the generation here makes existing handles read as dead at once, not just when the
    // slot is taken again. Each acquired slot is to be released once, since a second release would
    // list it as free twice.
    gen[slot] = gen[slot] + 1;
    freeList.push_back(slot);
}
}  // namespace detail

// ---- Transform ----

void Transform::markDirty() {
    ++m_stamp;
    // This holds because updateWorld cleans the parent before the child, so a clean transform has
    // no dirty ancestor. The stamp has already grown by now, so repeated writes still count for
    // this transform.
    if (m_dirty) return;  // descendants of a dirty transform are dirty already
    m_dirty = true;
    for (Transform* c : m_children) c->markDirty();
}

void Transform::updateWorld() const {
    if (!m_dirty) return;
    if (m_parent) {
        m_parent->updateWorld();
        // Scale comes first, then rotation, then the parent's position: with an unrotated parent
        // at (10,0,0) of scale 2, a local (1,0,0) ends at (12,0,0).
        m_worldPos = m_parent->m_worldPos + m_parent->m_worldRot * scale(m_parent->m_worldScale, m_localPos);
        m_worldRot = (m_parent->m_worldRot * m_localRot).normalized();
        m_worldScale = scale(m_parent->m_worldScale, m_localScale);
    } else {
        m_worldPos = m_localPos;
        m_worldRot = m_localRot;
        m_worldScale = m_localScale;
    }
    m_dirty = false;
}

void Transform::setLocalPosition(Vec3 p) {
    m_localPos = p;
    markDirty();
}
void Transform::setLocalRotation(Quat q) {
    m_localRot = q.normalized();
    markDirty();
}
void Transform::setLocalScale(Vec3 s) {
    m_localScale = s;
    markDirty();
}

Vec3 Transform::position() const {
    updateWorld();
    return m_worldPos;
}
Quat Transform::rotation() const {
    updateWorld();
    return m_worldRot;
}
Vec3 Transform::lossyScale() const {
    updateWorld();
    return m_worldScale;
}

void Transform::setPosition(Vec3 p) { setLocalPosition(m_parent ? m_parent->inverseTransformPoint(p) : p); }
void Transform::setRotation(Quat q) { setLocalRotation(m_parent ? m_parent->rotation().inverse() * q : q); }
// Each value is converted through the parent alone, so neither step disturbs the other. The change
// stamp grows by two.
void Transform::setPositionAndRotation(Vec3 p, Quat q) {
    setPosition(p);
    setRotation(q);
}

// A local move is turned by the rotation but not scaled: an object of scale 2 moved by (0,0,1)
// still travels one world unit.
void Transform::translate(Vec3 d, bool local) { setPosition(position() + (local ? rotation() * d : d)); }

// Multiplying on the right turns about the object's own axes, on the left about the world's.
void Transform::rotate(Vec3 e, bool local) {
    if (local)
        setLocalRotation(m_localRot * fromEuler(e));
    else
        setRotation(fromEuler(e) * rotation());
}

void Transform::rotateAround(Vec3 point, Vec3 axis, float angleDeg) {
    Quat q = angleAxis(angleDeg, axis);
    // The offset from the point is turned first, then the same turn is applied to the object
    // itself, so it keeps facing the point the same way.
    setPosition(point + q * (position() - point));
    setRotation(q * rotation());
}

void Transform::lookAt(Vec3 target, Vec3 up) {
    Vec3 d = target - position();
    // A target at nearly the same place gives no direction, so the rotation stays as it is.
    if (d.sqrLength() < kEpsilon) return;
    setRotation(lookRotation(d, up));
}

Vec3 Transform::transformPoint(Vec3 p) const {
    updateWorld();
    return m_worldPos + m_worldRot * scale(m_worldScale, p);
}

Vec3 Transform::inverseTransformPoint(Vec3 p) const {
    updateWorld();
    Vec3 l = m_worldRot.inverse() * (p - m_worldPos);
    // A scale axis near zero cannot be undone and yields 0 instead of infinity. At the origin,
    // unrotated, with scale (2,0,1), the point (4,3,5) becomes (2,0,5).
    auto inv = [](float s) { return std::fabs(s) > kEpsilon ? 1.0f / s : 0.0f; };
    return {l.x * inv(m_worldScale.x), l.y * inv(m_worldScale.y), l.z * inv(m_worldScale.z)};
}

// Scale is left out, so the length of the direction is kept.
Vec3 Transform::transformDirection(Vec3 d) const { return rotation() * d; }
Vec3 Transform::inverseTransformDirection(Vec3 d) const { return rotation().inverse() * d; }

Mat4 Transform::localToWorld() const {
    updateWorld();
    return Mat4::trs(m_worldPos, m_worldRot, m_worldScale);
}

void Transform::setParent(Transform* parent, bool keepWorld) {
    if (parent == m_parent) return;
    if (parent && (parent == this || parent->isChildOf(this))) {
        logError("setParent on \"", m_owner->name(), "\": the new parent is inside it; parenting refused");
        return;
    }
    // World values must be read before the links change; afterwards they would be worked out
    // against the new parent.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    if (m_parent) {
        auto& sib = m_parent->m_children;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    m_parent = parent;
    if (parent) parent->m_children.push_back(this);
    // Without keepWorld the local values stay as they are, and the object moves to the same offset
    // under its new parent.
    if (keepWorld) {
        if (parent) {
            Vec3 ps = parent->lossyScale();
            // World scale 6 under a parent of scale 2 gives local 3. Where the parent's scale is
            // near zero the world value is taken over undivided.
            auto div = [](float a, float b) { return std::fabs(b) > kEpsilon ? a / b : a; };
            m_localScale = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
            m_localRot = (parent->rotation().inverse() * wr).normalized();
            m_localPos = parent->inverseTransformPoint(wp);
        } else {
            m_localPos = wp;
            m_localRot = wr;
            m_localScale = ws;
        }
    }
    // markDirty stops at a dirty transform, so the flag has to be clear for the walk to reach the
    // children.
    m_dirty = false;
    markDirty();
    if (m_owner && m_owner->world()) m_owner->world()->reparented(m_owner);
}

Transform* Transform::child(int i) const {
    return i >= 0 && i < int(m_children.size()) ? m_children[std::size_t(i)] : nullptr;
}

// Direct children are tried before deeper ones. If the first child named "a" holds no match for
// "a/b", later siblings named "a" are tried; as the rest is searched the same way, "a/b" also
// finds a/x/b.
Transform* Transform::find(std::string_view path) const {
    std::string_view head = path, rest;
    if (auto slash = path.find('/'); slash != std::string_view::npos) {
        head = path.substr(0, slash);
        rest = path.substr(slash + 1);
    }
    for (Transform* c : m_children) {
        if (c->m_owner->name() == head) {
            if (rest.empty()) return c;
            if (Transform* t = c->find(rest)) return t;
        }
    }
    if (rest.empty()) {
        // A plain name also matches deeper descendants.
        for (Transform* c : m_children)
            if (Transform* t = c->find(path)) return t;
    }
    return nullptr;
}

void Transform::detachChildren() {
    // setParent removes each child from m_children, so the loop needs its own copy.
    auto copy = m_children;
    for (Transform* c : copy) c->setParent(nullptr, true);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->m_parent) t = t->m_parent;
    return t;
}

bool Transform::isChildOf(const Transform* a) const {
    for (const Transform* t = this; t; t = t->m_parent)
        if (t == a) return true;
    return false;
}

int Transform::siblingIndex() const {
    if (!m_parent) return 0;
    auto& s = m_parent->m_children;
    return int(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::setSiblingIndex(int i) {
    if (!m_parent) return;
    auto& s = m_parent->m_children;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    // The limit is taken after removal: with three children, index 9 becomes 2, the last place.
    i = std::clamp(i, 0, int(s.size()));
    s.insert(s.begin() + i, this);
}

// ---- GameObject ----

GameObject::~GameObject() = default;

void GameObject::setLayer(int layer) {
    if (layer < 0 || layer > 31) {
        logError("object \"", m_name, "\": layer ", layer, " is outside 0-31; kept ", m_layer);
        return;
    }
    m_layer = layer;
}

void GameObject::setActive(bool active) {
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    // Only the object's own flag is written here; m_activeInHierarchy is left to the world.
    if (m_world) m_world->objectActiveChanged(this);
}

Component* GameObject::addComponent(std::string_view className) {
    ClassInfo* info = registry::find(className);
    if (!info || !info->create) {
        logError("object \"", m_name, "\": no component class \"", className,
                 info ? "\" can be made (it is abstract)" : "\" is registered (add it to the registration list)");
        return nullptr;
    }
    return addComponentInternal(std::unique_ptr<Component>(info->create()));
}

Component* GameObject::addComponentInternal(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    if (!raw->classInfo()) {
        logError("object \"", m_name, "\": component class ", typeid(*raw).name(),
                 " is not registered (call rl::registerClass for it at start); it gets no frame steps");
    }
    // The component is stored before the world hears of it, so it can already be found on the
    // object. The raw pointer stays valid when the list grows, since the list moves owners, not
    // components.
    m_components.push_back(std::move(c));
    if (m_world) m_world->componentAdded(this, raw);
    return raw;
}

Component* GameObject::getComponent(const ClassInfo* cls) const {
    for (auto& c : m_components)
        if (c->classInfo() && c->classInfo()->isA(cls)) return c.get();
    return nullptr;
}

int GameObject::sendMessage(NameId method, const Arg& arg) {
    if (!m_activeInHierarchy || m_destroyRequested) return 0;
    int n = 0;
    // Indexing with a fresh size each pass lets an operation add components, which may move the
    // list; those added also get the message.
    for (std::size_t i = 0; i < m_components.size(); ++i) {
        Component* c = m_components[i].get();
        const ClassInfo* info = c->m_class;
        const MethodInfo* m = info ? info->findMethod(method) : nullptr;
        if (!m) continue;
        ++n;
        // A matching argument, or an operation that takes none, is called directly. Other cases
        // need a conversion or a routine start, and count as received whatever the outcome.
        if (!m->isRoutine && (m->param == arg.kind || m->param == Arg::Kind::None))
            m->call(*m, c, arg);
        else
            registry::callResolved(c, m, arg);
    }
    return n;
}
int GameObject::sendMessage(std::string_view method, const Arg& arg) {
    // Looking up without interning keeps unknown names out of the name table; such a name reaches
    // nobody.
    NameId id = findName(method);
    return id == kNoName ? 0 : sendMessage(id, arg);
}
int GameObject::sendMessage(std::string_view method) { return sendMessage(method, Arg::none()); }
int GameObject::sendMessage(NameId method) { return sendMessage(method, Arg::none()); }

int GameObject::sendMessageUpwards(NameId method, const Arg& arg) {
    int n = 0;
    // Each object tests its own activity, so an inactive one is passed over and the walk goes on
    // to its parent.
    for (GameObject* o = this; o; o = o->m_transform.m_parent ? o->m_transform.m_parent->m_owner : nullptr)
        n += o->sendMessage(method, arg);
    return n;
}
int GameObject::sendMessageUpwards(std::string_view method, const Arg& arg) {
    NameId id = findName(method);
    return id == kNoName ? 0 : sendMessageUpwards(id, arg);
}
int GameObject::sendMessageUpwards(std::string_view method) { return sendMessageUpwards(method, Arg::none()); }
int GameObject::sendMessageUpwards(NameId method) { return sendMessageUpwards(method, Arg::none()); }

}  // namespace rl
