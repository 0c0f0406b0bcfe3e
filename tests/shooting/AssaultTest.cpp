/*
 * Drives an assault rifle through simulated frames and checks its firing pace, reload timing,
 * ammunition counts, mesh hiding while aiming, and the marks a second ray firer leaves. The
 * fixture builds the rifle inactive and wires it to the firer from Range, so a test can change
 * ammunition first and then wake the rifle with activate(). Shots are read back as rays cast by
 * that firer, and time moves only through tick() and run(). The aim and shoot switches are static
 * members of UIcontrol, so tests set them directly and put them back by hand.
 */
#include <gtest/gtest.h>

#include "Range.h"
#include "enemies/Hitvocabulary.h"
#include "mission/UIcontrol.h"
#include "platform/anim/Animator.h"
#include "platform/audio/Audio.h"
#include "platform/render/Render.h"
#include "player/GenericShooter_Assault.h"
#include "player/RayCastFire_Assault.h"

using namespace rltest;

namespace {

// A rifle with one gun mesh and separate arms, ready to fire but still asleep. It starts with 20
// rounds in the clip and 100 in reserve, which is where the expected counts in the tests come
// from.
struct Assault : Range {
    GenericShooter_Assault* gun = nullptr;
    rl::Animator* animator = nullptr;
    rl::MeshRenderer* body = nullptr;
    rl::MeshRenderer* hand = nullptr;

    Assault() {
        makeFirer();
        rl::GameObject* w = world.createObject("Assault");
        // The object stays inactive while its parts are added and its fields filled, so the rifle
        // first wakes with everything set. Tests rely on this to choose currentammo before
        // activate().
        w->setActive(false);
        rl::GameObject* model = world.createObject("Model", &w->transform());
        world.createObject("Magazine", &model->transform());
        rl::GameObject* bodyObj = world.createObject("Body", &model->transform());
        body = bodyObj->addComponent<rl::MeshRenderer>();
        rl::GameObject* arms = world.createObject("Arms", &w->transform());
        hand = arms->addComponent<rl::MeshRenderer>();
        animator = w->addComponent<rl::Animator>();
        gun = w->addComponent<GenericShooter_Assault>();
        gun->Proceduralanimator = true;
        // The rifle shoots through this transform, which is what lets shots() count its rounds on
        // the firer.
        gun->rayfirer = &firer->transform();
        gun->GunMesh = {bodyObj};
        gun->Hands = arms;
        gun->DelayForShoot = 0.5f;
        gun->ammoToReload = 20;
        gun->currentammo = 20;
        gun->ammo = 100;
    }
    // Wakes the rifle and runs one frame. With an empty clip this alone is enough to start a
    // reload, as the reload test asserts.
    void activate() {
        gun->gameObject()->setActive(true);
        tick();
    }
    int shots() const { return firer->raysCast(); }
};

}  // namespace

TEST(AssaultRifle, HeldFireCyclesAnimCountAboutTenRoundsASecond) {
    Assault r;
    r.activate();
    ASSERT_EQ(r.animator->getInt("AnimCount"), 0);
    UIcontrol::Enableshoot = true;
    std::vector<double> shotTimes;
    bool sawOneThenZero = false;
    for (int f = 0; f < 50; ++f) {  // one second at 50 frames a second
        const int before = r.shots();
        // Both values are taken before the frame, so a shot and a step of the count from 1 back to
        // 0 can each be pinned to a single frame.
        const int countBefore = r.gun->animCount();
        r.tick();
        if (r.shots() != before) {
            shotTimes.push_back(rl::Time::time());
            EXPECT_EQ(r.gun->animCount(), 1) << "a shot sets AnimCount 1";
            EXPECT_EQ(r.animator->getInt("AnimCount"), 1);
        }
        if (countBefore == 1 && r.gun->animCount() == 0) sawOneThenZero = true;
    }
    UIcontrol::Enableshoot = false;
    EXPECT_TRUE(sawOneThenZero);
    ASSERT_GE(shotTimes.size(), 8u);
    EXPECT_LE(shotTimes.size(), 10u);
    for (std::size_t i = 1; i < shotTimes.size(); ++i) {
        const double gap = shotTimes[i] - shotTimes[i - 1];
        // The lower bound allows only rounding error. The upper bound adds two frames of 0.02 s,
        // because a shot can only happen on a frame and so may come late but not early.
        EXPECT_GE(gap, GenericShooter_Assault::kShotSeconds - 1e-6);
        EXPECT_LE(gap, GenericShooter_Assault::kShotSeconds + 2 * 0.02 + 1e-6) << "the first frame after AnimExit";
    }
    // Each shot must cost exactly one round; with at most ten shots from a clip of 20, no reload
    // can disturb the sum.
    EXPECT_EQ(r.gun->currentammo, 20 - int(shotTimes.size()));
}

