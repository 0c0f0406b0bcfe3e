#pragma once
// The health part of a combat-brain soldier: takes damage from its hit boxes
// (and from explosions), counts the death for the mission and completes it.
//
// Damage intake: health drops by the damage (shields first). At 0 or below the
// kill is counted by UIcontrol::Countkill (the counter shows it). When that kill by a shot is
// the mission's last, the soldier is frozen, zoom is switched off and the player
// body's "Enablefinalbulletnow" runs; the final-bullet camera then calls
// Completedeath() when its bullet arrives. Any other death completes at once.
// It sits on the soldier's root object: freezing, the ragdoll and the map icon
// are sent to that object.
#include <cstdint>
#include <string>

#include "platform/core/Registry.h"

class Brainhealth : public rl::Component {
    RL_CLASS(Brainhealth, rl::Component)
public:
    static void bind(rl::ClassBuilder<Brainhealth>& b);

    float health = 100;  ///< hit points; 0 or less is dead
    float shields = 0;   ///< absorbed before health
    /// False for practice dummies: their deaths never touch the mission's counters.
    bool Countskill = true;
    /// Seconds of game time after death before the body is removed; below 0 keeps it.
    float Bodyremovaldelay = 12;
    /// Seconds from the last kill to the mission-complete page when the scene has
    /// no final-bullet camera.
    static constexpr float kNoFinalBulletDelay = 3;

    /// Set at spawn from the mission's soldier health.
    void Sethealth(float h);
    /// One hit's damage; `isShot` is true for the player's bullets (they decide the final bullet).
    void Damage(float damage, bool isShot);
    /// Plain damage by message (explosions): not a shot.
    void Applydamage(float damage) { Damage(damage, false); }
    /// Back to life with `h` hit points (practice dummies standing up).
    void Revive(float h) {
        health = h;
        m_deaths = 0;
        setEnabled(true);
    }
    /// Area damage (a blast): at most one a frame; a death by it counts like any other.
    void Areadamage(float damage);
    /// The death completion (also called by the final-bullet camera); runs once.
    void Completedeath();

    bool Isdead() const { return health <= 0; }
    int deathsCompleted() const { return m_deaths; }

private:
    void ownDeath();
    int m_deaths = 0;
    std::uint64_t m_areaFrame = ~std::uint64_t(0);
};
