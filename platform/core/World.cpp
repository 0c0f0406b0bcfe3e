#include "platform/core/World.h"

#include <algorithm>
#include <atomic>

#include "platform/core/Log.h"

// The world's parts live by concern: World_objects.cpp (objects, scenes and
// activation), World_destroy.cpp, World_instantiate.cpp, World_timers.cpp and
// World_routines.cpp. This file holds the world's life, its step lists and the frame.

namespace rl {

namespace {
World* g_current = nullptr;
}  // namespace

World::World() {
    m_calls.reserve(kTimedCallSlots);
    m_callsDue.reserve(kTimedCallSlots);
    m_invokes.reserve(kInvokeSlots);
    m_spareInvokes.reserve(kInvokeSlots);
    for (std::uint64_t k = 0; k < kInvokeSlots; ++k)
        m_spareInvokes.push_back(m_invokes.extract(m_invokes.emplace(k, InvokeEntry{}).first));
    // The start queue and the activation scratch lists keep their capacity: switching
    // pooled effects and bodies on for the first time in a fight allocates nothing.
    m_pendingStart.reserve(kTimedCallSlots);
    m_scratch.resize(4);
    for (auto& v : m_scratch) v.reserve(256);
    m_previous = g_current;
    g_current = this;
}

World::~World() {
    // The systems' teardown reaches its modules through the current world.
    World* const outer = g_current;
    g_current = this;
    // Tear down without running game steps that could reach a half-destroyed world.
    for (auto& r : m_routines)
        if (r.h) r.h.destroy();
    m_routines.clear();
    // Every slot is released before the first object is deleted, so a handle checked from a
    // destructor does not lead to a neighbour already freed. No onDestroy is called here.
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
    // In the order they were added; each leaves its slot as it goes, so a later
    // system's teardown never reaches one that is gone.
    for (auto& s : m_systems) {
        System* gone = s.get();
        s.reset();
        for (System*& slot : m_systemSlots)
            if (slot == gone) slot = nullptr;
    }
    m_systems.clear();
    g_current = outer == this ? m_previous : outer;
}

void World::setSystemSlot(std::size_t slot, System* s) {
    if (slot >= m_systemSlots.size()) m_systemSlots.resize(slot + 1, nullptr);
    m_systemSlots[slot] = s;
}

std::size_t detail::newSystemSlot() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

World* World::current() { return g_current; }

// ---------------------------------------------------------------- step lists

void World::addToList(Component* c, StepList& list) {
    int& at = c->m_listIndex[list.slot];
    if (at >= 0) return;
    at = int(list.components.size());
    list.components.push_back(c);
}

void World::removeFromList(Component* c, StepList& list) {
    int& at = c->m_listIndex[list.slot];
    if (at < 0) return;
    list.components[std::size_t(at)] = nullptr;
    at = -1;
    list.dirty = true;
}

void World::addToStepLists(Component* c) {
    for (StepList* l : stepLists())
        if (c->m_hooks & l->hook) addToList(c, *l);
}

void World::removeFromStepLists(Component* c) {
    for (StepList* l : stepLists()) removeFromList(c, *l);
}

void World::countStepMember(Component* c, bool added) {
    // Each list keeps room for every component that could go on it (plus the holes of
    // a frame's switching), so a pooled effect switched on for the first time in a
    // fight does not grow it.
    constexpr std::size_t kHoles = 64;
    for (StepList* l : stepLists()) {
        if (!(c->m_hooks & l->hook)) continue;
        if (!added) {
            if (l->members > 0) --l->members;
            continue;
        }
        ++l->members;
        const std::size_t want = l->members + kHoles;
        if (l->components.capacity() < want) l->components.reserve(std::max(want, 2 * l->components.capacity()));
    }
}

void World::compact(StepList& list) {
    if (!list.dirty) return;
    auto& v = list.components;
    std::size_t w = 0;
    for (std::size_t r = 0; r < v.size(); ++r) {
        if (!v[r]) continue;
        // Order is kept: [A, null, C] becomes [A, C], and C's stored index drops from 2 to 1; with
        // a stale index its later removal would clear the wrong entry.
        v[w] = v[r];
        v[w]->m_listIndex[list.slot] = int(w);
        ++w;
    }
    v.resize(w);
    list.dirty = false;
}

void World::run(StepList& list) {
    auto& v = list.components;
    const std::size_t n = v.size();  // components enabled during the loop wait for the next frame
    for (std::size_t i = 0; i < n; ++i) {
        // Read by index each time, since a step that enables a component may make the vector
        // reallocate. One disabled and enabled again before its turn now sits past n and misses
        // this frame.
        Component* c = v[i];
        if (c) (c->*list.step)();
    }
    compact(list);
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
    // The cap applies before the scale: a 0.5 s hitch at scale 2 gives 1/3 * 2, about 0.67 s of
    // game time, while unscaledTime takes the full 0.5.
    const float dt = std::min(realDt, t.maximumDeltaTime) * t.timeScale;
    t.deltaTime = dt;
    t.frameDeltaTime = dt;
    t.time += dt;

    for (auto& s : m_systems) s->beginFrame();
    flushStarts();

    t.fixedAccumulator += dt;
    int steps = 0;
    // The tolerance lets a step run when rounding leaves the accumulator just short. At a 0.02
    // step, a 0.05 s frame runs two steps and carries 0.01 into the next frame.
    while (t.fixedAccumulator + 1e-7 >= t.fixedDeltaTime && steps < t.maxPhysicsSteps) {
        t.inFixedStep = true;
        t.deltaTime = t.fixedDeltaTime;
        flushStarts();
        run(m_physicsSteps);
        for (auto& s : m_systems) s->physicsStep(t.fixedDeltaTime);
        t.fixedAccumulator -= t.fixedDeltaTime;
        ++steps;
    }
    // With the defaults, a capped frame of 1/3 s needs 16 steps; 8 use up 0.16 s and the other
    // 0.17 s is discarded, so slow frames cannot pile up physics work.
    if (steps == t.maxPhysicsSteps && t.fixedAccumulator > t.fixedDeltaTime) t.fixedAccumulator = 0;  // drop backlog
    t.inFixedStep = false;
    t.deltaTime = dt;

    flushStarts();
    run(m_frameSteps);
    runTimers();
    runTypedCalls();
    runRoutines();
    for (auto& s : m_systems) s->afterUpdate();
    run(m_lateSteps);
    for (auto& s : m_systems) s->render();
    flushDestroy();
    for (auto& s : m_systems) s->endFrame();
    ++t.frameCount;
    // A tick made inside another world's frame gives the role back; with no earlier world, this
    // one stays current.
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
