/*
 * Runs coroutines owned by components. startRoutine runs the body at once up to its first
 * suspension and keeps the handle in m_routines; runRoutines later resumes those whose wait is
 * over. The await_suspend methods write the wait kind and its data into the promise, where
 * runRoutines reads them. An executing routine sits on runningStack, and a stop aimed at it is
 * recorded there and carried out once it gives back control. A slot with a null handle is finished
 * and is erased at the end of runRoutines.
 */
#include <algorithm>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace rl {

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
    // Copied because the body may start other routines, and growth of m_routines would leave slot
    // dangling. Afterwards the slot is found again by id.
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
        // A coroutine may be destroyed only while suspended, so one on runningStack just gets a
        // mark, and the code that resumed it destroys the frame. Clearing s.h makes it count as
        // stopped either way.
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
    // Routines started during this pass land behind n and wait for the next one. Slots are reached
    // by index because the vector may reallocate, and none is erased before the loop ends, so
    // indices stay valid.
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
                // After a WaitSeconds of 0.5 at time 10.0, wakeTime is 10.5 and the first pass at
                // or past it resumes the routine; 1e-9 absorbs rounding in the clock.
                ready = (p.realtime ? m_time.unscaledTime : m_time.time) >= p.wakeTime - 1e-9;
                break;
            case Routine::promise_type::Wait::Frame:
                ready = m_time.frameCount > p.suspendFrame;
                break;
            case Routine::promise_type::Wait::Until:
                ready = !p.until || p.until();
                break;
            case Routine::promise_type::Wait::Routine:
                // A finished or unknown id counts as not running, so the waiter goes on. If the
                // awaited routine ended earlier in this pass, the waiter can resume in the same
                // pass.
                ready = !routineRunning(p.waitFor);
                break;
        }
        if (!ready || !m_routines[i].h) continue;
        std::uint64_t id = m_routines[i].id;
        // Cleared before resuming, since the body may set a new wait as it runs and clearing
        // afterwards would wipe it.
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
    // The heap-held condition moves into the promise, where runRoutines tests it on its passes and
    // drops it before resuming.
    p.until = std::move(*condition);
    delete condition;
    condition = nullptr;
}

void RoutineAwaiter::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = Routine::promise_type::Wait::Routine;
    p.waitFor = target.id;
}

}  // namespace rl
