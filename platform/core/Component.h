#pragma once
// Components: the behaviours that hang on scene objects.
//
// Lifecycle (the engine's promise, pinned by tests/core):
//  - awake(): once, when the object is first active in the hierarchy (also for a
//    component that is disabled).
//  - onEnable()/onDisable(): each time the component becomes / stops being active
//    and enabled.
//  - start(): once, before the component's first physics or frame step, after
//    every awake() of the objects activated with it.
//  - fixedUpdate() every physics step, update() every frame, lateUpdate() after all
//    frame steps; trigger, collision, IK and pointer hooks from their systems.
//  - onDestroy(): when destroyed (destruction is deferred to the end of the frame).
//
// Order within one activation batch (a scene load, an instantiation, or one
// setActive(true)): first every awake() in depth-first order, then every
// onEnable() in the same order. Objects activated during a frame get start()
// before the next physics or frame step that would call them.
#include <memory>
#include <string_view>

#include "platform/core/Name.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace rl {

class Collider;
struct Collision;
struct PointerEvent;
struct Routine;
struct RoutineHandle;
struct ClassInfo;
struct Arg;

enum Hook : unsigned {
    kHookFixedUpdate = 1u << 0,
    kHookUpdate = 1u << 1,
    kHookLateUpdate = 1u << 2,
    // The pointer hooks a class overrides; the UI event system routes only to these.
    kHookPointerDown = 1u << 3,
    kHookDrag = 1u << 4,
    kHookPointerUp = 1u << 5,
    kHookPointerClick = 1u << 6,
};

class Component {
public:
    Component() = default;
    /// Copies configuration only; the copy belongs to no object yet.
    Component(const Component& o) : m_enabled(o.m_enabled) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    virtual const ClassInfo* classInfo() const = 0;

    GameObject* gameObject() const { return m_owner; }
    Transform& transform() const { return m_owner->transform(); }
    World* world() const { return m_owner ? m_owner->world() : nullptr; }
    const std::string& name() const { return m_owner->name(); }
    Handle handle() const { return m_handle; }

    bool enabled() const { return m_enabled; }
    void setEnabled(bool e);
    /// Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const { return m_enabled && m_owner && m_owner->activeInHierarchy(); }

    template <class T>
    T* getComponent() const {
        return m_owner->getComponent<T>();
    }
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        return m_owner->getComponentInChildren<T>(includeInactive);
    }
    template <class T>
    T* getComponentInParent() const {
        return m_owner->getComponentInParent<T>();
    }

    // Timed calls by name, in seconds of game time (they stand still while paused).
    // A timed call runs whatever the component's active state, until the component
    // is destroyed or the call is cancelled.
    void invoke(std::string_view method, float delay);
    void invokeRepeating(std::string_view method, float delay, float rate);
    void cancelInvoke(std::string_view method);
    void cancelInvoke();
    bool isInvoking(std::string_view method) const;
    bool isInvoking() const;
    /// The same by a name interned once at namespace scope, so that no call looks
    /// the name up:  const rl::NameId kShowAdId = rl::intern("ShowAd");
    void invoke(NameId method, float delay);
    void invokeRepeating(NameId method, float delay, float rate);
    void cancelInvoke(NameId method);
    bool isInvoking(NameId method) const;

    /// A typed timed call: runs `Fn` (a member function of this component's class
    /// taking nothing, or one int, float or bool given as `arg`) after `delay`
    /// seconds of game time, at the frame's timed-call point of a later frame, as a
    /// routine's wait would end. The world keeps these calls in a pre-sized slab, so
    /// scheduling one never allocates (see World::kTimedCallSlots). It runs whatever
    /// the component's active state, until the component is destroyed or
    /// cancelTimedCalls() is called.
    ///
    ///   callAfter<&genericShooter::throwShell>(0.45f);
    ///   callAfter<&genericShooter::applyCamState>(0.05f, true);
    template <auto Fn, class... A>
    void callAfter(float delay, A... arg);
    /// Cancels every typed timed call of this component.
    void cancelTimedCalls() { ++m_callEpoch; }

    /// Starts a resumable routine owned by this component. It runs at once up to
    /// its first wait. It ends when the object is deactivated or destroyed.
    /// Starting one on an inactive object logs a warning and does nothing.
    RoutineHandle startRoutine(Routine r);
    /// Starts the routine registered under `method` (see ClassBuilder::routine).
    RoutineHandle startRoutine(std::string_view method);
    RoutineHandle startRoutine(NameId method);
    void stopRoutine(const RoutineHandle& h);
    void stopAllRoutines();

    // ---- hooks ----
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onCollisionEnter(const Collision&) {}
    virtual void onAnimatorIK(int /*layer*/) {}
    virtual void onPointerDown(const PointerEvent&) {}
    virtual void onDrag(const PointerEvent&) {}
    virtual void onPointerUp(const PointerEvent&) {}
    virtual void onPointerClick(const PointerEvent&) {}

private:
    friend class World;
    friend class GameObject;
    GameObject* m_owner = nullptr;
    const ClassInfo* m_class = nullptr;  // cached classInfo(), set when added to an object
    Handle m_handle;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_startPending = false;
    bool m_live = false;  // onEnable has run and onDisable has not
    bool m_destroyRequested = false;
    int m_listIndex[3] = {-1, -1, -1};  // place in each of the world's step lists, -1 when off it
    unsigned m_hooks = 0;
    std::uint32_t m_invokeEpoch = 0;
    std::uint32_t m_callEpoch = 0;
};

}  // namespace rl
