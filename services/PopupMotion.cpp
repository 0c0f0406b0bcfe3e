/*
 * Gives popups their entrance tweens and accepts null objects throughout, so callers can pass
 * unset fields.
 */
#include "services/PopupMotion.h"

#include "platform/core/Object.h"
#include "platform/tween/Tween.h"

namespace services {

void panelEntrance(rl::GameObject* panel) {
    if (!panel) return;
    rl::tween::stop(panel);
    // After stopping a tween midway the panel could be at any height; the reset makes the origin
    // its resting place again.
    panel->transform().setLocalPosition({0, 0, 0});
    rl::tween::moveFrom(panel, {0, 1000, 0}, 0.4f, 0, rl::tween::Ease::Spring, true);
}

void buttonEntrance(rl::GameObject* button, float delay, float seconds) {
    if (!button) return;
    rl::tween::stop(button);
    button->transform().setLocalScale({1, 1, 1});
    rl::tween::scaleFrom(button, {0, 0, 1}, seconds, delay, rl::tween::Ease::Spring);
}

void show(rl::GameObject* o, bool on) {
    if (o) o->setActive(on);
}

// An active object under an inactive parent counts as hidden.
bool shown(const rl::GameObject* o) { return o && o->activeInHierarchy(); }

}  // namespace services
