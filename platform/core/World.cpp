#include "platform/core/World.h"

#include <algorithm>
#include <utility>

#include "platform/core/Log.h"

namespace rl {

namespace {
World* g_current = nullptr;

std::uint64_t invokeKey(const Component* c, NameId m) { return (std::uint64_t(c->handle().slot) << 32) | m; }
}  // namespace

World::World() {
    m_calls.reserve(kTimedCallSlots);
    m_callsDue.reserve(kTimedCallSlots);
    m_previous = g_current;
    g_current = this;
}

World::~World() {
    // Tear down without running game steps that could reach a half-destroyed world.
    for (auto& r : m_routines)
        if (r.h) r.h.destroy();
    m_routines.clear();
    for (GameObject* o : m_objects) {
        if (!o) continue;
        for (auto& c : o->m_components) {
            detail::slots().release(c->m_handle.slot);
            c->m_handle = {};
        }
        detail::slots().release(o->m_handle.slot);
    }
    for (GameObject* o : m_objects) delete o;
    m_objects.clear();
    m_systems.clear();
    if (g_current == this) g_current = m_previous;
}

World* World::current() { return g_current; }

// ---------------------------------------------------------------- objects

GameObject* World::createObject(std::string name, Transform* parent) {
    auto* o = new GameObject();
    o->m_name = std::move(name);
    o->m_world = this;
    o->m_transform.m_owner = o;
    o->m_handle = Handle{detail::slots().acquire(o), 0};
    o->m_handle.gen = detail::slots().gen[o->m_handle.slot];
    o->m_scene = m_currentScene;
    o->m_inWorld = true;
    m_objects.push_back(o);
    if (parent) {
        o->m_transform.m_parent = parent;
        parent->m_children.push_back(&o->m_transform);
        o->m_scene = parent->gameObject()->m_scene;
    }
    o->m_activeInHierarchy = parent ? parent->gameObject()->m_activeInHierarchy : true;
    return o;
}

std::size_t World::objectCount() const {
    return std::size_t(std::count_if(m_objects.begin(), m_objects.end(), [](GameObject* o) { return o != nullptr; }));
}

void World::componentAdded(GameObject* o, Component* c) {
    c->m_owner = o;
    c->m_handle = Handle{detail::slots().acquire(c), 0};
    c->m_handle.gen = detail::slots().gen[c->m_handle.slot];
    c->m_class = c->classInfo();
    c->m_hooks = c->m_class ? c->m_class->hooks : 0;
    if (!o->m_activeInHierarchy) return;
    if (m_batchDepth > 0) {
        m_batch.push_back(o);
        return;
    }
    c->m_awoken = true;
    c->awake();
    if (c->m_enabled && o->m_activeInHierarchy && !c->m_live && !c->m_destroyRequested) makeLive(c);
}

void World::beginActivationBatch() { ++m_batchDepth; }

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
        if (c->m_enabled && !c->m_live) makeLive(c);
    } else if (!c->m_enabled && c->m_live) {
        makeDead(c);
    }
}

void World::makeLive(Component* c) {
    c->m_live = true;
    if (c->m_hooks & kHookFixedUpdate) addToList(c, 0);
    if (c->m_hooks & kHookUpdate) addToList(c, 1);
    if (c->m_hooks & kHookLateUpdate) addToList(c, 2);
    if (!c->m_started && !c->m_startPending) {
        c->m_startPending = true;
        m_pendingStart.push_back(c);
    }
    c->onEnable();
}

void World::makeDead(Component* c) {
    c->m_live = false;
    for (int l = 0; l < 3; ++l) removeFromList(c, l);
    c->onDisable();
}

void World::addToList(Component* c, int list) {
    if (c->m_listIndex[list] >= 0) return;
    c->m_listIndex[list] = int(m_lists[list].size());
    m_lists[list].push_back(c);
}

