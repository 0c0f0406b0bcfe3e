/*
 * Follows the final bullet from the moment its set is shown until the mission's complete page
 * opens. The Flight fixture builds an inactive set with bullet, model and chase camera; launch()
 * shows it through the player and waits until the bullet moves. Tests then either call the update
 * methods directly to count exact steps, or run frames to let the flight end by itself. The
 * victim's position, the hit position, the page counter and the mission controller are all static,
 * so the fixture sets them before launch. A last test covers the component that removes its object
 * after a set time.
 */
#include <gtest/gtest.h>

#include "Range.h"
#include "enemies/Brainhealth.h"
#include "enemies/Brainhitbox.h"
#include "mission/AdvertLink.h"
#include "mission/UIcontrol.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Render.h"
#include "player/Finalbullet.h"
#include "player/playercontroller.h"

using namespace rltest;

namespace {

// A final-bullet set at the origin looking down +Z, the player at the origin,
// and a mission controller whose complete pages are counted.
struct Flight {
    Range r;
    PageCounter pages;
    rl::GameObject* set = nullptr;
    Finalbullet* fb = nullptr;
    rl::GameObject* model = nullptr;
    rl::Camera* chase = nullptr;

    // Both positions are static inputs of the flight. victimDistance limits the speed, while
    // hitpos is the point the bullet flies to, so a test can put them at different distances.
    Flight(float victimDistance, rl::Vec3 hitpos) {
        AdvertLink::instance = &pages;
        rl::GameObject* ui = r.world.createObject("Mission");
        UIcontrol::Obj = ui->addComponent<UIcontrol>();
        Finalbullet::Finalcharacterpos = {0, 0, victimDistance};
        Finalbullet::Finalbullethitpos = hitpos;
        set = r.world.createObject("Finalset");
        // Hidden before the bullet's parts are added, so the flight cannot begin until launch()
        // shows the set with every field filled.
        set->setActive(false);
        rl::GameObject* bullet = r.world.createObject("Bullet", &set->transform());
        rl::Rigidbody* body = bullet->addComponent<rl::Rigidbody>();
        body->setUseGravity(false);
        body->setIsKinematic(true);
        bullet->addComponent<rl::SphereCollider>()->setIsTrigger(true);
        model = r.world.createObject("Model", &bullet->transform());
        chase = r.world.createObject("Chase", &set->transform())->addComponent<rl::Camera>();
        fb = bullet->addComponent<Finalbullet>();
        fb->Bulletobj = body;
        fb->Followcamera = chase;
        fb->Bullettransform = model;
        r.body->Finalset = set;
    }
    // Runs before the members are destroyed, so neither static pointer is left aimed at a counter
    // or controller that has gone.
    ~Flight() {
        AdvertLink::instance = nullptr;
        UIcontrol::Obj = nullptr;
    }
    /// Shows the set as the last kill does and waits out the start delay.
    void launch() {
        r.body->Enablefinalbulletnow();
        r.run(0.3f);
        ASSERT_TRUE(fb->Movenow);
    }
    rl::GameObject* box(const char* name, rl::Vec3 at, rl::Vec3 size) {
        rl::GameObject* o = r.world.createObject(name);
        o->transform().setPosition(at);
        o->addComponent<rl::BoxCollider>()->setSize(size);
        return o;
    }
};

}  // namespace

