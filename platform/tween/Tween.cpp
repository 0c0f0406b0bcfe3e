/*
 * Animates the position or scale of game objects over time. The free functions find the world's
 * TweenSystem and add a tween to its list; afterUpdate() then counts down the delay, eases the
 * elapsed share of the duration and writes the blended value to the transform. Finished or
 * cancelled tweens are first marked dead and erased later by compact(), so loops over the list
 * stay valid, and completion callbacks run after that. A TweenRef refers to its tween by id and
 * looks it up at each use. install() has to add the system to the world before tweens can be
 * started.
 */
#include "platform/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "platform/core/EngineConfig.h"
#include "platform/core/Log.h"

namespace rl::tween {

namespace {
constexpr float kPi = 3.14159265358979f;

// In-out joins two half-size curves at t = 0.5. With n = 2, t = 0.25 gives 2 * 0.0625 = 0.125, and
// both formulas give 0.5 at the middle.
float power(float t, int n, int mode) {  // mode 0 in, 1 out, 2 in-out
    if (mode == 0) return std::pow(t, float(n));
    if (mode == 1) return 1 - std::pow(1 - t, float(n));
    return t < 0.5f ? std::pow(2.0f, float(n - 1)) * std::pow(t, float(n)) : 1 - std::pow(-2 * t + 2, float(n)) / 2;
}

// Four parabolas of the same steepness. Each later one is shifted to its own centre and raised, so
// the low points climb: 0.75, 0.9375, 0.984375. Neighbours meet at 1, for instance at t = 1 /
// 2.75, where 7.5625 * t * t = 1.
float bounceOut(float t) {
    const float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}
}  // namespace

float evaluate(Ease e, float t) {
    // Together with the next line this pins both ends exactly. Some curves do not reach them
    // alone: the OutExpo formula gives 1 - 2^-10, about 0.999, at t = 1.
    if (!(t > 0)) return 0;  // also NaN
    if (t >= 1) return 1;
    // c3 = c1 + 1 makes the back curves end on 1, as c3 - c1 = 1. They leave the 0..1 range on the
    // way: InBack at t = 0.5 is about -0.088.
    const float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1;
    switch (e) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return power(t, 2, 0);
        case Ease::OutQuad:
            return power(t, 2, 1);
        case Ease::InOutQuad:
            return power(t, 2, 2);
        case Ease::InCubic:
            return power(t, 3, 0);
        case Ease::OutCubic:
            return power(t, 3, 1);
        case Ease::InOutCubic:
            return power(t, 3, 2);
        case Ease::InQuart:
            return power(t, 4, 0);
        case Ease::OutQuart:
            return power(t, 4, 1);
        case Ease::InOutQuart:
            return power(t, 4, 2);
        case Ease::InQuint:
            return power(t, 5, 0);
        case Ease::OutQuint:
            return power(t, 5, 1);
        case Ease::InOutQuint:
            return power(t, 5, 2);
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InExpo:
            return std::pow(2.0f, 10 * t - 10);
        case Ease::OutExpo:
            return 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
        case Ease::InCirc:
            return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc:
            return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - (-2 * t + 2) * (-2 * t + 2)) + 1) / 2;
        case Ease::InBack:
            return c3 * t * t * t - c1 * t * t;
        case Ease::OutBack:
            return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * (t - 1) * (t - 1);
        case Ease::InOutBack:
            return t < 0.5f ? (4 * t * t * ((c2 + 1) * 2 * t - c2)) / 2
                            : ((2 * t - 2) * (2 * t - 2) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
        case Ease::InElastic:
            return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * kPi / 3));
        case Ease::OutElastic:
            return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1;
        case Ease::InOutElastic: {
            const float c5 = 2 * kPi / 4.5f;
            return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c5)) / 2
                            : (std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c5)) / 2 + 1;
        }
        case Ease::InBounce:
            // An "in" bounce is the "out" bounce turned around in time and value; the in-out form
            // below squeezes one of each into half the time and half the height.
            return 1 - bounceOut(1 - t);
        case Ease::OutBounce:
            return bounceOut(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1 - bounceOut(1 - 2 * t)) / 2 : (1 + bounceOut(2 * t - 1)) / 2;
        case Ease::Spring:
            // A damped ring: quick rise, about 26 % overshoot at t = 0.22, settled by the
            // end (cos(4.5 pi) = 0 makes t = 1 land exactly on 1).
            return 1 - std::cos(t * 4.5f * kPi) * std::exp(-6 * t);
    }
    // Reached for a value outside the enum's cases, which then behaves as linear.
    return t;
}

// ---------------------------------------------------------------- handle