void World::removeFromList(Component* c, int list) {
    int i = c->m_listIndex[list];
    if (i < 0) return;
    m_lists[list][std::size_t(i)] = nullptr;
    c->m_listIndex[list] = -1;
    m_listDirty[list] = true;
}

void World::compactLists() {
    for (int l = 0; l < 3; ++l) {
        if (!m_listDirty[l]) continue;
        auto& v = m_lists[l];
        std::size_t w = 0;
        for (std::size_t r = 0; r < v.size(); ++r) {
            if (!v[r]) continue;
            v[w] = v[r];
            v[w]->m_listIndex[l] = int(w);
            ++w;
        }
        v.resize(w);
        m_listDirty[l] = false;
    }
}

void World::runList(int list, void (Component::*fn)()) {
    auto& v = m_lists[list];
    const std::size_t n = v.size();  // components enabled during the loop wait for the next frame
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = v[i];
        if (c) (c->*fn)();
    }
    compactLists();
}

void World::flushStarts() {
    while (!m_pendingStart.empty()) {
        std::vector<Component*> batch;
        batch.swap(m_pendingStart);
        for (Component* c : batch) {
            if (!c->m_handle.alive()) continue;
            c->m_startPending = false;
            if (!c->m_live || c->m_started) continue;  // re-queued when enabled again
            c->m_started = true;
            c->start();
        }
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
        t->m_owner->m_scene = 0;
        for (Transform* c : t->m_children) stack.push_back(c);
    }
}

void World::unloadScene(int sceneHandle) {
    std::vector<GameObject*> roots;
    for (GameObject* o : m_objects)
        if (o && o->m_scene == sceneHandle && !o->m_transform.m_parent) roots.push_back(o);
    for (GameObject* o : roots) destroyNow(o);
    m_objects.erase(std::remove(m_objects.begin(), m_objects.end(), nullptr), m_objects.end());
}

// ---------------------------------------------------------------- destruction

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
    c->m_destroyRequested = true;
    stopRoutines(c);
    if (c->m_live) makeDead(c);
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
        bool wasSelf = o->m_activeSelf;
        o->m_activeSelf = false;
        objectActiveChanged(o);
        o->m_activeSelf = wasSelf;
    }
    std::vector<GameObject*> order;
    std::vector<Transform*> stack{&o->m_transform};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        order.push_back(t->m_owner);
        for (Transform* c : t->m_children) stack.push_back(c);
    }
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
            for (int l = 0; l < 3; ++l) removeFromList(c.get(), l);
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
    m_pendingDestroy.swap(keep);
    for (auto& p : due)
        if (p.handle.alive()) destroyNow(p.object);
    m_objects.erase(std::remove(m_objects.begin(), m_objects.end(), nullptr), m_objects.end());
}

// ---------------------------------------------------------------- instantiation

GameObject* World::cloneTree(const GameObject* src, Transform* parent,
                             std::vector<std::pair<const GameObject*, GameObject*>>& objs,
                             std::vector<std::pair<const Component*, Component*>>& comps) {
    GameObject* o = createObject(src->m_name, parent);
    o->m_tag = src->m_tag;
    o->m_layer = src->m_layer;
    o->m_activeSelf = src->m_activeSelf;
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
        for (const ClassInfo* ci = copy->classInfo(); ci; ci = ci->base)
            for (auto& f : ci->fields)
                if (f.isReference && f.remap) f.remap(f, copy, remap);
    }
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
    return instantiate(original, original->m_transform.position(), original->m_transform.rotation(), parent);
}

// ---------------------------------------------------------------- timed calls

void World::invoke(Component* c, NameId method, float delay, float repeat) {
    auto& table = m_invokes;
    InvokeEntry& e = table[invokeKey(c, method)];
    if (e.gen != c->m_handle.gen || e.compEpoch != c->m_invokeEpoch) {
        e = InvokeEntry{0, c->m_handle.gen, e.gen == c->m_handle.gen ? e.epoch : 0, c->m_invokeEpoch};
    }
    ++e.count;
    m_timers.push({m_time.time + std::max(0.0f, delay), m_timerSeq++, c, c->m_handle, method,
                   repeat > 0 ? repeat : -1.0f, e.epoch});
}

