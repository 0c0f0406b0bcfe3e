#pragma once
// The voice-level interface the three sound backends implement. Slots are
// 0..AudioSystem::kMaxVoices-1; the system owns the bookkeeping.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/math/Math.h"

namespace rl {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual AudioSystem::Kind kind() const = 0;
    virtual const char* name() const = 0;
    /// Starts `clip` on `slot` from `startTime` seconds; false when the backend refuses.
    virtual bool start(int slot, const std::shared_ptr<AudioClip>& clip, bool loop, float startTime) = 0;
    virtual void stop(int slot) = 0;
    virtual void pause(int slot, bool paused) = 0;
    /// True until the voice ends or is stopped (a paused voice has not ended).
    virtual bool alive(int slot) const = 0;
    virtual float time(int slot) const = 0;
    virtual void setTime(int slot, float seconds) = 0;
    /// `pos` is in listener space, engine axes (+Z ahead); `spatial` false = head-relative centre.
    virtual void set(int slot, float gain, float pitch, bool loop, bool spatial, Vec3 pos) = 0;
    virtual void setListenerGain(float gain) = 0;
    /// Called once per frame with real seconds.
    virtual void advance(float realDt) = 0;
    virtual const std::vector<std::int16_t>& mix() const {
        static const std::vector<std::int16_t> none;
        return none;
    }
};

std::unique_ptr<AudioBackend> makeSilentBackend();
/// nullptr when the device cannot be opened.
std::unique_ptr<AudioBackend> makeOpenALDevice();
std::unique_ptr<AudioBackend> makeOpenALLoopback();

}  // namespace rl
