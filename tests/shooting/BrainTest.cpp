/*
 * Checks how damage travels from hit boxes to a soldier's health, what a death changes, and how a
 * practice target recovers. Most tests build a small soldier with makeDummy(), strike its head or
 * leg, and read the result from the health part, the static kill counter and the HUD text. The
 * last kill of a level is the special case: its death stays open until the final-bullet camera
 * completes it.
 */
#include <gtest/gtest.h>

#include "Range.h"
#include "enemies/Braincore.h"
#include "enemies/Brainhealth.h"
#include "enemies/Brainhitbox.h"
#include "enemies/Hitvocabulary.h"
#include "enemies/Practicetarget.h"
#include "mission/UIcontrol.h"
#include "platform/core/Log.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Graphic.h"
#include "player/playercontroller.h"

using namespace rltest;

namespace {
struct Dummy {
    rl::GameObject* root;
    Braincore* core;
    Brainhealth* health;
    Brainhitbox* head;
    Brainhitbox* leg;
};
// Builds a soldier whose head triples damage and whose leg halves it. The boxes are children of
// the root that carries the health, which is how their damage finds it. Body removal is set to -1
// so the soldier can still be inspected after death.
Dummy makeDummy(Range& r, float hp) {
    Dummy d;
    d.root = r.world.createObject("Soldier");
    d.core = d.root->addComponent<Braincore>();
    d.health = d.root->addComponent<Brainhealth>();
    d.health->Sethealth(hp);
    d.health->Bodyremovaldelay = -1;
    rl::GameObject* head = r.world.createObject("NeckHead", &d.root->transform());
    head->setTag("HitBox");
    d.head = head->addComponent<Brainhitbox>();
    d.head->damageMultiplier = 3;
    rl::GameObject* leg = r.world.createObject("Leg", &d.root->transform());
    leg->setTag("HitBox");
    d.leg = leg->addComponent<Brainhitbox>();
    d.leg->damageMultiplier = 0.5f;
    return d;
}
}  // namespace

TEST(Brain, HitBoxesScaleDamageIntoTheirHealthPart) {
    Range r;
    Dummy d = makeDummy(r, 200);
    // Health goes from 200 to 50, since 50 x 3 = 150, and the leg then takes 50 x 0.5 = 25 of what
    // is left. The soldier survives, so no kill may be counted.
    d.head->Hitdamage(50, 50, {0, 0, 1});
    EXPECT_FLOAT_EQ(d.health->health, 50);
    d.leg->Hitdamage(50, 50, {0, 0, 1});
    EXPECT_FLOAT_EQ(d.health->health, 25);
    EXPECT_EQ(UIcontrol::Noofenemieskilled, 0);
}

