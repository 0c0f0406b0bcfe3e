#pragma once
// Sound: clips, sources (2-D and 3-D), the listener and its global volume.
//
// Three backends sit behind AudioSystem and the game cannot tell which runs:
//  - the default OpenAL device (a real sound card);
//  - the OpenAL loopback device, mixed into a buffer once per frame for the
//    frame's real time (machines without a sound card);
//  - a silent backend for headless runs that keeps play state and playback
//    time (advanced by real frame time x pitch).
// Sound plays in real time: a time scale of 0 does not pause it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Name.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"

namespace rl {

struct EngineConfig;

/// Decoded sound: interleaved 16-bit samples, mono or stereo.
class AudioClip : public Asset {
public:
    /// A clip from float samples in [-1, 1] (interleaved when stereo). Channels 1 or 2,
    /// frequency 8000..192000 Hz; anything else logs an error and returns nullptr.
    static std::shared_ptr<AudioClip> fromSamples(const std::vector<float>& samples, int channels, int frequency,
                                                  std::string name = "");
    /// Reads a RIFF/WAVE file: PCM 8 or 16 bit, or 32-bit float; mono or stereo.
    /// nullptr and one error line naming the file when it cannot be read.
    static std::shared_ptr<AudioClip> loadWav(const std::string& path);
    /// The same from bytes already in memory; `err` says what is wrong.
    static std::shared_ptr<AudioClip> fromWavBytes(const std::uint8_t* data, std::size_t size, std::string name,
                                                   std::string& err);

    /// Seconds at pitch 1.
    float length() const { return m_frequency > 0 ? float(frames()) / float(m_frequency) : 0.0f; }
    int channels() const { return m_channels; }
    int frequency() const { return m_frequency; }
    /// Sample frames (one sample per channel each).
    std::size_t frames() const { return m_channels > 0 ? m_pcm.size() / std::size_t(m_channels) : 0; }
    const std::vector<std::int16_t>& pcm() const { return m_pcm; }

private:
    std::vector<std::int16_t> m_pcm;
    int m_channels = 1;
    int m_frequency = 44100;
};

class AudioSystem;

/// Plays clips. 2-D sources (spatialBlend 0) play at their volume wherever they
/// are; 3-D sources (spatialBlend 1) follow their transform, fade with distance
/// from the listener and pan. No Doppler effect.
class AudioSource : public Component {
    RL_CLASS(AudioSource, Component)
public:
    enum Rolloff { Inverse = 0, Linear = 1 };
    static void bind(ClassBuilder<AudioSource>& b);

    std::shared_ptr<AudioClip> clip;
    bool playOnAwake = true;  ///< plays `clip` each time the source becomes enabled
    bool loop = false;
    float volume = 1;         ///< 0..1
    float pitch = 1;          ///< playback speed factor, 0.01..4
    bool mute = false;        ///< silences without stopping; time goes on
    float spatialBlend = 0;   ///< 0 = 2-D, 1 = 3-D
    float minDistance = 1;    ///< metres: full volume up to here
    float maxDistance = 500;  ///< metres: no further fading past here (silent past it when Linear)
    int rolloff = Inverse;    ///< Inverse: minDistance / distance; Linear: 1 at min to 0 at max

    /// Plays `clip` from the start (or from the time set while stopped), replacing
    /// what the source itself was playing. One-shots go on.
    void play();
    /// Plays `c` once beside whatever plays, at volume x volumeScale; the source's
    /// clip is not changed. Stopped by stop().
    void playOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale = 1);
    /// Stops the clip and every one-shot; time goes back to 0.
    void stop();
    void pause();
    void unPause();
    /// True while the clip or any one-shot of this source plays (paused counts as not playing).
    bool isPlaying() const;
    /// Playback time of the clip in seconds (0..length).
    float time() const;
    /// Seeks the playing clip; while stopped, the next play() starts here.
    void setTime(float seconds);

