/*
 * Turns a hit on one body part into scaled damage on the soldier's health part: a hit of 20 on a
 * box with multiplier 3 costs 60. Both damage paths add to the box's own tally before they look
 * for the health part, so m_taken also counts hits that a missing or disabled health part never
 * receives.
 */
#include "enemies/Brainhitbox.h"

#include "enemies/Brainhealth.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody.h"

void Brainhitbox::bind(rl::ClassBuilder<Brainhitbox>& b) {
    b.field("damageMultiplier", &Brainhitbox::damageMultiplier);
    b.field("health", &Brainhitbox::health);
    b.method<&Brainhitbox::Applydamage>("Applydamage");
}

void Brainhitbox::awake() { link(); }

Brainhealth* Brainhitbox::link() {
    if (!health) health = getComponentInParent<Brainhealth>();
    return health;
}

void Brainhitbox::Hitdamage(float damage, float force, rl::Vec3 direction) {
    float d = damage * damageMultiplier;
    m_taken += d;
    if (Brainhealth* h = link()) {
        if (h->enabled()) h->Damage(d, true);
    } else {
        rl::logWarning("Brainhitbox on \"", name(), "\": no health part in its parents; the hit is lost");
    }
    // Pushing comes last because a death completed inside Damage() makes the bones non-kinematic,
    // and push() skips kinematic ones.
    push(direction.normalized() * force);
}

void Brainhitbox::Applydamage(float damage) {
    float d = damage * damageMultiplier;
    m_taken += d;
    if (Brainhealth* h = link(); h && h->enabled()) h->Damage(d, false);
}

void Brainhitbox::push(rl::Vec3 impulse) {
    if (rl::Rigidbody* rb = getComponent<rl::Rigidbody>(); rb && !rb->isKinematic())
        rb->addForce(impulse, rl::ForceMode::Impulse);
}

rl::Routine Brainhitbox::Pushnow(rl::Vec3 impulse) {
    co_await rl::NextFrame{};
    push(impulse);
}
