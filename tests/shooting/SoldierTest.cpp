// The spawned soldiers' game rules: deaths counted once whatever the path,
// per-mission shot damage through the player's hit capsule, enemy bullets that
// spare hit boxes, blasts and map icons, and freezing with the pages.
#include <gtest/gtest.h>

#include "Range.h"
#include "enemies/AIproperties.h"
#include "enemies/Braincore.h"
#include "enemies/Brainhealth.h"
#include "enemies/Brainhitbox.h"
#include "enemies/CheckMapobject.h"
#include "enemies/Checkexplosion.h"
#include "enemies/Hitvocabulary.h"
#include "enemies/brain/Braingun.h"
#include "enemies/brain/Brainsight.h"
#include "enemies/brain/Enemybullet.h"
#include "enemies/brain/Enemygrenade.h"
#include "mission/UIcontrol.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "player/playercontroller.h"

using namespace rltest;

namespace {
/// Takes the enemy bullets' damage message.
class Bulletsink : public rl::Component {
    RL_CLASS(Bulletsink, rl::Component)
public:
    // Bound by name, so a bullet can deliver its damage without knowing this class.
    static void bind(rl::ClassBuilder<Bulletsink>& b) { b.method<&Bulletsink::Bulletdamage>("Bulletdamage"); }
    // A running sum, so a bullet of 7 that delivered twice would show as 14.
    float taken = 0;
    void Bulletdamage(float d) { taken += d; }
};

// HitTest.cpp has a struct of the same name; the anonymous namespace in each file keeps the two
// apart.
struct Soldier {
    rl::GameObject* root;
    Braincore* core;
    Brainhealth* health;
    Brainhitbox* chest;
};
// The chest is the only collider built here. Its centre is 1.2 above the root and it is 0.6 tall,
// so it covers heights 0.9 to 1.5. Tests tick the world before anything that has to find it by
// physics.
Soldier soldier(Range& r, rl::Vec3 at, float hp) {
    Soldier s;
    s.root = r.world.createObject("Soldier");
    s.root->transform().setPosition(at);
    s.core = s.root->addComponent<Braincore>();
    s.health = s.root->addComponent<Brainhealth>();
    s.health->Sethealth(hp);
    s.health->Bodyremovaldelay = -1;
    rl::GameObject* chest = r.world.createObject("Chest", &s.root->transform());
    chest->setTag(hitvocab::kHitBox);
    chest->setLayer(hitvocab::kHitBoxLayer);
    chest->transform().setLocalPosition({0, 1.2f, 0});
    chest->addComponent<rl::BoxCollider>()->setSize({0.5f, 0.6f, 0.3f});
    s.chest = chest->addComponent<Brainhitbox>();
    return s;
}

/// The player's hit capsule as the mission scene has it: tag "Player", its own
/// layer, under a body whose mover is switched off between moves.
rl::GameObject* hitCapsule(Range& r) {
    // The mover is present but disabled, so a shot has to reach the body by way of the capsule
    // hung under it.
    auto* mover = r.playerObj->addComponent<rl::CharacterController>();
    r.playerObj->setLayer(9);
    mover->setEnabled(false);
    return r.playerHitCapsule();
}
}  // namespace

TEST(Soldier, EveryDeathCountsOnceWhateverThePath) {
    Range r;
    rl::registerClass<Bulletsink>();
    // Written after the Range, whose constructor sets the target to 100, and kept above the two
    // deaths this test causes.
    UIcontrol::Leveltarget = 5;
    Soldier shot = soldier(r, {0, 0, 20}, 100);
    Soldier blasted = soldier(r, {5, 0, 20}, 100);
    // The first 150 already kills a soldier of 100. The second hit and the direct Completedeath
    // call then meet a dead soldier and must not count again.
    shot.chest->Hitdamage(150, 50, {0, 0, 1});
    shot.chest->Hitdamage(150, 50, {0, 0, 1});
    shot.health->Completedeath();  // a late caller
    EXPECT_EQ(shot.health->deathsCompleted(), 1);
    // Area damage at most once a frame; its death counts like any other.
    blasted.health->Areadamage(60);
    // Same frame as the call before, so it is ignored: 100 - 60 leaves 40, not -20. After the tick
    // the next 60 lands and kills.
    blasted.health->Areadamage(60);
    EXPECT_FLOAT_EQ(blasted.health->health, 40);
    r.tick();
    blasted.health->Areadamage(60);
    EXPECT_TRUE(blasted.health->Isdead());
    EXPECT_EQ(UIcontrol::Noofenemieskilled, 2);
    EXPECT_EQ(blasted.health->deathsCompleted(), 1);
}

