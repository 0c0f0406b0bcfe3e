/*
 * Keeps a popup's claim buttons hidden for a while, then brings them in. A popup calls hideAll on
 * opening, which zeroes the clock, then tick once a frame with the same list; when the delay is
 * reached tick runs enableAll and restarts the clock.
 */
#include "services/ClaimButtons.h"

#include "platform/core/Object.h"
#include "platform/tween/Tween.h"
#include "services/AdManager.h"

namespace services {

void ClaimButtons::hideAll(const std::vector<rl::GameObject*>& buttons, bool resetScale) {
    for (rl::GameObject* b : buttons) {
        if (!b) continue;
        b->setActive(false);
        if (resetScale) b->transform().setLocalScale({1, 1, 1});
    }
    timervalue = 0;
}

void ClaimButtons::tick(const std::vector<rl::GameObject*>& buttons, float dt) {
    AdManager* m = AdManager::instance.get();
    if (m && m->IsMenuadloaded) return;  // held while the menu advert covers the popup
    timervalue += dt;
    if (timervalue < kDelaySeconds) return;
    enableAll(buttons);
    timervalue = 0;
}

void ClaimButtons::enableAll(const std::vector<rl::GameObject*>& buttons) {
    for (rl::GameObject* b : buttons) {
        // The clock restarts after each firing, so this runs again every 3 s; without the active
        // check, visible buttons would replay their entrance.
        if (!b || b->activeSelf()) continue;
        b->setActive(true);
        rl::tween::stop(b);
        b->transform().setLocalScale({1, 1, 1});
        rl::tween::scaleFrom(b, {0, 0, 1}, 0.4f, 0, rl::tween::Ease::Spring);
    }
}

}  // namespace services
