#pragma once
// Stand-ins for the classes that sit around the mission controller: the player
// body, a soldier spawner and a soldier's freeze switch.
#include <string>
#include <vector>

#include "mission/UIcontrol.h"
#include "platform/core/Registry.h"

namespace rltest {

/// Answers to the player body's by-name operations, under the body's class name.
class playercontroller : public rl::Component {
    RL_CLASS(playercontroller, rl::Component)
public:
    static void bind(rl::ClassBuilder<playercontroller>& b) { b.method<&playercontroller::Revivenow>("Revivenow"); }
    float hitpoints = 100;
    bool IsDead = false;
    int revives = 0;
    void Revivenow(float hp) {
        IsDead = false;
        hitpoints = hp;
        ++revives;
    }
};

/// Counts itself into the kill target when it starts, like a soldier spawner.
class FakeSpawner : public rl::Component {
    RL_CLASS(FakeSpawner, rl::Component)
public:
    static int created;
    void awake() override { ++created; }
    void start() override { ++UIcontrol::Leveltarget; }
};

/// A soldier that can be frozen and unfrozen by the pages.
class FakeAgent : public rl::Component {
    RL_CLASS(FakeAgent, rl::Component)
public:
    static void bind(rl::ClassBuilder<FakeAgent>& b) {
        b.method<&FakeAgent::Disableallcomponents>("Disableallcomponents");
        b.method<&FakeAgent::Enableallcomponents>("Enableallcomponents");
    }
    bool frozen = false;
    int calls = 0;
    void Disableallcomponents() {
        frozen = true;
        ++calls;
    }
    void Enableallcomponents() {
        frozen = false;
        ++calls;
    }
};

void registerStandIns();

}  // namespace rltest