TEST(FinalBullet, SpeedAndViewGrowPerPhysicsStepWithinTheirBounds) {
    struct Case {
        float distance;
        std::vector<float> speeds;  // after each step
    } cases[] = {
        {20, {1, 1.5f, 2, 2.5f, 3, 3.5f, 4, 4.5f, 5, 5.5f, 6, 6.5f, 7, 7.5f, 8, 8.5f, 9, 9.5f, 10, 10, 10}},
        // Half the distance is below the start speed: the upper bound wins.
        {0.6f, {0.3f, 0.3f, 0.3f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        // The hit point is 500 units away, so the bullet cannot arrive while the steps are being
        // counted.
        Flight f(c.distance, {0, 0, 500});
        f.launch();
        // launch() has already run some physics steps, so speed and view go back to known values
        // before the count begins.
        f.fb->speed = Finalbullet::kStartSpeed;
        f.chase->fieldOfView = 15;
        float lastSpeed = f.fb->speed;
        for (std::size_t i = 0; i < c.speeds.size(); ++i) {
            f.fb->fixedUpdate();
            // The bullet moves at the speed it had before the step, and only then does the speed
            // grow. With 20 units, the step that leaves speed at 1.5 has moved the bullet at 1.
            EXPECT_NEAR(f.fb->Bulletobj->velocity().length(), lastSpeed, 1e-4f) << "step " << i;
            EXPECT_NEAR(f.fb->speed, c.speeds[i], 1e-4f) << "step " << i;
            EXPECT_NEAR(f.chase->fieldOfView, 15 + 0.5f * float(i + 1), 1e-3f);
            lastSpeed = f.fb->speed;
        }
        // From 15 to 80 at half a degree a step takes 130 steps, so 200 more are enough to show
        // that the view stops at its bound.
        for (int i = 0; i < 200; ++i) f.fb->fixedUpdate();
        EXPECT_FLOAT_EQ(f.chase->fieldOfView, 80);
        EXPECT_FALSE(f.fb->Lookcharacternow);
    }
}

TEST(FinalBullet, ImpactByLookAheadOrTriggerEndsTheFlightAndOpensOnePage) {
    struct Case {
        const char* what;
        bool trigger;  // met by the trigger, else seen by the look-ahead ray
        bool hitBox;
        bool ends;
    } cases[] = {
        {"a wall ahead", false, false, true},
        {"a soldier's hit box ahead", false, true, true},
        {"a hit box touching the trigger", true, true, true},
        {"a wall touching the trigger", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Flight f(20, {0, 0, 30});
        rl::GameObject* soldier = f.r.world.createObject("Soldier");
        Brainhealth* health = soldier->addComponent<Brainhealth>();
        health->Bodyremovaldelay = -1;
        // The soldier is in the state a last kill leaves behind: no health, but the death not yet
        // completed. Impact on its hit box has to complete it, and a plain wall must leave it at
        // 0.
        health->health = 0;
        // In the flight path for the ray, off it for the trigger.
        rl::GameObject* struck = f.box("Struck", c.trigger ? rl::Vec3{5, 0, 0} : rl::Vec3{0, 0, 2}, {2, 2, 0.1f});
        if (c.hitBox) {
            struck->transform().setParent(&soldier->transform());
            struck->setTag("HitBox");
            struck->addComponent<Brainhitbox>();
        }
        f.launch();
        if (c.trigger) {
            // Called directly with the struck collider, because the box stands aside from the path
            // and the flight would not touch it.
            f.fb->onTriggerEnter(*struck->getComponent<rl::Collider>());
        } else {
            // Allows up to 250 frames, five seconds, but stops on the frame of impact so that the
            // three-second wait below is measured from there.
            for (int i = 0; i < 250 && !f.fb->Lookcharacternow; ++i) f.r.tick();
        }
        EXPECT_EQ(f.fb->Lookcharacternow, c.ends);
        if (!c.ends) continue;
        EXPECT_EQ(f.fb->Characterobj, struck);
        EXPECT_FALSE(f.model->activeSelf()) << "the model hides at impact";
        EXPECT_TRUE(f.fb->Bulletobj->isKinematic());
        EXPECT_EQ(health->deathsCompleted(), c.hitBox ? 1 : 0);
        // A later contact changes nothing; the page comes once, 3 s after impact.
        rl::GameObject* other = f.box("Other", {0, 5, 0}, {1, 1, 1});
        // This is a hit box too, which would have ended a flight still under way. The first object
        // struck must nevertheless stay the recorded one.
        other->setTag("HitBox");
        other->addComponent<Brainhitbox>();
        f.r.tick();
        f.fb->onTriggerEnter(*other->getComponent<rl::Collider>());
        EXPECT_EQ(f.fb->Characterobj, struck);
        // With the tick above this is 2.82 s after impact, just short of the page. The run after
        // it goes well past 3 s, so a second page would be counted too.
        f.r.run(2.8f);
        EXPECT_EQ(f.pages.completes, 0);
        f.r.run(5);
        EXPECT_EQ(f.pages.completes, 1);
    }
}

TEST(FinalBullet, ATargetWithoutColliderStillEndsTheFlight) {
    // Nothing stands at the hit point, so neither the ray nor the trigger has anything to meet.
    // The flight must still end, with no struck object recorded.
    Flight f(2, {0, 0, 0.5f});
    f.launch();
    f.r.run(3);
    EXPECT_TRUE(f.fb->Lookcharacternow);
    EXPECT_EQ(f.fb->Characterobj, nullptr);
    // The flight ended somewhere within the last 3 s, so another 3.5 s covers the wait for the
    // page whenever that was.
    f.r.run(3.5f);
    EXPECT_EQ(f.pages.completes, 1);
}

TEST(FinalBullet, TheChaseCameraMovesWhereNothingHidesTheVictim) {
    Flight f(20, {0, 0, 3});
    f.launch();
    f.fb->speed = 5;  // three units off: the last second
    // A post between the first offset and the victim.
    f.box("Post", {0.19f, 0.09f, 0}, {0.1f, 0.1f, 0.1f});
    // A frame has to pass before the new collider can be met by the camera's line checks.
    f.r.tick();
    f.fb->lateUpdate();
    EXPECT_EQ(f.fb->followOffset(), 1);
    EXPECT_FALSE(f.fb->noClearLineLogged());

    // A wall before the victim hides it from every offset: said once in the log.
    f.box("Wall", {0, 0, 2}, {20, 20, 0.2f});
    f.r.tick();
    f.fb->lateUpdate();
    EXPECT_TRUE(f.fb->noClearLineLogged());
    EXPECT_EQ(f.fb->followOffset(), 1) << "the offset stays when none is better";
}

// The object left at the default time must survive, while the one given 0.5 s must go. Its
// template stays inactive, and the copy's time is checked from when it is switched on: still there
// at 0.4 s, gone by 0.7 s.
TEST(FinalBullet, DeadTimeRemovesItsObjectUnlessZero) {
    Range r;
    rl::GameObject* keep = r.world.createObject("Keep");
    keep->addComponent<FTIE01_DeadTime>();
    rl::GameObject* tpl = r.world.createObject("Blood");
    tpl->setActive(false);
    tpl->addComponent<FTIE01_DeadTime>()->deadtime = 0.5f;
    // A Ref reads as null once its object is destroyed, so the test can ask about the copy
    // afterwards without holding a dead pointer.
    rl::Ref<rl::GameObject> copy = r.world.instantiate(tpl);
    copy->setActive(true);
    r.run(0.4f);
    EXPECT_NE(copy.get(), nullptr);
    r.run(0.3f);
    EXPECT_EQ(copy.get(), nullptr);
    rl::Ref<rl::GameObject> kept = keep;
    r.run(5);
    EXPECT_NE(kept.get(), nullptr);
}
