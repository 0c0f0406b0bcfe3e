#pragma once
// The page-triggered interstitial: each time its object is switched on, an
// interstitial is asked of the ad display service half a second later. The
// advert manager switches it on when its pacing says an interstitial is due.
#include "platform/core/Registry.h"

class InterstitialController : public rl::Component {
    RL_CLASS(InterstitialController, rl::Component)
public:
    static void bind(rl::ClassBuilder<InterstitialController>& b);
    static rl::Ref<InterstitialController> instance;
    void onEnable() override;
    void showint();
    void awake() override;
    void onDestroy() override;
};
