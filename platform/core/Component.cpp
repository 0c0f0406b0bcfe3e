/*
 * Forwards a component's enable switch, named timed calls and routines to the world of its owning
 * object, which does the scheduling. With no owner there is no world, so cancels and timed calls
 * do nothing, queries answer false and starting a routine gives an empty handle. Text overloads
 * turn the name into an id first; routine names are then checked against the component's class
 * info before the world sees them.
 */
#include "platform/core/Component.h"

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"

namespace rl {

Component::~Component() = default;

void Component::setEnabled(bool e) {
    // Setting the current value again returns here, so the world hears only of real changes.
    if (m_enabled == e) return;
    // Stored before the world is told, and kept even when there is no world to tell.
    m_enabled = e;
    if (World* w = world()) w->componentEnabledChanged(this);
}

void Component::invoke(std::string_view method, float delay) {
    if (World* w = world()) w->invoke(this, intern(method), delay);
}
void Component::invokeRepeating(std::string_view method, float delay, float rate) {
    if (World* w = world()) w->invoke(this, intern(method), delay, rate);
}
void Component::cancelInvoke(std::string_view method) {
    if (World* w = world()) w->cancelInvoke(this, intern(method));
}
void Component::invoke(NameId method, float delay) {
    if (World* w = world()) w->invoke(this, method, delay);
}
void Component::invokeRepeating(NameId method, float delay, float rate) {
    if (World* w = world()) w->invoke(this, method, delay, rate);
}
void Component::cancelInvoke(NameId method) {
    if (World* w = world()) w->cancelInvoke(this, method);
}
bool Component::isInvoking(NameId method) const {
    World* w = world();
    return w && w->isInvoking(this, method);
}
void Component::cancelInvoke() {
    if (World* w = world()) w->cancelInvokes(this);
}
bool Component::isInvoking(std::string_view method) const {
    World* w = world();
    return w && w->isInvoking(this, intern(method));
}
bool Component::isInvoking() const {
    World* w = world();
    return w && w->isInvoking(this);
}

RoutineHandle Component::startRoutine(Routine r) {
    World* w = world();
    if (!w) return {};
    return w->startRoutine(this, std::move(r));
}

RoutineHandle Component::startRoutine(std::string_view method) {
    // A name with no id is reported here from the raw text, as the id overload would have no id to
    // print.
    const NameId id = findName(method);
    if (id != kNoName) return startRoutine(id);
    const ClassInfo* info = classInfo();
    logError("startRoutine \"", method, "\" on \"", gameObject()->name(), "\": class ", info ? info->name : "?",
             " has no routine of that name");
    return {};
}

RoutineHandle Component::startRoutine(NameId method) {
    const ClassInfo* info = classInfo();
    const MethodInfo* m = info ? info->findMethod(method) : nullptr;
    // Ordinary methods are refused too: being registered is not enough without the routine flag.
    if (!m || !m->isRoutine) {
        logError("startRoutine \"", nameOf(method), "\" on \"", gameObject()->name(), "\": class ",
                 info ? info->name : "?", " has no routine of that name");
        return {};
    }
    // Only an empty argument is passed below, so a routine taking an int, say, is logged and not
    // started.
    if (m->param != Arg::Kind::None) {
        logError("startRoutine \"", nameOf(method), "\": it takes ", argKindName(m->param),
                 "; start it with an argument");
        return {};
    }
    return startRoutine(m->callRoutine(*m, const_cast<Component*>(this), Arg::none()));
}

void Component::stopRoutine(const RoutineHandle& h) {
    if (World* w = world()) w->stopRoutine(h);
}
void Component::stopAllRoutines() {
    if (World* w = world()) w->stopRoutines(this);
}

}  // namespace rl
