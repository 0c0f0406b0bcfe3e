// OpenAL Soft: the default device, or the loopback device mixed once per frame
// into a buffer (machines without a sound card).
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <unordered_map>

#include "platform/audio/AudioBackend.h"
#include "platform/core/Log.h"

namespace rl {

namespace {
// Both the format requested from the loopback device and the frame count in advance() use this
// rate, so the two agree.
constexpr int kMixRate = 44100;

// Each voice slot owns one OpenAL source for the backend's whole life, while sample buffers are
// made per clip on first use and shared between slots.
class OpenALBackend final : public AudioBackend {
public:
    ~OpenALBackend() override { close(); }

    bool openDevice() {
        m_device = alcOpenDevice(nullptr);
        if (!m_device) return false;
        m_context = alcCreateContext(m_device, nullptr);
        return finishOpen();
    }

    // The loopback entry points belong to an extension, so they are looked up at run time and the
    // open fails quietly when they are absent.
    bool openLoopback() {
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
        auto openFn =
            reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        m_render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (!openFn || !m_render) return false;
        m_device = openFn(nullptr);
        if (!m_device) return false;
        // Stereo 16-bit output has to match m_mix, which holds two int16 values per frame. The
        // final 0 ends the list.
        const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                                ALC_STEREO_SOFT,
                                ALC_FORMAT_TYPE_SOFT,
                                ALC_SHORT_SOFT,
                                ALC_FREQUENCY,
                                kMixRate,
                                0};
        m_context = alcCreateContext(m_device, attrs);
        m_loopback = true;
        return finishOpen();
    }

    AudioSystem::Kind kind() const override {
        return m_loopback ? AudioSystem::Kind::Loopback : AudioSystem::Kind::Device;
    }
    const char* name() const override { return m_loopback ? "openal-loopback" : "openal-device"; }