TEST(AssaultRifle, TheLastRoundGoesStraightToTheReloadCycle) {
    Assault r;
    // With one round left, the shot below empties the clip and starts the reload in the same call:
    // the clip refills to 20 and the reserve drops from 100 to 80 at once, long before the
    // animation ends.
    r.gun->currentammo = 1;
    r.activate();
    r.gun->fire();
    EXPECT_EQ(r.gun->animCount(), 2) << "AnimCount goes from 1 straight to 2";
    EXPECT_FALSE(r.gun->isInvoking("AnimExit"));
    EXPECT_TRUE(r.gun->isreloading);
    EXPECT_FALSE(r.gun->canaim);
    EXPECT_EQ(r.gun->currentammo, 20);
    EXPECT_EQ(r.gun->ammo, 80);

    // The trigger is held through the whole reload. The runs below add up to 0.74, 0.78, 1.32,
    // 1.38, 1.72 and 1.82 s, so they straddle the three moments under test: 0.75 s, 1.35 s and
    // 1.75 s.
    UIcontrol::Enableshoot = true;
    const int shotsBefore = r.shots();
    r.run(0.74f);
    EXPECT_EQ(r.gun->animCount(), 2);
    r.run(0.04f);
    EXPECT_EQ(r.gun->animCount(), 3) << "the clip goes in 0.75 s into the reload";
    r.run(0.54f);
    EXPECT_TRUE(r.gun->isreloading);
    r.run(0.06f);
    EXPECT_FALSE(r.gun->isreloading) << "aiming and firing are back after 1.35 s";
    EXPECT_EQ(r.shots(), shotsBefore) << "but AnimCount still holds the trigger";
    r.run(0.34f);
    EXPECT_EQ(r.shots(), shotsBefore);
    r.run(0.1f);
    EXPECT_EQ(r.shots(), shotsBefore + 1) << "the first shot just after 1.75 s";
    UIcontrol::Enableshoot = false;
}

TEST(AssaultRifle, TheHeldTriggerFiresAtMostOncePerDelayForShoot) {
    Assault r;
    r.activate();
    r.gun->fire();  // the held trigger takes over once "OnShoot" has come after a shot
    r.gun->CheckFire(true);
    // The list starts with the time of the direct shot above, so the first gap measured is the one
    // between that shot and the held trigger's first.
    std::vector<double> shotTimes{rl::Time::time()};
    for (int f = 0; f < 100; ++f) {  // two seconds
        const int before = r.shots();
        r.tick();
        if (r.shots() != before) shotTimes.push_back(rl::Time::time());
    }
    ASSERT_GE(shotTimes.size(), 3u);
    // The 0.5 is the fixture's DelayForShoot, less a little for rounding.
    for (std::size_t i = 1; i < shotTimes.size(); ++i) EXPECT_GE(shotTimes[i] - shotTimes[i - 1], 0.5 - 1e-6);
    EXPECT_LE(shotTimes.size(), 4u);

    r.gun->CheckFire(false);
    const int before = r.shots();
    r.run(1.0f);
    EXPECT_EQ(r.shots(), before) << "letting go stops the held trigger";

    // A press is ignored while a reload runs: the trigger stays let go.
    r.gun->currentammo = 1;
    // This shot uses the last round, which puts the rifle into a reload before the press below.
    r.gun->fire();
    ASSERT_TRUE(r.gun->isreloading);
    r.gun->CheckFire(true);
    EXPECT_FALSE(r.gun->Is_Fire);

    // Let go during a reload, the held fire ends: after the reload the rifle
    // does not fire by itself.
    r.run(1.9f);
    ASSERT_FALSE(r.gun->isreloading);
    r.gun->CheckFire(true);
    ASSERT_TRUE(r.gun->Is_Fire);
    r.gun->reload();
    r.gun->CheckFire(false);
    EXPECT_FALSE(r.gun->Is_Fire);
    const int afterReload = r.shots();
    // Longer than the 1.75 s a reload keeps the rifle from firing, so a trigger still held would
    // show up as a shot.
    r.run(2.5f);
    EXPECT_EQ(r.shots(), afterReload);

    // A rifle that is not in the hands ignores the press.
    r.gun->gameObject()->setActive(false);
    r.gun->CheckFire(true);
    EXPECT_FALSE(r.gun->Is_Fire);
}

