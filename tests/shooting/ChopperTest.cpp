// The helicopter gunship: health thresholds and the one mission completion,
// patrolling without firing until hit, bursts of rays with their tracers and
// reload pauses, the return to patrol when the player dies, and the spawner
// calling in the generated prefab when one enemy is left.
#include <gtest/gtest.h>

#include <vector>

#include "Range.h"
#include "enemies/Brainhealth.h"
#include "enemies/Brainhitbox.h"
#include "enemies/Choppergun.h"
#include "enemies/Hitvocabulary.h"
#include "enemies/SetChoppersetup.h"
#include "game/GameClasses.h"
#include "mission/UIcontrol.h"
#include "platform/audio/Audio.h"
#include "platform/core/Asset.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Render.h"
#include "platform/scene/Resources.h"
#include "player/playercontroller.h"

using namespace rltest;

namespace {

// A helicopter 60 units ahead and 30 up of the player (at the origin, with its
// "Player" hit capsule), two patrol points either side of it, and a mission
// controller whose complete pages are counted.
struct Gunship {
    Range r;
    PageCounter pages;
    UIcontrol* ui = nullptr;
    rl::GameObject* heli = nullptr;
    Choppergun* gun = nullptr;
    rl::GameObject *smoke, *fire, *boom, *mount1, *mount2, *pivot;
    rl::GameObject* tracerTpl = nullptr;

    explicit Gunship(int health = 100) {
        AdvertLink::instance = &pages;
        ui = r.world.createObject("Mission")->addComponent<UIcontrol>();
        r.playerHitCapsule(false);
        tracerTpl = r.world.createObject("Tracer");
        tracerTpl->setActive(false);
        r.pool->BulletRifle = tracerTpl;

        heli = r.world.createObject("Chopper");
        heli->transform().setPosition({0, 30, 60});
        gun = heli->addComponent<Choppergun>();
        gun->Health = health;
        gun->Shoottimer = 2.2f;
        gun->Reloadtime = 4.5f;
        rl::GameObject* cabin = r.world.createObject("Cabin", &heli->transform());
        cabin->setLayer(hitvocab::kEnemyLayer);
        cabin->setTag(hitvocab::kHelicopter);
        cabin->addComponent<rl::BoxCollider>()->setSize({2, 2, 5});
        auto child = [&](const char* name, rl::Vec3 at, rl::GameObject* parent = nullptr) {
            rl::GameObject* o = r.world.createObject(name, &(parent ? parent : heli)->transform());
            o->transform().setLocalPosition(at);
            return o;
        };
        rl::GameObject* points = child("Movepoints", {});
        child("Point1", {20, 0, 0}, points);
        child("Point2", {-20, 0, 0}, points);
        gun->Movepointscontainer = points;
        pivot = child("Gunpivot", {0, -1.6f, 2});
        gun->_Shootdirectonobj = pivot;
        mount1 = child("Gunmount1", {-2, -0.5f, 1});
        mount2 = child("Gunmount2", {2, -0.5f, 1});
        gun->_Lookset1 = mount1;
        gun->_Lookset2 = mount2;
        gun->_Guneffects = {child("Barrel", {0, 0, 1.5f}, mount1), child("Barrel", {0, 0, 1.5f}, mount2)};
        smoke = child("Smoke", {});
        fire = child("Fire", {});
        boom = child("Explosion", {});
        gun->_smokeobj = smoke;
        gun->_Fireobj = fire;
        gun->_Explosionobj = boom;
        gun->Gunfiresource = child("Gunsound", {})->addComponent<rl::AudioSource>();
        r.tick();  // starts everything and puts the colliders into the physics world
    }
    ~Gunship() {
        AdvertLink::instance = nullptr;
        UIcontrol::Obj = nullptr;
    }
    /// Runs `seconds` in 0.02 s frames, noting the game time of every hit on the player.
    std::vector<float> hitsOver(float seconds) {
        std::vector<float> at;
        for (float t = 0; t < seconds - 1e-4f; t += 0.02f) {
            const float before = r.body->hitpoints;
            r.tick();
            if (r.body->hitpoints < before) at.push_back(float(rl::Time::time()));
        }
        return at;
    }
};

}  // namespace

