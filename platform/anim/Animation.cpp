/*
 * Plays clips on an object by keeping one state per clip name, with its own time, speed and
 * enabled flag. States are gathered on demand from the `clip` and `clips` fields, so code that
 * reads them calls ensureStates() first. Playing a name enables its state and stops the rest,
 * while a cross-fade leaves the others running under a rising weight. step() then advances the
 * enabled states, poses the object, and sends the clips' events once all posing is done. The
 * component joins the world's AnimationSystem while enabled.
 */
#include "platform/anim/Animation.h"

#include <cmath>

#include "platform/anim/AnimationSystem.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace rl {

namespace {
std::string clipName(const AnimationClip& c) {
    if (!c.name().empty()) return c.name();
    // A clip loaded from a file without a name goes by its file name.
    std::string p = c.path();
    if (auto slash = p.find_last_of('/'); slash != std::string::npos) p = p.substr(slash + 1);
    if (auto dot = p.find('.'); dot != std::string::npos) p = p.substr(0, dot);
    return p;
}
}  // namespace

void Animation::bind(ClassBuilder<Animation>& b) {
    b.field("clip", &Animation::clip);
    b.field("clips", &Animation::clips);
    b.field("playAutomatically", &Animation::playAutomatically);
    b.property("wrapMode", &Animation::setWrapModeName);
    b.method<&Animation::Play>("Play");
    b.method<&Animation::Stop>("Stop");
}

// Can be called any number of times: a clip already held is skipped, and so is one whose name is
// taken, so the first clip of a name wins. New states may move the list, so pointers into it do
// not outlive an addition.
void Animation::ensureStates() const {
    // Clips given through the fields join as they appear (a scene or test may set
    // them after the component was added).
    auto add = [&](const std::shared_ptr<AnimationClip>& c) {
        if (!c) return;
        for (auto& s : m_states)
            if (s.clip == c) return;
        std::string n = clipName(*c);
        for (auto& s : m_states)
            if (s.name == n) return;
        AnimationState s;
        s.name = n;
        s.clip = c;
        m_states.push_back(std::move(s));
    };
    add(clip);
    for (auto& c : clips) add(c);
}

const std::vector<AnimationState>& Animation::states() const {
    ensureStates();
    return m_states;
}

// An existing name gets the new clip but keeps its time, speed and enabled flag. With explicit
// names, one clip can be held under several.
void Animation::addClip(std::shared_ptr<AnimationClip> c, std::string name) {
    if (!c) return;
    ensureStates();
    if (name.empty()) name = clipName(*c);
    for (auto& s : m_states)
        if (s.name == name) {
            s.clip = std::move(c);
            return;
        }
    AnimationState s;
    s.name = std::move(name);
    s.clip = std::move(c);
    m_states.push_back(std::move(s));
}

void Animation::removeClip(const std::string& name) {
    ensureStates();
    for (auto it = m_states.begin(); it != m_states.end(); ++it)
        if (it->name == name) {
            // The fields are cleared as well, or the next ensureStates() would bring the clip
            // back.
            if (clip == it->clip) clip.reset();
            std::erase(clips, it->clip);
            m_states.erase(it);
            return;
        }
}

int Animation::clipCount() const {
    ensureStates();
    return int(m_states.size());
}

AnimationState* Animation::state(const std::string& name) {
    ensureStates();
    for (auto& s : m_states)
        if (s.name == name) return &s;
    return nullptr;
}

bool Animation::play() {
    if (!clip) return false;
    return play(clipName(*clip));
}

bool Animation::crossFade(const std::string& name, float seconds) {
    AnimationState* s = state(name);
    // With nothing playing there is nothing to fade from, so the clip starts at once.
    if (!s || seconds <= 0 || !isPlaying()) return play(name);
    // Kept as an index because the list may move as states join.
    m_fadeTo = int(s - m_states.data());
    m_fadeElapsed = 0;
    m_fadeLength = seconds;
    if (!s->enabled) {
        s->enabled = true;
        // Backward play starts from the end; at time 0 it would count as finished on the first
        // step.
        if (s->speed < 0 && s->time <= 0) s->time = s->length();
    }
    return true;
}

bool Animation::play(const std::string& name) {
    AnimationState* s = state(name);
    if (!s) {
        logWarning("Animation on \"", gameObject()->name(), "\": no clip \"", name, "\"; add it to clips");
        return false;
    }
    // A plain play cancels any fade. A clip that is already playing carries on from its current
    // time.
    m_fadeTo = -1;
    for (auto& o : m_states)
        if (&o != s && o.enabled) {
            o.enabled = false;
            o.time = 0;
        }
    if (!s->enabled) {
        s->enabled = true;
        if (s->speed < 0 && s->time <= 0) s->time = s->length();
    }
    // Posed at once, without waiting for the next step.
    poseAt(*s);
    return true;
}

bool Animation::playFromStart(const std::string& name) {
    // Set before play(), which poses at this time.
    if (AnimationState* s = state(name)) s->time = s->speed < 0 ? s->length() : 0;
    return play(name);
}

// Rewinds the states but applies no pose, so the object stays as last posed.
void Animation::stop() {
    ensureStates();
    m_fadeTo = -1;
    for (auto& s : m_states) {
        s.enabled = false;
        s.time = 0;
    }
}

