/*
 * Plays clips for the sources in a scene through a fixed set of voice slots, while a backend
 * produces the sound. A source asks the system for a voice and keeps the returned id only for its
 * main clip; one-shots run as extra voices that the source does not track. The voice keeps a
 * handle to its source, and endFrame() reads the source's current settings and position through
 * it, passes them to the backend and frees voices that have ended or lost their source. The system
 * has to be in the world before a source can play.
 */
#include "platform/audio/Audio.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioBackend.h"
#include "platform/core/EngineConfig.h"
#include "platform/core/Log.h"

namespace rl {

namespace {
float g_listenerVolume = 1;  // 0..1, global for the whole run
constexpr std::size_t kMaxRecords = 2048;

// Voice ids carry the slot and a generation, so a stale id never touches a reused slot.
int makeId(int slot, std::uint32_t gen) { return int((gen & 0xFFFFFFu) * AudioSystem::kMaxVoices) + slot; }
// Reverses makeId(): with 32 voices, slot 5 of generation 3 would be id 3 * 32 + 5 = 101, and 101
// % 32 gives 5 back. Callers reject negative ids first, because -1 % 32 is -1 and would index
// before the array.
int slotOf(int id) { return id % AudioSystem::kMaxVoices; }
std::uint32_t genOf(int id) { return std::uint32_t(id / AudioSystem::kMaxVoices); }
}  // namespace

struct AudioSystem::Voice {
    bool used = false;
    // Goes up at each successful start, so ids handed out for the slot's earlier sounds no longer
    // match.
    std::uint32_t gen = 0;
    AudioSource* src = nullptr;
    // Checked before src is dereferenced, since the source can be destroyed while its voice still
    // sounds.
    Handle srcHandle;
    std::shared_ptr<AudioClip> clip;
    // The volume scale of a one-shot, 1 for a main clip; multiplied with the source's volume at
    // each refresh.
    float gainScale = 1;
    bool oneShot = false;
    bool loop = false;
    bool paused = false;
    std::uint64_t serial = 0;  // start order, for stealing the oldest one-shot
};

// ---------------------------------------------------------------- system

AudioSystem::AudioSystem(Kind wanted) {
    // Each step runs only if the one before left no backend: device, then loopback, then silent. A
    // request for Silent skips the first two. Later code uses m_backend without a null check and
    // relies on this chain.
    if (wanted == Kind::Device) {
        m_backend = makeOpenALDevice();
        if (!m_backend) logInfo("audio: no sound device could be opened; mixing into the loopback buffer instead");
    }
    if (!m_backend && wanted != Kind::Silent) {
        m_backend = makeOpenALLoopback();
        if (!m_backend) logWarning("audio: the OpenAL loopback device is not available; sound is silent");
    }
    if (!m_backend) m_backend = makeSilentBackend();
    // Sized once here. refresh() works out a voice's slot from its address in this array, so a
    // Voice must stay an element of it and not be a copy.
    m_voices.resize(kMaxVoices);
    m_backend->setListenerGain(g_listenerVolume);
}

// Stops the backend slots directly instead of through stopVoice(), so no source is touched during
// teardown.
AudioSystem::~AudioSystem() {
    for (int i = 0; i < kMaxVoices; ++i)
        if (m_voices[i].used) m_backend->stop(i);
}

AudioSystem::Kind AudioSystem::kind() const { return m_backend->kind(); }
const char* AudioSystem::backendName() const { return m_backend->name(); }
const std::vector<std::int16_t>& AudioSystem::lastMix() const { return m_backend->mix(); }

int AudioSystem::activeVoices() const {
    int n = 0;
    // A sound that has ended but still holds its slot until the next endFrame() is not counted.
    for (int i = 0; i < kMaxVoices; ++i) n += m_voices[i].used && m_backend->alive(i);
    return n;
}

void AudioSystem::record(AudioSource* src, const AudioClip& c, float gainScale, bool loop, bool oneShot) {
    // Reserved once; when full the older half goes, so a long run never grows it.
    if (m_played.capacity() < kMaxRecords) m_played.reserve(kMaxRecords);
    if (m_played.size() >= kMaxRecords) m_played.erase(m_played.begin(), m_played.begin() + kMaxRecords / 2);
    PlayRecord r;
    r.clipId = intern(c.path());
    r.objectId = src->gameObject() ? intern(src->gameObject()->name()) : kNoName;
    r.clip = nameOf(r.clipId);
    r.object = nameOf(r.objectId);
    r.pitch = src->pitch;
    // The volume as requested, without distance fading or mute: a source at 0.8 with a one-shot
    // scale of 0.5 records 0.4. Mute is kept in its own flag.
    r.volume = src->volume * gainScale;
    r.oneShot = oneShot;
    r.loop = loop;
    r.muted = src->mute;
    m_played.push_back(std::move(r));
}

int AudioSystem::startVoice(AudioSource* src, const std::shared_ptr<AudioClip>& c, float gainScale, bool loop,
                            float startTime, bool oneShot) {
    if (!c) return -1;
    int slot = -1;
    for (int i = 0; i < kMaxVoices && slot < 0; ++i)
        if (!m_voices[i].used) slot = i;
    if (slot < 0) {
        // Full: the oldest one-shot gives way (casings and impacts are the usual crowd).
        std::uint64_t oldest = ~0ull;
        for (int i = 0; i < kMaxVoices; ++i)
            if (m_voices[i].oneShot && m_voices[i].serial < oldest) oldest = m_voices[i].serial, slot = i;
        if (slot < 0) {
            logWarning("audio: all ", kMaxVoices, " voices are busy with looping or clip sounds; \"", c->path(),
                       "\" is dropped");
            return -1;
        }
        // Going through stopVoice() frees the slot in the backend and makes the stolen sound's id
        // stale before the slot is filled again.
        stopVoice(makeId(slot, m_voices[slot].gen));
    }
    Voice& v = m_voices[slot];
    // The slot is marked used only after the backend accepts the clip, so a failed start leaves it
    // free and its generation unchanged.
    if (!m_backend->start(slot, c, loop, startTime)) {
        logError("audio: the backend could not start \"", c->path(), "\"");
        return -1;
    }
    v.used = true;
    ++v.gen;
    v.src = src;
    v.srcHandle = src->handle();
    v.clip = c;
    v.gainScale = gainScale;
    v.oneShot = oneShot;
    v.loop = loop;
    v.paused = false;
    v.serial = ++m_serial;
    record(src, *c, gainScale, loop, oneShot);
    Vec3 lpos = m_listener ? m_listener->transform().position() : Vec3{};
    // Sets gain, pitch and position right away; otherwise the sound would run without them until
    // the next endFrame().
    refresh(v, lpos);
    return makeId(slot, v.gen);
}

void AudioSystem::stopVoice(int id) {
    if (id < 0) return;
    Voice& v = m_voices[slotOf(id)];
    if (!v.used || v.gen != genOf(id)) return;
    m_backend->stop(slotOf(id));
    // The id comparison matters for one-shots: their id is not the one stored in the source, so
    // ending one leaves the source's main voice alone.
    if (v.srcHandle.alive() && v.src->m_st.voice == id) v.src->m_st.voice = -1;
    v.used = false;
    v.clip.reset();
    v.src = nullptr;
}

void AudioSystem::stopVoicesOf(AudioSource* src) {
    for (int i = 0; i < kMaxVoices; ++i)
        if (m_voices[i].used && m_voices[i].src == src) stopVoice(makeId(i, m_voices[i].gen));
}

void AudioSystem::pauseVoice(int id, bool paused) {
    if (id < 0) return;
    Voice& v = m_voices[slotOf(id)];
    if (!v.used || v.gen != genOf(id)) return;
    v.paused = paused;
    m_backend->pause(slotOf(id), paused);
}

bool AudioSystem::voicePlaying(int id) const {
    if (id < 0) return false;
    const Voice& v = m_voices[slotOf(id)];
    return v.used && v.gen == genOf(id) && !v.paused && m_backend->alive(slotOf(id));
}

bool AudioSystem::anyVoicePlaying(const AudioSource* src) const {
    for (int i = 0; i < kMaxVoices; ++i)
        if (m_voices[i].used && m_voices[i].src == src && !m_voices[i].paused && m_backend->alive(i)) return true;
    // One-shots count too, so a source can be playing here while its main voice is stopped or
    // paused.
    return false;
}

float AudioSystem::voiceTime(int id) const {
    if (id < 0) return 0;
    const Voice& v = m_voices[slotOf(id)];
    if (!v.used || v.gen != genOf(id)) return 0;
    return m_backend->time(slotOf(id));
}

void AudioSystem::setVoiceTime(int id, float t) {
    if (id < 0) return;
    const Voice& v = m_voices[slotOf(id)];
    if (!v.used || v.gen != genOf(id)) return;
    m_backend->setTime(slotOf(id), t);
}

// Recomputes a voice's gain, pitch, loop flag and position from its source. It runs at start and
// at each endFrame(), so changes to the source's public fields reach a sound that is already
// playing. A dead source leaves the backend's values as they were.
void AudioSystem::refresh(Voice& v, Vec3 lpos) {
    const int slot = int(&v - m_voices.data());
    const AudioSource* s = v.srcHandle.alive() ? v.src : nullptr;
    if (!s) return;
    float gain = s->mute ? 0.0f : clamp01(s->volume) * v.gainScale;
    const float blend = clamp01(s->spatialBlend);
    Vec3 rel;
    if (blend > 0) {
        Vec3 p = s->transform().position();
        float d = (p - lpos).length();
        // The floor of 0.01 keeps the division mn / dc below from dividing by zero, and mx is
        // never less than mn even if the fields are set the wrong way round.
        float mn = std::max(0.01f, s->minDistance), mx = std::max(mn, s->maxDistance);
        float dc = clamp(d, mn, mx);
        // With minDistance 2, maxDistance 10 and a distance of 4, linear rolloff gives 1 - 2 / 8 =
        // 0.75 and the other gives 2 / 4 = 0.5. Beyond maxDistance linear reaches 0, while the
        // other stays at mn / mx.
        float fade = s->rolloff == AudioSource::Linear ? (mx > mn ? 1.0f - (dc - mn) / (mx - mn) : 1.0f) : mn / dc;
        // Blend weakens the distance effect: a fade of 0.5 at blend 0.5 multiplies the gain by
        // 0.75.
        gain *= lerpUnclamped(1.0f, fade, blend);
        Quat lrot = m_listener ? m_listener->transform().rotation() : Quat{};
        // Turns the world offset into the listener's own axes, so panning follows the way the
        // listener faces.
        rel = lrot.inverse() * (p - lpos);
        // A part-3-D source pans part of the way.
        if (blend < 1) rel = rel.normalized() * blend;
    }
    // Volume and pitch are clamped here as well as in the setters, because code can write the
    // public fields directly. One-shots ignore the source's loop flag.
    m_backend->set(slot, gain, clamp(s->pitch, 0.01f, 4.0f), v.oneShot ? false : s->loop, blend > 0, rel);
    v.loop = v.oneShot ? false : s->loop;
}

void AudioSystem::endFrame() {
    // AudioListener::setVolume() only stores the value; this line makes a change audible.
    m_backend->setListenerGain(g_listenerVolume);
    Vec3 lpos = m_listener ? m_listener->transform().position() : Vec3{};
    for (int i = 0; i < kMaxVoices; ++i) {
        Voice& v = m_voices[i];
        if (!v.used) continue;
        if (!v.srcHandle.alive() || !m_backend->alive(i)) {
            stopVoice(makeId(i, v.gen));
            continue;
        }
        refresh(v, lpos);
    }
    // Sound runs on real time: the world may be paused by its time scale.
    World* w = World::current();
    m_backend->advance(w ? w->time().unscaledDeltaTime : 0.0f);
}

void AudioSystem::onObjectDestroyed(GameObject* o) {
    for (int i = 0; i < kMaxVoices; ++i) {
        Voice& v = m_voices[i];
        if (v.used && v.srcHandle.alive() && v.src->gameObject() == o) stopVoice(makeId(i, v.gen));
    }
}

// ---------------------------------------------------------------- source

void AudioSource::bind(ClassBuilder<AudioSource>& b) {
    // Volume and pitch are bound through their setters so that bound values are clamped; the other
    // entries are written as given.
    b.field("clip", &AudioSource::clip)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("loop", &AudioSource::loop)
        .property("volume", &AudioSource::setVolume)
        .property("pitch", &AudioSource::setPitch)
        .field("mute", &AudioSource::mute)
        .field("spatialBlend", &AudioSource::spatialBlend)
        .field("minDistance", &AudioSource::minDistance)
        .field("maxDistance", &AudioSource::maxDistance)
        .field("rolloff", &AudioSource::rolloff);
    b.method<&AudioSource::play>("Play")
        .method<&AudioSource::stop>("Stop")
        .method<&AudioSource::pause>("Pause")
        .method<&AudioSource::unPause>("UnPause");
}

AudioSystem* AudioSource::sys() const {
    World* w = world();
    return w ? w->system<AudioSystem>() : nullptr;
}

void AudioSource::setVolume(float v) { volume = clamp01(v); }
void AudioSource::setPitch(float p) { pitch = clamp(p, 0.01f, 4.0f); }

void AudioSource::play() {
    AudioSystem* s = sys();
    if (!s) {
        logError("AudioSource on \"", gameObject() ? gameObject()->name() : "?",
                 "\": no AudioSystem in this world; call rl::audio::install first");
        return;
    }
    // Restarts only the main voice; one-shots already sounding from this source carry on.
    s->stopVoice(m_st.voice);
    m_st.voice = -1;
    m_st.paused = false;
    if (!clip) return;  // nothing to play: silently nothing, like a source left empty in a scene
    if (!isActiveAndEnabled()) return;
    // A start time set beforehand is used once: after setTime(2) the next play() begins at 2
    // seconds and the one after that at 0. The early returns above leave it pending.
    float start = m_st.startTime;
    m_st.startTime = 0;
    m_st.voice = s->startVoice(this, clip, 1.0f, loop, start, false);
}

void AudioSource::playOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale) {
    AudioSystem* s = sys();
    if (!s || !c || !isActiveAndEnabled()) return;
    // The id is dropped on purpose: pause() and setTime() do not reach a one-shot, while stop()
    // finds it by its source.
    s->startVoice(this, c, std::max(0.0f, volumeScale), false, 0, true);
}