void World::cancelInvoke(Component* c, NameId method) {
    auto& table = m_invokes;
    auto it = table.find(invokeKey(c, method));
    if (it == table.end() || it->second.gen != c->m_handle.gen) return;
    ++it->second.epoch;
    it->second.count = 0;
}

void World::cancelInvokes(Component* c) { ++c->m_invokeEpoch; }

bool World::isInvoking(const Component* c, NameId method) const {
    auto& table = m_invokes;
    auto it = table.find(invokeKey(c, method));
    return it != table.end() && it->second.gen == c->m_handle.gen && it->second.compEpoch == c->m_invokeEpoch &&
           it->second.count > 0;
}

bool World::isInvoking(const Component* c) const {
    for (auto& [k, e] : m_invokes)
        if (std::uint32_t(k >> 32) == c->m_handle.slot && e.gen == c->m_handle.gen && e.compEpoch == c->m_invokeEpoch &&
            e.count > 0)
            return true;
    return false;
}

void World::callAfter(Component* c, float delay, void (*run)(Component*, std::int64_t), std::int64_t arg) {
    if (!c || !run) return;
    if (m_calls.size() == m_calls.capacity())
        logWarning("typed timed calls: more than ", m_calls.size(), " pending; the slab grows (raise kTimedCallSlots)");
    m_calls.push_back({m_time.time + std::max(0.0f, delay), m_timerSeq++, m_time.frameCount, c, c->m_handle,
                       c->m_callEpoch, run, arg});
    std::push_heap(m_calls.begin(), m_calls.end(), std::greater<TypedCall>{});
}

void World::runTypedCalls() {
    const double now = m_time.time;
    // The due calls leave the heap first, so the calls they schedule go into a
    // consistent heap; those scheduled in this very frame go back to wait for the next.
    m_callsDue.clear();
    while (!m_calls.empty() && m_calls.front().due <= now) {
        std::pop_heap(m_calls.begin(), m_calls.end(), std::greater<TypedCall>{});
        m_callsDue.push_back(m_calls.back());
        m_calls.pop_back();
    }
    for (const TypedCall& t : m_callsDue) {
        if (t.frame != m_time.frameCount) continue;
        m_calls.push_back(t);
        std::push_heap(m_calls.begin(), m_calls.end(), std::greater<TypedCall>{});
    }
    for (const TypedCall& t : m_callsDue) {
        if (t.frame == m_time.frameCount) continue;
        if (!t.handle.alive() || t.epoch != t.target->m_callEpoch) continue;  // destroyed or cancelled
        t.run(t.target, t.arg);
    }
    m_callsDue.clear();
}

void World::runTimers() {
    auto& table = m_invokes;
    const double now = m_time.time;
    while (!m_timers.empty() && m_timers.top().due <= now) {
        Timer t = m_timers.top();
        m_timers.pop();
        if (!t.handle.alive()) continue;  // destroyed target
        Component* c = t.target;
        auto it = table.find(invokeKey(c, t.method));
        if (it == table.end()) continue;
        InvokeEntry& e = it->second;
        if (e.gen != t.handle.gen || e.epoch != t.epoch || e.compEpoch != c->m_invokeEpoch) continue;
        if (t.repeat > 0) {
            t.due += t.repeat;
            t.seq = m_timerSeq++;
            m_timers.push(t);
        } else {
            --e.count;
        }
        if (!registry::call(c, t.method, Arg::none())) {
            logError("timed call \"", nameOf(t.method), "\" on \"", c->gameObject()->name(), "\": class ",
                     c->classInfo() ? c->classInfo()->name : "?", " has no such operation; cancelled");
            cancelInvoke(c, t.method);
        }
    }
}

// ---------------------------------------------------------------- routines

