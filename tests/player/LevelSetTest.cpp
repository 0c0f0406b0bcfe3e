// The generated level sets around the player: their rim holds the player in, a
// player who still ends up below the ground is put back on the start, and the
// first mission's guard can be shot from where the player starts.
#include <gtest/gtest.h>

#include <string>

#include "app/Engine.h"
#include "mission/Setplayerposition.h"
#include "mission/UIcontrol.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/scene/SceneManager.h"
#include "player/playercontroller.h"
#include "player/raycastfire.h"
#include "tests/common/GameStart.h"

namespace {

struct LevelSet : ::testing::Test {
    std::unique_ptr<rl::app::Engine> engine;

    void start(int mission) {
        UIcontrol::Levelselected = mission;
        engine = rltest::startGame(rltest::gameOptions("Ingame", "level_set", 5));
        ASSERT_TRUE(engine);
        frames(30);
    }
    void TearDown() override {
        engine.reset();
        UIcontrol::Levelselected = 1;
    }
    rl::World& world() { return engine->world(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world().tick(1.0f / 60);
    }
    void hold(rl::Key k, float seconds) {
        rl::Input::injectKeyDown(k);
        frames(int(seconds * 60));
        rl::Input::injectKeyUp(k);
        frames(2);
    }
    rl::GameObject* player() { return world().find("Player"); }
    Setplayerposition* startMarker() {
        for (rl::GameObject* o : world().objects())
            if (o && o->activeInHierarchy())
                if (auto* s = o->getComponent<Setplayerposition>()) return s;
        return nullptr;
    }
};

TEST_F(LevelSet, WalkingIntoTheRimStopsAtTheWalls) {
    // Backwards off the ridge into the southern wall, then left along it into the
    // western one: the walls stand 9 m inside the 240 m ground, and the player
    // stays on it. (Mission 1's tutorial holds the walk back until its steps.)
    for (int mission : {2, 3}) {
        SCOPED_TRACE(testing::Message() << "mission " << mission);
        start(mission);
        ASSERT_NE(player(), nullptr);
        Setplayerposition* marker = startMarker();
        ASSERT_NE(marker, nullptr);
        hold(rl::Key::S, 12);
        const rl::Vec3 back = player()->transform().position();
        EXPECT_GT(back.z, -111.0f) << "held by the southern wall";
        EXPECT_LT(back.z, -104.0f) << "walked back all the way to it";
        hold(rl::Key::A, 17);
        const rl::Vec3 p = player()->transform().position();
        EXPECT_GT(p.x, -111.0f) << "held by the western wall";
        EXPECT_LT(p.x, -104.0f);
        EXPECT_GT(p.y, marker->Lowestground) << "on the ground";
        engine.reset();
    }
}

TEST_F(LevelSet, APlayerBelowTheLowestGroundIsPutBackOnTheStart) {
    start(1);
    Setplayerposition* marker = startMarker();
    ASSERT_NE(marker, nullptr);
    const rl::Vec3 home = marker->transform().position();
    rl::LogCapture log;
    player()->transform().setPosition({30, marker->Lowestground - 40, 10});
    frames(3);
    const rl::Vec3 p = player()->transform().position();
    EXPECT_NEAR(p.x, home.x, 0.5f);
    EXPECT_NEAR(p.z, home.z, 0.5f);
    EXPECT_NEAR(p.y, home.y, 1.0f);
    EXPECT_EQ(log.count(rl::LogLevel::Warning, "below the level's lowest ground"), 1);
    frames(60);
    EXPECT_NEAR(player()->transform().position().y, home.y, 1.0f) << "the fall does not go on";
}

TEST_F(LevelSet, TheFirstMissionsGuardIsInPlainSightOfTheStart) {
    // Mission 1 is won by shooting its guard: nothing between the player's eye on
    // the start and the guard's head, the practice range included, and within the
    // rifle's reach.
    start(1);
    // The end of the tutorial lets the enemies in.
    rl::GameObject* enemies = nullptr;
    for (rl::GameObject* o : world().objects())
        if (o && o->name() == "Enemies" && o->transform().parent() &&
            o->transform().parent()->gameObject()->name() == "Level1")
            enemies = o;
    ASSERT_NE(enemies, nullptr);
    enemies->setActive(true);
    frames(60);
    playercontroller* body = playercontroller::Obj.get();
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->mycamera, nullptr);
    const rl::Vec3 eye = body->mycamera->transform().position();
    int guards = 0;
    for (rl::GameObject* o : world().objects()) {
        if (!o || !o->activeInHierarchy() || o->tag() != "Head") continue;
        const rl::Transform* up = o->transform().parent();
        while (up && up->gameObject()->name().rfind("Scriptedsoldier", 0) != 0) up = up->parent();
        if (!up) continue;
        ++guards;
        const rl::Vec3 head = o->transform().position();
        rl::RaycastHit hit;
        ASSERT_TRUE(
            rl::Physics::raycast(eye, (head - eye).normalized(), hit, raycastfire::kRange, raycastfire::kRayLayers))
            << "nothing hit toward " << up->gameObject()->name();
        EXPECT_EQ(hit.collider->gameObject(), o)
            << "the ray to " << up->gameObject()->name() << "'s head stops on " << hit.collider->gameObject()->name()
            << " " << hit.distance << " units out";
    }
    EXPECT_EQ(guards, 1);
}

}  // namespace