TEST(Chopper, HealthThresholdsSmokeFireAndDeathByHit) {
    // Smoke at half the health, fire at a quarter (integer division), death at 0.
    struct Case {
        int health, smokeFrom, fireFrom, deathAt;
    } cases[] = {{100, 10, 15, 20}, {60, 6, 9, 12}, {30, 3, 5, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.health);
        Gunship g(c.health);
        UIcontrol::Noofenemieskilled = 4;
        for (int hit = 1; hit <= c.deathAt + 2; ++hit) {
            SCOPED_TRACE(hit);
            g.heli->sendMessageUpwards(hitvocab::kCheckHealth);
            EXPECT_EQ(g.smoke->activeSelf(), hit >= c.smokeFrom);
            EXPECT_EQ(g.fire->activeSelf(), hit >= c.fireFrom);
            EXPECT_EQ(g.gun->Isdead, hit >= c.deathAt);
            // Hits on the falling wreck change nothing.
            EXPECT_EQ(g.gun->Health, c.health - 5 * std::min(hit, c.deathAt));
        }
        EXPECT_EQ(g.gun->_state, Choppergun::Dead);
        EXPECT_NE(g.heli->getComponent<rl::Rigidbody>(), nullptr) << "it falls";
        EXPECT_TRUE(g.boom->activeSelf());
        EXPECT_FALSE(g.pivot->activeSelf());
        EXPECT_FALSE(g.mount1->activeSelf() || g.mount2->activeSelf());
        EXPECT_EQ(UIcontrol::Noofenemieskilled, 4) << "its death is not a kill on the counter";
    }
}

TEST(Chopper, TheMissionCompletesOnceFiveSecondsAfterTheKillingHit) {
    Gunship g;
    for (int hit = 0; hit < 20; ++hit) g.gun->CheckHealth();
    ASSERT_TRUE(g.gun->Isdead);
    g.r.run(4.9f);
    EXPECT_EQ(g.pages.completes, 0);
    g.gun->CheckHealth();  // a late hit on the wreck
    g.r.run(0.2f);
    EXPECT_EQ(g.pages.completes, 1);
    // Smoke, fire and the explosion go out with the page.
    EXPECT_FALSE(g.smoke->activeSelf() || g.fire->activeSelf() || g.boom->activeSelf());
    g.r.run(8);
    EXPECT_EQ(g.pages.completes, 1);
    EXPECT_LT(g.heli->transform().position().y, 30) << "the wreck fell";
}

TEST(Chopper, APatrollingHelicopterNeverFiresUntilHit) {
    Gunship g;
    const rl::Vec3 start = g.heli->transform().position();
    g.r.run(12);
    EXPECT_EQ(g.gun->Raysfired(), 0);
    EXPECT_EQ(g.gun->_state, Choppergun::Patrol);
    EXPECT_FALSE(g.mount1->activeSelf() || g.mount2->activeSelf()) << "the guns stay in while it patrols";
    const float flown = rl::distance(start, g.heli->transform().position());
    EXPECT_GT(flown, 5);
    EXPECT_LE(flown, 2 * 12 + 0.1f) << "patrols at 2 units a second";
    g.gun->CheckHealth();
    EXPECT_TRUE(g.gun->Isshooting);
    EXPECT_TRUE(g.mount1->activeSelf() && g.mount2->activeSelf());
    g.r.tick();
    EXPECT_EQ(g.gun->Raysfired(), 1) << "the first hit starts a burst at once";
}

