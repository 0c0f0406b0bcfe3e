#pragma once
// Switches a whole on-screen canvas with its object: the canvas, its graphic ray
// caster (which routes touches to its controls) and its scaler go on and off
// together.
#include "platform/core/Registry.h"

class Canvashandler : public rl::Component {
    RL_CLASS(Canvashandler, rl::Component)
public:
    static void bind(rl::ClassBuilder<Canvashandler>&) {}

    void onEnable() override;
    void onDisable() override;

private:
    void setCanvasParts(bool on);
};
