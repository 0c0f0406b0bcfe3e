#pragma once
// Dresses a level set for the variant chosen in the menu, when the set is
// switched on: by day or by night one of its two looks (light, sky, fog) shows;
// played two ways, every second soldier of the set comes in from the flanks of
// the player's ridge instead of the valley ahead, so the fight comes from two
// sides at once.
#include <vector>

#include "platform/core/Registry.h"

class Daynightlevel : public rl::Component {
    RL_CLASS(Daynightlevel, rl::Component)
public:
    static void bind(rl::ClassBuilder<Daynightlevel>& b) {
        b.field("Daylook", &Daynightlevel::Daylook);
        b.field("Nightlook", &Daynightlevel::Nightlook);
        b.field("Enemies", &Daynightlevel::Enemies);
        b.field("Flankpoints", &Daynightlevel::Flankpoints);
    }
    rl::GameObject* Daylook = nullptr;
    rl::GameObject* Nightlook = nullptr;
    /// The set's spawned soldiers: each child with a spawner is one soldier.
    rl::GameObject* Enemies = nullptr;
    /// Where the second way comes in from, in turn.
    std::vector<rl::GameObject*> Flankpoints;

    /// Soldiers sent to one flank point stand this far apart around it, metres.
    static constexpr float kFlankSpacing = 2.5f;

    void awake() override;
    /// Moves every second spawner of `Enemies` onto the flank points; the number moved.
    int Sendtotheflanks();
};
