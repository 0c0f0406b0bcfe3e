#pragma once
// Stand-ins for the classes that sit around the mission controller: the player
// body, a soldier spawner and a soldier's freeze switch.
#include <string>
#include <vector>

#include "mission/PlayerLink.h"
#include "mission/UIcontrol.h"
#include "platform/core/Registry.h"

namespace rltest {

/// A player body that records its revives.
class FakePlayer : public rl::Component, public PlayerLink {
    RL_CLASS(FakePlayer, rl::Component)
public:
    float hitpoints = 100;
    bool IsDead = false;
    int revives = 0;
    void awake() override { PlayerLink::instance = this; }
    void Revivenow(float hp) override {
        IsDead = false;
        hitpoints = hp;
        ++revives;
    }
    void Placeplayer(rl::Vec3 position) override { transform().setPosition(position); }
    rl::Vec3 Playerposition() const override { return transform().position(); }
    float Hitpoints() const override { return hitpoints; }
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