TEST(Chopper, BurstsFireEveryHalfSecondWithTenTracersEachThenPauseToReload) {
    Gunship g;
    g.gun->CheckHealth();
    const float t0 = float(rl::Time::time());
    const std::vector<float> hits = g.hitsOver(9.5f);
    // A 2.2 s burst: rays at 0, 0.5, 1.0, 1.5 and 2.0 s; the 4.5 s reload; the next burst.
    ASSERT_EQ(hits.size(), 10u);
    for (std::size_t i = 1; i < 5; ++i) EXPECT_NEAR(hits[i] - hits[i - 1], 0.5f, 0.021f) << i;
    EXPECT_NEAR(hits[0] - t0, 0.02f, 0.021f);
    EXPECT_NEAR(hits[5] - hits[4], 0.2f + 4.5f, 0.05f) << "burst end, the reload, a new burst at once";
    for (std::size_t i = 6; i < 10; ++i) EXPECT_NEAR(hits[i] - hits[i - 1], 0.5f, 0.021f) << i;
    EXPECT_FLOAT_EQ(g.r.body->hitpoints, 100 - 10 * 5);
    EXPECT_EQ(g.gun->Playerhits(), 10);
    // Ten tracers a ray, 0.1 s apart, from the pool: the list fills to its limit of 20.
    EXPECT_EQ(g.r.pool->Bulletriflepool.size(), 20u);
    // It closes in toward its place above and beside the player while a burst lasts.
    const rl::Vec3 p = g.heli->transform().position();
    EXPECT_LT(rl::distance(p, Choppergun::kHoverOffset), rl::distance({0, 30, 60}, Choppergun::kHoverOffset) * 0.2f);
}

TEST(Chopper, APausedGameFiresNoRays) {
    Gunship g;
    g.gun->CheckHealth();  // the burst begins at its next frame step
    g.r.world.setTimeScale(0);
    for (int i = 0; i < 30; ++i) g.r.tick();
    EXPECT_EQ(g.gun->Raysfired(), 0);
    EXPECT_FLOAT_EQ(g.r.body->hitpoints, 100);
    g.r.world.setTimeScale(1);
    g.r.tick();
    EXPECT_EQ(g.gun->Raysfired(), 1);
}

TEST(Chopper, STurnsItOnThePlayerOnlyWithDeveloperKeys) {
    for (bool dev : {false, true}) {
        SCOPED_TRACE(dev);
        Gunship g;
        rl::game::setDeveloperKeys(dev);
        rl::Input::injectKeyDown(rl::Key::S);
        g.r.tick();
        rl::Input::injectKeyUp(rl::Key::S);
        g.r.run(0.1f);
        EXPECT_EQ(g.gun->Isshooting, dev);
        EXPECT_EQ(g.gun->Raysfired(), dev ? 1 : 0);
    }
    rl::game::setDeveloperKeys(false);
}

TEST(Chopper, CoverBetweenTheGunAndThePlayerStopsTheRays) {
    Gunship g;
    rl::GameObject* roof = g.r.world.createObject("Roof");
    roof->transform().setPosition({0, 4, 0});
    roof->addComponent<rl::BoxCollider>()->setSize({30, 0.5f, 30});
    g.r.tick();
    g.gun->CheckHealth();
    EXPECT_TRUE(g.hitsOver(2.5f).empty());
    EXPECT_EQ(g.gun->Raysfired(), 5);
}

TEST(Chopper, ThePlayersDeathSendsItBackToPatrolAtItsNextRay) {
    Gunship g;
    g.gun->CheckHealth();
    g.r.run(0.7f);  // two rays of the burst
    ASSERT_EQ(g.gun->Raysfired(), 2);
    g.r.body->IsDead = true;
    g.r.run(0.2f);
    EXPECT_EQ(g.gun->_state, Choppergun::Shoot) << "until its next ray it does not know";
    g.r.run(0.2f);  // the ray at 1.0 s finds the player dead
    EXPECT_EQ(g.gun->_state, Choppergun::Patrol);
    EXPECT_FALSE(g.gun->Isshooting);
    EXPECT_FALSE(g.mount1->activeSelf() || g.mount2->activeSelf());
    const int rays = g.gun->Raysfired();
    g.r.run(10);
    EXPECT_EQ(g.gun->Raysfired(), rays) << "no further burst at a dead player";
    EXPECT_EQ(g.gun->_state, Choppergun::Patrol);
}

