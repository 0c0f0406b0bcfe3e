#pragma once
// Hands a squad leader its followers when created; the leader's alert and
// orders reach them, and they keep near it while calm.
#include <vector>

#include "platform/core/Registry.h"

class Braincore;

class SquadMemberSetter : public rl::Component {
    RL_CLASS(SquadMemberSetter, rl::Component)
public:
    static void bind(rl::ClassBuilder<SquadMemberSetter>& b);
    Braincore* captain = nullptr;
    std::vector<rl::Ref<Braincore>> squadMembers;
    void awake() override;
    void start() override;
};
