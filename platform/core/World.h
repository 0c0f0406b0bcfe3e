#pragma once
// The world: every live object, the frame loop, timed calls and routines.
//
// One frame, in this order:
//   1. systems' beginFrame (input)
//   2. physics steps: fixed step (0.02 s by default), as many as the game time
//      needs, at most maxPhysicsSteps; each runs fixedUpdate() then the systems'
//      physicsStep (the physics world, triggers)
//   3. update() of every live component
//   4. timed calls and routines that are due
//   5. systems' afterUpdate (animation and its IK pass)
//   6. lateUpdate()
//   7. systems' render
//   8. end-of-frame destruction
// Game time and frame time follow the time scale: at time scale 0 no physics step
// runs, frame time is 0, and timed calls and waits do not advance.
#include <array>
#include <bit>
#include <deque>
#include <memory>
#include <queue>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/Routine.h"

namespace rl {

/// An engine module that takes part in the frame (physics, input, rendering...).
class System {
public:
    virtual ~System() = default;
    virtual void beginFrame() {}
    virtual void physicsStep(float /*dt*/) {}
    virtual void afterUpdate() {}
    virtual void render() {}
    virtual void endFrame() {}
    /// An object is about to be destroyed (after its components' onDestroy).
    virtual void onObjectDestroyed(GameObject*) {}
};

namespace detail {
/// Hands out the next system slot number (0, 1, 2...).
std::size_t newSystemSlot();
/// A small number per system type, given on first use: a world finds its systems by
/// indexing, not by hashing the type (modules ask for theirs on every call).
template <class S>
std::size_t systemSlot() {
    static const std::size_t slot = newSystemSlot();
    return slot;
}
}  // namespace detail

struct TimeState {
    double time = 0;           ///< game time, seconds (scaled)
    double unscaledTime = 0;   ///< real seconds since the world started
    float deltaTime = 0;       ///< frame time, scaled; fixedDeltaTime inside physics steps
    float frameDeltaTime = 0;  ///< this frame's scaled frame time, also during physics steps
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1;
    float maximumDeltaTime = 1.0f / 3.0f;  ///< frame times are capped here
    int maxPhysicsSteps = 8;
    std::uint64_t frameCount = 0;
    bool inFixedStep = false;
    double fixedAccumulator = 0;
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// The world the game runs in (the most recently made one that still lives).
    static World* current();

