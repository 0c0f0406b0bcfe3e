#pragma once
// Tweens: move and scale objects over time with easing curves.
//
//   rl::tween::scaleFrom(button, {0, 0, 1}, 0.5f, 0.2f, rl::tween::Ease::OutBack);
//   auto slide = rl::tween::moveFrom(panel, {0, 1000, 0}, 0.4f, 0, rl::tween::Ease::Spring);
//   slide.onComplete([button] { button->setActive(true); });
//
// A TweenSystem (install it once per world) advances every tween after the
// frame steps, by the frame time (scaled, unless a tween ignores the time scale).
// - "From" tweens put the object at the start value at once (also during the
//   delay) and bring it back to where it was; "To" tweens take their start value
//   when the delay ends.
// - When a tween leaves its delay, other running tweens of the same kind (move or
//   scale) on the same object end, so two tweens never fight over one value.
// - Tweens of an object that is switched off wait until it is on again; those of
//   a destroyed object are dropped.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/World.h"
#include "platform/math/Math.h"

namespace rl {

struct EngineConfig;

namespace tween {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InSine,
    OutSine,
    InOutSine,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
    Spring,  ///< overshoots and rings down onto the target
};

/// The curve at t in [0, 1] (clamped): 0 at t = 0 and 1 at t = 1; back, elastic
/// and spring go outside [0, 1] on the way.
float evaluate(Ease e, float t);

class TweenSystem;

/// A started tween; lets the caller add a completion call or ignore the time scale.
class TweenRef {
public:
    TweenRef() = default;
    TweenRef(TweenSystem* s, std::uint64_t id) : m_sys(s), m_id(id) {}
    /// Called once when the tween reaches its end (not when stopped without jumping).
    TweenRef& onComplete(std::function<void()> fn);
    /// Advance by real time, so the tween runs while the game is paused.
    TweenRef& ignoreTimeScale(bool ignore = true);
    /// Still waiting or running.
    bool active() const;
    std::uint64_t id() const { return m_id; }

private:
    TweenSystem* m_sys = nullptr;
    std::uint64_t m_id = 0;
};

/// Starts at position + fromOffset and moves back to the position it had, in
/// local (parent) or world space. `duration` and `delay` in seconds.
TweenRef moveFrom(GameObject* o, Vec3 fromOffset, float duration, float delay = 0, Ease ease = Ease::Linear,
                  bool local = true);
/// Moves to `target` (local or world position).
TweenRef moveTo(GameObject* o, Vec3 target, float duration, float delay = 0, Ease ease = Ease::Linear,
                bool local = true);
/// Starts at `fromScale` (local scale) and grows or shrinks back to the scale it had.
TweenRef scaleFrom(GameObject* o, Vec3 fromScale, float duration, float delay = 0, Ease ease = Ease::Linear);
TweenRef scaleTo(GameObject* o, Vec3 toScale, float duration, float delay = 0, Ease ease = Ease::Linear);
/// Ends every tween of `o`; it stays where it is, or jumps to each tween's end.
void stop(GameObject* o, bool jumpToEnd = false);
/// Tweens of `o`, waiting or running.
int count(GameObject* o);
/// Every tween of the current world.
int countAll();

class TweenSystem : public System {
public:
    enum class Kind : std::uint8_t { Move, Scale };

    TweenRef add(GameObject* o, Kind kind, bool from, Vec3 value, float duration, float delay, Ease ease, bool local);
    void stop(GameObject* o, bool jumpToEnd);
    int count(const GameObject* o) const;
    int countAll() const;

    void afterUpdate() override;
    void onObjectDestroyed(GameObject* o) override;

private:
    friend class TweenRef;
    struct Tween {
        std::uint64_t id = 0;
        GameObject* obj = nullptr;
        Handle handle;
        Kind kind = Kind::Move;
        bool local = true;
        bool from = false;
        bool begun = false;
        bool ignoreTimeScale = false;
        bool dead = false;
        Ease ease = Ease::Linear;
        Vec3 start, end;
        float duration = 0, delay = 0, elapsed = 0;
        std::function<void()> onComplete;
    };
    Tween* find(std::uint64_t id);
    void apply(Tween& t, float k);
    Vec3 current(const Tween& t) const;
    void begin(Tween& t);
    void compact();

    std::vector<Tween> m_tweens;
    std::uint64_t m_nextId = 1;
    std::vector<std::function<void()>> m_done;  // completion calls of this frame, run after the pass
};

TweenSystem* install(World& world, const EngineConfig& config);
/// The tween package has no component classes; kept for the launcher's list.
void registerClasses();

}  // namespace tween
}  // namespace rl
