/*
 * Holds a clip's keyframes in time order, samples them at a given time and writes the result to
 * objects. Adding keys marks the clip as changed through touched(), which raises the revision and
 * drops the cached length. ClipBinding looks up the object for each curve and does so again when
 * the clip, the root or the revision differs. On each apply() it turns playback time into clip
 * time, samples the curves by index and sets bone transforms first, then fields and active flags
 * through applyProperty().
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"

namespace rl {

const char* wrapModeName(WrapMode m) {
    switch (m) {
        case WrapMode::Default:
            return "default";
        case WrapMode::Once:
            return "once";
        case WrapMode::Loop:
            return "loop";
        case WrapMode::PingPong:
            return "pingpong";
        case WrapMode::ClampForever:
            return "clampforever";
    }
    return "default";
}

// Case, spaces, hyphens and underscores are dropped before comparing, so "Ping_Pong" becomes
// "pingpong". "clamp" is a second name for Once and "repeat" for Loop.
WrapMode wrapModeFromName(const std::string& name) {
    std::string n;
    for (char c : name)
        if (c != '_' && c != '-' && c != ' ') n += char(std::tolower(static_cast<unsigned char>(c)));
    if (n == "once" || n == "clamp") return WrapMode::Once;
    if (n == "loop" || n == "repeat") return WrapMode::Loop;
    if (n == "pingpong") return WrapMode::PingPong;
    if (n == "clampforever") return WrapMode::ClampForever;
    return WrapMode::Default;
}

namespace {
// lower_bound gives the first key not earlier than k, so the list stays sorted with at most one
// key per time. sampleKeys() and length() rely on that order.
template <class K>
void insertKey(std::vector<K>& keys, K k) {
    auto it = std::lower_bound(keys.begin(), keys.end(), k.time, [](const K& a, float t) { return a.time < t; });
    if (it != keys.end() && it->time == k.time)
        *it = k;  // same time: replace
    else
        keys.insert(it, k);
}

// Needs at least one key, because front() and back() are read at once; sample() checks for that.
// Times outside the keys return the end values. Inside, upper_bound finds the first key later than
// t, so with keys at 0 and 0.5, t = 0.125 gives f = 0.25.
template <class K, class Blend>
auto sampleKeys(const std::vector<K>& keys, float t, Blend blend) {
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    auto hi = std::upper_bound(keys.begin(), keys.end(), t, [](float x, const K& k) { return x < k.time; });
    auto lo = hi - 1;
    float span = hi->time - lo->time;
    float f = span > 0 ? (t - lo->time) / span : 1.0f;
    return blend(lo->value, hi->value, f);
}
}  // namespace

// A length set with setLength() wins, zero included. Otherwise the result is cached until
// touched() puts m_keyLength back to -1. With a last key at 0.5 and an event at 0.8 the length is
// 0.8; an empty clip gives 0.
float AnimationClip::length() const {
    if (m_length >= 0) return m_length;
    if (m_keyLength >= 0) return m_keyLength;
    float& len = m_keyLength;
    len = 0;
    for (const BoneCurve& c : m_curves) {
        if (!c.position.empty()) len = std::max(len, c.position.back().time);
        if (!c.rotation.empty()) len = std::max(len, c.rotation.back().time);
        if (!c.scale.empty()) len = std::max(len, c.scale.back().time);
    }
    for (const AnimationEvent& e : m_events) len = std::max(len, e.time);
    for (const PropertyCurve& p : m_props)
        if (!p.times.empty()) len = std::max(len, p.times.back());
    return len;
}

// The reference points into m_curves, so adding a curve for another path can invalidate it.
BoneCurve& AnimationClip::curve(const std::string& path) {
    for (BoneCurve& c : m_curves)
        if (c.path == path) return c;
    touched();
    m_curves.push_back(BoneCurve{path, {}, {}, {}});
    return m_curves.back();
}

void AnimationClip::addPositionKey(const std::string& path, float time, Vec3 v) {
    insertKey(curve(path).position, Vec3Key{time, v});
    touched();
}

void AnimationClip::addRotationKey(const std::string& path, float time, Quat q) {
    auto& keys = curve(path).rotation;
    q = q.normalized();
    // Keep neighbouring keys in the same hemisphere so blends take the short way.
    auto it = std::lower_bound(keys.begin(), keys.end(), time, [](const QuatKey& a, float t) { return a.time < t; });
    // q and -q are the same rotation, so flipping the sign changes how the blend travels, not the
    // key's pose.
    if (it != keys.begin() && dot(std::prev(it)->value, q) < 0) q = Quat{-q.x, -q.y, -q.z, -q.w};
    insertKey(keys, QuatKey{time, q});
    touched();
}

void AnimationClip::addScaleKey(const std::string& path, float time, Vec3 v) {
    insertKey(curve(path).scale, Vec3Key{time, v});
    touched();
}

void AnimationClip::addEvent(float time, std::string function, Value argument) {
    AnimationEvent e{time, std::move(function), std::move(argument)};
    // upper_bound puts an event after others of the same time, so eventsBetween() visits them in
    // the order added.
    auto it = std::upper_bound(m_events.begin(), m_events.end(), time,
                               [](float t, const AnimationEvent& x) { return t < x.time; });
    m_events.insert(it, std::move(e));
    touched();
}

void AnimationClip::addPropertyKey(const std::string& path, const std::string& component, const std::string& field,
                                   float time, std::initializer_list<float> values) {
    addPropertyKey(path, component, field, time, values.begin(), int(values.size()));
}

void AnimationClip::addPropertyKey(const std::string& path, const std::string& component, const std::string& field,
                                   float time, const float* values, int count) {
    // Leaving here avoids creating a curve of width 0.
    if (count < 1) return;
    PropertyCurve* c = nullptr;
    for (PropertyCurve& p : m_props)
        if (p.path == path && p.component == component && p.field == field) c = &p;
    if (!c) {
        m_props.push_back(PropertyCurve{path, component, field, std::min(count, 4), {}, {}});
        c = &m_props.back();
    }
    const int w = c->width;
    auto it = std::lower_bound(c->times.begin(), c->times.end(), time);
    // The index is taken before inserting, which invalidates the iterator. Key k owns w values
    // from k * w on: with width 3, a new key at k = 1 opens three slots from index 3.
    std::size_t k = std::size_t(it - c->times.begin());
    if (it == c->times.end() || *it != time) {
        c->times.insert(it, time);
        c->values.insert(c->values.begin() + k * w, w, 0.0f);
    }
    for (int i = 0; i < w; ++i) c->values[k * w + i] = i < count ? values[i] : 0.0f;
    touched();
}

// All four outputs are zeroed first, so an unknown index or an empty curve gives zeros. Before the
// first and after the last key lo equals hi, which makes the blend return that key.
void AnimationClip::sampleProperty(std::size_t i, float t, float out[4]) const {
    for (int j = 0; j < 4; ++j) out[j] = 0;
    if (i >= m_props.size() || m_props[i].times.empty()) return;
    const PropertyCurve& c = m_props[i];
    const int w = c.width;
    std::size_t lo = 0, hi = 0;
    float f = 0;
    if (t <= c.times.front()) {
        lo = hi = 0;
    } else if (t >= c.times.back()) {
        lo = hi = c.times.size() - 1;
    } else {
        hi = std::size_t(std::upper_bound(c.times.begin(), c.times.end(), t) - c.times.begin());
        lo = hi - 1;
        float span = c.times[hi] - c.times[lo];
        f = span > 0 ? (t - c.times[lo]) / span : 1.0f;
    }
    for (int j = 0; j < w; ++j) out[j] = lerpUnclamped(c.values[lo * w + j], c.values[hi * w + j], f);
}

namespace {
struct NoReferences : FieldResolver {
    GameObject* resolveObject(const Value&, std::string& err) override {
        err = "clips set numbers only";
        return nullptr;
    }
    Component* resolveComponent(const Value&, const ClassInfo*, std::string& err) override {
        err = "clips set numbers only";
        return nullptr;
    }
};
}  // namespace

// Each failed lookup returns an empty target, which applyProperty() skips. The active flag is the
// one case that needs no component.
PropertyTarget findProperty(Transform& root, const PropertyCurve& c) {
    PropertyTarget t;
    Transform* bone = findBone(root, c.path);
    if (!bone) return t;
    if (c.component.empty()) {
        if (c.field == "active") {
            t.object = bone->gameObject();
            t.active = true;
        }
        return t;
    }
    const ClassInfo* cls = registry::find(c.component);
    if (!cls) return t;
    Component* comp = bone->gameObject()->getComponent(cls);
    const FieldInfo* f = comp ? cls->findField(c.field) : nullptr;
    if (!f) return t;
    t.object = bone->gameObject();
    t.component = comp;
    t.field = f;
    return t;
}

void applyProperty(const PropertyTarget& t, const float* v, int width) {
    if (t.active) {
        GameObject* o = t.object.get();
        // Values above 0.5 mean on, so exactly 0.5 is off. setActive() runs only on a change, not
        // every frame.
        if (o && o->activeSelf() != (v[0] > 0.5f)) o->setActive(v[0] > 0.5f);
        return;
    }
    Component* comp = t.component.get();
    if (!comp || !t.field) return;
    Value value;
    if (width <= 1) {
        value = Value(v[0]);
    } else {
        Value::Array a;
        for (int i = 0; i < width; ++i) a.push_back(Value(v[i]));
        value = Value(std::move(a));
    }
    NoReferences none;
    std::string err;
    // warned limits the log to one line per resolved target; it is mutable because targets arrive
    // const.
    if (!t.field->set(*t.field, comp, value, none, err) && !t.warned) {
        t.warned = true;
        logWarning("Animation of field \"", t.field->name, "\" on \"", comp->gameObject()->name(), "\": ", err,
                   "; animate number fields only");
    }
}

void AnimationClip::clear() {
    m_curves.clear();
    m_events.clear();
    m_props.clear();
    touched();
}

BoneSample AnimationClip::sample(std::size_t i, float t) const {
    BoneSample s;
    if (i >= m_curves.size()) return s;
    const BoneCurve& c = m_curves[i];
    if (!c.position.empty()) {
        s.position = sampleKeys(c.position, t, [](Vec3 a, Vec3 b, float f) { return lerpUnclamped(a, b, f); });
        s.hasPosition = true;
    }
    if (!c.rotation.empty()) {
        s.rotation = sampleKeys(c.rotation, t, [](const Quat& a, const Quat& b, float f) { return lerp(a, b, f); });
        s.hasRotation = true;
    }
    if (!c.scale.empty()) {
        s.scale = sampleKeys(c.scale, t, [](Vec3 a, Vec3 b, float f) { return lerpUnclamped(a, b, f); });
        s.hasScale = true;
    }
    return s;
}

// fmod keeps the sign of its input, so negative time is shifted up: -0.25 in a clip of length 1
// becomes 0.75. The early return keeps a zero length away from fmod.
float AnimationClip::localTime(float time, bool loop) const {
    const float len = length();
    if (len <= 0) return 0;
    if (loop) {
        float t = std::fmod(time, len);
        return t < 0 ? t + len : t;
    }
    return clamp(time, 0.0f, len);
}

Transform* findBone(Transform& root, const std::string& path) {
    if (path.empty()) return &root;
    return root.find(path);
}

void ClipBinding::bind(const AnimationClip& clip, Transform& root) {
    // A bone that was absent stays unbound until one of these three changes, even if it is added
    // under the root later.
    if (m_clip == &clip && m_root == &root && m_revision == clip.revision()) return;
    m_clip = &clip;
    m_root = &root;
    m_revision = clip.revision();
    m_bones.clear();
    for (const BoneCurve& c : clip.curves()) {
        Transform* t = findBone(root, c.path);
        // A missing bone still takes an entry, so index i means the same curve here and in
        // clip.sample().
        m_bones.emplace_back(t ? t->gameObject() : nullptr);
    }
    m_props.clear();
    for (const PropertyCurve& c : clip.properties()) m_props.push_back(findProperty(root, c));
}

void ClipBinding::apply(const AnimationClip& clip, Transform& root, float time, bool loop, float weight) {
    bind(clip, root);
    const float t = clip.localTime(time, loop);
    const bool full = weight >= 1;
    for (std::size_t i = 0; i < m_bones.size(); ++i) {
        GameObject* o = m_bones[i].get();
        if (!o) continue;
        BoneSample s = clip.sample(i, t);
        Transform& b = o->transform();
        if (s.hasPosition) b.setLocalPosition(full ? s.position : lerpUnclamped(b.localPosition(), s.position, weight));
        if (s.hasRotation) b.setLocalRotation(full ? s.rotation : lerp(b.localRotation(), s.rotation, weight));
        if (s.hasScale) b.setLocalScale(full ? s.scale : lerpUnclamped(b.localScale(), s.scale, weight));
    }
    if (!full && weight < 0.5f) return;  // fields and flags switch half-way through a fade
    for (std::size_t i = 0; i < m_props.size(); ++i) {
        float v[4];
        clip.sampleProperty(i, t, v);
        applyProperty(m_props[i], v, clip.properties()[i].width);
    }
}

}  // namespace rl
