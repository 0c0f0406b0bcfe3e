#pragma once
// Puts the mission's heads-up display in the form the player's settings ask for,
// when the mission starts: left-handed mirrors every control of `Mirrorroot`
// across the screen (the stick goes right, fire and its cluster left, pause and
// the mini-map left, the counters right), the text scale enlarges every label of
// `Textroot`, and the colour-safe palette tints the health bar. The layout in the
// scene stays the right-handed one; the mirror is worked out from it.
#include "platform/core/Registry.h"

namespace rl {
class Image;
class RectTransform;
}  // namespace rl

class Accessiblehud : public rl::Component {
    RL_CLASS(Accessiblehud, rl::Component)
public:
    static void bind(rl::ClassBuilder<Accessiblehud>& b);

    rl::GameObject* Mirrorroot = nullptr;  ///< its direct children are mirrored
    rl::GameObject* Textroot = nullptr;    ///< every text below it is scaled
    rl::Image* Healthfill = nullptr;

    /// Mirrors one rectangle across its parent's vertical centre line, keeping its
    /// size and pivot (a control laid out from the right edge ends up as far from
    /// the left one). Rectangles stretched across the width only swap their anchors.
    static void Mirror(rl::RectTransform& rt);

    void start() override;
    /// True once the layout was mirrored (a second start does not mirror it back).
    bool Mirrored() const { return m_mirrored; }

private:
    bool m_mirrored = false;
    bool m_scaled = false;
};
