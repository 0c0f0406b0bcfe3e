/*
 * Runs delayed calls on components through two queues: invoke takes a method name and may repeat,
 * callAfter takes a function pointer and runs once. Cancelling a named call does not search the
 * queue; the timer stays there and is dropped when due because its epoch no longer matches the
 * entry in m_invokes. Both queues check the target's handle before touching the target.
 */
#include <algorithm>
#include <functional>

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace rl {

namespace {
// Slot in the high half, method in the low half: slot 3 and method 7 give 0x300000007.
// isInvoking(c) gets the slot back by shifting.
std::uint64_t invokeKey(const Component* c, NameId m) { return (std::uint64_t(c->handle().slot) << 32) | m; }
}  // namespace

void World::invoke(Component* c, NameId method, float delay, float repeat) {
    auto& table = m_invokes;
    const std::uint64_t key = invokeKey(c, method);
    auto it = table.find(key);
    if (it == table.end()) {
        if (m_spareInvokes.empty()) {
            it = table.emplace(key, InvokeEntry{}).first;
        } else {
            InvokeTable::node_type node = std::move(m_spareInvokes.back());
            m_spareInvokes.pop_back();
            node.key() = key;
            node.mapped() = InvokeEntry{};
            it = table.insert(std::move(node)).position;
        }
    }
    InvokeEntry& e = it->second;
    // Slots are reused, so an entry with another generation belongs to an earlier component and
    // its count must not carry over.
    if (e.gen != c->m_handle.gen || e.compEpoch != c->m_invokeEpoch) {
        e = InvokeEntry{0, c->m_handle.gen, e.gen == c->m_handle.gen ? e.epoch : 0, c->m_invokeEpoch};
    }
    ++e.count;
    // A negative delay counts as 0, and a repeat of 0 or less is stored as -1, meaning one shot.
    m_timers.push({m_time.time + std::max(0.0f, delay), m_timerSeq++, c, c->m_handle, method,
                   repeat > 0 ? repeat : -1.0f, e.epoch});
}

void World::cancelInvoke(Component* c, NameId method) {
    auto& table = m_invokes;
    auto it = table.find(invokeKey(c, method));
    if (it == table.end() || it->second.gen != c->m_handle.gen) return;
    // Timers already queued hold the old epoch, so runTimers skips them; a later invoke takes the
    // new one.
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
    // The frame number keeps a call with delay 0 made in frame 8 from running before frame 9.
    m_calls.push_back({m_time.time + std::max(0.0f, delay), m_timerSeq++, m_time.frameCount, c, c->m_handle,
                       c->m_callEpoch, run, arg});
    std::push_heap(m_calls.begin(), m_calls.end(), std::greater<TypedCall>{});
}

void World::runTypedCalls() {
    const double now = m_time.time;
    // The due calls leave the heap first, so the calls they schedule go into a
    // consistent heap; those scheduled in this very frame go back to wait for the next.
    m_callsDue.clear();
    // With std::greater the heap keeps its smallest call in front, so the loop can stop at the
    // first one not yet due.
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
            // Counts from the planned time, not from now, so repeats don't drift and missed ones
            // are caught up: due 1.0, repeat 0.5, now 2.2 runs for 1.0, 1.5 and 2.0, then waits
            // for 2.5.
            t.due += t.repeat;
            t.seq = m_timerSeq++;
            m_timers.push(t);
        } else {
            // Lowered before the call, so a one-shot method asking isInvoking about itself no
            // longer counts this timer. Repeating timers keep their count until cancelled.
            --e.count;
        }
        if (!registry::call(c, t.method, Arg::none())) {
            logError("timed call \"", nameOf(t.method), "\" on \"", c->gameObject()->name(), "\": class ",
                     c->classInfo() ? c->classInfo()->name : "?", " has no such operation; cancelled");
            cancelInvoke(c, t.method);
        }
    }
}

}  // namespace rl
