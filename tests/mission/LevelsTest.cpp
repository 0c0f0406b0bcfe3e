/*
 * Checks how a mission's level set is brought to life in a bare world, and a few small components
 * that switch objects on and off. The fixture builds level sets that are stored inactive and a
 * handler that knows them; ticking the world then lets the handler switch on the set of the
 * selected mission, whose spawners and start marker act only from that moment. The selected
 * mission, the target and the spawner count are static and outlive a world, so they are set anew
 * for each case.
 */
#include <gtest/gtest.h>

#include "StandIns.h"
#include "mission/DestroyAfter.h"
#include "mission/Disableit.h"
#include "mission/Enableobjectnow.h"
#include "mission/GameVar.h"
#include "mission/Levelshandler.h"
#include "mission/Setplayerposition.h"
#include "mission/UIcontrol.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

using namespace rltest;

namespace {
struct Levels : ::testing::Test {
    void SetUp() override {
        rl::setLogQuiet(true);
        registerStandIns();
        // Static counters keep their values from one test to the next, so both are cleared before
        // anything is built.
        FakeSpawner::created = 0;
        UIcontrol::Leveltarget = 0;
        makePlayer();
    }
    void makePlayer() {
        player = world.createObject("Player");
        body = player->addComponent<FakePlayer>();
        // A place no start marker uses, since those lie at (10, 0, -5), (20, 0, -5) and so on. A
        // player still standing here was not moved.
        player->transform().setPosition({1, 2, 3});
    }
    /// Empties the world between the cases of a table.
    void clearWorld() {
        // Walks a copy of the list, so destroying objects cannot disturb the loop. Afterwards
        // player, body and handler point to destroyed objects, so makePlayer() and buildLevels()
        // have to follow.
        for (rl::GameObject* o : std::vector<rl::GameObject*>(world.objects()))
            if (o) world.destroy(o);
        // Lets the destruction finish. The counters are cleared after it, so nothing that happens
        // in these ticks is counted.
        run(0.02f);
        FakeSpawner::created = 0;
        UIcontrol::Leveltarget = 0;
    }
    void run(float seconds, float dt = 0.01f) {
        // The small margin absorbs the rounding of the summed steps: 0.05 s in steps of 0.01 s
        // gives five ticks and not a sixth.
        for (float t = 0; t < seconds - 1e-5f; t += dt) world.tick(dt);
    }
    /// `count` level sets, stored inactive, each with `spawners` spawners and a start point.
    Levelshandler* buildLevels(int count, int spawners) {
        handler = world.createObject("Levels")->addComponent<Levelshandler>();
        for (int i = 0; i < count; ++i) {
            rl::GameObject* set = world.createObject("Level" + std::to_string(i + 1));
            // Switched off before its children get their components, so a spawner is created only
            // when the handler switches the set on. The spawner count depends on this order.
            set->setActive(false);
            for (int s = 0; s < spawners; ++s)
                world.createObject("Spawner", &set->transform())->addComponent<FakeSpawner>();
            rl::GameObject* marker = world.createObject("Start", &set->transform());
            marker->addComponent<Setplayerposition>();
            marker->transform().setPosition({float(10 * (i + 1)), 0, -5});
            handler->Alllevels.push_back(set);
        }
        return handler;
    }
    rl::World world;
    rl::GameObject* player = nullptr;
    FakePlayer* body = nullptr;
    Levelshandler* handler = nullptr;
};
}  // namespace

TEST_F(Levels, OnlyTheSelectedSetComesAliveAndThePlayerStartsAtItsMarker) {
    // Covers the last of several sets, one in the middle, a single set and the full 35. With 35
    // sets and mission 7, only index 6 is active, 3 spawners exist out of 105, and the player
    // stands at (70, 0, -5).
    struct Case {
        int sets, selected;
    } cases[] = {{7, 7}, {35, 7}, {1, 1}, {35, 35}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sets << " sets, mission " << c.selected);
        clearWorld();
        makePlayer();
        UIcontrol::Levelselected = c.selected;
        buildLevels(c.sets, 3);
        run(0.1f);
        for (int i = 0; i < c.sets; ++i)
            EXPECT_EQ(handler->Alllevels[std::size_t(i)]->activeSelf(), i == c.selected - 1) << "set " << i + 1;
        EXPECT_EQ(FakeSpawner::created, 3) << "spawners of unchosen sets are never created";
        EXPECT_EQ(UIcontrol::Leveltarget, 3);
        EXPECT_EQ(player->transform().position(), rl::Vec3(float(10 * c.selected), 0, -5));
        EXPECT_EQ(Levelshandler::Obj.get(), handler);
    }
}