    // ---- objects ----
    /// Makes a new, active, root object in the current scene. Its components run
    /// their awake/onEnable as they are added.
    GameObject* createObject(std::string name = "GameObject", Transform* parent = nullptr);
    /// Deferred to the end of the frame (or `delay` seconds of game time later).
    void destroy(GameObject* o, float delay = 0);
    void destroy(Component* c);
    /// Copies a template or prefab with its children; references inside the copy
    /// point into the copy. The copy is made inactive-first, then activated as one
    /// batch if the template is active.
    GameObject* instantiate(const GameObject* original, Vec3 position, Quat rotation, Transform* parent = nullptr);
    GameObject* instantiate(const GameObject* original, Transform* parent = nullptr);
    /// Keeps an object (a root) alive across scene loads.
    void keepAcrossLoads(GameObject* o);
    /// First active object with this name (any depth); nullptr when none.
    GameObject* find(std::string_view name) const;
    /// First object with this name, active or not.
    GameObject* findIncludingInactive(std::string_view name) const;
    GameObject* findWithTag(std::string_view tag) const;
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const {
        for (GameObject* o : m_objects)
            if (o && !o->destroyed() && (includeInactive || o->activeInHierarchy()))
                if (T* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (GameObject* o : m_objects)
            if (o && !o->destroyed() && (includeInactive || o->activeInHierarchy())) o->getComponents<T>(out);
        return out;
    }
    const std::vector<GameObject*>& objects() const { return m_objects; }
    std::size_t objectCount() const;

    // ---- scenes (the bookkeeping; loading lives in platform/scene) ----
    int currentScene() const { return m_currentScene; }
    void setCurrentScene(int sceneHandle) { m_currentScene = sceneHandle; }
    /// Destroys every object of `sceneHandle` at once (kept objects are scene 0).
    void unloadScene(int sceneHandle);
    /// Starts a batch: objects created or activated inside it get all their awake
    /// steps first, then all their enable steps, when the batch ends.
    void beginActivationBatch();
    void endActivationBatch();

    // ---- frame ----
    /// Runs one frame of `realDt` seconds.
    void tick(float realDt);
    TimeState& time() { return m_time; }
    const TimeState& time() const { return m_time; }
    void setTimeScale(float s);

    /// This world's system of type S, or nullptr. Modules reach their system through
    /// the current world this way, so two worlds (tests, tools) never share one.
    template <class S>
    S* system() const {
        const std::size_t slot = detail::systemSlot<S>();
        return slot < m_systemSlots.size() ? static_cast<S*>(m_systemSlots[slot]) : nullptr;
    }
    /// Adds a system; the world owns it. Systems run in the order they are added.
    template <class S>
    S* addSystem(std::unique_ptr<S> s) {
        S* raw = s.get();
        setSystemSlot(detail::systemSlot<S>(), raw);
        m_systems.push_back(std::move(s));
        return raw;
    }
    /// Registers a system under another type too (a headless twin under its interface).
    template <class Iface>
    void aliasSystem(Iface* s) {
        setSystemSlot(detail::systemSlot<Iface>(), s);
    }

    // ---- timed calls ----
    void invoke(Component* c, NameId method, float delay, float repeat = -1);
    void cancelInvoke(Component* c, NameId method);
    void cancelInvokes(Component* c);
    bool isInvoking(const Component* c, NameId method) const;
    bool isInvoking(const Component* c) const;
    std::size_t pendingTimedCalls() const { return m_timers.size(); }

    /// Typed timed calls the world holds without allocating; more grow the slab
    /// once (and log a warning).
    static constexpr std::size_t kTimedCallSlots = 1024;
    static constexpr std::size_t kInvokeSlots = 1024;  ///< named timed calls made ready up front
    /// Schedules `run(c, arg)` after `delay` seconds (Component::callAfter builds it).
    void callAfter(Component* c, float delay, void (*run)(Component*, std::int64_t), std::int64_t arg);
    std::size_t pendingTypedCalls() const { return m_calls.size(); }

    // ---- routines ----
    RoutineHandle startRoutine(Component* owner, Routine r);
    void stopRoutine(RoutineHandle h);
    void stopRoutines(Component* owner);
    bool routineRunning(std::uint64_t id) const;
    std::size_t routineCount() const;

    // ---- internal, for GameObject/Component ----
    void componentAdded(GameObject* o, Component* c);
    void objectActiveChanged(GameObject* o);
    void componentEnabledChanged(Component* c);
    void reparented(GameObject* o);

private:
    struct Timer {
        double due;
        std::uint64_t seq;
        Component* target;
        Handle handle;
        NameId method;
        float repeat;
        std::uint32_t epoch;
        bool operator>(const Timer& o) const { return due != o.due ? due > o.due : seq > o.seq; }
    };
    struct RoutineSlot {
        std::uint64_t id;
        Component* owner;
        Handle ownerHandle;
        Routine::Handle h;
    };
    struct PendingDestroy {
        double due;
        Handle handle;
        GameObject* object;
    };

    /// The live components one kind of step runs, in the order they went live. A
    /// component that leaves leaves a hole, closed after the list's next run, so a
    /// step may switch components on and off while its list runs.
    struct StepList {
        int slot;       // this list's entry in Component::m_listIndex
        unsigned hook;  // the class hook that puts a component on it
        void (Component::*step)();
        std::vector<Component*> components;
        bool dirty = false;
        std::size_t members = 0;  // components in the world with the hook, live or not
    };
    std::array<StepList*, 3> stepLists() { return {&m_physicsSteps, &m_frameSteps, &m_lateSteps}; }
    void run(StepList& list);
    void addToList(Component* c, StepList& list);
    void removeFromList(Component* c, StepList& list);
    void addToStepLists(Component* c);
    void removeFromStepLists(Component* c);
    void countStepMember(Component* c, bool added);
    void compact(StepList& list);
    void flushStarts();
    void makeLive(Component* c);
    void makeDead(Component* c);
    void activateSubtree(GameObject* o, std::vector<GameObject*>& batch);
    void deactivateSubtree(GameObject* o);
    void updateHierarchyFlags(GameObject* o, bool parentActive, std::vector<GameObject*>& turnedOn,
                              std::vector<GameObject*>& turnedOff);
    void runBatch(std::vector<GameObject*>& batch);
    void runTimers();
    void runTypedCalls();
    void runRoutines();
    void resume(RoutineSlot& slot);
    void destroyNow(GameObject* o);
    void destroyComponentNow(Component* c);
    void flushDestroy();
    GameObject* cloneTree(const GameObject* src, Transform* parent,
                          std::vector<std::pair<const GameObject*, GameObject*>>& objs,
                          std::vector<std::pair<const Component*, Component*>>& comps);
    void applyActive(GameObject* o);
    void setSystemSlot(std::size_t slot, System* s);

    std::vector<GameObject*> m_objects;  // every live object, creation order (nullptr holes compacted)
    StepList m_physicsSteps{0, kHookFixedUpdate, &Component::fixedUpdate, {}, false};
    StepList m_frameSteps{1, kHookUpdate, &Component::update, {}, false};
    StepList m_lateSteps{2, kHookLateUpdate, &Component::lateUpdate, {}, false};
    std::vector<Component*> m_pendingStart;
    std::vector<std::unique_ptr<System>> m_systems;
    std::vector<System*> m_systemSlots;  // by detail::systemSlot<T>(); null where none
    std::priority_queue<Timer, std::vector<Timer>, std::greater<Timer>> m_timers;
    struct InvokeEntry {
        int count = 0;
        std::uint32_t gen = 0;        // generation of the component it belongs to
        std::uint32_t epoch = 0;      // bumped by cancelInvoke(name)
        std::uint32_t compEpoch = 0;  // the component's cancel-all epoch when last scheduled
    };
    using InvokeTable = std::unordered_map<std::uint64_t, InvokeEntry>;
    InvokeTable m_invokes;  // (component slot, method)
    // Entries made up front with the world: a component's first timed call in a fight
    // takes one of these instead of allocating a node. The table never drops entries.
    std::vector<InvokeTable::node_type> m_spareInvokes;
    std::uint64_t m_timerSeq = 0;
    struct TypedCall {
        double due;
        std::uint64_t seq;
        std::uint64_t frame;  // scheduled in this frame; runs in a later one
        Component* target;
        Handle handle;
        std::uint32_t epoch;
        void (*run)(Component*, std::int64_t);
        std::int64_t arg;
        bool operator>(const TypedCall& o) const { return due != o.due ? due > o.due : seq > o.seq; }
    };
    std::vector<TypedCall> m_calls;     // a min-heap on (due, seq), reserved at kTimedCallSlots
    std::vector<TypedCall> m_callsDue;  // the calls one frame runs, reserved likewise
    std::vector<RoutineSlot> m_routines;
    std::uint64_t m_nextRoutineId = 1;
    std::vector<PendingDestroy> m_pendingDestroy;
    std::vector<Component*> m_pendingComponentDestroy;
    std::deque<std::vector<GameObject*>> m_scratch;  // deque: references stay valid as it grows
    int m_scratchDepth = 0;
    int m_batchDepth = 0;
    std::vector<GameObject*> m_batch;
    int m_currentScene = 1;
    TimeState m_time;
    World* m_previous = nullptr;
};

/// Frame-time accessors for the game (statics that read the current world).
namespace Time {
float deltaTime();  ///< seconds since last frame, scaled; the fixed step inside physics steps
float fixedDeltaTime();
float unscaledDeltaTime();
double time();  ///< game time
double unscaledTime();
float timeScale();
void setTimeScale(float s);
std::uint64_t frameCount();
}  // namespace Time

template <auto Fn, class... A>
void Component::callAfter(float delay, A... arg) {
    using M = detail::MemberFn<decltype(Fn)>;
    using C = typename M::Owner;
    static_assert(std::is_base_of_v<Component, C>, "callAfter runs a member function of a component");
    static_assert(sizeof...(A) == M::arity && M::arity <= 1, "give the call's one argument, or none");
    World* w = world();
    if (!w) return;
    std::int64_t packed = 0;
    if constexpr (sizeof...(A) == 1) {
        using P = typename M::Arg0;
        static_assert(std::is_same_v<P, int> || std::is_same_v<P, float> || std::is_same_v<P, bool>,
                      "a typed timed call takes nothing or one int, float or bool");
        const P v = P(arg...);
        if constexpr (std::is_same_v<P, float>)
            packed = std::int64_t(std::bit_cast<std::uint32_t>(v));
        else
            packed = std::int64_t(v);
    }
    w->callAfter(
        this, delay,
        [](Component* c, std::int64_t a) {
            if constexpr (M::arity == 0) {
                (void)a;
                (static_cast<C*>(c)->*Fn)();
            } else {
                using P = typename M::Arg0;
                if constexpr (std::is_same_v<P, float>)
                    (static_cast<C*>(c)->*Fn)(std::bit_cast<float>(std::uint32_t(a)));
                else
                    (static_cast<C*>(c)->*Fn)(P(a));
            }
        },
        packed);
}

}  // namespace rl