// The final bullet needs three things together: the kill reaches the target, it came from a shot,
// and the player has a Finalset. Each row after the second removes one of them, and the first is
// short of the target.
TEST(Brain, DeathsCountAndOnlyTheLastKillByAShotWaitsForTheFinalBullet) {
    struct Case {
        const char* what;
        int killedBefore, target;
        bool shot;
        bool finalBullet;
        bool camera = true;  // the scene has a final-bullet camera
    } cases[] = {
        {"an ordinary kill", 0, 3, true, false},
        {"the last kill by a shot", 2, 3, true, true},
        {"the last kill by an explosion", 2, 3, false, false},
        {"the last kill by a shot with no final-bullet camera", 2, 3, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Range r;
        if (c.camera) r.body->Finalset = r.world.createObject("Finalset");
        UIcontrol* hud = r.world.createObject("UIcontrol")->addComponent<UIcontrol>();
        hud->Targettext = r.world.createObject("Targettext")->addComponent<rl::Text>();
        UIcontrol::Noofenemieskilled = c.killedBefore;
        UIcontrol::Leveltarget = c.target;
        UIcontrol::Enablezoom = true;
        Dummy d = makeDummy(r, 100);
        // Both calls go through the head, so 50 becomes 150 and is enough for the 100 health. They
        // differ only in whether the death counts as a shot.
        if (c.shot)
            d.head->Hitdamage(50, 50, {0, 0, 1});
        else
            d.head->Applydamage(50);
        EXPECT_EQ(UIcontrol::Noofenemieskilled, c.killedBefore + 1);
        const std::string shown = std::to_string(c.killedBefore + 1) + " / " + std::to_string(c.target);
        EXPECT_EQ(hud->Targettext->text(), shown) << "the counter shows the kill when it counts";
        EXPECT_EQ(r.body->Finalbulletnow, c.finalBullet);
        // Zoom ends on the last kill by a shot even when there is no camera for the final bullet,
        // as in the fourth row; the explosion leaves it on.
        EXPECT_EQ(UIcontrol::Enablezoom, !(c.shot && c.killedBefore + 1 == c.target));
        // The kill is counted at once, but the death itself is held back while the final bullet
        // flies.
        EXPECT_EQ(d.health->deathsCompleted(), c.finalBullet ? 0 : 1);
        EXPECT_FALSE(d.core->enabled()) << "dead or frozen, the brain stands still";
        if (c.finalBullet) {
            d.health->Completedeath();  // the final-bullet camera arriving
            EXPECT_EQ(d.health->deathsCompleted(), 1);
        }
        EXPECT_FALSE(d.health->enabled());
        d.head->Hitdamage(50, 50, {0, 0, 1});
        EXPECT_EQ(UIcontrol::Noofenemieskilled, c.killedBefore + 1) << "a dead soldier counts once";
        EXPECT_EQ(hud->Targettext->text(), shown);
    }
}

TEST(Brain, SetupRefusesIndicesOutOfRange) {
    Range r;
    Dummy d = makeDummy(r, 100);
    rl::LogCapture log;
    d.core->Setbulletindex(3);
    // The highest index accepted is 3. The refused values 4 and -1 each log one error and leave
    // the 3 in place.
    d.core->Setbulletindex(4);
    d.core->Setbulletindex(-1);
    EXPECT_EQ(d.core->Bulletindex, 3);
    EXPECT_EQ(log.count(rl::LogLevel::Error, "bullet index"), 2);
    d.core->Sethealth(70);
    EXPECT_FLOAT_EQ(d.health->health, 70);
    // The switch on the brain must reach the hit boxes on child objects as well as the health
    // beside it.
    d.core->Enableparts(false);
    EXPECT_FALSE(d.head->enabled());
    d.core->Enableparts(true);
    EXPECT_TRUE(d.head->enabled() && d.health->enabled());
}

TEST(PracticeRange, TargetsFallWhenHitAndStandUpAgain) {
    Range r;
    rl::GameObject* stand = r.world.createObject("Practicedummy");
    stand->transform().setPosition({0, -1, 10});
    rl::GameObject* t = r.world.createObject("Target", &stand->transform());
    auto* practice = t->addComponent<Practicetarget>();
    t->addComponent<Braincore>()->Passive = true;
    auto* hp = t->addComponent<Brainhealth>();
    hp->health = 100;
    // Keeps this death off the mission's kill counter, which would otherwise move toward the level
    // target.
    hp->Countskill = false;
    hp->Bodyremovaldelay = -1;
    rl::GameObject* head = r.world.createObject("NeckHead", &t->transform());
    head->setTag("HitBox");
    head->setLayer(hitvocab::kHitBoxLayer);
    // The stand is one unit below the origin, so lifting the head by one puts it at (0, 0, 10),
    // level with the origin and in the line of fire.
    head->transform().setLocalPosition({0, 1, 0});
    head->addComponent<rl::BoxCollider>()->setSize({1, 1, 1});
    head->addComponent<Brainhitbox>()->damageMultiplier = 3;
    r.makeFirer();
    r.firer->fire();  // 2 x 25 x 3 = 150: down at once
    EXPECT_TRUE(practice->down());
    EXPECT_EQ(UIcontrol::Noofenemieskilled, 0) << "practice kills never count";
    EXPECT_EQ(r.world.findIncludingInactive("Practicedummy"), stand) << "the dummy is kept";
    r.run(practice->Standupdelay + 0.1f);
    EXPECT_FALSE(practice->down());
    // The new health is compared with the target's own Dummyhealth setting, not with the 100 given
    // above.
    EXPECT_FLOAT_EQ(hp->health, practice->Dummyhealth);
    EXPECT_TRUE(hp->enabled());
    // No rotation left over means the target is fully upright again.
    EXPECT_EQ(t->transform().localRotation(), rl::Quat{});
}