TEST_F(Levels, MissionWithoutALevelSetIsRefusedWithAnErrorLine) {
    // Three sets exist, so 4 is the first number past the end, while 0 and -3 lie below the first
    // mission.
    for (int selected : {0, 4, -3}) {
        clearWorld();
        makePlayer();
        UIcontrol::Levelselected = selected;
        buildLevels(3, 2);
        // Set up before the ticks, because the handler writes its line only once the world runs.
        rl::LogCapture log;
        run(0.05f);
        EXPECT_EQ(log.count(rl::LogLevel::Error, "has no level set"), 1) << selected;
        for (rl::GameObject* set : handler->Alllevels) EXPECT_FALSE(set->activeSelf());
        EXPECT_EQ(FakeSpawner::created, 0);
        EXPECT_EQ(player->transform().position(), rl::Vec3(1, 2, 3));
    }
    // The selection is static, so a valid mission is put back for whatever test runs next.
    UIcontrol::Levelselected = 1;
}

TEST_F(Levels, StartPointWithoutPlayerDoesNothing) {
    world.destroy(player);
    // Finishes removing the player before the level is built, so the start marker finds nobody to
    // move.
    run(0.02f);
    UIcontrol::Levelselected = 1;
    buildLevels(2, 0);
    run(0.05f);
    EXPECT_TRUE(handler->Alllevels[0]->activeSelf());
}

TEST_F(Levels, SelfSwitchingObjectsGoOffAfterTheirDelayEachTimeTheyAreSwitchedOn) {
    rl::GameObject* flash = world.createObject("MuzzleFlash");
    // Inactive before the component is added, so its delay starts at the switch-on below and not
    // here.
    flash->setActive(false);
    flash->addComponent<Disableit>();
    rl::GameObject* hole = world.createObject("BulletHole");
    hole->setActive(false);
    hole->addComponent<DestroyAfter>()->destroyAfter = 0.5f;

    for (int round = 0; round < 2; ++round) {
        flash->setActive(true);
        hole->setActive(true);
        // The checks fall at 0.12, 0.17 and 0.52 s after switch-on, around the delays of 0.15 and
        // 0.5 s. The second round shows that the delay starts afresh each time.
        run(0.12f);
        EXPECT_TRUE(flash->activeSelf());
        run(0.05f);
        EXPECT_FALSE(flash->activeSelf()) << "off 0.15 s after switch-on, round " << round;
        EXPECT_TRUE(hole->activeSelf());
        run(0.35f);
        EXPECT_FALSE(hole->activeSelf());
        EXPECT_FALSE(hole->destroyed()) << "it only switches off, so the pool can reuse it";
    }

    // Handed out again before the last timer ran: it gets its full time once more.
    flash->setActive(true);
    run(0.1f);
    flash->setActive(false);
    flash->setActive(true);
    // Now 0.2 s after the first switch-on but only 0.1 s after the second. A timer left over from
    // the first would have switched the flash off at 0.15 s. The next step reaches 0.16 s of the
    // second period.
    run(0.1f);
    EXPECT_TRUE(flash->activeSelf());
    run(0.06f);
    EXPECT_FALSE(flash->activeSelf());
}

TEST_F(Levels, EnableobjectnowSwitchesItsTargetOnWhenCreated) {
    rl::GameObject* target = world.createObject("Target");
    target->setActive(false);
    rl::GameObject* holder = world.createObject("Holder");
    holder->setActive(false);
    // The target is assigned while the holder is still inactive, because the component acts as
    // soon as the holder is switched on, without a tick in between.
    holder->addComponent<Enableobjectnow>()->Objecttobeenabled = target;
    EXPECT_FALSE(target->activeSelf());
    holder->setActive(true);
    EXPECT_TRUE(target->activeSelf());
}

TEST_F(Levels, ControlModeIsMouseOnDesktopUnlessTheTestFlagIsSet) {
    GameVar* desktop = world.createObject("GameVar")->addComponent<GameVar>();
    run(0.02f);
    EXPECT_EQ(GameVar::myScript.get(), desktop);
    EXPECT_EQ(GameVar::GameControlles, 1);
    rl::GameObject* o = world.createObject("GameVar2");
    // Kept inactive until Is_Test is set, so the flag is already there when the component starts
    // and picks the mode. The first GameVar is still in the world, and the mode changes from 1 to
    // 3 all the same.
    o->setActive(false);
    o->addComponent<GameVar>()->Is_Test = true;
    o->setActive(true);
    run(0.02f);
    EXPECT_EQ(GameVar::GameControlles, 3);
}
