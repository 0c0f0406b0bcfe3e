#pragma once
// Turns a camera object with every touch on the screen, scaled by the screen's
// shape and the weapon camera's zoom; the turn stays live for a second after
// the last finger lifts.
#include "platform/core/Registry.h"
#include "platform/math/Math.h"

namespace rl {
class Camera;
}

class Camrotate : public rl::Component {
    RL_CLASS(Camrotate, rl::Component)
public:
    static void bind(rl::ClassBuilder<Camrotate>& b);

    rl::Camera* Camweapon = nullptr;  ///< its field of view scales the turn; null = 60 degrees
    float rotationSpeed = 8;          ///< blend rate toward the target angles, 1/s
    float Multiplier = 1;             ///< this screen's aspect over DefaultRes's
    rl::Vec2 DefaultRes{1200, 800};
    float rotationX = 0;  ///< yaw, degrees
    float rotationY = 0;  ///< minus the pitch, degrees, within [-50, 50]
    bool Ishold = false;

    void start() override;
    void lateUpdate() override;
    void Makefalse() { Ishold = false; }
};