    void setClip(std::shared_ptr<AudioClip> c) { clip = std::move(c); }
    void setVolume(float v);
    void setPitch(float p);

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class AudioSystem;
    AudioSystem* sys() const;
    // Playback state belongs to this instance: a copy (instantiate) starts silent.
    struct State {
        int voice = -1;  // the clip's voice in the system, -1 = none
        bool paused = false;
        float startTime = 0;  // seconds: where the next play() starts
        State() = default;
        State(const State&) {}
        State& operator=(const State&) { return *this; }
    };
    State m_st;
};

/// The ear: put it on the main camera. Without one the ear sits at the origin
/// facing +Z; with several, the one enabled last hears. The volume is global,
/// scales every sound in every scene, and survives scene loads and worlds.
class AudioListener : public Component {
    RL_CLASS(AudioListener, Component)
public:
    static void bind(ClassBuilder<AudioListener>& b);
    /// 0..1; 0 switches all sound off.
    static void setVolume(float v);
    static float volume();
    void onEnable() override;
    void onDisable() override;
};

/// What a source started, for tests. Names are interned, so keeping a record
/// copies no text: the views stay valid for the whole run.
struct PlayRecord {
    std::string_view clip;    ///< the clip's asset path (or the name given to fromSamples)
    std::string_view object;  ///< name of the source's object
    NameId clipId = kNoName, objectId = kNoName;
    float pitch = 1;
    float volume = 1;  ///< source volume x one-shot scale, before mute and listener volume
    bool oneShot = false;
    bool loop = false;
    bool muted = false;
};

class AudioBackend;

class AudioSystem : public System {
public:
    enum class Kind { Silent, Device, Loopback };
    /// Maximum voices mixed at once; a new sound past it replaces the oldest one-shot.
    static constexpr int kMaxVoices = 48;

    /// Opens the backend: Device tries the default device and falls back to
    /// loopback, then silent; Loopback tries loopback, then silent.
    explicit AudioSystem(Kind wanted);
    ~AudioSystem() override;

    Kind kind() const;
    const char* backendName() const;

    void endFrame() override;
    void onObjectDestroyed(GameObject* o) override;

    // ---- for tests ----
    /// The latest sounds started, oldest first: a fixed store of the last 1024 to 2048.
    const std::vector<PlayRecord>& played() const { return m_played; }
    void resetPlayed() { m_played.clear(); }
    int activeVoices() const;
    /// Loopback only: the last frame's mix, interleaved stereo 16-bit; empty elsewhere.
    const std::vector<std::int16_t>& lastMix() const;

    // ---- for AudioSource ----
    int startVoice(AudioSource* src, const std::shared_ptr<AudioClip>& c, float gainScale, bool loop, float startTime,
                   bool oneShot);
    void stopVoice(int v);
    void stopVoicesOf(AudioSource* src);
    void pauseVoice(int v, bool paused);
    bool voicePlaying(int v) const;
    bool anyVoicePlaying(const AudioSource* src) const;
    float voiceTime(int v) const;
    void setVoiceTime(int v, float t);

    // ---- for AudioListener ----
    /// The ears of this world's sounds: the listener enabled last, until it goes.
    void setListener(AudioListener* l) { m_listener = l; }
    void dropListener(const AudioListener* l) {
        if (m_listener.get() == l) m_listener.reset();
    }

private:
    struct Voice;
    void refresh(Voice& v, Vec3 lpos);
    void record(AudioSource* src, const AudioClip& c, float gainScale, bool loop, bool oneShot);
    std::unique_ptr<AudioBackend> m_backend;
    std::vector<Voice> m_voices;
    std::vector<PlayRecord> m_played;
    std::uint64_t m_serial = 0;
    Ref<AudioListener> m_listener;
};

namespace audio {
/// Headless: the silent backend; otherwise the default device, else loopback.
AudioSystem* install(World& world, const EngineConfig& config);
void registerClasses();
/// Registers the WAV loader with the asset store (install() does it too).
void registerLoaders();
}  // namespace audio

}  // namespace rl