    bool start(int slot, const std::shared_ptr<AudioClip>& clip, bool loop, float startTime) override {
        current();
        alGetError();  // start from a clean error state: only this start's failure counts
        ALuint buf = bufferFor(clip);
        if (!buf) return false;
        ALuint s = m_src[slot];
        // OpenAL only accepts a new buffer on a source that is initial or stopped, so the source
        // is rewound before the buffer is attached.
        alSourceRewind(s);
        alSourcei(s, AL_BUFFER, ALint(buf));
        alSourcei(s, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        alSourcef(s, AL_SEC_OFFSET, clamp(startTime, 0.0f, clip->length()));
        alSourcePlay(s);
        // Holding the clip keeps its cache entry from expiring, so purge() cannot delete a buffer
        // that is attached to a source.
        m_clip[slot] = clip;
        return alGetError() == AL_NO_ERROR;
    }
    void stop(int slot) override {
        current();
        alSourceStop(m_src[slot]);
        // Detaching lets the buffer be deleted later; OpenAL refuses to delete one that is still
        // attached.
        alSourcei(m_src[slot], AL_BUFFER, 0);
        m_clip[slot].reset();
    }
    void pause(int slot, bool p) override {
        current();
        if (p)
            alSourcePause(m_src[slot]);
        else if (state(slot) == AL_PAUSED)
            alSourcePlay(m_src[slot]);
    }
    // An ended sound is in the stopped state and gives false, which is how AudioSystem learns that
    // the slot can be reused.
    bool alive(int slot) const override {
        ALint st = state(slot);
        return m_clip[slot] && (st == AL_PLAYING || st == AL_PAUSED);
    }
    float time(int slot) const override {
        if (!alive(slot)) return 0;
        current();
        ALfloat t = 0;
        alGetSourcef(m_src[slot], AL_SEC_OFFSET, &t);
        return t;
    }
    void setTime(int slot, float t) override {
        if (!m_clip[slot]) return;
        current();
        alSourcef(m_src[slot], AL_SEC_OFFSET, clamp(t, 0.0f, m_clip[slot]->length()));
    }
    void set(int slot, float gain, float pitch, bool loop, bool spatial, Vec3 p) override {
        current();
        ALuint s = m_src[slot];
        alSourcef(s, AL_GAIN, gain);
        alSourcef(s, AL_PITCH, clamp(pitch, 0.01f, 4.0f));
        alSourcei(s, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        // Engine axes are left-handed (+Z ahead), OpenAL's right-handed (-Z ahead).
        if (spatial)
            alSource3f(s, AL_POSITION, p.x, p.y, -p.z);
        else
            alSource3f(s, AL_POSITION, 0, 0, 0);
    }
    void setListenerGain(float g) override {
        current();
        alListenerf(AL_GAIN, g);
    }
    void advance(float dt) override {
        // A real device plays on its own clock; only loopback has to be asked for samples.
        if (!m_loopback) return;
        current();
        // The fraction of a frame is carried over so that the mix does not drift from real time. A
        // dt of 0.0165 s wants 727.65 frames: 727 are mixed and 0.65 is kept, so the next equal
        // step wants 728.3 and mixes 728.
        double want = double(dt) * kMixRate + m_carry;
        int frames = int(want);
        m_carry = want - frames;
        // Time beyond the cap is dropped rather than caught up later, because m_carry holds only
        // the fraction.
        frames = std::min(frames, kMixRate);  // at most one second per frame
        m_mix.resize(std::size_t(frames) * 2);
        if (frames > 0) m_render(m_device, m_mix.data(), frames);
    }
    const std::vector<std::int16_t>& mix() const override { return m_mix; }

private:
    // Shared end of both open paths. On failure it closes whatever was opened, so the caller only
    // has to pass on the false.
    bool finishOpen() {
        if (!m_context || !alcMakeContextCurrent(m_context)) {
            close();
            return false;
        }
        alGenSources(AudioSystem::kMaxVoices, m_src);
        if (alGetError() != AL_NO_ERROR) {
            logError("audio: the OpenAL device gave fewer than ", AudioSystem::kMaxVoices, " sources");
            close();
            return false;
        }
        for (ALuint s : m_src) {
            alSourcef(s, AL_ROLLOFF_FACTOR, 0);  // distance fading is done by AudioSystem, the same for every backend
            // Positions arrive already in listener space, so OpenAL must not apply a listener
            // position of its own.
            alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
        }
        alDopplerFactor(0);
        // Set only once the sources exist, so that close() does not try to delete sources that
        // were never made.
        m_open = true;
        return true;
    }
    // OpenAL calls act on the current context, which may belong to another backend, so the methods
    // that use AL select their own first.
    void current() const {
        if (alcGetCurrentContext() != m_context) alcMakeContextCurrent(m_context);
    }
    ALint state(int slot) const {
        current();
        ALint st = AL_STOPPED;
        alGetSourcei(m_src[slot], AL_SOURCE_STATE, &st);
        return st;
    }
    // Returns the clip's cached buffer or uploads a new one; 0 means the clip is empty or was
    // refused, and start() then fails. The cache is keyed by address, so the weak pointer is what
    // shows whether the entry still belongs to a living clip.
    ALuint bufferFor(const std::shared_ptr<AudioClip>& c) {
        auto it = m_buffers.find(c.get());
        if (it != m_buffers.end()) {
            if (!it->second.clip.expired()) return it->second.id;
            alDeleteBuffers(1, &it->second.id);  // an earlier clip at the same address
            m_buffers.erase(it);
        }
        // A soft limit: only entries of dead clips are removed, so more than 256 living clips can
        // stay cached.
        if (m_buffers.size() > 256) purge();
        if (c->frames() == 0) return 0;
        ALuint id = 0;
        alGenBuffers(1, &id);
        alBufferData(id, c->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, c->pcm().data(),
                     ALsizei(c->pcm().size() * sizeof(std::int16_t)), c->frequency());
        if (alGetError() != AL_NO_ERROR) {
            logError("audio: OpenAL refused the clip \"", c->path(), "\"");
            alDeleteBuffers(1, &id);
            return 0;
        }
        m_buffers[c.get()] = {c, id};
        return id;
    }
    void purge() {
        for (auto it = m_buffers.begin(); it != m_buffers.end();) {
            if (it->second.clip.expired()) {
                alDeleteBuffers(1, &it->second.id);
                it = m_buffers.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Goes from dependents to owners: sources before the buffers they may hold, then the context,
    // then the device. Handles are cleared along the way, so a second call from the destructor
    // does nothing.
    void close() {
        if (m_open) {
            current();
            alDeleteSources(AudioSystem::kMaxVoices, m_src);
            for (auto& [k, b] : m_buffers) alDeleteBuffers(1, &b.id);
            m_buffers.clear();
            m_open = false;
        }
        if (m_context) {
            // A context must not be current when it is destroyed.
            if (alcGetCurrentContext() == m_context) alcMakeContextCurrent(nullptr);
            alcDestroyContext(m_context);
            m_context = nullptr;
        }
        if (m_device) {
            alcCloseDevice(m_device);
            m_device = nullptr;
        }
    }

    struct Buf {
        // Weak, so that caching a buffer does not keep its clip in memory.
        std::weak_ptr<AudioClip> clip;
        ALuint id = 0;
    };
    ALCdevice* m_device = nullptr;
    ALCcontext* m_context = nullptr;
    LPALCRENDERSAMPLESSOFT m_render = nullptr;
    bool m_loopback = false;
    bool m_open = false;
    ALuint m_src[AudioSystem::kMaxVoices] = {};
    std::shared_ptr<AudioClip> m_clip[AudioSystem::kMaxVoices];
    // The key is used only for lookup and never dereferenced, as the clip may be gone.
    std::unordered_map<const AudioClip*, Buf> m_buffers;
    std::vector<std::int16_t> m_mix;
    double m_carry = 0;
};
}  // namespace

// On failure the half-opened backend is destroyed here, and its destructor releases what it had
// acquired.
std::unique_ptr<AudioBackend> makeOpenALDevice() {
    auto b = std::make_unique<OpenALBackend>();
    if (!b->openDevice()) return nullptr;
    return b;
}

std::unique_ptr<AudioBackend> makeOpenALLoopback() {
    auto b = std::make_unique<OpenALBackend>();
    if (!b->openLoopback()) return nullptr;
    return b;
}

}  // namespace rl
