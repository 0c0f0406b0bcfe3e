#include "game/Damagezone.h"

#include "platform/core/World.h"

namespace rl::game {

namespace {
const rl::NameId kDamagePlayerId = rl::intern("DamagePlayer");
}  // namespace

void Damagezone::fixedUpdate() {
    if (!m_player) m_player = world()->findWithTag("Player");
    GameObject* p = m_player.get();
    if (!p) return;
    const Vec3 d = p->transform().position() - transform().position();
    const bool inside = d.x * d.x + d.z * d.z <= radius * radius && d.y > -2 && d.y < 4;
    const double now = Time::time();
    if (inside && (!m_inside || now >= m_nextHit)) {
        // The first hit lands on entry, then one every interval while the player stays.
        p->sendMessage(kDamagePlayerId, Arg(damage));
        m_nextHit = now + interval;
    }
    m_inside = inside;
}

}  // namespace rl::game
