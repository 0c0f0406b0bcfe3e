#pragma once
// The player's start point inside a level set: when the set comes alive the
// player body is moved here (its rotation is kept). It also guards the level's
// floor: a player who ends up below the lowest ground (through a gap in the
// colliders) is put back here, with a log line.
#include "platform/core/Registry.h"

class Setplayerposition : public rl::Component {
    RL_CLASS(Setplayerposition, rl::Component)
public:
    static void bind(rl::ClassBuilder<Setplayerposition>& b);

    /// How far below `Lowestground` the player's feet may go before the guard puts
    /// them back, units.
    static constexpr float kFallMargin = 5;

    /// Height of the lowest ground of this level set, units (scene value).
    float Lowestground = -100;

    void start() override;
    void fixedUpdate() override;
};