namespace {
struct RoutineRun {
    std::uint64_t id;
    bool stopRequested;
};
std::vector<RoutineRun>& runningStack() {
    static std::vector<RoutineRun> s;
    return s;
}
}  // namespace

bool RoutineHandle::running() const {
    World* w = World::current();
    return valid() && w && w->routineRunning(id);
}

RoutineHandle World::startRoutine(Component* owner, Routine r) {
    if (!r.handle) return {};
    if (!owner || !owner->m_owner || !owner->m_owner->m_activeInHierarchy || owner->m_destroyRequested) {
        logWarning("routine not started on \"", owner && owner->m_owner ? owner->m_owner->name() : "?",
                   "\": the object is inactive");
        return {};
    }
    std::uint64_t id = m_nextRoutineId++;
    m_routines.push_back({id, owner, owner->m_handle, r.release()});
    RoutineSlot& slot = m_routines.back();
    Routine::Handle h = slot.h;
    runningStack().push_back({id, false});
    h.resume();
    bool stop = runningStack().back().stopRequested;
    runningStack().pop_back();
    if (h.done() || stop) {
        auto it = std::find_if(m_routines.begin(), m_routines.end(), [&](auto& s) { return s.id == id; });
        if (it != m_routines.end()) it->h = nullptr;
        h.destroy();
    }
    return RoutineHandle{id};
}

static bool isExecuting(std::uint64_t id) {
    for (auto& r : runningStack())
        if (r.id == id) return true;
    return false;
}

static void requestStop(std::uint64_t id) {
    for (auto& r : runningStack())
        if (r.id == id) r.stopRequested = true;
}

void World::stopRoutine(RoutineHandle h) {
    for (auto& s : m_routines) {
        if (s.id != h.id || !s.h) continue;
        if (isExecuting(s.id)) {
            requestStop(s.id);
        } else {
            s.h.destroy();
        }
        s.h = nullptr;
    }
}

void World::stopRoutines(Component* owner) {
    for (auto& s : m_routines) {
        if (s.owner != owner || !s.h) continue;
        if (isExecuting(s.id))
            requestStop(s.id);
        else
            s.h.destroy();
        s.h = nullptr;
    }
}

bool World::routineRunning(std::uint64_t id) const {
    if (isExecuting(id)) {
        for (auto& r : runningStack())
            if (r.id == id) return !r.stopRequested;
    }
    for (auto& s : m_routines)
        if (s.id == id) return s.h != nullptr;
    return false;
}

std::size_t World::routineCount() const {
    return std::size_t(std::count_if(m_routines.begin(), m_routines.end(), [](auto& s) { return s.h != nullptr; }));
}

void World::runRoutines() {
    const std::size_t n = m_routines.size();
    for (std::size_t i = 0; i < n; ++i) {
        Routine::Handle h = m_routines[i].h;
        if (!h) continue;
        if (!m_routines[i].ownerHandle.alive()) {
            h.destroy();
            m_routines[i].h = nullptr;
            continue;
        }
        auto& p = h.promise();
        bool ready = false;
        switch (p.wait) {
            case Routine::promise_type::Wait::None:
                ready = true;
                break;
            case Routine::promise_type::Wait::Seconds:
                ready = (p.realtime ? m_time.unscaledTime : m_time.time) >= p.wakeTime - 1e-9;
                break;
            case Routine::promise_type::Wait::Frame:
                ready = m_time.frameCount > p.suspendFrame;
                break;
            case Routine::promise_type::Wait::Until:
                ready = !p.until || p.until();
                break;
            case Routine::promise_type::Wait::Routine:
                ready = !routineRunning(p.waitFor);
                break;
        }
        if (!ready || !m_routines[i].h) continue;
        std::uint64_t id = m_routines[i].id;
        p.wait = Routine::promise_type::Wait::None;
        p.until = nullptr;
        runningStack().push_back({id, false});
        h.resume();
        bool stop = runningStack().back().stopRequested;
        runningStack().pop_back();
        if (h.done() || stop) {
            h.destroy();
            m_routines[i].h = nullptr;
        }
    }
    m_routines.erase(std::remove_if(m_routines.begin(), m_routines.end(), [](auto& s) { return !s.h; }),
                     m_routines.end());
}

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = Routine::promise_type::Wait::Seconds;
    p.realtime = false;
    World* w = World::current();
    p.wakeTime = (w ? w->time().time : 0) + seconds;
}

