/*
 * Takes objects and components out of the world in two stages: the destroy calls only queue a
 * request, and flushDestroy later carries out those that are due. Teardown disables first, calls
 * onDestroy next, then releases the handle slot and frees the memory last, so callbacks still find
 * the object whole. m_destroyRequested goes up when teardown begins, not when a request is queued.
 */
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/core/World.h"

namespace rl {

void World::destroy(GameObject* o, float delay) {
    if (!o || o->m_destroyRequested) return;
    m_pendingDestroy.push_back({m_time.time + std::max(0.0f, delay), o->m_handle, o});
}

void World::destroy(Component* c) {
    if (!c || c->m_destroyRequested) return;
    m_pendingComponentDestroy.push_back(c);
}

void World::destroyComponentNow(Component* c) {
    if (!c->m_handle.alive() || c->m_destroyRequested) return;
    // Raised before any callback, so componentEnabledChanged ignores a toggle made from onDisable
    // or onDestroy.
    c->m_destroyRequested = true;
    stopRoutines(c);
    if (c->m_live) makeDead(c);
    countStepMember(c, false);
    if (c->m_awoken) c->onDestroy();
    GameObject* o = c->m_owner;
    if (c->m_startPending) std::erase(m_pendingStart, c);
    detail::slots().release(c->m_handle.slot);
    auto& v = o->m_components;
    auto it = std::find_if(v.begin(), v.end(), [&](auto& p) { return p.get() == c; });
    if (it != v.end()) v.erase(it);
}

void World::destroyNow(GameObject* o) {
    if (!o || o->m_destroyRequested) return;
    // Disable the whole subtree first, then destroy depth-first.
    if (o->m_activeInHierarchy) {
        // A false m_activeSelf makes objectActiveChanged switch off the whole subtree; the old
        // value goes back so that onDestroy can read the object's own setting.
        bool wasSelf = o->m_activeSelf;
        o->m_activeSelf = false;
        objectActiveChanged(o);
        o->m_activeSelf = wasSelf;
    }
    // Parents come before their descendants, siblings last first: A with children B and C gives A,
    // C, B.
    std::vector<GameObject*> order;
    std::vector<Transform*> stack{&o->m_transform};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        order.push_back(t->m_owner);
        for (Transform* c : t->m_children) stack.push_back(c);
    }
    // All flags go up before the first onDestroy, so a callback that destroys another member of
    // the subtree returns early.
    for (GameObject* g : order) g->m_destroyRequested = true;
    for (GameObject* g : order) {
        for (std::size_t k = 0; k < g->m_components.size(); ++k) {
            Component* c = g->m_components[k].get();
            stopRoutines(c);
            c->m_destroyRequested = true;
            if (c->m_awoken) c->onDestroy();
        }
    }
    for (auto& s : m_systems)
        for (GameObject* g : order) s->onObjectDestroyed(g);
    if (Transform* p = o->m_transform.m_parent) {
        auto& sib = p->m_children;
        sib.erase(std::remove(sib.begin(), sib.end(), &o->m_transform), sib.end());
        o->m_transform.m_parent = nullptr;
    }
    for (GameObject* g : order) {
        for (auto& c : g->m_components) {
            removeFromStepLists(c.get());
            countStepMember(c.get(), false);
            // Queued starts and component destroys must not outlive the component (freed below).
            if (c->m_startPending) std::erase(m_pendingStart, c.get());
            if (!m_pendingComponentDestroy.empty()) std::erase(m_pendingComponentDestroy, c.get());
            detail::slots().release(c->m_handle.slot);
        }
        detail::slots().release(g->m_handle.slot);
        auto it = std::find(m_objects.begin(), m_objects.end(), g);
        if (it != m_objects.end()) *it = nullptr;
    }
    for (GameObject* g : order) delete g;
}

void World::flushDestroy() {
    for (auto* c : std::exchange(m_pendingComponentDestroy, {})) destroyComponentNow(c);
    if (m_pendingDestroy.empty()) return;
    std::vector<PendingDestroy> keep;
    std::vector<PendingDestroy> due;
    for (auto& p : m_pendingDestroy) (p.due <= m_time.time ? due : keep).push_back(p);
    // Swapped before anything is destroyed: requests made by callbacks join the new queue, not the
    // list being walked.
    m_pendingDestroy.swap(keep);
    // Destroying a parent also takes a child that is due in the same pass, hence the handle test
    // before the pointer is used.
    for (auto& p : due)
        if (p.handle.alive()) destroyNow(p.object);
    m_objects.erase(std::remove(m_objects.begin(), m_objects.end(), nullptr), m_objects.end());
}

}  // namespace rl
