/*
 * Measures how fast the camera turns and eases the weapon toward a matching tilt around its
 * starting rotation.
 */
#include "player/weaponSway.h"

#include <cmath>

#include "platform/core/World.h"

void weaponSway::bind(rl::ClassBuilder<weaponSway>& b) {
    b.field("maxrotate", &weaponSway::maxrotate);
    b.field("myCamera", &weaponSway::myCamera);
    b.field("speed", &weaponSway::speed);
    b.field("smooth", &weaponSway::smooth);
}

void weaponSway::start() {
    originalLocalRot = transform().localEulerAngles();
    // Without this the first frame would read the camera's whole angle as a turn.
    if (myCamera) prevRotation = myCamera->eulerAngles();
}

void weaponSway::lateUpdate() {
    // With the default 15 the limit is 2.5 degrees while aiming.
    clamp = doaim ? maxrotate / 6 : maxrotate;
    const float dt = rl::Time::deltaTime();
    if (myCamera) {
        const rl::Vec3 e = myCamera->eulerAngles();
        // Raw differences: a turn across 0°/360° reads as a fast turn for one frame.
        const float rx = dt > 0 ? (e.x - prevRotation.x) / dt : 0.0f;
        const float ry = dt > 0 ? (e.y - prevRotation.y) / dt : 0.0f;
        prevRotation = e;
        // Rounding down is uneven: 90 degrees per second gives 4, and -90 gives -5.
        Ytilt = rl::clamp(std::floor(ry / 20), -clamp, clamp);
        Xtilt = rl::clamp(std::floor(rx / 20), -clamp, clamp);
    }
    if (dt == 0) return;
    const rl::Quat target = rl::fromEuler(originalLocalRot.x - Xtilt, originalLocalRot.y - Ytilt, originalLocalRot.z);
    // At 60 frames a second the defaults blend 0.3 × 2 / 60 = 0.01 of the way per frame.
    transform().setLocalRotation(rl::lerp(transform().localRotation(), target, rl::clamp01(smooth * dt * speed)));
}
