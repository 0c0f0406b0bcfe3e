#pragma once
// A trigger volume that alerts the scripted soldiers that walk into it.
#include "platform/core/Registry.h"

class CheckAIplayeralert : public rl::Component {
    RL_CLASS(CheckAIplayeralert, rl::Component)
public:
    static void bind(rl::ClassBuilder<CheckAIplayeralert>&) {}
    void onTriggerEnter(rl::Collider& other) override;
};
