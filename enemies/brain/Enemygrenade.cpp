/*
 * Carries a pooled grenade from hand to burst, and times the explosion that a burst takes from the
 * pool. Switching on puts the grenade in the held state, Throw frees the body and arms the fuse,
 * update counts it down, and Detonate gives out effect, noise and damage before switching the
 * object off. m_thrown gates the countdown, so a held grenade does not run down.
 */
#include "enemies/brain/Enemygrenade.h"

#include <algorithm>

#include "enemies/Brainhealth.h"
#include "enemies/Hitvocabulary.h"
#include "enemies/Poolmanager.h"
#include "enemies/brain/Brainsight.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

void Enemygrenade::bind(rl::ClassBuilder<Enemygrenade>& b) {
    b.field("Fuse", &Enemygrenade::Fuse);
    b.field("Flighttime", &Enemygrenade::Flighttime);
    b.field("Radius", &Enemygrenade::Radius);
    b.field("Soldierdamage", &Enemygrenade::Soldierdamage);
    b.field("Noiseradius", &Enemygrenade::Noiseradius);
    b.field("Hasexplosion", &Enemygrenade::Hasexplosion);
    b.method<&Enemygrenade::Detonate>("Detonate");
}

void Enemygrenade::onEnable() {
    m_thrown = false;
    Hold();
}

void Enemygrenade::Hold() {
    m_thrown = false;
    if (rl::Rigidbody* rb = getComponent<rl::Rigidbody>()) rb->setIsKinematic(true);
}

void Enemygrenade::Throw(rl::Vec3 target) {
    const rl::Vec3 from = transform().position();
    transform().setParent(nullptr, true);
    m_thrown = true;
    m_left = Fuse;
    // The fuse is armed before this check, so a grenade with no rigid body still bursts, at the
    // spot where it was let go.
    rl::Rigidbody* rb = getComponent<rl::Rigidbody>();
    if (!rb) return;
    rb->setIsKinematic(false);
    // A ballistic lob that lands on `target` after Flighttime seconds.
    const float t = Flighttime > 0.1f ? Flighttime : 0.1f;
    const rl::Vec3 g{0, -9.81f, 0};
    // Solves target = from + v * t + g * t * t / 2 for v. With t = 1.6 and a target 16 units off
    // at equal height, v is 10 along the ground and 0.5 * 9.81 * 1.6 = 7.85 upward.
    rb->setVelocity((target - from) / t - g * (0.5f * t));
}

void Enemygrenade::update() {
    if (!m_thrown) return;
    m_left -= rl::Time::deltaTime();
    if (m_left <= 0) Detonate();
}

void Enemygrenade::Detonate() {
    const rl::Vec3 at = transform().position();
    m_thrown = false;
    if (Poolmanager* pool = Poolmanager::Obj.get(); pool && Hasexplosion) {
        if (rl::GameObject* e = pool->GetExplosion1obj()) {
            e->transform().setParent(nullptr, true);
            e->transform().setPositionAndRotation(at, rl::Quat{});
            // Switched off and on so its checks run once for this burst.
            e->setActive(false);
            e->setActive(true);
        }
    } else if (!Hasexplosion) {
        rl::logWarning("No explosion object assigned to grenade!");
    }
    // With no separate `about`, the burst itself stands for the player's place to soldiers who
    // hear it without seeing the player.
    Brainsight::Makenoise(at, Noiseradius);
    rl::logLine(rl::LogLevel::Log, "Grenade burst");  // a fixed line: no text is built mid-fight
    // Area damage: each soldier once, through its first hit box in reach.
    rl::Physics::overlapSphereInto(m_found, at, Radius, rl::layerBit(hitvocab::kHitBoxLayer));
    m_hurt.clear();
    for (rl::Collider* c : m_found) {
        if (!c) continue;
        Brainhealth* h = c->gameObject()->getComponentInParent<Brainhealth>();
        if (!h || !h->enabled() || h->Isdead()) continue;
        // A soldier with three hit boxes in reach turns up three times in m_found but gets one
        // Areadamage call.
        if (std::find(m_hurt.begin(), m_hurt.end(), h) != m_hurt.end()) continue;
        m_hurt.push_back(h);
        h->Areadamage(Soldierdamage);
    }
    gameObject()->setActive(false);
}

void Enemyexplosion::bind(rl::ClassBuilder<Enemyexplosion>& b) {
    b.field("Explosiontime", &Enemyexplosion::Explosiontime);
    b.method<&Enemyexplosion::Disablenow>("Disablenow");
}

void Enemyexplosion::onEnable() {
    // A switch-off still pending from an earlier burst would cut this one short: reused after 2 s
    // of 2.5, it would vanish 0.5 s in.
    cancelTimedCalls();
    callAfter<&Enemyexplosion::Disablenow>(Explosiontime);
}

void Enemyexplosion::Disablenow() { gameObject()->setActive(false); }
