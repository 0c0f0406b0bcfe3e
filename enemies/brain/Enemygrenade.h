#pragma once
// A pooled grenade: held in a soldier's hand, then thrown on a lob toward a
// point; it bursts `Fuse` seconds after the throw. The burst takes an explosion
// from the pool at its place (warning when the grenade has no explosion kind),
// is heard across `Noiseradius`, hurts every soldier within `Radius` once
// through their hit boxes (area damage), and switches the grenade off.
#include <vector>

#include "platform/core/Registry.h"
#include "platform/math/Math.h"

namespace rl {
class Collider;
}
class Brainhealth;

class Enemygrenade : public rl::Component {
    RL_CLASS(Enemygrenade, rl::Component)
public:
    static void bind(rl::ClassBuilder<Enemygrenade>& b);

    float Fuse = 2.2f;          ///< seconds from the throw to the burst
    float Flighttime = 1.6f;    ///< seconds the lob takes to reach its point
    float Radius = 7;           ///< area damage reach, units
    float Soldierdamage = 120;  ///< to soldiers within the radius
    float Noiseradius = 90;
    bool Hasexplosion = true;  ///< takes an explosion from the pool

    /// In the hand: kinematic, follows its parent.
    void Hold();
    /// Lets go toward `target`.
    void Throw(rl::Vec3 target);
    void Detonate();
    void onEnable() override;
    void update() override;
    bool Thrown() const { return m_thrown; }

private:
    bool m_thrown = false;
    float m_left = 0;
    // Kept between bursts, so a pooled grenade's burst allocates only while they grow.
    std::vector<rl::Collider*> m_found;
    std::vector<Brainhealth*> m_hurt;
};

/// A pooled explosion: switches itself off `Explosiontime` seconds after each
/// switch-on (by a timed call to Disablenow, which never allocates).
class Enemyexplosion : public rl::Component {
    RL_CLASS(Enemyexplosion, rl::Component)
public:
    static void bind(rl::ClassBuilder<Enemyexplosion>& b);
    float Explosiontime = 2.5f;
    void onEnable() override;
    void Disablenow();
};
