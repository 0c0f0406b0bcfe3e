#pragma once
// A button that pops in each time it is shown: flat at once, then grown back to
// its size with a slight overshoot after `delayvalue` seconds.
#include "platform/core/Registry.h"

class Buttonanim : public rl::Component {
    RL_CLASS(Buttonanim, rl::Component)
public:
    static void bind(rl::ClassBuilder<Buttonanim>& b) { b.field("delayvalue", &Buttonanim::delayvalue); }

    /// Seconds of game time the button stays flat after it is shown.
    float delayvalue = 1;
    /// Seconds the growing takes.
    static constexpr float kGrowSeconds = 0.5f;

    void onEnable() override;
    void onDisable() override;
};

// Press feedback: the button shrinks to three quarters when pressed and bounces
// back to its size when let go.
class UIButtonClickAnimation : public rl::Component {
    RL_CLASS(UIButtonClickAnimation, rl::Component)
public:
    static void bind(rl::ClassBuilder<UIButtonClickAnimation>&) {}

    /// The scale the button had when it was last switched on.
    rl::Vec3 scalevalues{1, 1, 1};

    void onEnable() override;
    void onDisable() override;
    void onPointerDown(const rl::PointerEvent& e) override;
    void onPointerUp(const rl::PointerEvent& e) override;
};
