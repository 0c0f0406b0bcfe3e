/*
 * Adds touch drags to a yaw and a pitch target and, each late update, blends the object's local
 * rotation toward them. Drags count only while Ishold is set: a touch that begins sets it, and
 * Makefalse, run by name one second after a lift, clears it. Another finger still on the screen
 * cancels that timer on the next frame, so the hold ends only after the last one lifts.
 */
#include "player/Camrotate.h"

#include <cfenv>
#include <cmath>

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Render.h"

namespace {
const rl::NameId kMakefalseId = rl::intern("Makefalse");
}  // namespace

void Camrotate::bind(rl::ClassBuilder<Camrotate>& b) {
    b.field("Camweapon", &Camrotate::Camweapon).field("DefaultRes", &Camrotate::DefaultRes);
    b.method<&Camrotate::Makefalse>("Makefalse");
}

// Three decimals, halves to even.
static float round3(float v) {
    // nearbyint follows the thread's rounding mode, so the mode is set for this one call and then
    // put back.
    const int old = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(double(v) * 1000.0) / 1000.0;
    std::fesetround(old);
    return float(r);
}

void Camrotate::start() {
    rotationSpeed = 8;
    rl::Camera* own = getComponent<rl::Camera>();
    const float aspect = own ? own->aspect() : 1.5f;
    // A 1.7778 aspect against 1200 x 800 gives 1.778 / 1.5, about 1.185; a zero height or ratio
    // leaves the multiplier at 1.
    const float base = DefaultRes.y > 0 ? round3(DefaultRes.x / DefaultRes.y) : 0;
    Multiplier = base > 0 ? round3(aspect) / base : 1;
    const rl::Vec3 e = transform().localEulerAngles();
    rotationX = e.y;
    // Pitches come back in [0, 360); a slight upward look must not read as -350.
    rotationY = -rl::wrapAngle180(e.x);
}

void Camrotate::lateUpdate() {
    const float fov = Camweapon ? Camweapon->fieldOfView : 60.0f;
    const int n = rl::Input::touchCount();
    for (int i = 0; i < n; ++i) {
        const rl::Touch t = rl::Input::touch(i);
        if (t.phase == rl::TouchPhase::Began) {
            Ishold = true;
            cancelInvoke(kMakefalseId);
        }
        if (Ishold) {
            cancelInvoke(kMakefalseId);
            // At a field of view of 60 the factor is 0.3, so a drag of 10 turns 3 degrees before
            // the multiplier; a narrower zoom turns less.
            rotationX += t.deltaPosition.x * Multiplier * (fov / 200);
            rotationY += t.deltaPosition.y * Multiplier * (fov / 200);
            rotationY = rl::clamp(rotationY, -50.0f, 50.0f);
        }
        if (t.phase == rl::TouchPhase::Ended || t.phase == rl::TouchPhase::Canceled) {
            cancelInvoke(kMakefalseId);
            invoke(kMakefalseId, 1);
        }
    }
    const rl::Quat target = rl::fromEuler(-rotationY, rotationX, 0);
    // At 60 frames a second each frame covers 8 / 60, about 0.13 of the way; the clamp keeps a
    // long frame from overshooting.
    transform().setLocalRotation(
        rl::lerp(transform().localRotation(), target, rl::clamp01(rotationSpeed * rl::Time::deltaTime())));
}