TweenRef& TweenRef::onComplete(std::function<void()> fn) {
    // Looked up by id, since a stored pointer would dangle when the list grows or is compacted.
    // Once the tween has ended, the call does nothing and the callback is dropped.
    if (m_sys)
        if (auto* t = m_sys->find(m_id)) t->onComplete = std::move(fn);
    return *this;
}

TweenRef& TweenRef::ignoreTimeScale(bool ignore) {
    if (m_sys)
        if (auto* t = m_sys->find(m_id)) t->ignoreTimeScale = ignore;
    return *this;
}

// The cast is there because find() is not const; nothing is modified.
bool TweenRef::active() const { return m_sys && const_cast<TweenSystem*>(m_sys)->find(m_id); }

// ---------------------------------------------------------------- system

TweenSystem::Tween* TweenSystem::find(std::uint64_t id) {
    // Dead tweens are skipped though they may still be in the list. The pointer holds until the
    // list next changes.
    for (Tween& t : m_tweens)
        if (t.id == id && !t.dead) return &t;
    return nullptr;
}

// Reads the same property and space that apply() writes; the two must stay in step, or a tween
// would jump when it starts.
Vec3 TweenSystem::current(const Tween& t) const {
    Transform& tr = t.obj->transform();
    if (t.kind == Kind::Scale) return tr.localScale();
    return t.local ? tr.localPosition() : tr.position();
}

void TweenSystem::apply(Tween& t, float k) {
    Transform& tr = t.obj->transform();
    // Unclamped because the back, elastic and spring curves go below 0 or above 1, and clamping
    // would cut off their overshoot.
    Vec3 v = lerpUnclamped(t.start, t.end, k);
    if (t.kind == Kind::Scale)
        tr.setLocalScale(v);
    else if (t.local)
        tr.setLocalPosition(v);
    else
        tr.setPosition(v);
}

TweenRef TweenSystem::add(GameObject* o, Kind kind, bool from, Vec3 value, float duration, float delay, Ease ease,
                          bool local) {
    if (!o || o->destroyed()) return {};
    Tween t;
    t.id = m_nextId++;
    t.obj = o;
    t.handle = o->handle();
    t.kind = kind;
    t.local = local;
    t.from = from;
    t.ease = ease;
    // A value that differs from itself is NaN. NaN and negative input become 0; a tween with
    // duration 0 reaches its end in its first step after the delay.
    t.duration = (duration == duration && duration > 0) ? duration : 0;
    t.delay = (delay == delay && delay > 0) ? delay : 0;
    if (from) {
        t.end = current(t);
        // A move takes an offset and a scale takes an absolute value. An object at x = 5 with
        // offset -3 runs from 2 to 5, while a scale of 0 runs from 0 to the present scale.
        t.start = kind == Kind::Move ? t.end + value : value;
        apply(t, 0);  // a "from" tween shows its start at once, through the delay too
    } else {
        // `start` is left for begin(), so a delayed tween sets off from wherever the object is by
        // then.
        t.end = value;
    }
    m_tweens.push_back(std::move(t));
    return TweenRef(this, m_tweens.back().id);
}

void TweenSystem::begin(Tween& t) {
    t.begun = true;
    if (!t.from) t.start = current(t);
    // The tween that begins last wins: others already running on the same object and kind are
    // dropped without their completion call, or both would write the same property. Tweens still
    // in their delay are left alone.
    for (Tween& o : m_tweens)
        if (&o != &t && !o.dead && o.begun && o.obj == t.obj && o.kind == t.kind) o.dead = true;
}

void TweenSystem::afterUpdate() {
    World* w = World::current();
    if (!w) return;
    const float scaled = w->time().frameDeltaTime;
    const float real = w->time().unscaledDeltaTime;
    // Index loop: completion calls run after the pass, but begin() may mark others dead.
    const std::size_t n = m_tweens.size();
    for (std::size_t i = 0; i < n; ++i) {
        Tween& t = m_tweens[i];
        if (t.dead) continue;
        // The handle is tested first so that `obj` is not touched once the object is gone.
        if (!t.handle.alive() || t.obj->destroyed()) {
            t.dead = true;
            continue;
        }
        // An inactive object pauses its tweens: neither delay nor elapsed time moves on.
        if (!t.obj->activeInHierarchy()) continue;
        float dt = t.ignoreTimeScale ? real : scaled;
        if (!t.begun) {
            t.delay -= dt;
            if (t.delay > 0) continue;
            // With a delay of 0.05 and frames of 0.02, the third frame leaves -0.01, so the tween
            // starts 0.01 in and does not lose the remainder.
            dt = -t.delay;  // the part of this frame after the delay ran out
            t.delay = 0;
            begin(t);
        }
        t.elapsed += dt;
        const float k = t.duration > 0 ? std::min(1.0f, t.elapsed / t.duration) : 1.0f;
        apply(t, evaluate(t.ease, k));
        if (k >= 1) {
            t.dead = true;
            // Queued, not called: a callback may add tweens, and the growing list would invalidate
            // the reference `t`.
            if (t.onComplete) m_done.push_back(std::move(t.onComplete));
        }
    }
    compact();
    if (!m_done.empty()) {
        // Moved to a local list first, so m_done is free to be filled again while the callbacks
        // run.
        auto calls = std::move(m_done);
        m_done.clear();
        for (auto& fn : calls) fn();  // may start or stop tweens
    }
}

