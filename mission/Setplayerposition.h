#pragma once
// The player's start point inside a level set: when the set comes alive the
// player body is moved here (its rotation is kept).
#include "platform/core/Registry.h"

class Setplayerposition : public rl::Component {
    RL_CLASS(Setplayerposition, rl::Component)
public:
    void start() override;
};