TEST(Soldier, EnemyShotsHurtThePlayerThroughItsHitCapsuleByMission) {
    // Missions 5 and 6 stand on either side of the step from 0.1 to 0.5.
    for (auto [mission, damage] : {std::pair{3, 0.1f}, std::pair{5, 0.1f}, std::pair{6, 0.5f}}) {
        SCOPED_TRACE(mission);
        // Must be set before the tick below, because the gun picks its damage when it starts.
        UIcontrol::Levelselected = mission;
        Range r;
        hitCapsule(r);
        r.playerObj->transform().setPosition({0, 0, 30});
        Soldier s = soldier(r, {0, 0, 0}, 100);
        auto* gun = s.root->addComponent<Braingun>();
        rl::GameObject* muzzle = r.world.createObject("Muzzle", &s.root->transform());
        muzzle->transform().setLocalPosition({0, 1.3f, 0.5f});
        gun->Bulletspawn = &muzzle->transform();
        r.tick();  // the gun starts: damage by mission, friendly tag
        EXPECT_FLOAT_EQ(gun->Playerdamage, damage);
        EXPECT_EQ(gun->Friendlytag, "HitBox");
        const float before = r.body->hitpoints;
        gun->Fireshot();  // straight ahead at the body, through the soldier's own hit box
        EXPECT_NEAR(r.body->hitpoints, before - damage, 1e-4f);
        // Turned by 20 degrees, the shot is about 10.7 units to the side after the 29.5 units to
        // the player, far beyond the capsule's radius of 0.4. The check that follows still
        // compares with the hitpoints from before both shots, so it shows that this one cost
        // nothing.
        muzzle->transform().setLocalRotation(rl::fromEuler(0, 20, 0));
        gun->Fireshot();  // wide
        EXPECT_NEAR(r.body->hitpoints, before - damage, 1e-4f);
        EXPECT_EQ(gun->Playerhits(), 1);
    }
    // The static would otherwise keep mission 6 for the tests that follow.
    UIcontrol::Levelselected = 1;
}

TEST(Soldier, EnemyBulletsSpareHitBoxesAndReturnToThePool) {
    Range r;
    rl::registerClass<Bulletsink>();
    // The sink sits on the wall itself, so whatever a bullet sends to the thing it strikes is
    // recorded there. Only the tag tells a spared wall from one that takes damage.
    auto wall = [&](const char* name, float z, bool hitBox) {
        rl::GameObject* w = r.world.createObject(name);
        w->transform().setPosition({0, 0, z});
        w->addComponent<rl::BoxCollider>()->setSize({4, 4, 0.2f});
        if (hitBox) w->setTag(hitvocab::kHitBox);
        return w->addComponent<Bulletsink>();
    };
    Bulletsink* box = wall("Soldierbox", 5, true);
    rl::GameObject* b = r.world.createObject("Bullet");
    auto* bullet = b->addComponent<Enemybullet>();
    bullet->Damage = 7;
    // The wall's front face is at z 4.9, so the bullet must fly at more than about 16 units a
    // second to reach it within this run.
    r.run(0.3f);
    EXPECT_FALSE(b->activeSelf()) << "a bullet hitting something switches off";
    EXPECT_FLOAT_EQ(box->taken, 0);
    // Same wall, same bullet, only the tag differs, so the 7 that now arrives is due to the tag
    // alone.
    box->gameObject()->setTag(hitvocab::kUntagged);
    // Moved while still inactive, so that switching it on begins a new flight from the origin and
    // not from the wall.
    b->transform().setPosition({});
    b->setActive(true);
    r.run(0.3f);
    EXPECT_FLOAT_EQ(box->taken, 7);
    EXPECT_FALSE(b->activeSelf());
}

