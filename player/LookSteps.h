#pragma once
// Steps the look controllers share (CameraControllesAssaults and the older
// CameraController): the field-of-view approach, the zoom slider's offset, and
// the smoothed, wobbling camera angles.
#include <cmath>

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/render/Render.h"
#include "player/ZoomScript.h"

namespace looksteps {

/// Moves the camera's field of view toward `target` at `speed` degrees a second,
/// settling on it once within one degree.
inline void approachFieldOfView(rl::Camera* cam, float target, float speed, float dt) {
    if (!cam) return;
    float& fov = cam->fieldOfView;
    if (fov == target) return;
    if (fov > target + 1)
        fov -= dt * speed;
    else if (fov < target - 1)
        fov += dt * speed;
    else
        fov = target;
}

/// Degrees the zoom slider takes off the zoomed field of view; 0 without a slider.
inline float zoomSliderOffset() {
    ZoomScript* z = ZoomScript::myScript.get();
    return z ? float(z->ZoomValue) : 0.0f;
}

/// The idle wobble (`wobbleX`, `wobbleY`, degrees) and the smoothed angles
/// approaching (rotationX, rotationY) at `rate` per second; the camera turns only
/// when `apply` (the mouse and touch control modes).
inline void settle(rl::Transform& t, rl::Vec3& smoothed, float rotationX, float rotationY, float& wobbleX,
                   float& wobbleY, float rate, float dt, bool apply) {
    const float now = float(rl::Time::time());
    wobbleX = std::sin(now) / 100;
    wobbleY = std::cos(now) / 100;
    const float a = rl::clamp01(rate * dt);
    smoothed.x += (rotationX - smoothed.x) * a;
    smoothed.y += (rotationY - smoothed.y) * a;
    smoothed.z = 0;
    if (apply) t.setLocalEulerAngles({wobbleX - smoothed.y, smoothed.x + wobbleY, 0});
}

}  // namespace looksteps