void WaitRealSeconds::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = Routine::promise_type::Wait::Seconds;
    p.realtime = true;
    World* w = World::current();
    p.wakeTime = (w ? w->time().unscaledTime : 0) + seconds;
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = Routine::promise_type::Wait::Frame;
    World* w = World::current();
    p.suspendFrame = w ? w->time().frameCount : 0;
}

void WaitUntil::await_suspend(Routine::Handle h) noexcept {
    auto& p = h.promise();
    p.wait = Routine::promise_type::Wait::Until;
    p.until = std::move(*condition);
    delete condition;
    condition = nullptr;
}

void RoutineAwaiter::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = Routine::promise_type::Wait::Routine;
    p.waitFor = target.id;
}

// ---------------------------------------------------------------- frame

void World::setTimeScale(float s) {
    if (!(s >= 0)) {
        logError("time scale ", s, " refused: it must be 0 or more");
        return;
    }
    m_time.timeScale = s;
}

void World::tick(float realDt) {
    if (!(realDt >= 0)) realDt = 0;
    World* prev = g_current;
    g_current = this;
    TimeState& t = m_time;
    t.unscaledDeltaTime = realDt;
    t.unscaledTime += realDt;
    const float dt = std::min(realDt, t.maximumDeltaTime) * t.timeScale;
    t.deltaTime = dt;
    t.frameDeltaTime = dt;
    t.time += dt;

    for (auto& s : m_systems) s->beginFrame();
    flushStarts();

    t.fixedAccumulator += dt;
    int steps = 0;
    while (t.fixedAccumulator + 1e-7 >= t.fixedDeltaTime && steps < t.maxPhysicsSteps) {
        t.inFixedStep = true;
        t.deltaTime = t.fixedDeltaTime;
        flushStarts();
        runList(0, &Component::fixedUpdate);
        for (auto& s : m_systems) s->physicsStep(t.fixedDeltaTime);
        t.fixedAccumulator -= t.fixedDeltaTime;
        ++steps;
    }
    if (steps == t.maxPhysicsSteps && t.fixedAccumulator > t.fixedDeltaTime) t.fixedAccumulator = 0;  // drop backlog
    t.inFixedStep = false;
    t.deltaTime = dt;

    flushStarts();
    runList(1, &Component::update);
    runTimers();
    runTypedCalls();
    runRoutines();
    for (auto& s : m_systems) s->afterUpdate();
    runList(2, &Component::lateUpdate);
    for (auto& s : m_systems) s->render();
    flushDestroy();
    for (auto& s : m_systems) s->endFrame();
    ++t.frameCount;
    g_current = prev ? prev : this;
}

namespace Time {
float deltaTime() { return World::current() ? World::current()->time().deltaTime : 0; }
float fixedDeltaTime() { return World::current() ? World::current()->time().fixedDeltaTime : 0.02f; }
float unscaledDeltaTime() { return World::current() ? World::current()->time().unscaledDeltaTime : 0; }
double time() { return World::current() ? World::current()->time().time : 0; }
double unscaledTime() { return World::current() ? World::current()->time().unscaledTime : 0; }
float timeScale() { return World::current() ? World::current()->time().timeScale : 1; }
void setTimeScale(float s) {
    if (World::current()) World::current()->setTimeScale(s);
}
std::uint64_t frameCount() { return World::current() ? World::current()->time().frameCount : 0; }
}  // namespace Time

}  // namespace rl
