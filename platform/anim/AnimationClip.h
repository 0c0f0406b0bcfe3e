#pragma once
// Keyframed animation of a bone hierarchy.
//
// A clip holds one curve per bone path ("" is the animated object itself,
// "Hips/Spine" a descendant by path, "Spine" also any descendant by name). Each
// curve may have position, rotation and scale keys (local to the bone's parent);
// values between keys are blended linearly, rotations by normalised quaternion
// blend. Times are seconds from the clip's start.
//
// Clips load from JSON files (".anim.json", see AnimJson.cpp for the format) or
// are authored in code:
//
//   auto walk = std::make_shared<rl::AnimationClip>("walk");
//   walk->setLoop(true);
//   walk->addRotationKey("LeftUpperLeg", 0.0f, rl::fromEuler(-30, 0, 0));
//   walk->addRotationKey("LeftUpperLeg", 0.5f, rl::fromEuler(30, 0, 0));
//   walk->addEvent(0.25f, "Footstep");
//   rl::assets::put("anim/walk", walk);
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Ref.h"
#include "platform/core/Value.h"
#include "platform/math/Math.h"

namespace rl {

class Transform;
class GameObject;
class Component;
struct FieldInfo;

/// What a legacy clip player does at the end of a clip.
enum class WrapMode { Default, Once, Loop, PingPong, ClampForever };
const char* wrapModeName(WrapMode m);
/// "once", "loop", "pingpong", "clampforever" (any case); Default when unknown.
WrapMode wrapModeFromName(const std::string& name);

struct Vec3Key {
    float time;
    Vec3 value;
};
struct QuatKey {
    float time;
    Quat value;
};

struct BoneCurve {
    std::string path;
    std::vector<Vec3Key> position;
    std::vector<QuatKey> rotation;
    std::vector<Vec3Key> scale;
};

/// A numeric scene field of a component over time (a page's fade, an image's
/// fill), or the object's active flag (component empty, field "active").
struct PropertyCurve {
    std::string path;       ///< bone path, as for BoneCurve
    std::string component;  ///< registered class name
    std::string field;      ///< scene field name
    int width = 1;          ///< numbers per key, 1..4: a number, Vec2, Vec3, Vec4 / colour
    std::vector<float> times;
    std::vector<float> values;  ///< `width` per key
};

/// Where a property curve writes; resolved against one root.
struct PropertyTarget {
    Ref<GameObject> object;
    Ref<Component> component;
    const FieldInfo* field = nullptr;
    bool active = false;  ///< the object's active flag
    mutable bool warned = false;
};
/// Writes `width` numbers to a property target (a log line names a field that refuses them).
void applyProperty(const PropertyTarget& t, const float* v, int width);
/// Resolves a property curve under `root`; an empty target when absent.
PropertyTarget findProperty(Transform& root, const PropertyCurve& c);

/// A call by method name to the animated object when playback passes `time`.
struct AnimationEvent {
    float time = 0;
    std::string function;
    Value argument;  ///< null, number, bool or string
};

/// One bone's sampled values; the flags say which channels the curve has.
struct BoneSample {
    Vec3 position;
    Quat rotation;
    Vec3 scale{1, 1, 1};
    bool hasPosition = false, hasRotation = false, hasScale = false;
};

class AnimationClip : public Asset {
public:
    AnimationClip() = default;
    explicit AnimationClip(std::string name) : m_name(std::move(name)) {}

    const std::string& name() const { return m_name; }
    void setName(std::string n) { m_name = std::move(n); }
    /// Seconds. Unless set, the time of the last key or event.
    float length() const;
    void setLength(float seconds) { m_length = seconds; }
    bool loop() const { return m_loop; }
    void setLoop(bool l) { m_loop = l; }
    /// The legacy player's wrap mode for this clip (Default: follow the player).
    WrapMode wrapMode() const { return m_wrap; }
    void setWrapMode(WrapMode m) { m_wrap = m; }

    // ---- authoring; keys may come in any order ----
    void addPositionKey(const std::string& path, float time, Vec3 v);
    void addRotationKey(const std::string& path, float time, Quat q);
    void addEulerKey(const std::string& path, float time, Vec3 eulerDeg) {
        addRotationKey(path, time, fromEuler(eulerDeg));
    }
    void addScaleKey(const std::string& path, float time, Vec3 v);
    void addEvent(float time, std::string function, Value argument = {});
    /// A key of a numeric field: 1 to 4 numbers (more are dropped); the first key
    /// of a curve sets its width.
    void addPropertyKey(const std::string& path, const std::string& component, const std::string& field, float time,
                        std::initializer_list<float> values);
    void addPropertyKey(const std::string& path, const std::string& component, const std::string& field, float time,
                        const float* values, int count);
    /// The curve for `path`, made when absent. After editing its keys directly
    /// (kept sorted by time), call changed().
    BoneCurve& curve(const std::string& path);
    void changed() { touched(); }
    void clear();

    const std::vector<BoneCurve>& curves() const { return m_curves; }
    const std::vector<AnimationEvent>& events() const { return m_events; }
    const std::vector<PropertyCurve>& properties() const { return m_props; }
    /// Samples property curve `i` at `time` into out[0..width).
    void sampleProperty(std::size_t i, float time, float out[4]) const;
    /// Grows with every change (players rebuild their bone bindings).
    std::uint32_t revision() const { return m_revision; }

    /// Samples curve `i` at `time` seconds (clamped to the keys' span).
    BoneSample sample(std::size_t i, float time) const;
    /// Clip-local time for a playback time: wrapped when looping, else clamped.
    float localTime(float time, bool loop) const;
    /// Calls `fn(event)` for every event in (from, to] of playback time,
    /// unwrapping loops (at most a few wraps per call).
    template <class F>
    void eventsBetween(float from, float to, bool loop, F&& fn) const {
        if (m_events.empty() || to <= from) return;
        const float len = length();
        if (!loop || len <= 0) {
            for (const AnimationEvent& e : m_events)
                if (e.time > from && e.time <= to) fn(e);
            return;
        }
        int cycle = int(std::floor(from / len));
        for (int guard = 0; guard < 4 && cycle * len < to; ++cycle, ++guard)
            for (const AnimationEvent& e : m_events) {
                float t = cycle * len + e.time;
                if (t > from && t <= to) fn(e);
            }
    }

private:
    void touched() {
        ++m_revision;
        m_keyLength = -1;
    }

    std::string m_name;
    float m_length = -1;
    mutable float m_keyLength = -1;  // cached time of the last key or event
    bool m_loop = false;
    WrapMode m_wrap = WrapMode::Default;
    std::vector<BoneCurve> m_curves;
    std::vector<AnimationEvent> m_events;
    std::vector<PropertyCurve> m_props;
    std::uint32_t m_revision = 1;
};

/// Bone transforms for one clip under one root, resolved once per clip revision.
class ClipBinding {
public:
    /// Writes the clip's pose at playback time `time` to the bones.
    /// With `weight` < 1 each value moves only that far from the bone's current one
    /// (a cross-fade over whatever was posed before).
    void apply(const AnimationClip& clip, Transform& root, float time, bool loop, float weight = 1);

private:
    const AnimationClip* m_clip = nullptr;
    Transform* m_root = nullptr;
    std::uint32_t m_revision = 0;
    void bind(const AnimationClip& clip, Transform& root);
    std::vector<Ref<GameObject>> m_bones;  // per curve; null where absent or destroyed
    std::vector<PropertyTarget> m_props;
};

/// Finds a bone under `root`: "" is root itself, else a path or a name at any depth.
Transform* findBone(Transform& root, const std::string& path);

}  // namespace rl
