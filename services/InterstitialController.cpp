/*
 * Turns each enabling of the component into one delayed call of showint by its interned name; the
 * ad wrapper is looked up only when that call runs, and without one nothing is shown.
 */
#include "services/InterstitialController.h"

#include "services/AD_Wrapper.h"

namespace {
const rl::NameId kShowintId = rl::intern("showint");
}  // namespace

rl::Ref<InterstitialController> InterstitialController::instance;

void InterstitialController::bind(rl::ClassBuilder<InterstitialController>& b) {
    b.method<&InterstitialController::showint>("showint");
}

void InterstitialController::awake() {
    // The first instance to wake keeps the slot; a later one leaves it alone.
    if (!instance.get()) instance = this;
}
void InterstitialController::onDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void InterstitialController::onEnable() { invoke(kShowintId, 0.5f); }

void InterstitialController::showint() {
    if (AD_Wrapper* ads = AD_Wrapper::instance.get()) ads->ShowInterstitial();
}
