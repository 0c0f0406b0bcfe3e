#pragma once
// Menus with a game pad: the d-pad or the left stick moves a focus frame between
// the buttons a player could tap now (shown, usable and not covered by a page in
// front), the bottom face button presses the one in focus as a tap would, and the
// right face button is the back key. The frame shows only while a pad is
// connected. With `Whilehidden` set, the pad steers the menu only while that
// object is hidden or the game is paused (the mission's pages, not its controls).
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/math/Math.h"

namespace rl {
class Button;
class RectTransform;
}  // namespace rl

class Padmenu : public rl::Component {
    RL_CLASS(Padmenu, rl::Component)
public:
    static void bind(rl::ClassBuilder<Padmenu>& b);

    rl::GameObject* Focusframe = nullptr;   ///< drawn round the button in focus
    rl::GameObject* Whilehidden = nullptr;  ///< steer only while this is hidden (none: always)
    /// Pointer id of the pad's presses in the event system (clear of the fingers).
    static constexpr int kPointerId = 30;

    /// The button in focus, or null.
    rl::Button* Focused() const { return m_focus.get(); }
    /// The buttons the pad can reach now, in the canvas's order.
    std::vector<rl::Button*> Reachable() const;
    /// Of `candidates`, the one nearest `from` in the direction `dir` (screen pixels),
    /// weighing sideways distance twice, among those within about 63 degrees of that
    /// direction; -1 when none lies that way.
    static int Nearest(rl::Vec2 from, rl::Vec2 dir, const std::vector<rl::Vec2>& candidates);

    void update() override;
    void onDisable() override;

private:
    rl::Vec2 centreOf(const rl::Button* b) const;
    void placeFrame();
    rl::Ref<rl::Button> m_focus;
    bool m_stickHeld = false;  // the left stick is out of its rest: one step per push
    bool m_pressing = false;
};
