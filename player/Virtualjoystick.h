#pragma once
// The on-screen movement stick: a background image that takes pointer down,
// drag and up, and a knob that follows the finger. `Horizontal()` and
// `Vertical()` read the stick, or the keyboard axes while it rests.
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/math/Math.h"

namespace rl {
class Image;
}

class Virtualjoystick : public rl::Component {
    RL_CLASS(Virtualjoystick, rl::Component)
public:
    static void bind(rl::ClassBuilder<Virtualjoystick>& b);

    rl::Image* Joystickimage = nullptr;  ///< the knob; a child of the background
    /// x = right, z = forward, y always 0; length at most 1.
    rl::Vec3 inputvector;
    rl::Vec3 initialpos;

    static bool isJoystickmoving;
    static int Fingerid;   ///< finger that went down on the stick, -1 when none
    static int Fingerid1;  ///< finger on the fire button, -1 when none

    /// inputvector.x when non-zero, else the keyboard axis "Horizontal" (the keys
    /// wait, like the stick, while the mission-1 tutorial holds it).
    float Horizontal() const;
    /// inputvector.z when non-zero, else the keyboard axis "Vertical".
    float Vertical() const;
    /// Remember the finger id of the last current touch.
    void StoreFingerId();
    static void StoreFingerId1();

    void start() override;
    void onPointerDown(const rl::PointerEvent& e) override;
    void onDrag(const rl::PointerEvent& e) override;
    void onPointerUp(const rl::PointerEvent& e) override;

private:
    void centreKnob();
    rl::Image* Bgimage = nullptr;  // the background: this object's own image
};
