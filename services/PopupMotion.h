#pragma once
// The entrances every popup of the service layer shares: the panel drops in from
// 1000 units above its place with a spring, late buttons grow in from nothing.
#include <string_view>
#include <vector>

namespace rl {
class GameObject;
}

namespace services {

/// Shows `root` (when given) and drops `panel` in: placed at its local origin,
/// moved from local height 1000 over 0.4 s with a spring.
void panelEntrance(rl::GameObject* panel);
/// Stops the button's tweens, resets its scale to 1 and grows it in from 0 over
/// `seconds` after `delay` seconds, with a spring.
void buttonEntrance(rl::GameObject* button, float delay, float seconds = 0.5f);
/// Shows or hides an object that may be missing.
void show(rl::GameObject* o, bool on);
bool shown(const rl::GameObject* o);

/// Pop-ups with several looks show them in turn, the store keeping which comes next
/// under `key`. The stored look, 0 when it is out of range; every look is hidden.
int storedLook(const std::vector<rl::GameObject*>& looks, std::string_view key);
/// Shows look `next` (0 when out of range) with its entrance and hides the others,
/// then moves `next` on by one and stores it.
void showLookInTurn(const std::vector<rl::GameObject*>& looks, int& next, std::string_view key);

}  // namespace services
