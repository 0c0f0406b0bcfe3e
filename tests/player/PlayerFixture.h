#pragma once
// A headless mission world for the player's classes (every engine system, the
// game's classes), with builders for the pieces around them.
#include <gtest/gtest.h>

#include "game/GameClasses.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Render.h"
#include "platform/ui/UI.h"

namespace playertest {

struct MissionWorld : ::testing::Test {
    rl::World world;
    static constexpr float kStep = 0.02f;

    void SetUp() override {
        rl::setLogQuiet(true);
        rl::game::setUpWorld(world, rl::EngineConfig{});
        rl::ui::setScreenSizeOverride({1280, 720});
    }
    void TearDown() override { rl::ui::setScreenSizeOverride({0, 0}); }

    /// One frame holding exactly one physics step.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) world.tick(kStep);
    }
    void seconds(float s) { step(int(s / kStep + 0.5f)); }

    rl::GameObject* floor(float size = 200) {
        rl::GameObject* o = world.createObject("Floor");
        o->transform().setPosition({0, -0.5f, 0});
        o->addComponent<rl::BoxCollider>()->setSize({size, 1, size});
        return o;
    }
};

}  // namespace playertest
