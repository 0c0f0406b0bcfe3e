#pragma once
// Switches on the level set of the selected mission and leaves every other set
// off. The sets are stored inactive in the mission scene so nothing inside an
// unchosen set is ever created or started.
#include <vector>

#include "platform/core/Registry.h"

class Levelshandler : public rl::Component {
    RL_CLASS(Levelshandler, rl::Component)
public:
    static void bind(rl::ClassBuilder<Levelshandler>& b) {
        b.field("Alllevels", &Levelshandler::Alllevels);
        b.field("Level1players", &Levelshandler::Level1players);
        b.field("Level1playerstarget", &Levelshandler::Level1playerstarget);
    }

    static rl::Ref<Levelshandler> Obj;

    /// Level sets in mission order: entry i is mission i + 1. Any number of sets works.
    std::vector<rl::GameObject*> Alllevels;
    /// Enemy group of mission 1, kept off until the tutorial lets it go.
    rl::GameObject* Level1players = nullptr;
    /// Kills the group brings into the target once it is let go (its spawners and
    /// guards), shown on the counter while it waits.
    int Level1playerstarget = 0;

    void start() override;
};