TEST(Chopper, TheSoldierDeathThatLeavesOneEnemyCallsInTheHelicopter) {
    rl::assets::setRoot(RL_TEST_CONTENT_DIR);
    {
        Range r;
        rl::GameObject* alert = r.world.createObject("Chopperalert");
        alert->setActive(false);
        UIcontrol* ui = r.world.createObject("Mission")->addComponent<UIcontrol>();
        ui->Chopperalertmessageobj = alert;
        rl::GameObject* spawnerObj = r.world.createObject("Helicopterspawner");
        spawnerObj->transform().setPosition({10, 40, 70});
        auto* spawner = spawnerObj->addComponent<SetChoppersetup>();
        spawner->Chopperhealth = 60;
        r.tick();
        UIcontrol::Leveltarget = 3;  // two soldiers and the helicopter
        ASSERT_EQ(SetChoppersetup::Obj.get(), spawner);
        auto soldier = [&](const char* name) {
            rl::GameObject* s = r.world.createObject(name);
            auto* h = s->addComponent<Brainhealth>();
            h->Sethealth(10);
            h->Bodyremovaldelay = -1;
            return h;
        };
        Brainhealth* first = soldier("First");
        Brainhealth* second = soldier("Second");
        first->Damage(20, true);
        EXPECT_EQ(spawner->Chopperobj, nullptr);
        EXPECT_FALSE(alert->activeSelf());
        second->Damage(20, true);  // two of three: only the helicopter is left
        ASSERT_NE(spawner->Chopperobj, nullptr);
        EXPECT_TRUE(alert->activeSelf());
        rl::GameObject* heli = spawner->Chopperobj;
        EXPECT_NEAR(rl::distance(heli->transform().position(), {10, 40, 70}), 0, 1e-4f);
        r.tick();
        Choppergun* gun = heli->getComponent<Choppergun>();
        ASSERT_NE(gun, nullptr);
        EXPECT_EQ(gun->Initialhealth, 60) << "the spawner's health, before its start";
        // The prefab: parts the bullets strike, hidden patrol points, a 3-D rotor.
        std::vector<rl::BoxCollider*> parts;
        heli->getComponentsInChildren<rl::BoxCollider>(parts, true);
        ASSERT_FALSE(parts.empty());
        for (rl::BoxCollider* c : parts) {
            EXPECT_EQ(c->gameObject()->layer(), hitvocab::kEnemyLayer) << c->gameObject()->name();
            EXPECT_TRUE(c->gameObject()->compareTag(hitvocab::kHelicopter)) << c->gameObject()->name();
        }
        EXPECT_GE(gun->_Allpoints.size(), 1u);
        EXPECT_EQ(gun->Movepointscontainer->transform().parent(), nullptr) << "the points stay where it was made";
        for (rl::GameObject* p : gun->_Allpoints) {
            if (auto* mr = p->getComponent<rl::MeshRenderer>()) {
                EXPECT_FALSE(mr->enabled());
            }
        }
        ASSERT_NE(gun->_Thisaudio, nullptr);
        EXPECT_EQ(gun->_Thisaudio->spatialBlend, 1);
        EXPECT_EQ(gun->_Thisaudio->minDistance, 15);
        EXPECT_EQ(gun->_Thisaudio->maxDistance, 20);
        EXPECT_TRUE(gun->_Thisaudio->loop && gun->_Thisaudio->clip) << "the rotor loop plays";
        EXPECT_EQ(gun->_Guneffects.size(), 2u);
        // The player's bullet strikes it through the hit vocabulary.
        r.makeFirer();
        heli->transform().setPosition({0, 0, 20});
        r.tick();
        r.firer->fire();
        EXPECT_EQ(gun->Health, 55);
        EXPECT_TRUE(gun->Isshooting);
        UIcontrol::Obj = nullptr;
    }
    rl::resources::clear();
    rl::assets::setRoot("");
}
