/*
 * Simulates particle effects on the CPU: a preset or hand-filled emitters describe what to spawn,
 * and each effect keeps its particles in a pool allocated up front. Enabling an effect puts it on
 * the render system's list and may start it; play() resets the clock and spawns the bursts, then
 * update() ages and moves particles and spawns more by rate. Live particles always fill the first
 * m_alive slots of the pool, which is how the renderer reads them. Each particle stores only an
 * emitter index, so the emitter list has to stay matched to the pool while particles live.
 */
#include "platform/render/ParticleEffect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Render.h"

namespace rl {

void ParticleEffect::bind(ClassBuilder<ParticleEffect>& b) {
    // "preset" goes through setPresetByName, which replaces the emitters and resets loop, so a
    // loop value assigned before it is lost.
    b.field("playOnEnable", &ParticleEffect::playOnEnable)
        .field("loop", &ParticleEffect::loop)
        .field("duration", &ParticleEffect::duration)
        .field("worldSpace", &ParticleEffect::worldSpace)
        .field("scale", &ParticleEffect::scale)
        .property("preset", &ParticleEffect::setPresetByName)
        .method<&ParticleEffect::play>("play")
        .method<&ParticleEffect::stop>("stop")
        .method<&ParticleEffect::clear>("clear");
}

namespace {
// Gravity, drag, start radius and stretch keep their zero defaults here; presets that need them
// set them on the returned emitter before pushing it.
ParticleEmitter em(bool additive, int burst, float rate, float lifeMin, float lifeMax, float speedMin, float speedMax,
                   Vec3 dir, float spread, float size0, float size1, Color c0, Color c1) {
    ParticleEmitter e;
    e.additive = additive;
    e.burst = burst;
    e.rate = rate;
    e.lifetimeMin = lifeMin;
    e.lifetimeMax = lifeMax;
    e.speedMin = speedMin;
    e.speedMax = speedMax;
    e.direction = dir;
    e.spread = spread;
    e.sizeStart = size0;
    e.sizeEnd = size1;
    e.colorStart = c0;
    e.colorEnd = c1;
    return e;
}
}  // namespace

// The match is exact and case-sensitive. The index found is cast straight to ParticlePreset, so
// the table must keep the enum's order. An unknown name leaves the effect as it was.
void ParticleEffect::setPresetByName(std::string n) {
    static const char* names[] = {"Custom",     "MuzzleFlash", "Sparks", "DustPuff",
                                  "BloodSpray", "Smoke",       "Fire",   "Explosion"};
    for (int i = 0; i < 8; ++i)
        if (n == names[i]) return setPreset(ParticlePreset(i));
    logWarning("ParticleEffect: unknown preset \"", n,
               "\"; use MuzzleFlash, Sparks, DustPuff, BloodSpray, Smoke, Fire or Explosion");
}

// Call this with no live particles: survivors would take on the new emitter at their old index,
// and setCapacity would refuse a different size. Custom returns early with an empty emitter list
// and leaves duration and the pool alone, so the caller fills the emitters and awake() can size
// the pool.
void ParticleEffect::setPreset(ParticlePreset p) {
    m_preset = p;
    emitters.clear();
    const Vec3 up{0, 1, 0}, fwd{0, 0, 1};
    loop = false;
    switch (p) {
        case ParticlePreset::Custom:
            return;
        case ParticlePreset::MuzzleFlash:
            duration = 0.06f;
            emitters.push_back(em(true, 5, 0, 0.04f, 0.07f, 2, 5, fwd, 0.12f, 0.25f, 0.45f, {1, 0.85f, 0.45f, 1},
                                  {1, 0.45f, 0.1f, 0}));
            emitters.push_back(
                em(true, 1, 0, 0.05f, 0.05f, 0, 0, fwd, 0, 0.5f, 0.7f, {1, 0.9f, 0.6f, 0.9f}, {1, 0.6f, 0.2f, 0}));
            break;
        case ParticlePreset::Sparks: {
            duration = 0.05f;
            auto e = em(true, 18, 0, 0.2f, 0.5f, 4, 9, up, 0.6f, 0.05f, 0.02f, {1, 0.9f, 0.5f, 1}, {1, 0.4f, 0.1f, 0});
            e.gravity = {0, -9.8f, 0};
            e.stretch = 0.025f;
            emitters.push_back(e);
            break;
        }
        case ParticlePreset::DustPuff: {
            duration = 0.05f;
            auto e = em(false, 12, 0, 0.6f, 1.2f, 0.5f, 1.6f, up, 0.7f, 0.3f, 1.3f, {0.62f, 0.56f, 0.46f, 0.6f},
                        {0.62f, 0.56f, 0.46f, 0});
            e.drag = 2;
            emitters.push_back(e);
            break;
        }
        case ParticlePreset::BloodSpray: {
            duration = 0.05f;
            auto e = em(false, 24, 0, 0.3f, 0.6f, 1.5f, 4, fwd, 0.4f, 0.08f, 0.16f, {0.55f, 0.02f, 0.02f, 0.95f},
                        {0.35f, 0, 0, 0});
            e.gravity = {0, -6, 0};
            emitters.push_back(e);
            break;
        }
        case ParticlePreset::Smoke: {
            duration = 1;
            loop = true;
            auto e = em(false, 0, 12, 3.5f, 6, 0.8f, 1.5f, up, 0.15f, 1.0f, 6, {0.3f, 0.3f, 0.3f, 0.7f},
                        {0.62f, 0.62f, 0.64f, 0});
            e.gravity = {0.35f, 0.15f, 0.1f};
            e.drag = 0.3f;
            e.startRadius = 0.2f;
            emitters.push_back(e);
            break;
        }
        case ParticlePreset::Fire: {
            duration = 1;
            loop = true;
            auto e = em(true, 0, 40, 0.4f, 0.9f, 1, 2.2f, up, 0.2f, 0.9f, 0.2f, {1, 0.6f, 0.15f, 0.85f},
                        {0.8f, 0.12f, 0.02f, 0});
            e.startRadius = 0.4f;
            emitters.push_back(e);
            auto s = em(false, 0, 5, 2, 3.5f, 1, 1.8f, up, 0.15f, 0.8f, 3, {0.15f, 0.13f, 0.12f, 0.5f},
                        {0.4f, 0.4f, 0.4f, 0});
            s.startRadius = 0.3f;
            s.gravity = {0.3f, 0.4f, 0.1f};
            emitters.push_back(s);
            auto k =
                em(true, 0, 6, 0.8f, 1.6f, 1.5f, 3, up, 0.35f, 0.06f, 0.03f, {1, 0.7f, 0.3f, 1}, {1, 0.3f, 0.05f, 0});
            k.startRadius = 0.4f;
            emitters.push_back(k);
            break;
        }
        case ParticlePreset::Explosion: {
            duration = 0.1f;
            emitters.push_back(
                em(true, 1, 0, 0.18f, 0.18f, 0, 0, up, 0, 6, 11, {1, 0.95f, 0.75f, 1}, {1, 0.7f, 0.3f, 0}));
            auto f = em(true, 28, 0, 0.5f, 1, 2, 6, up, 1, 1.5f, 3.2f, {1, 0.55f, 0.12f, 1}, {0.6f, 0.1f, 0, 0});
            f.drag = 3;
            f.startRadius = 0.5f;
            emitters.push_back(f);
            auto s =
                em(false, 24, 0, 2, 4, 1, 3, up, 0.8f, 2, 6.5f, {0.2f, 0.19f, 0.18f, 0.75f}, {0.45f, 0.45f, 0.45f, 0});
            s.drag = 1;
            s.gravity = {0, 0.6f, 0};
            s.startRadius = 0.8f;
            emitters.push_back(s);
            auto d = em(false, 20, 0, 1, 2, 6, 14, up, 0.7f, 0.15f, 0.15f, {0.12f, 0.1f, 0.08f, 1},
                        {0.12f, 0.1f, 0.08f, 0.8f});
            d.gravity = {0, -9.8f, 0};
            d.stretch = 0.02f;
            emitters.push_back(d);
            break;
        }
    }
    // Room for one burst of each emitter plus what its rate keeps alive at the longest lifetime,
    // with a fifth to spare and eight extra slots. Smoke needs 12 * 6 * 1.2 = 86.4, rounded up to
    // 87, so 95 slots; Explosion has bursts only, 73 + 8 = 81.
    int cap = 8;
    for (const ParticleEmitter& e : emitters) cap += e.burst + int(std::ceil(e.rate * e.lifetimeMax * 1.2f));
    setCapacity(cap);
}

void ParticleEffect::setCapacity(int n) {
    n = std::clamp(n, 1, 100000);
    // An unchanged size returns before the live check, so choosing the same preset again mid-play
    // gives no warning.
    if (n == int(m_pool.size())) return;
    if (m_alive > 0) {
        logWarning("ParticleEffect ", gameObject() ? name() : std::string("?"),
                   ": the pool cannot change size while particles live");
        return;
    }
    // Overwrites every slot, which is why live particles block a resize.
    m_pool.assign(std::size_t(n), Particle{});
}

// Sizes the pool for emitters filled by hand; a pool already sized by a preset or setCapacity is
// kept.
void ParticleEffect::awake() {
    if (m_pool.empty()) {
        int cap = 8;
        for (const ParticleEmitter& e : emitters) cap += e.burst + int(std::ceil(e.rate * e.lifetimeMax * 1.2f));
        setCapacity(cap);
    }
    // Mixes in the object's slot so that effects on different objects don't all play the same
    // random sequence.
    m_rng ^= std::uint32_t(gameObject()->handle().slot * 2654435761u) | 1u;
}

// The search keeps the effect from being listed, and so drawn, twice. Bursts of playOnEnable spawn
// right here, at the transform's current place.
void ParticleEffect::onEnable() {
    if (World* w = world())
        if (RenderSystem* s = w->system<RenderSystem>())
            if (std::find(s->effects.begin(), s->effects.end(), this) == s->effects.end()) s->effects.push_back(this);
    if (playOnEnable) play();
}

// The render system's list holds plain pointers, so the effect must leave it here. Clearing also
// means a later enable starts with no old particles.
void ParticleEffect::onDisable() {
    if (World* w = world())
        if (RenderSystem* s = w->system<RenderSystem>()) {
            auto it = std::find(s->effects.begin(), s->effects.end(), this);
            if (it != s->effects.end()) s->effects.erase(it);
        }
    clear();
}

void ParticleEffect::play() {
    // m_emitDebt has four entries, one per emitter, so the extra emitters are removed for good.
    // Particles still alive from an earlier play() stay, and the new bursts join them.
    if (emitters.size() > 4) {
        logWarning("ParticleEffect ", name(), ": ", emitters.size(), " emitters, only the first 4 run");
        emitters.resize(4);
    }
    m_playing = true;
    m_time = 0;
    m_emitDebt.fill(0);
    for (std::size_t i = 0; i < emitters.size(); ++i) emit(int(i), emitters[i].burst);
}

// update() keeps moving and ageing the live particles until they expire.
void ParticleEffect::stop() { m_playing = false; }

void ParticleEffect::clear() {
    m_playing = false;
    m_alive = 0;
}

// Fills slots from m_alive upward and drops the rest of the count once the pool is full, so it
// never allocates.
void ParticleEffect::emit(int ei, int count) {
    if (count <= 0 || !gameObject()) return;
    const ParticleEmitter& e = emitters[ei];
    // A xorshift generator; its low 24 bits fit a float exactly, which gives values from 0 up to
    // but not including 1.
    auto rnd = [this]() {
        m_rng ^= m_rng << 13;
        m_rng ^= m_rng >> 17;
        m_rng ^= m_rng << 5;
        return float(m_rng & 0xFFFFFF) / float(0x1000000);
    };
    const Transform& t = transform();
    // In local mode particles are stored in the object's own frame, and the renderer applies the
    // transform when drawing.
    const Quat rot = worldSpace ? t.rotation() : Quat::identity();
    const Vec3 origin = worldSpace ? t.position() : Vec3{};
    const Vec3 dir = e.direction.normalized();
    for (int k = 0; k < count && m_alive < int(m_pool.size()); ++k) {
        Vec3 r;
        // Redraws points in the cube until one lands in the unit sphere, which spreads them
        // evenly. The same point sets both the start offset and the scatter, so particles tend to
        // fly outward from where they start.
        do {
            r = {rnd() * 2 - 1, rnd() * 2 - 1, rnd() * 2 - 1};
        } while (r.sqrLength() > 1);
        Vec3 d = (dir * (1 - e.spread) + r * e.spread).normalized();
        // The main direction and the random part can cancel out, leaving nothing usable to
        // normalise.
        if (d.sqrLength() < 0.5f) d = dir;
        Particle& p = m_pool[m_alive++];
        p.position = origin + rot * (r * (e.startRadius * scale));
        p.velocity = rot * d * (lerpUnclamped(e.speedMin, e.speedMax, rnd()) * scale);
        p.age = 0;
        // The floor keeps a zero lifetime out of the age / life division.
        p.life = std::max(0.01f, lerpUnclamped(e.lifetimeMin, e.lifetimeMax, rnd()));
        // One factor for both sizes varies the particle but keeps its growth ratio: Smoke's 1 to 6
        // becomes 1.2 to 7.2 at a factor of 1.2.
        float sz = lerpUnclamped(0.8f, 1.2f, rnd()) * scale;
        p.size0 = e.sizeStart * sz;
        p.size1 = e.sizeEnd * sz;
        p.rotation = rnd() * 2 * kPi;
        p.emitter = std::uint8_t(ei);
    }
}

void ParticleEffect::update() {
    World* w = world();
    const float dt = w ? w->time().deltaTime : 0;
    if (dt <= 0) return;
    for (int i = 0; i < m_alive;) {
        Particle& p = m_pool[i];
        p.age += dt;
        if (p.age >= p.life || p.emitter >= emitters.size()) {
            // The last live particle fills the gap, and i stays put because that one has not been
            // updated yet. Pool order therefore changes as particles die.
            p = m_pool[--m_alive];
            continue;
        }
        const ParticleEmitter& e = emitters[p.emitter];
        p.velocity += e.gravity * dt;
        // Without the floor a long step would reverse the motion: drag 3 over 0.5 s gives a factor
        // of -0.5.
        if (e.drag > 0) p.velocity *= std::max(0.0f, 1 - e.drag * dt);
        p.position += p.velocity * dt;
        ++i;
    }
    if (!m_playing) return;
    m_time += dt;
    const float until = std::min(m_time, duration);
    const float before = m_time - dt;
    if (before < duration) {
        // Only the part of the step that falls inside duration emits.
        const float span = until - std::max(0.0f, before);
        for (std::size_t i = 0; i < emitters.size() && i < 4; ++i) {
            if (emitters[i].rate <= 0) continue;
            // The fraction carries over so that low rates survive short frames. At 40 per second
            // and 0.016 s steps the debt is 0.64 and nothing spawns; the next step makes it 1.28,
            // which spawns one and keeps 0.28.
            m_emitDebt[i] += emitters[i].rate * span;
            int n = int(m_emitDebt[i]);
            m_emitDebt[i] -= float(n);
            emit(int(i), n);
        }
    }
    if (m_time >= duration) {
        if (loop && duration > 0) {
            // The overshoot carries into the next cycle. A step across several cycles still gives
            // one burst: 2.5 s with a duration of 1 resumes at 0.5. The duration check above
            // avoids a remainder by zero.
            m_time = std::fmod(m_time, duration);
            for (std::size_t i = 0; i < emitters.size(); ++i) emit(int(i), emitters[i].burst);
        } else {
            m_playing = false;
        }
    }
}

}  // namespace rl
