/*
 * Creates objects and drives components through awake, enable, start and disable as their object
 * or their own switch changes. Activity flows down the transform tree: objectActiveChanged
 * recomputes the flags, makes components of switched-off objects dead and hands switched-on
 * objects to runBatch. Each component's flags record how far it has come, so awake and start run
 * once while enable and disable may repeat. Starts are queued by makeLive and wait for
 * flushStarts.
 */
#include <algorithm>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace rl {

GameObject* World::createObject(std::string name, Transform* parent) {
    auto* o = new GameObject();
    o->m_name = std::move(name);
    o->m_world = this;
    o->m_transform.m_owner = o;
    // acquire yields only the slot, so the generation is read from the slot table afterwards; the
    // two together make the handle.
    o->m_handle = Handle{detail::slots().acquire(o), 0};
    o->m_handle.gen = detail::slots().gen[o->m_handle.slot];
    o->m_scene = m_currentScene;
    o->m_inWorld = true;
    m_objects.push_back(o);
    if (parent) {
        o->m_transform.m_parent = parent;
        parent->m_children.push_back(&o->m_transform);
        // A child joins its parent's scene, even when another scene is the current one.
        o->m_scene = parent->gameObject()->m_scene;
    }
    o->m_activeInHierarchy = parent ? parent->gameObject()->m_activeInHierarchy : true;
    return o;
}

std::size_t World::objectCount() const {
    // destroyNow leaves null holes in m_objects until the next compaction, so size() could count
    // too many.
    return std::size_t(std::count_if(m_objects.begin(), m_objects.end(), [](GameObject* o) { return o != nullptr; }));
}

void World::componentAdded(GameObject* o, Component* c) {
    c->m_owner = o;
    c->m_handle = Handle{detail::slots().acquire(c), 0};
    c->m_handle.gen = detail::slots().gen[c->m_handle.slot];
    c->m_class = c->classInfo();
    c->m_hooks = c->m_class ? c->m_class->hooks : 0;
    // The class's message table is built with its first component, not by the first
    // message sent to it in the middle of a fight.
    if (c->m_class) c->m_class->prepareMethods();
    countStepMember(c, true);
    // On an inactive object the component stays unawoken; runBatch wakes it when the object is
    // switched on.
    if (!o->m_activeInHierarchy) return;
    if (m_batchDepth > 0) {
        m_batch.push_back(o);
        return;
    }
    c->m_awoken = true;
    c->awake();
    // Everything is tested again because awake() may have disabled or destroyed the component,
    // switched its object off, or already made it live.
    if (c->m_enabled && o->m_activeInHierarchy && !c->m_live && !c->m_destroyRequested) makeLive(c);
}

void World::beginActivationBatch() { ++m_batchDepth; }

// Batches nest, and only the outermost end runs the queue; an end without a begin is ignored. The
// depth is 0 again by the time runBatch calls out, so components added from its callbacks wake at
// once.
void World::endActivationBatch() {
    if (m_batchDepth == 0) return;
    if (--m_batchDepth > 0) return;
    std::vector<GameObject*> batch;
    batch.swap(m_batch);
    runBatch(batch);
}

void World::runBatch(std::vector<GameObject*>& batch) {
    // Objects may be listed twice (once per added component); the flags make that harmless.
    for (std::size_t i = 0; i < batch.size(); ++i) {
        GameObject* o = batch[i];
        if (!o->m_activeInHierarchy || o->m_destroyRequested) continue;
        o->m_awake = true;
        for (std::size_t k = 0; k < o->m_components.size(); ++k) {
            Component* c = o->m_components[k].get();
            if (c->m_awoken || c->m_destroyRequested) continue;
            c->m_awoken = true;
            c->awake();
        }
    }
    // Enabling waits for a second pass so that onEnable can rely on the components queued in the
    // batch being awake, whatever their order. Indexed loops read the size anew each turn and so
    // pick up components added by callbacks.
    for (std::size_t i = 0; i < batch.size(); ++i) {
        GameObject* o = batch[i];
        if (!o->m_activeInHierarchy || o->m_destroyRequested) continue;
        for (std::size_t k = 0; k < o->m_components.size(); ++k) {
            Component* c = o->m_components[k].get();
            if (!c->m_awoken) {
                // Added during an enable step of this batch.
                c->m_awoken = true;
                c->awake();
            }
            if (c->m_enabled && !c->m_live && !c->m_destroyRequested && o->m_activeInHierarchy) makeLive(c);
        }
    }
}

void World::updateHierarchyFlags(GameObject* o, bool parentActive, std::vector<GameObject*>& on,
                                 std::vector<GameObject*>& off) {
    // An object is active only if its own switch and all its ancestors' are on. Only objects whose
    // result changed are listed, so an already inactive child gets no second onDisable when its
    // parent goes off.
    bool now = parentActive && o->m_activeSelf;
    if (now != o->m_activeInHierarchy) {
        o->m_activeInHierarchy = now;
        (now ? on : off).push_back(o);
    }
    for (Transform* c : o->m_transform.m_children) updateHierarchyFlags(c->m_owner, now, on, off);
}

