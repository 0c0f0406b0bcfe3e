/*
 * Keeps one world aim point that turns the body each frame and the muzzle once per shot. Aimat
 * stores the point and update yaws toward it until Stopaiming, which leaves the point itself in
 * place. Aimshot prefers the live target point while Brainsight sees it, rolls against Hitchance
 * and rotates the given spawn transform, so its caller must fire along the spawn's forward axis
 * afterwards.
 */
#include "enemies/brain/Brainaim.h"

#include <cmath>

#include "enemies/brain/Brainsight.h"
#include "mission/UIcontrol.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"

void Brainaim::bind(rl::ClassBuilder<Brainaim>& b) {
    b.field("Turnspeed", &Brainaim::Turnspeed);
    b.field("Accuracy", &Brainaim::Accuracy);
    b.field("Falloffdistance", &Brainaim::Falloffdistance);
    b.field("Settletime", &Brainaim::Settletime);
    b.field("Crouchfactor", &Brainaim::Crouchfactor);
    b.method<&Brainaim::Stopaiming>("Stopaiming");
}

void Brainaim::Aimat(rl::Vec3 point) {
    m_aiming = true;
    m_point = point;
}

void Brainaim::update() {
    if (!m_aiming) return;
    rl::Vec3 to = m_point - transform().position();
    to.y = 0;
    // Closer than 0.01 units on the ground plane there is no usable direction to normalize, so the
    // yaw stays as it is.
    if (to.sqrLength() < 1e-4f) return;
    const rl::Quat want = rl::lookRotation(to.normalized());
    transform().setRotation(rl::rotateTowards(transform().rotation(), want, Turnspeed * rl::Time::deltaTime()));
}

bool Brainaim::Facing(float degrees) const {
    rl::Vec3 to = m_point - transform().position();
    to.y = 0;
    rl::Vec3 f = transform().forward();
    f.y = 0;
    return to.sqrLength() < 1e-4f || rl::angle(f, to) <= degrees;
}

float Brainaim::Hitchance(float distance) const {
    float p = Accuracy * Falloffdistance / (Falloffdistance + distance);
    if (const Brainsight* s = getComponent<Brainsight>()) {
        const float settle = Settletime > 0 ? rl::clamp01(s->Viewtime() / Settletime) : 1;
        p *= 0.35f + 0.65f * settle;
        if (!s->Cansee()) p *= 0.2f;  // firing at a remembered place
    }
    if (UIcontrol::CheckCrouch) p *= Crouchfactor;
    // With the defaults at 220 units, settled and standing, p is 0.6 * 0.5 = 0.3, and the factor 4
    // clamps it to 1; just come into view it is 0.3 * 0.35 * 4 = 0.42.
    return rl::clamp01(p * 4.0f);
}

void Brainaim::Aimshot(rl::Transform& spawn) {
    const rl::Vec3 from = spawn.position();
    rl::Vec3 target = m_point;
    if (const Brainsight* s = getComponent<Brainsight>()) {
        rl::Vec3 now;
        if (s->Cansee() && s->Targetpoint(now)) target = now;
    }
    rl::Vec3 to = target - from;
    const float dist = to.length();
    if (dist < 0.01f) return;
    if (rl::random::value() >= Hitchance(dist)) {
        // A miss passes the player by 0.8 to 2.5 units, to a side or overhead.
        const rl::Vec3 dir = to / dist;
        rl::Vec3 side = rl::cross(rl::Vec3::up(), dir);
        // A vertical shot is parallel to up and gives no cross product, so a fixed side stands in.
        if (side.sqrLength() < 1e-6f) side = rl::Vec3::right();
        side = side.normalized();
        // Half a circle keeps the sine from going negative, so a miss never lands below the target
        // point.
        const float a = rl::random::range(0.0f, 3.14159f);
        const float r = rl::random::range(0.8f, 2.5f);
        target = target + side * (std::cos(a) * r) + rl::Vec3::up() * (std::sin(a) * r);
        to = target - from;
    }
    spawn.setRotation(rl::lookRotation(to.normalized()));
}
