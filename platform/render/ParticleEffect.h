#pragma once
// CPU particles drawn as camera-facing quads. Every effect owns a fixed pool sized
// when its preset is chosen: no heap allocation while it plays.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/Registry.h"
#include "platform/math/Math.h"

namespace rl {

enum class ParticlePreset : int {
    Custom = 0,
    MuzzleFlash,
    Sparks,
    DustPuff,
    BloodSpray,
    Smoke,
    Fire,
    Explosion,  ///< flash + fireball + smoke + debris
};

/// One stream of particles of an effect.
struct ParticleEmitter {
    bool additive = false;                         ///< else alpha blended
    int burst = 0;                                 ///< particles emitted at once when the effect starts
    float rate = 0;                                ///< particles per second while the effect runs
    float lifetimeMin = 0.5f, lifetimeMax = 1.0f;  ///< seconds
    float speedMin = 1, speedMax = 2;              ///< metres per second
    Vec3 direction{0, 1, 0};                       ///< main direction, in the effect's frame
    float spread = 0.5f;                           ///< 0 = along direction, 1 = any direction
    float sizeStart = 0.2f, sizeEnd = 0.5f;        ///< metres across
    Color colorStart = Color::white(), colorEnd = Color(1, 1, 1, 0);
    Vec3 gravity{0, 0, 0};  ///< metres per second squared, world space
    float drag = 0;         ///< fraction of speed lost per second
    float startRadius = 0;  ///< metres, spawn sphere
    float stretch = 0;      ///< > 0 stretches along velocity (sparks, debris)
};

struct Particle {
    Vec3 position, velocity;
    float age = 0, life = 0, size0 = 0, size1 = 0, rotation = 0;
    std::uint8_t emitter = 0;
};

class ParticleEffect : public Component {
    RL_CLASS(ParticleEffect, Component)
public:
    static void bind(ClassBuilder<ParticleEffect>& b);

    bool playOnEnable = true;
    bool loop = false;
    float duration = 1;                     ///< seconds the emitters run per cycle
    bool worldSpace = true;                 ///< false = particles move with the object
    float scale = 1;                        ///< multiplies sizes, speeds and spawn radii
    std::vector<ParticleEmitter> emitters;  ///< at most 4

    /// Chooses the emitters, duration and loop of a preset (and sizes the pool).
    void setPreset(ParticlePreset p);
    ParticlePreset preset() const { return m_preset; }
    void setPresetByName(std::string name);
    void play();
    /// Stops emitting; live particles fade out.
    void stop();
    void clear();
    /// Emitting, or particles still alive.
    bool isPlaying() const { return m_playing || m_alive > 0; }
    int aliveCount() const { return m_alive; }
    const Particle* particles() const { return m_pool.data(); }
    /// Grows the pool (not while playing).
    void setCapacity(int n);
    int capacity() const { return int(m_pool.size()); }

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    void emit(int emitterIndex, int count);
    ParticlePreset m_preset = ParticlePreset::Custom;
    std::vector<Particle> m_pool;
    int m_alive = 0;
    bool m_playing = false;
    float m_time = 0;
    std::array<float, 4> m_emitDebt{};
    std::uint32_t m_rng = 12345;
    Vec3 m_lastOrigin;
};

}  // namespace rl