void AudioSource::stop() {
    m_st.startTime = 0;
    m_st.paused = false;
    if (AudioSystem* s = sys()) s->stopVoicesOf(this);
    m_st.voice = -1;
}

void AudioSource::pause() {
    if (AudioSystem* s = sys(); s && m_st.voice >= 0) {
        s->pauseVoice(m_st.voice, true);
        m_st.paused = true;
    }
}

void AudioSource::unPause() {
    if (AudioSystem* s = sys(); s && m_st.paused) {
        s->pauseVoice(m_st.voice, false);
        m_st.paused = false;
    }
}

bool AudioSource::isPlaying() const {
    AudioSystem* s = sys();
    return s && s->anyVoicePlaying(this);
}

float AudioSource::time() const {
    AudioSystem* s = sys();
    // voicePlaying() is false for a paused voice, so the paused flag is tested separately to
    // report the position where it was held. With no such voice the pending start time is
    // returned.
    if (s && m_st.voice >= 0 && (m_st.paused || s->voicePlaying(m_st.voice))) return s->voiceTime(m_st.voice);
    return m_st.startTime;
}

void AudioSource::setTime(float seconds) {
    // Written as a negated comparison so that NaN also becomes 0, not just negative values.
    if (!(seconds >= 0)) seconds = 0;
    AudioSystem* s = sys();
    if (s && m_st.voice >= 0 && (m_st.paused || s->voicePlaying(m_st.voice))) {
        s->setVoiceTime(m_st.voice, seconds);
        return;
    }
    m_st.startTime = clip ? std::min(seconds, clip->length()) : seconds;
}

