#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/core/Object.h"

namespace rl {

const char* wrapModeName(WrapMode m) {
    switch (m) {
        case WrapMode::Default: return "default";
        case WrapMode::Once: return "once";
        case WrapMode::Loop: return "loop";
        case WrapMode::PingPong: return "pingpong";
        case WrapMode::ClampForever: return "clampforever";
    }
    return "default";
}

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
template <class K> void insertKey(std::vector<K>& keys, K k) {
    auto it = std::lower_bound(keys.begin(), keys.end(), k.time, [](const K& a, float t) { return a.time < t; });
    if (it != keys.end() && it->time == k.time) *it = k;  // same time: replace
    else keys.insert(it, k);
}

template <class K, class Blend> auto sampleKeys(const std::vector<K>& keys, float t, Blend blend) {
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    auto hi = std::upper_bound(keys.begin(), keys.end(), t, [](float x, const K& k) { return x < k.time; });
    auto lo = hi - 1;
    float span = hi->time - lo->time;
    float f = span > 0 ? (t - lo->time) / span : 1.0f;
    return blend(lo->value, hi->value, f);
}
}  // namespace

float AnimationClip::length() const {
    if (m_length >= 0) return m_length;
    float len = 0;
    for (const BoneCurve& c : m_curves) {
        if (!c.position.empty()) len = std::max(len, c.position.back().time);
        if (!c.rotation.empty()) len = std::max(len, c.rotation.back().time);
        if (!c.scale.empty()) len = std::max(len, c.scale.back().time);
    }
    for (const AnimationEvent& e : m_events) len = std::max(len, e.time);
    return len;
}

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
    auto it = std::upper_bound(m_events.begin(), m_events.end(), time,
                               [](float t, const AnimationEvent& x) { return t < x.time; });
    m_events.insert(it, std::move(e));
    touched();
}

void AnimationClip::clear() {
    m_curves.clear();
    m_events.clear();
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

const std::vector<Transform*>& ClipBinding::bones(const AnimationClip& clip, Transform& root) {
    if (m_clip != &clip || m_root != &root || m_revision != clip.revision()) {
        m_clip = &clip;
        m_root = &root;
        m_revision = clip.revision();
        m_bones.clear();
        for (const BoneCurve& c : clip.curves()) m_bones.push_back(findBone(root, c.path));
    }
    return m_bones;
}

void ClipBinding::apply(const AnimationClip& clip, Transform& root, float time, bool loop) {
    const auto& b = bones(clip, root);
    const float t = clip.localTime(time, loop);
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (!b[i]) continue;
        BoneSample s = clip.sample(i, t);
        if (s.hasPosition) b[i]->setLocalPosition(s.position);
        if (s.hasRotation) b[i]->setLocalRotation(s.rotation);
        if (s.hasScale) b[i]->setLocalScale(s.scale);
    }
}

}  // namespace rl
