#pragma once
// A spawner point in a level set: makes one of the five soldier models
// ("AIplayer1".."AIplayer5": the one the level chose, else one at random) at its place when created, and at
// start gives it the mission's soldier health, its behaviour (charging or
// cover-seeking, patrolling when a patrol point is set) and counts it into the
// mission's kill target. A model without AIproperties is neither set up nor counted.
// A spawner that names a squad leader's spawner puts its soldier in that squad:
// the leader's alert and orders reach it, and it keeps near the leader while calm.
#include "platform/core/Registry.h"

class CreateAIplayer : public rl::Component {
    RL_CLASS(CreateAIplayer, rl::Component)
public:
    static void bind(rl::ClassBuilder<CreateAIplayer>& b);
    enum AItype : int { Followplayer = 0, Tacticalplayer = 1 };

    int AIplayerIndexvalue = 1;
    int Healthvalue = 100;
    rl::GameObject* Patrolingnode = nullptr;
    int Currentplayertype = Tacticalplayer;
    rl::GameObject* obj = nullptr;
    /// The model the level set asks for (the mission's soldier mix), 1..5; 0 picks one at random.
    int Chosenmodel = 0;
    /// The spawner whose soldier leads this one's squad; none for a leader or a loner.
    CreateAIplayer* Squadleader = nullptr;

    void awake() override;
    void start() override;
};