void AudioSource::onEnable() {
    // Runs at each enable, not just the first, so a source that is switched off and on again
    // starts its clip over.
    if (playOnAwake && clip) play();
}

void AudioSource::onDisable() { stop(); }

void AudioSource::onDestroy() { stop(); }

// ---------------------------------------------------------------- listener

void AudioListener::bind(ClassBuilder<AudioListener>&) {}
void AudioListener::onEnable() {
    if (World* w = world())
        if (AudioSystem* a = w->system<AudioSystem>()) a->setListener(this);
}
void AudioListener::onDisable() {
    if (World* w = world())
        if (AudioSystem* a = w->system<AudioSystem>()) a->dropListener(this);
}

// The self-comparison is false only for NaN, which falls back to full volume.
void AudioListener::setVolume(float v) { g_listenerVolume = (v == v) ? clamp01(v) : 1.0f; }
float AudioListener::volume() { return g_listenerVolume; }

// ---------------------------------------------------------------- module

namespace audio {
void registerLoaders() {
    assets::registerLoader(typeid(AudioClip),
                           [](const std::string& resolved, const std::string&) -> std::shared_ptr<Asset> {
                               return AudioClip::loadWav(resolved);
                           });
}

AudioSystem* install(World& world, const EngineConfig& config) {
    registerLoaders();
    // A headless run asks for the silent backend and so never tries to open a sound device.
    auto* s = world.addSystem(
        std::make_unique<AudioSystem>(config.headless ? AudioSystem::Kind::Silent : AudioSystem::Kind::Device));
    logInfo("audio: ", s->backendName());
    return s;
}

void registerClasses() {
    registerLoaders();  // scene files name clips by path
    registerClass<AudioSource>();
    registerClass<AudioListener>();
}
}  // namespace audio

}  // namespace rl
