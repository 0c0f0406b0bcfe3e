#pragma once
// A burning patch of ground that hurts the player while they stand in it: the
// stand-in for enemy fire in level sets before the soldiers take over. The
// player is found by its tag "Player" and hurt through "DamagePlayer".
#include "platform/core/Registry.h"

namespace rl::game {

class Damagezone : public Component {
    RL_CLASS(Damagezone, Component)
public:
    static void bind(ClassBuilder<Damagezone>& b) {
        b.field("radius", &Damagezone::radius)
            .field("damage", &Damagezone::damage)
            .field("interval", &Damagezone::interval);
    }
    float radius = 3;       ///< metres, measured on the ground plane
    float damage = 10;      ///< hit points per hit
    float interval = 0.5f;  ///< seconds of game time between hits while inside

    void fixedUpdate() override;
    bool playerInside() const { return m_inside; }

private:
    Ref<GameObject> m_player;
    double m_nextHit = 0;
    bool m_inside = false;
};

}  // namespace rl::game
