#pragma once
// A mini-map icon that follows its object but never strays more than 38 units
// from the player: enemies beyond the map's view show at its rim in their
// direction. The icon is detached from its object at start.
#include "platform/core/Registry.h"
#include "platform/math/Math.h"

class CheckMapobject : public rl::Component {
    RL_CLASS(CheckMapobject, rl::Component)
public:
    static void bind(rl::ClassBuilder<CheckMapobject>& b);
    static constexpr float kRim = 38;  ///< units from the player

    rl::GameObject* Playerobj = nullptr;
    rl::GameObject* Iconobj = nullptr;
    bool DontChecknow = false;
    rl::Vec3 playerpos;
    rl::Vec3 newpos;

    /// Where the icon of an object at `object` goes for a player at `player`.
    static rl::Vec3 Iconposition(rl::Vec3 player, rl::Vec3 object);
    void start() override;
    void lateUpdate() override;
    void onDestroy() override;
    /// Hides the icon and stops moving it.
    void Hideicon();
};
