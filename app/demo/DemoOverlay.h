#pragma once
// A heads-up overlay built in code to look at and try the user interface: a
// title, a FIRE button with a shot counter, a slider with its value, a ring that
// counts down, and a joystick ("Joystick": round base and knob) that follows
// drags. Add it to an empty object of a world with input and ui installed.
#include "platform/core/Registry.h"

namespace rl {

class Image;
class RectTransform;
class Slider;
class Text;

class DemoOverlay : public Component {
    RL_CLASS(DemoOverlay, Component)
public:
    static void bind(ClassBuilder<DemoOverlay>& b);

    float countdownSeconds = 5;  ///< real seconds for the ring to empty; it then refills

    int shots() const { return m_shots; }
    void Firenow();
    void Slidernow(float v);

    void awake() override;
    void update() override;

    Text* shotText = nullptr;
    Text* sliderText = nullptr;
    Text* ringText = nullptr;
    Image* ring = nullptr;
    Slider* slider = nullptr;
    RectTransform* joystick = nullptr;

private:
    int m_shots = 0;
    float m_left = 0;
};

/// The stick of the overlay: the knob follows the finger inside the round base
/// and springs back on release. `value` is -1..1 on both axes.
class DemoJoystick : public Component {
    RL_CLASS(DemoJoystick, Component)
public:
    static void bind(ClassBuilder<DemoJoystick>& b);
    RectTransform* knob = nullptr;
    Vec2 value;
    int fingerId = -1;
    void onPointerDown(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
};

namespace demo {
/// Registers DemoOverlay and DemoJoystick (call beside demo::registerClasses).
void registerOverlayClasses();
}  // namespace demo

}  // namespace rl