TEST(Soldier, BlastsHurtThePlayerWithinElevenUnitsOnceEachTime) {
    // The reach is exclusive: at 10.9 a blast costs 30, at exactly 11.0 nothing. The third case is
    // well inside it and yet costs nothing, because Finalbulletnow is set.
    struct Case {
        float distance;
        bool finalBullet;
        float lost;
    } cases[] = {{10.9f, false, 30}, {11.0f, false, 0}, {3, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        Range r;
        r.body->Finalbulletnow = c.finalBullet;
        rl::GameObject* e = r.world.createObject("Explosion");
        e->transform().setPosition({c.distance, 0, 0});
        e->addComponent<Checkexplosion>();
        const float before = r.body->hitpoints;
        // Five ticks, so a blast that hurt on every tick would show up as a larger loss.
        r.run(0.1f);
        EXPECT_FLOAT_EQ(before - r.body->hitpoints, c.lost);
        // Reused from the pool: it checks again.
        e->setActive(false);
        e->setActive(true);
        r.run(0.1f);
        // Compared with the reading from before the first blast, so two blasts at 10.9 add up to
        // 60.
        EXPECT_FLOAT_EQ(before - r.body->hitpoints, 2 * c.lost);
    }
}

TEST(Soldier, GrenadesDamageEverySoldierInReachOnce) {
    Range r;
    UIcontrol::Leveltarget = 9;
    Soldier near = soldier(r, {2, 0, 0}, 100);
    Soldier far = soldier(r, {20, 0, 0}, 100);
    // A second hit box on the near soldier: the blast still counts once.
    rl::GameObject* leg = r.world.createObject("Leg", &near.root->transform());
    leg->setTag(hitvocab::kHitBox);
    leg->setLayer(hitvocab::kHitBoxLayer);
    leg->transform().setLocalPosition({0, 0.4f, 0});
    leg->addComponent<rl::BoxCollider>()->setSize({0.3f, 0.8f, 0.3f});
    leg->addComponent<Brainhitbox>();
    rl::GameObject* g = r.world.createObject("Grenade");
    auto* grenade = g->addComponent<Enemygrenade>();
    // Counted once, 60 leaves the near soldier 40 of 100. Counted for chest and leg separately it
    // would be 120, and the soldier would be dead.
    grenade->Soldierdamage = 60;
    grenade->Hasexplosion = false;
    // As in Range::makeFirer, the tick puts the new colliders into the physics world, here before
    // the blast.
    r.tick();
    grenade->Detonate();
    EXPECT_FLOAT_EQ(near.health->health, 40);
    EXPECT_FLOAT_EQ(far.health->health, 100);
    EXPECT_FALSE(g->activeSelf());
}

TEST(Soldier, MapIconsStayWithinTheRim) {
    // Icons further out than 38 are pulled back along their own direction, nearer ones keep their
    // place. (-60, 80) is 100 long, so the factor 0.38 gives (-22.8, 30.4).
    struct Case {
        rl::Vec3 object, expected;
    } cases[] = {
        {{0, 0, 100}, {0, 0, 38}},
        {{20, 0, 0}, {20, 0, 0}},
        {{-60, 0, 80}, {-22.8f, 0, 30.4f}},
    };
    for (const Case& c : cases) {
        const rl::Vec3 got = CheckMapobject::Iconposition({0, 0, 0}, c.object);
        EXPECT_NEAR(got.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(got.z, c.expected.z, 1e-3f);
    }
}

TEST(Soldier, FreezingStopsTheBrainAndHidesGunEffectsForGood) {
    Range r;
    UIcontrol* ui = r.world.createObject("Mission")->addComponent<UIcontrol>();
    Soldier s = soldier(r, {0, 0, 10}, 100);
    auto* gun = s.root->addComponent<Braingun>();
    rl::GameObject* fx = r.world.createObject("Guneffects", &s.root->transform());
    auto* props = s.root->addComponent<AIproperties>();
    props->Guneffects = fx;
    // Guneffects was assigned after addComponent, so awake is called by hand with the field in
    // place.
    props->awake();
    r.tick();
    ASSERT_EQ(ui->AllAIagents.size(), 1u);
    ui->DisEngageallAgents();
    EXPECT_FALSE(s.core->enabled());
    EXPECT_FALSE(gun->enabled());
    EXPECT_FALSE(fx->activeSelf());
    // Not the exact reverse of the call above: brain and gun come back on, the effects object
    // stays inactive.
    ui->EnableEngageallAgents();
    EXPECT_TRUE(s.core->enabled() && gun->enabled());
    EXPECT_FALSE(fx->activeSelf()) << "gun effects stay hidden after a resume";
    // No tick comes between this fatal hit and the check, so the soldier must leave the registry
    // as part of dying.
    s.chest->Hitdamage(500, 50, {0, 0, 1});
    EXPECT_TRUE(ui->AllAIagents.empty()) << "the dead leave the registry";
}

// Pins each kind to its number, so that a reordering shows up here.
TEST(Soldier, BulletKindsFollowTheSoldiersAmmunition) {
    EXPECT_EQ(AIproperties::Bulletindexof(AIproperties::Rifle), 0);
    EXPECT_EQ(AIproperties::Bulletindexof(AIproperties::Shotgun), 1);
    EXPECT_EQ(AIproperties::Bulletindexof(AIproperties::Smg), 2);
    EXPECT_EQ(AIproperties::Bulletindexof(AIproperties::Sniper), 3);
}
