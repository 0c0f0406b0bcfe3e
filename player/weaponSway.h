#pragma once
// Tilts the weapon against the camera's turning speed, after all frame steps.
// The tilt is the turn rate in degrees per second divided by 20, rounded down,
// limited to maxrotate (a sixth of it while aiming), and the weapon's local
// rotation blends toward it by smooth × speed × frame time.
#include "platform/core/Registry.h"
#include "platform/math/Math.h"

class weaponSway : public rl::Component {
    RL_CLASS(weaponSway, rl::Component)
public:
    static void bind(rl::ClassBuilder<weaponSway>& b);

    float maxrotate = 15;  ///< degrees, at the hip
    rl::Transform* myCamera = nullptr;
    rl::Vec3 originalLocalRot;  ///< degrees, taken at start
    bool doaim = false;         ///< written by the rifle every frame
    float speed = 2, smooth = 0.3f;
    float Ytilt = 0, Xtilt = 0, clamp = 15;
    rl::Vec3 prevRotation;  ///< the camera's Euler angles one frame earlier, degrees

    void start() override;
    void lateUpdate() override;
};
