/*
 * Copies an object tree in two passes inside one activation batch. cloneTree builds objects and
 * components top-down and records each source with its copy; instantiate then uses those pairs to
 * redirect reference fields, and sets the root's pose. The batch ends last, so awake steps see
 * finished references and the final position.
 */
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace rl {

GameObject* World::cloneTree(const GameObject* src, Transform* parent,
                             std::vector<std::pair<const GameObject*, GameObject*>>& objs,
                             std::vector<std::pair<const Component*, Component*>>& comps) {
    GameObject* o = createObject(src->m_name, parent);
    o->m_tag = src->m_tag;
    o->m_layer = src->m_layer;
    o->m_activeSelf = src->m_activeSelf;
    // Relies on the parent being copied first. A child that is on under an inactive root keeps its
    // own flag true but gets false here.
    o->m_activeInHierarchy = (parent ? parent->m_owner->m_activeInHierarchy : true) && o->m_activeSelf;
    o->m_transform.m_localPos = src->m_transform.m_localPos;
    o->m_transform.m_localRot = src->m_transform.m_localRot;
    o->m_transform.m_localScale = src->m_transform.m_localScale;
    o->m_transform.m_dirty = true;
    objs.emplace_back(src, o);
    for (auto& c : src->m_components) {
        const ClassInfo* info = c->classInfo();
        if (!info || !info->clone) {
            logError("instantiate \"", src->m_name, "\": component ", info ? info->name : "?",
                     " cannot be copied; the copy goes without it");
            continue;
        }
        Component* copy = info->clone(*c);
        comps.emplace_back(c.get(), copy);
        o->addComponentInternal(std::unique_ptr<Component>(copy));
    }
    for (Transform* ch : src->m_transform.m_children) cloneTree(ch->m_owner, &o->m_transform, objs, comps);
    return o;
}

GameObject* World::instantiate(const GameObject* original, Vec3 position, Quat rotation, Transform* parent) {
    if (!original) {
        logError("instantiate: the template is missing (null); nothing made");
        return nullptr;
    }
    beginActivationBatch();
    std::vector<std::pair<const GameObject*, GameObject*>> objs;
    std::vector<std::pair<const Component*, Component*>> comps;
    GameObject* root = cloneTree(original, parent, objs, comps);
    struct Remap : RefRemapper {
        std::unordered_map<const GameObject*, GameObject*> o;
        std::unordered_map<const Component*, Component*> c;
        GameObject* map(GameObject* p) const override {
            auto it = o.find(p);
            // Null and pointers outside the copied tree pass through unchanged, so the copy shares
            // those targets with the template.
            return it == o.end() ? p : it->second;
        }
        Component* map(Component* p) const override {
            auto it = c.find(p);
            return it == c.end() ? p : it->second;
        }
    } remap;
    for (auto& [a, b] : objs) remap.o[a] = b;
    for (auto& [a, b] : comps) remap.c[a] = b;
    for (auto& [src, copy] : comps) {
        // The walk up the base classes redirects reference fields registered there as well.
        for (const ClassInfo* ci = copy->classInfo(); ci; ci = ci->base)
            for (auto& f : ci->fields)
                if (f.isReference && f.remap) f.remap(f, copy, remap);
    }
    // Under a parent the position is in world space: with the parent at x = 10, unrotated and
    // unscaled, a position of x = 12 leaves a local x of 2. For a root, local and world are the
    // same.
    if (parent) {
        root->m_transform.setPosition(position);
        root->m_transform.setRotation(rotation);
    } else {
        root->m_transform.setLocalPosition(position);
        root->m_transform.setLocalRotation(rotation);
    }
    endActivationBatch();
    return root;
}

GameObject* World::instantiate(const GameObject* original, Transform* parent) {
    if (!original) return instantiate(nullptr, Vec3{}, Quat{}, parent);
    // Passing the world pose puts the copy where the template is, even under another parent; the
    // local scale is copied as it stands.
    return instantiate(original, original->m_transform.position(), original->m_transform.rotation(), parent);
}

}  // namespace rl
