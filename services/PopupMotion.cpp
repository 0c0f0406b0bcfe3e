/*
 * Moves popups on and off screen: spring entrances for panels and buttons, null-tolerant showing
 * and hiding, and looks that take turns across runs. A page calls storedLook once for its
 * position, then passes that counter to showLookInTurn at each opening, with the same key.
 */
#include "services/PopupMotion.h"

#include "platform/core/Object.h"
#include "platform/store/Prefs.h"
#include "platform/tween/Tween.h"

namespace services {

void panelEntrance(rl::GameObject* panel) {
    if (!panel) return;
    // A tween still running would go on moving the panel after the reset, so it is stopped first.
    rl::tween::stop(panel);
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

bool shown(const rl::GameObject* o) { return o && o->activeInHierarchy(); }

int storedLook(const std::vector<rl::GameObject*>& looks, std::string_view key) {
    const int n = rl::prefs::getInt(key, 0);
    for (rl::GameObject* v : looks) show(v, false);
    return n >= 0 && n < int(looks.size()) ? n : 0;
}

void showLookInTurn(const std::vector<rl::GameObject*>& looks, int& next, std::string_view key) {
    const int count = int(looks.size());
    if (next < 0 || next >= count) next = 0;
    for (rl::GameObject* v : looks) show(v, false);
    if (count > 0) {
        rl::GameObject* v = looks[std::size_t(next)];
        show(v, true);
        panelEntrance(v);
        // With three looks the stored value runs 0, 1, 2, 0.
        next = (next + 1) % count;
    }
    rl::prefs::setInt(key, next);
}

}  // namespace services