void Animation::stop(const std::string& name) {
    if (AnimationState* s = state(name)) {
        s->enabled = false;
        s->time = 0;
    }
}

void Animation::rewind(const std::string& name) {
    if (AnimationState* s = state(name)) s->time = 0;
}

bool Animation::isPlaying() const {
    ensureStates();
    for (auto& s : m_states)
        if (s.enabled) return true;
    return false;
}

bool Animation::isPlaying(const std::string& name) const {
    ensureStates();
    for (auto& s : m_states)
        if (s.name == name) return s.enabled;
    return false;
}

// The most specific setting wins: the state, then its clip, then this component, and last the
// clip's loop flag.
WrapMode Animation::effectiveWrap(const AnimationState& s) const {
    if (s.wrapMode != WrapMode::Default) return s.wrapMode;
    if (s.clip && s.clip->wrapMode() != WrapMode::Default) return s.clip->wrapMode();
    if (wrapMode != WrapMode::Default) return wrapMode;
    return s.clip && s.clip->loop() ? WrapMode::Loop : WrapMode::Once;
}

void Animation::poseAt(AnimationState& s, float weight) {
    if (!s.clip || !gameObject()) return;
    const float len = s.length();
    float t = s.time;
    switch (effectiveWrap(s)) {
        case WrapMode::Loop:
            t = s.clip->localTime(t, true);
            break;
        case WrapMode::PingPong:
            if (len > 0) {
                // Folds time into there and back: with a length of 2, time 3 gives m = 3 and poses
                // at 1.
                float m = std::fmod(std::fabs(t), 2 * len);
                t = m <= len ? m : 2 * len - m;
            }
            break;
        default:
            t = clamp(t, 0.0f, len);
            break;
    }
    s.binding.apply(*s.clip, transform(), t, false, weight);
}

// Poses the enabled states at full weight without moving time or sending events.
void Animation::sample() {
    ensureStates();
    for (auto& s : m_states)
        if (s.enabled) poseAt(s);
}

void Animation::step(float dt) {
    ensureStates();
    m_events.clear();
    float fadeWeight = 1;
    if (m_fadeTo >= 0) {
        m_fadeElapsed += dt;
        // 0.1 s into a 0.4 s fade gives a weight of 0.25.
        fadeWeight = m_fadeLength > 0 ? clamp01(m_fadeElapsed / m_fadeLength) : 1.0f;
        // A fade also ends if its target was stopped meanwhile; in each case the other states are
        // stopped and rewound.
        if (fadeWeight >= 1 || m_fadeTo >= int(m_states.size()) || !m_states[m_fadeTo].enabled) {
            for (int i = 0; i < int(m_states.size()); ++i)
                if (i != m_fadeTo) {
                    m_states[i].enabled = false;
                    m_states[i].time = 0;
                }
            m_fadeTo = -1;
            fadeWeight = 1;
        }
    }
    // The clips fading out pose first; the one fading in blends over them.
    const int n = int(m_states.size());
    // The extra last pass is for the state fading in: with three states and m_fadeTo at 0, the
    // order is 1, 2, 0.
    for (int k = 0; k <= n; ++k) {
        const bool fadeIn = k == n;
        if (fadeIn && m_fadeTo < 0) break;
        if (!fadeIn && k == m_fadeTo) continue;
        AnimationState& s = m_states[fadeIn ? m_fadeTo : k];
        const float weight = fadeIn ? fadeWeight : 1.0f;
        if (!s.enabled || !s.clip) continue;
        const float len = s.length();
        const float t0 = s.time;
        s.time += dt * s.speed;
        const WrapMode mode = effectiveWrap(s);
        // Events are gathered only in forward play, over the unwrapped span from t0 to the new
        // time.
        if (s.speed >= 0)
            s.clip->eventsBetween(t0, s.time, mode == WrapMode::Loop,
                                  [&](const AnimationEvent& e) { m_events.push_back(&e); });
        const bool ended = s.speed >= 0 ? s.time >= len : s.time <= 0;
        if (mode == WrapMode::Once && ended) {
            s.time = s.speed >= 0 ? len : 0;
            poseAt(s, weight);  // the last frame stays posed
            s.enabled = false;
            s.time = 0;
            continue;
        }
        // The state stays enabled, so it holds its end pose and still counts as playing.
        if (mode == WrapMode::ClampForever) s.time = clamp(s.time, 0.0f, len);
        poseAt(s, weight);
    }
    if (m_events.empty() || !gameObject()) return;
    Handle self = handle();
    // Sent from a copy, since a handler may step this component again and clear the list.
    auto events = m_events;
    for (const AnimationEvent* e : events) {
        // A handler may also remove this component, so it is checked before each message.
        if (!gameObject() || handle() != self) break;
        gameObject()->sendMessage(e->function, Arg::fromValue(e->argument));
    }
}

void Animation::awake() { ensureStates(); }

void Animation::onEnable() {
    if (World* w = world()) AnimationSystem::of(*w)->add(this);
    // States keep their flags and times while disabled, so a clip that was playing resumes instead
    // of restarting.
    if (playAutomatically && clip && !isPlaying()) play();
}

void Animation::onDisable() {
    if (World* w = world())
        if (AnimationSystem* s = w->system<AnimationSystem>()) s->remove(this);
}

}  // namespace rl