// Keeps the order of the survivors but moves them, so it must not run while a loop over the list
// is in progress.
void TweenSystem::compact() {
    m_tweens.erase(std::remove_if(m_tweens.begin(), m_tweens.end(), [](const Tween& t) { return t.dead; }),
                   m_tweens.end());
}

void TweenSystem::stop(GameObject* o, bool jumpToEnd) {
    if (!o) return;
    std::vector<std::function<void()>> calls;
    for (Tween& t : m_tweens) {
        if (t.dead || t.obj != o) continue;
        t.dead = true;
        if (jumpToEnd && t.handle.alive()) {
            // A "to" tween still in its delay has no start yet; it is filled in so that apply()
            // blends between two real values.
            if (!t.begun && !t.from) t.start = current(t);
            apply(t, 1);
            // Completion is reported when jumping to the end; a plain stop discards the callback.
            if (t.onComplete) calls.push_back(std::move(t.onComplete));
        }
    }
    compact();
    // Runs after the loop and the clean-up, because a callback may itself start or stop tweens.
    for (auto& fn : calls) fn();
}

int TweenSystem::count(const GameObject* o) const {
    int n = 0;
    // The bool adds 0 or 1. The pointer is just compared, and the handle rules out tweens whose
    // object is gone.
    for (const Tween& t : m_tweens) n += !t.dead && t.obj == o && t.handle.alive();
    return n;
}

int TweenSystem::countAll() const {
    int n = 0;
    for (const Tween& t : m_tweens) n += !t.dead && t.handle.alive();
    return n;
}

void TweenSystem::onObjectDestroyed(GameObject* o) {
    // Marks without erasing, so that it does not shift entries under a running loop; the next
    // compact() removes them. No completion calls are made.
    for (Tween& t : m_tweens)
        if (t.obj == o) t.dead = true;
}

// ---------------------------------------------------------------- free functions

namespace {
TweenSystem* systemFor(GameObject* o) {
    // Prefers the object's own world, which may differ from the current one; an object without a
    // world, or a null one, falls back to the current world.
    World* w = o && o->world() ? o->world() : World::current();
    TweenSystem* s = w ? w->system<TweenSystem>() : nullptr;
    if (!s) logError("tween: no TweenSystem in this world; call rl::tween::install at start");
    return s;
}
}  // namespace

TweenRef moveFrom(GameObject* o, Vec3 fromOffset, float duration, float delay, Ease ease, bool local) {
    TweenSystem* s = systemFor(o);
    return s ? s->add(o, TweenSystem::Kind::Move, true, fromOffset, duration, delay, ease, local) : TweenRef{};
}
TweenRef moveTo(GameObject* o, Vec3 target, float duration, float delay, Ease ease, bool local) {
    TweenSystem* s = systemFor(o);
    return s ? s->add(o, TweenSystem::Kind::Move, false, target, duration, delay, ease, local) : TweenRef{};
}
TweenRef scaleFrom(GameObject* o, Vec3 fromScale, float duration, float delay, Ease ease) {
    TweenSystem* s = systemFor(o);
    // The `local` argument has no effect for scales: current() and apply() test the kind first and
    // use the local scale.
    return s ? s->add(o, TweenSystem::Kind::Scale, true, fromScale, duration, delay, ease, true) : TweenRef{};
}
TweenRef scaleTo(GameObject* o, Vec3 toScale, float duration, float delay, Ease ease) {
    TweenSystem* s = systemFor(o);
    return s ? s->add(o, TweenSystem::Kind::Scale, false, toScale, duration, delay, ease, true) : TweenRef{};
}
void stop(GameObject* o, bool jumpToEnd) {
    if (!o) return;
    if (TweenSystem* s = systemFor(o)) s->stop(o, jumpToEnd);
}
int count(GameObject* o) {
    if (!o) return 0;
    TweenSystem* s = systemFor(o);
    return s ? s->count(o) : 0;
}
int countAll() {
    // Does its own lookup, so asking for the count with no system installed gives 0 without
    // logging an error.
    World* w = World::current();
    TweenSystem* s = w ? w->system<TweenSystem>() : nullptr;
    return s ? s->countAll() : 0;
}

TweenSystem* install(World& world, const EngineConfig&) { return world.addSystem(std::make_unique<TweenSystem>()); }
void registerClasses() {}

}  // namespace rl::tween
