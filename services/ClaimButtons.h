#pragma once
// The claim buttons both reward popups share: hidden when the popup opens, grown
// in after 3 s on screen, the clock held while the menu-advert page covers it.
#include <vector>

namespace rl {
class GameObject;
}

namespace services {

class ClaimButtons {
public:
    static constexpr float kDelaySeconds = 3;

    void hideAll(const std::vector<rl::GameObject*>& buttons, bool resetScale);
    /// Once a frame while the popup is open; shows the buttons when the time has come.
    void tick(const std::vector<rl::GameObject*>& buttons, float dt);
    static void enableAll(const std::vector<rl::GameObject*>& buttons);
    float timervalue = 0;
};

}  // namespace services