void World::objectActiveChanged(GameObject* o) {
    Transform* p = o->m_transform.m_parent;
    bool parentActive = p ? p->m_owner->m_activeInHierarchy : true;
    // Scratch lists reused across calls (pooled effects switch on and off every
    // shot; this must not allocate). Nested calls from enable steps take the next pair.
    if (m_scratchDepth + 2 > int(m_scratch.size())) m_scratch.resize(std::size_t(m_scratchDepth) + 2);
    // The outermost call uses lists 0 and 1, a call nested inside its callbacks 2 and 3. Release
    // gives the pair back on every return path.
    std::vector<GameObject*>& on = m_scratch[std::size_t(m_scratchDepth)];
    std::vector<GameObject*>& off = m_scratch[std::size_t(m_scratchDepth) + 1];
    on.clear();
    off.clear();
    m_scratchDepth += 2;
    struct Release {
        int& depth;
        ~Release() { depth -= 2; }
    } release{m_scratchDepth};
    updateHierarchyFlags(o, parentActive, on, off);
    for (GameObject* g : off) {
        for (std::size_t k = 0; k < g->m_components.size(); ++k) {
            Component* c = g->m_components[k].get();
            stopRoutines(c);
            if (c->m_live) makeDead(c);
        }
    }
    if (on.empty()) return;
    if (m_batchDepth > 0) {
        m_batch.insert(m_batch.end(), on.begin(), on.end());
        return;
    }
    runBatch(on);
}

// Call after the parent link has changed, since both the scene and the active state are read from
// the new parent. An object left without a parent keeps its scene.
void World::reparented(GameObject* o) {
    Transform* p = o->m_transform.m_parent;
    if (p) o->m_scene = p->m_owner->m_scene;
    objectActiveChanged(o);
}

void World::componentEnabledChanged(Component* c) {
    GameObject* o = c->m_owner;
    if (!o || !o->m_activeInHierarchy || c->m_destroyRequested) return;
    if (c->m_enabled && !c->m_live) {
        if (!c->m_awoken) {
            c->m_awoken = true;
            c->awake();
        }
        // awake() can flip the switch or trigger this method itself, so both conditions are
        // checked once more.
        if (c->m_enabled && !c->m_live) makeLive(c);
    } else if (!c->m_enabled && c->m_live) {
        makeDead(c);
    }
}

void World::makeLive(Component* c) {
    // The flag and the step lists are settled before onEnable, so a component that disables itself
    // there is taken out again by makeDead.
    c->m_live = true;
    addToStepLists(c);
    if (!c->m_started && !c->m_startPending) {
        c->m_startPending = true;
        m_pendingStart.push_back(c);
    }
    c->onEnable();
}

// A queued start stays in m_pendingStart; flushStarts drops it if the component is still dead by
// then.
void World::makeDead(Component* c) {
    c->m_live = false;
    removeFromStepLists(c);
    c->onDisable();
}

void World::flushStarts() {
    // Repeats until the queue is empty: if A's start enables B for the first time, B starts in
    // this same flush.
    while (!m_pendingStart.empty()) {
        std::vector<Component*> batch;
        batch.swap(m_pendingStart);
        for (Component* c : batch) {
            if (!c->m_handle.alive()) continue;
            // Cleared even when the start is skipped, otherwise makeLive would never queue this
            // component again.
            c->m_startPending = false;
            if (!c->m_live || c->m_started) continue;  // re-queued when enabled again
            c->m_started = true;
            c->start();
        }
        // Hand the storage back so the next first-time enable does not allocate; what
        // the starts queued meanwhile goes in front of it.
        batch.clear();
        batch.insert(batch.end(), m_pendingStart.begin(), m_pendingStart.end());
        m_pendingStart.swap(batch);
    }
}

GameObject* World::find(std::string_view name) const {
    for (GameObject* o : m_objects)
        if (o && !o->m_destroyRequested && o->m_activeInHierarchy && o->m_name == name) return o;
    return nullptr;
}

GameObject* World::findIncludingInactive(std::string_view name) const {
    for (GameObject* o : m_objects)
        if (o && !o->m_destroyRequested && o->m_name == name) return o;
    return nullptr;
}

GameObject* World::findWithTag(std::string_view tag) const {
    NameId t = findName(tag);
    // Without this exit, an unknown tag would match objects whose m_tag is kNoName.
    if (t == kNoName && !tag.empty()) return nullptr;
    for (GameObject* o : m_objects)
        if (o && !o->m_destroyRequested && o->m_activeInHierarchy && o->m_tag == t) return o;
    return nullptr;
}

void World::keepAcrossLoads(GameObject* o) {
    if (!o) return;
    if (o->m_transform.m_parent) {
        logWarning("keepAcrossLoads on \"", o->name(), "\": only root objects can be kept; keeping its root");
        o = o->m_transform.root()->m_owner;
    }
    std::vector<Transform*> stack{&o->m_transform};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        // Scene 0 goes to the whole subtree, so unloading a scene with another handle passes it
        // by.
        t->m_owner->m_scene = 0;
        for (Transform* c : t->m_children) stack.push_back(c);
    }
}

void World::unloadScene(int sceneHandle) {
    // Roots are gathered first because destroyNow writes holes into m_objects and its callbacks
    // may add objects. Children go with their root, whatever scene they carry.
    std::vector<GameObject*> roots;
    for (GameObject* o : m_objects)
        if (o && o->m_scene == sceneHandle && !o->m_transform.m_parent) roots.push_back(o);
    for (GameObject* o : roots) destroyNow(o);
    m_objects.erase(std::remove(m_objects.begin(), m_objects.end(), nullptr), m_objects.end());
}

}  // namespace rl