TEST(AssaultRifle, AReloadFillsTheClipAndDropsWhatWasLeft) {
    // Current, reserve and clip size before the reload, then the same three after it. In the
    // second row only 3 rounds remain for a clip of 20, so the clip holds 3, the reserve 0, and
    // the clip size itself becomes 3. The third row is the exact fit, where the size must stay 20.
    struct Case {
        int current, reserve, clipSize;
        int wantCurrent, wantReserve, wantClip;
    } cases[] = {
        {5, 100, 20, 20, 80, 20},  // the five rounds are lost
        {0, 3, 20, 3, 0, 3},       // the clip shrinks with the reserve
        {0, 20, 20, 20, 0, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " in the clip, " << c.reserve << " in reserve");
        Assault r;
        r.gun->currentammo = c.current;
        r.gun->ammo = c.reserve;
        r.gun->ammoToReload = c.clipSize;
        r.activate();
        // In the two rows with an empty clip, activate() has already begun a reload, so this
        // second call must not change the counts again.
        r.gun->reload();
        EXPECT_EQ(r.gun->currentammo, c.wantCurrent);
        EXPECT_EQ(r.gun->ammo, c.wantReserve);
        EXPECT_EQ(r.gun->ammoToReload, c.wantClip);
    }
    // Readied again mid-reload (the gun lowered and raised), the reload starts
    // over without taking a second clip from the reserve.
    Assault r;
    r.gun->currentammo = 0;
    r.activate();
    ASSERT_TRUE(r.gun->isreloading);
    EXPECT_EQ(r.gun->ammo, 80);
    r.run(0.5f);
    // Half a second in, the clip and reserve have already been settled at 20 and 80. Starting the
    // cycle again must leave both alone, or every lowering of the gun would cost another 20
    // rounds.
    r.gun->doNormal();
    EXPECT_EQ(r.gun->ammo, 80);
    EXPECT_EQ(r.gun->currentammo, 20);
    EXPECT_EQ(r.gun->animCount(), 2);
}

TEST(AssaultRifle, AimingHidesOnlyTheGunMeshesAndNeverTheScope) {
    Assault r;
    rl::GameObject* uiObj = r.world.createObject("UIcontrol");
    uiObj->setActive(false);
    auto* ui = uiObj->addComponent<UIcontrol>();
    ui->Sniperscope = r.world.createObject("Scope")->addComponent<rl::Image>();
    // The scope starts switched off, so finding it enabled later could only mean that aiming had
    // turned it on.
    ui->Sniperscope->setEnabled(false);
    uiObj->setActive(true);
    r.activate();
    UIcontrol::Enablezoom = true;
    r.run(0.2f);
    EXPECT_FALSE(r.body->enabled());
    // The arms are set as Hands and are not in GunMesh, so they must stay visible while the body
    // is hidden.
    EXPECT_TRUE(r.hand->enabled());
    EXPECT_FALSE(ui->Sniperscope->enabled());
    UIcontrol::Enablezoom = false;
    r.run(0.2f);
    EXPECT_TRUE(r.body->enabled());
}

TEST(AssaultRifle, TheSecondFirerMarksOnlyWorldGeometry) {
    Assault r;
    rl::GameObject* mark = r.world.createObject("Mark");
    mark->setActive(false);
    // This second firer sits on the same object as the first, so one "fire" message sent to that
    // object can reach it.
    auto* second = r.firer->gameObject()->addComponent<RayCastFire_Assault>();
    second->impactnormal = mark;
    second->inaccuracy = 0.02f;
    rl::GameObject* wall = r.target("Wall", std::string(hitvocab::kUntagged), 0);
    rl::GameObject* box = r.target("Box", std::string(hitvocab::kHitBox), hitvocab::kHitBoxLayer);
    // Only one of the two targets is active at a time, so there is no doubt which one a ray met.
    box->setActive(false);
    r.tick();

    r.firer->gameObject()->sendMessage(rl::intern("fire"), rl::Arg::none());
    rl::Transform* shot = wall->transform().find(RayCastFire_Assault::kMarkName);
    ASSERT_NE(shot, nullptr) << "the mark sticks to the wall";
    EXPECT_TRUE(shot->gameObject()->activeSelf());
    EXPECT_NEAR(shot->position().z, wall->transform().position().z, 0.6f);

    // Marks are reused: a long burst keeps at most kMarkCount of them.
    for (int i = 0; i < RayCastFire_Assault::kMarkCount + 10; ++i) second->fire();
    int marks = 0;
    for (int i = 0; i < wall->transform().childCount(); ++i)
        if (wall->transform().child(i)->gameObject()->name() == RayCastFire_Assault::kMarkName) ++marks;
    EXPECT_EQ(marks, RayCastFire_Assault::kMarkCount);

    wall->setActive(false);
    box->setActive(true);
    r.tick();
    second->fire();
    EXPECT_EQ(box->transform().find(RayCastFire_Assault::kMarkName), nullptr) << "a hit box gets no mark";
}
