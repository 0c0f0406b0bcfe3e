#pragma once
// The legacy clip player: plays named clips straight onto the bones under its
// object, one at a time (playing one stops the others).
//
// Every frame, after all frame steps, each playing clip advances by the scaled
// frame time times its state's speed. At the end of a clip its wrap mode
// decides: Once stops it (the last frame stays posed, the state rewinds and
// reports not playing), Loop wraps, PingPong runs back and forth, ClampForever
// holds the last frame and keeps playing. Clip events are sent by method name
// to the object.
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/core/Registry.h"

namespace rl {

/// Playback state of one clip of a legacy player.
struct AnimationState {
    std::string name;
    std::shared_ptr<AnimationClip> clip;
    float time = 0;   ///< seconds since the clip's start (grows past the length while looping)
    float speed = 1;  ///< playback rate; negative plays backwards
    WrapMode wrapMode = WrapMode::Default;
    bool enabled = false;  ///< playing

    float length() const { return clip ? clip->length() : 0.0f; }
    float normalizedTime() const {
        float l = length();
        return l > 0 ? time / l : 0.0f;
    }
    void setNormalizedTime(float n) { time = n * length(); }

private:
    friend class Animation;
    ClipBinding binding;
};

class Animation : public Component {
    RL_CLASS(Animation, Component)
public:
    static void bind(ClassBuilder<Animation>& b);

    Animation() = default;
    /// Copies configuration only; the copy starts with nothing playing.
    Animation(const Animation& o)
        : Component(o), clip(o.clip), clips(o.clips), playAutomatically(o.playAutomatically), wrapMode(o.wrapMode) {
        m_states = o.m_states;
        for (AnimationState& s : m_states) {
            s.enabled = false;
            s.time = 0;
            s.binding = ClipBinding{};
        }
    }

    /// The default clip (also played when playAutomatically).
    std::shared_ptr<AnimationClip> clip;
    std::vector<std::shared_ptr<AnimationClip>> clips;
    bool playAutomatically = true;
    /// For clips whose own wrap mode is Default: Default here means the clip's loop flag.
    WrapMode wrapMode = WrapMode::Default;
    void setWrapModeName(std::string name) { wrapMode = wrapModeFromName(name); }

    /// Adds a clip under `name` (the clip's own name when empty); replaces one of the same name.
    void addClip(std::shared_ptr<AnimationClip> c, std::string name = {});
    void removeClip(const std::string& name);
    int clipCount() const;

    /// Plays the default clip; false when there is none.
    bool play();
    /// Plays a clip by name, stopping the others. A clip that is already playing
    /// goes on from where it is. False (one log line) when there is no such clip.
    bool play(const std::string& name);
    void Play(std::string name) { play(name); }
    /// Plays from the start even when already playing.
    bool playFromStart(const std::string& name);
    /// Fades to a clip over `seconds` while the others fade out and then stop.
    bool crossFade(const std::string& name, float seconds = 0.3f);
    /// Stops every clip and rewinds them.
    void stop();
    void stop(const std::string& name);
    void Stop() { stop(); }
    void rewind(const std::string& name);
    bool isPlaying() const;
    bool isPlaying(const std::string& name) const;
    /// nullptr when there is no such clip.
    AnimationState* state(const std::string& name);
    const std::vector<AnimationState>& states() const;

    /// Advances by `dt` seconds now (the system calls this every frame).
    void step(float dt);
    /// Poses the bones at the playing clips' current times without advancing.
    void sample();

    void awake() override;
    void onEnable() override;
    void onDisable() override;

private:
    void ensureStates() const;
    WrapMode effectiveWrap(const AnimationState& s) const;
    void poseAt(AnimationState& s, float weight = 1);

    mutable std::vector<AnimationState> m_states;
    std::vector<const AnimationEvent*> m_events;
    int m_fadeTo = -1;  // state index being faded in
    float m_fadeElapsed = 0, m_fadeLength = 0;
};

}  // namespace rl
