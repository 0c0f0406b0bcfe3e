// The headless backend: no device, but voices keep their play state and
// playback time so that what the game hears can be checked.
#include <cmath>

#include "platform/audio/AudioBackend.h"

namespace rl {

namespace {
// A slot is an index into m_v, used without a range check, so callers must stay within
// 0..kMaxVoices-1. start() fills a slot, set(), pause() and setTime() alter it, and advance()
// moves its clock; stop() clears only alive, so the other fields keep their values until the next
// start().
class SilentBackend final : public AudioBackend {
public:
    AudioSystem::Kind kind() const override { return AudioSystem::Kind::Silent; }
    const char* name() const override { return "silent"; }

    bool start(int slot, const std::shared_ptr<AudioClip>& clip, bool loop, float startTime) override {
        V& v = m_v[slot];
        // Wipes what the slot's last voice left behind: pitch is back at 1 and paused is off, so a
        // set() or pause() meant for the new voice has to come after this call.
        v = V{};
        v.length = clip->length();
        v.loop = loop;
        // A clip of zero length never comes alive, though start() still returns true.
        v.alive = v.length > 0;
        v.time = clamp(startTime, 0.0f, v.length);
        return true;
    }
    void stop(int slot) override { m_v[slot].alive = false; }
    void pause(int slot, bool p) override { m_v[slot].paused = p; }
    bool alive(int slot) const override { return m_v[slot].alive; }
    float time(int slot) const override { return m_v[slot].alive ? m_v[slot].time : 0.0f; }
    void setTime(int slot, float t) override { m_v[slot].time = clamp(t, 0.0f, m_v[slot].length); }
    void set(int slot, float, float pitch, bool loop, bool, Vec3) override {
        m_v[slot].pitch = pitch;
        m_v[slot].loop = loop;
    }
    void setListenerGain(float) override {}
    void advance(float dt) override {
        for (V& v : m_v) {
            if (!v.alive || v.paused) continue;
            v.time += dt * v.pitch;
            if (v.time >= v.length) {
                // A loop keeps the overshoot: a 2 s clip at 1.9 s with dt 0.1 and pitch 2 reaches
                // 2.1 and goes on from 0.1.
                if (v.loop && v.length > 0)
                    v.time = std::fmod(v.time, v.length);
                else
                    v.alive = false;
            }
        }
    }

private:
    struct V {
        float time = 0, length = 0, pitch = 1;
        bool loop = false, alive = false, paused = false;
    };
    V m_v[AudioSystem::kMaxVoices];
};
}  // namespace

std::unique_ptr<AudioBackend> makeSilentBackend() { return std::make_unique<SilentBackend>(); }

}  // namespace rl
