#pragma once
// Limits how far the main camera draws layer 9 (small props), leaving every
// other layer at the far plane.
#include "platform/core/Registry.h"

class CameraRenderingScript : public rl::Component {
    RL_CLASS(CameraRenderingScript, rl::Component)
public:
    static void bind(rl::ClassBuilder<CameraRenderingScript>&) {}
    static constexpr int kLayer = 9;
    static constexpr float kDistance = 70;  ///< units
    void start() override;
};
