#pragma once
// A pooled enemy bullet: the visible tracer of a soldier's shot. It flies along
// its forward axis at `Speed`, tests its path each frame with a ray, and on a hit
// sends its damage message to what it met (never to a "HitBox": soldiers do not
// shoot each other), shows a hit or miss effect from the pool, pushes a struck
// rigid body a frame later and switches itself off after `Afterhitdelay`. When
// its `Lifetime` runs out it switches off. Switching off returns it to the pool.
#include <string>

#include "platform/core/Registry.h"
#include "platform/math/Math.h"

namespace rl {
class Rigidbody;
}

class Enemybullet : public rl::Component {
    RL_CLASS(Enemybullet, rl::Component)
public:
    static void bind(rl::ClassBuilder<Enemybullet>& b);

    float Speed = 160;      ///< units a second
    float Lifetime = 2.5f;  ///< seconds
    float Damage = 10;      ///< passed with the damage message
    std::string Damagemessage = "Bulletdamage";
    std::string Friendlytag = "HitBox";
    std::string Hiteffecttag = "Player";  ///< a hit on this shows the hit effect
    bool Usehiteffect = true;
    bool Usemisseffect = true;
    float Force = 4;  ///< impulse on a struck rigid body
    float Afterhitdelay = 0.02f;

    void awake() override;
    void onEnable() override;
    void update() override;
    void Disablenow();

private:
    rl::NameId m_message = 0;
    float m_age = 0;
    bool m_hit = false;
    rl::Ref<rl::Component> m_pushBody;
    rl::Vec3 m_pushPoint, m_pushDir;
    int m_pushFrames = -1;
};
