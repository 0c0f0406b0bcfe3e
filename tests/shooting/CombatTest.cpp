// The combat brain's choices on a small battlefield: which cover the finder
// gives a soldier, how the decision cycle moves between calm, cover and open
// fighting, how long a calm soldier takes to notice the player, and what the
// spawners make of the generated soldier prefabs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "Range.h"
#include "enemies/AIproperties.h"
#include "enemies/Braincore.h"
#include "enemies/Brainhealth.h"
#include "enemies/CreateAIplayer.h"
#include "enemies/brain/Brainaim.h"
#include "enemies/brain/Braincover.h"
#include "enemies/brain/Braingun.h"
#include "enemies/brain/Brainnavbake.h"
#include "enemies/brain/Brainsight.h"
#include "mission/UIcontrol.h"
#include "platform/anim/Animator.h"
#include "platform/core/Asset.h"
#include "platform/nav/Nav.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Resources.h"
#include "platform/ui/Graphic.h"
#include "player/playercontroller.h"

using namespace rltest;

namespace {

/// A flat field with a baked navigation mesh and the player standing at the
/// origin with their aim point and hit capsule, as the mission scene has them.
struct Field {
    Range r;
    Field() {
        // Noises and the crouch flag are static and outlive a world, so both are reset here.
        // Otherwise a sound or a crouch left by an earlier test would reach this field's soldiers.
        Brainsight::Clearnoises();
        UIcontrol::CheckCrouch = false;
        rl::GameObject* ground = r.world.createObject("Ground");
        // The box is 1 unit high and centred at -0.5, so its top lies at y = 0, the height at
        // which the players, walls and soldiers are placed.
        ground->transform().setPosition({0, -0.5f, 0});
        ground->addComponent<rl::BoxCollider>()->setSize({160, 1, 160});
        rl::GameObject* look = r.world.createObject("Lookobj", &r.playerObj->transform());
        // The same 1.45 is passed as the player's aim height to the cover finder, and it is also
        // the height of the soldiers' muzzles, so a shot at a standing player over flat ground
        // runs level.
        look->transform().setLocalPosition({0, 1.45f, 0});
        r.body->Lookobj = look;
        r.playerObj->setLayer(9);
        r.playerHitCapsule();
    }
    /// A wall of `height` whose near face is `point`'s cover, 0.6 units from it
    /// toward (or, with `behind`, away from) the player.
    Coverpoint* cover(rl::Vec3 point, float height, bool behind = false) {
        // Clearing y keeps the wall upright and the offset level. The point must not lie at the
        // origin, as the direction would then have no length. The 0.6 runs to the wall's centre:
        // for a point at z = 25 the wall stands at z = 24.4, or at 25.6 with `behind`.
        rl::Vec3 toPlayer = rl::Vec3{0, 0, 0} - point;
        toPlayer.y = 0;
        const rl::Vec3 at = point + toPlayer.normalized() * (behind ? -0.6f : 0.6f);
        rl::GameObject* wall = r.world.createObject("Wall");
        // Half the height as the centre stands the wall on the ground: a 1.1 wall is centred at
        // 0.55 and spans 0 to 1.1.
        wall->transform().setPosition({at.x, height / 2, at.z});
        // Turned this way, the thin 0.3 side lies along the line of fire and the 2.5 width lies
        // across it.
        wall->transform().setRotation(rl::lookRotation(toPlayer.normalized()));
        wall->addComponent<rl::BoxCollider>()->setSize({2.5f, height, 0.3f});
        rl::GameObject* p = r.world.createObject("Coverpoint");
        p->transform().setPosition(point);
        return p->addComponent<Coverpoint>();
    }
    // Call this once the walls and blocks are in the world, so that the mesh is made around them.
    // The tests that call Findcover directly or keep their soldiers passive do without it.
    void bake() { r.world.createObject("Level")->addComponent<Brainnavbake>()->Bakenow(); }
};

// Plain pointers into the field's world, which owns the objects. They are good only while that
// Field lives and the soldier has not been destroyed.
struct Soldier {
    rl::GameObject* root;
    Braincore* core;
    Brainsight* sight;
    Braincover* cover;
    Braingun* gun;
};
/// A soldier of the brain's parts, facing the player (or away from them).
Soldier soldier(Field& f, rl::Vec3 at, int type, bool facingAway = false) {
    Soldier s;
    s.root = f.r.world.createObject("Soldier");
    s.root->setActive(false);  // its parts find each other when it wakes, as a prefab's do
    s.root->transform().setPosition(at);
    // The player stands at the origin, so the negated position points at them. As with the walls,
    // `at` must not be straight above or below the origin.
    rl::Vec3 toPlayer = -at;
    toPlayer.y = 0;
    s.root->transform().setRotation(rl::lookRotation((facingAway ? -toPlayer : toPlayer).normalized()));
    s.root->addComponent<rl::NavMeshAgent>()->radius = 0.4f;
    s.core = s.root->addComponent<Braincore>();
    s.root->addComponent<Brainhealth>()->Bodyremovaldelay = -1;
    s.sight = s.root->addComponent<Brainsight>();
    rl::GameObject* eye = f.r.world.createObject("Eye", &s.root->transform());
    eye->transform().setLocalPosition({0, 1.6f, 0.1f});
    s.sight->Eye = &eye->transform();
    s.cover = s.root->addComponent<Braincover>();
    s.root->addComponent<Brainaim>();
    s.gun = s.root->addComponent<Braingun>();
    rl::GameObject* muzzle = f.r.world.createObject("Muzzle", &s.root->transform());
    // A level shot from 1.45 clears the usual 1.1 cover wall but strikes a 2.4 one, and the cover
    // cases build on this difference.
    muzzle->transform().setLocalPosition({0.1f, 1.45f, 0.5f});
    s.gun->Bulletspawn = &muzzle->transform();
    s.gun->Hasmuzzleflash = false;
    // Type and cover settings go in while the soldier is still inactive, so its parts wake with
    // them already in place. The cover limits used here, 999 for a charging soldier and 20 for a
    // cover seeker, are the ones the spawner test expects of generated soldiers.
    s.core->Setsoldiertype(type);
    if (type == Braincore::Charging)
        s.core->Setcoverfinder(Braincore::Advancetowardstarget, 20, 5, 10, 999);
    else
        s.core->Setcoverfinder(Braincore::Advancetowardstarget, 20, 5, 10, 20);
    // Waking comes last, after the parts and their children exist. No frame has run when the
    // function returns, so a test can still set things such as the first patrol point before the
    // soldier's first tick.
    s.root->setActive(true);
    return s;
}

}  // namespace

// Each case gets a fresh field with a single cover point, so a null answer means that this very
// point was refused. Only the wall, the distances and the holder differ from case to case.
TEST(Combat, TheCoverFinderGivesOnlyCoverThatHidesAndStillLetsTheSoldierFire) {
    // The player stands at the origin; the soldier 30 units north of them.
    struct Case {
        const char* what;
        // From the soldier at z = 30, {22, 0, 8} is 31.1 away, beyond a seeker's 20, but 23.4 from
        // the player, so a charging soldier gains 6.6 and takes it. {4, 0, 27} is 27.3 from the
        // player, a gain of just 2.7. {0, 0, 9} is 21 from the soldier, so that case uses a
        // charging one: a seeker would refuse it for its reach and not for its nearness to the
        // player.
        rl::Vec3 point;
        float wall;
        bool behind, charging, heldByAnother, chosen;
    } cases[] = {
        {"a low wall toward the player", {0, 0, 25}, 1.1f, false, false, false, true},
        {"a wall on the soldier's side of the point", {0, 0, 25}, 1.1f, true, false, false, false},
        {"a wall too tall to fire over", {0, 0, 25}, 2.4f, false, false, false, false},
        {"within ten units of the player", {0, 0, 9}, 1.1f, false, true, false, false},
        {"out of a cover seeker's reach", {22, 0, 8}, 1.1f, false, false, false, false},
        {"the same point for a charging soldier, who may go far", {22, 0, 8}, 1.1f, false, true, false, true},
        {"a charging soldier's cover that gains too little ground", {4, 0, 27}, 1.1f, false, true, false, false},
        {"held by another soldier", {0, 0, 25}, 1.1f, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Field f;
        Coverpoint* p = f.cover(c.point, c.wall, c.behind);
        Soldier s = soldier(f, {0, 0, 30}, c.charging ? Braincore::Charging : Braincore::Coverseeking);
        // This second soldier is present in all the cases but asks for cover in just one. At {-5,
        // 0, 30} it is 7.1 from the point {0, 0, 25}, well within its own reach.
        Soldier other = soldier(f, {-5, 0, 30}, Braincore::Coverseeking);
        f.r.tick();  // colliders into the physics world
        if (c.heldByAnother) {
            // If the other soldier failed to get the point, the refusal checked below would say
            // nothing about holders, so the case stops here.
            ASSERT_EQ(other.cover->Findcover({0, 1.45f, 0}, false), p);
        }
        Coverpoint* got = s.cover->Findcover({0, 1.45f, 0}, c.charging);
        EXPECT_EQ(got, c.chosen ? p : nullptr);
        if (got) {
            EXPECT_EQ(p->holder.get(), s.cover) << "a chosen point is held";
        }
    }
}

// Nothing is ordered by hand here: the soldiers face the player and six seconds of their own
// decisions must lead to the expected mode, to hits and to the expected movement.
TEST(Combat, SoldiersWhoSeeThePlayerTakeCoverOrFightInTheOpenAndHitThem) {
    struct Case {
        const char* what;
        rl::Vec3 at;
        int type;
        bool cover;
        int mode;  // after 6 s
        bool movedCloser;
    } cases[] = {
        {"a cover seeker runs to the cover and fires from it",
         {0, 0, 40},
         Braincore::Coverseeking,
         true,
         Braincore::Incover,
         true},
        {"a cover seeker without cover fights where it stands",
         {0, 0, 40},
         Braincore::Coverseeking,
         false,
         Braincore::Fightinopen,
         false},
        {"a far charging soldier without cover walks at the player firing",
         {0, 0, 60},
         Braincore::Charging,
         false,
         Braincore::Advance,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The selected level is static and outlives the Field, so it is set before the soldier is
        // made and put back to 1 after the loop.
        UIcontrol::Levelselected = 8;
        Field f;
        // The point is 7.3 units from the soldier at z = 40 and 33.1 from the player, so reaching
        // it gains about 6.9, clearly over the 3 that counts as moving closer.
        if (c.cover) f.cover({2, 0, 33}, 1.1f);
        f.bake();
        Soldier s = soldier(f, c.at, c.type);
        f.r.run(6);
        EXPECT_EQ(s.core->mode(), c.mode);
        EXPECT_GT(s.gun->Playerhits(), 0) << "shots reach a player in the open";
        EXPECT_LT(f.r.body->hitpoints, 100);
        // Both distances are measured to the origin, where the player stands, so a positive result
        // means the soldier came nearer.
        const float gained = rl::distance(c.at, {}) - rl::distance(s.root->transform().position(), {});
        // Comparing with the flag tests both ways: a soldier who should stand and fight may shift
        // a little, up to 3 units, but one who should advance must gain more.
        EXPECT_EQ(gained > 3, c.movedCloser) << gained;
    }
    UIcontrol::Levelselected = 1;
}

TEST(Combat, ASoldierWhoOnlyHearsThePlayerGoesToLookFromAfarNotUpToThem) {
    // The player fires from behind a tall wall; a calm soldier 40 units away hears
    // it and goes to look, stopping as far short of the sound as it keeps from a
    // player's cover (the sound gives the place away only roughly, within 4 units).
    UIcontrol::Levelselected = 8;
    Field f;
    rl::GameObject* wall = f.r.world.createObject("Wall");
    wall->transform().setPosition({0, 1.5f, 2});
    wall->addComponent<rl::BoxCollider>()->setSize({8, 3, 0.4f});
    f.bake();
    // It faces away and the wall, spanning y = 0 to 3, covers the line between its eye at 1.6 and
    // the player, so the sound is its one clue.
    Soldier s = soldier(f, {0, 0, 40}, Braincore::Coverseeking, true);
    f.r.tick();
    Brainsight::Makenoise({0, 1.45f, 0}, 60);
    float nearest = 1e9f;
    for (int i = 0; i < 60 * 20; ++i) {
        f.r.tick(1.0f / 60);
        // The nearest approach is kept, not the last position, so a soldier who walks up to the
        // player and then backs off is still caught.
        nearest = std::min(nearest, rl::distance(s.root->transform().position(), {}));
    }
    EXPECT_LT(nearest, 25) << "it went to look";
    // Ten units short of a sound placed up to 4 units wrong can bring it to about 6 from the
    // player, which leaves 1 unit of margin.
    EXPECT_GT(nearest, 5) << "it kept its distance";
    UIcontrol::Levelselected = 1;
}

TEST(Combat, AComradesShotTellsWhereTheFightIsNotWhereTheComradeStands) {
    // Two soldiers far apart, both facing away from the player: one fires at the
    // player's place, the other only hears it and should look for the player
    // there (within the 4 units a sound gives away), not at the shooter.
    Field f;
    Soldier shooter = soldier(f, {30, 0, 30}, Braincore::Coverseeking, true);
    Soldier listener = soldier(f, {45, 0, 40}, Braincore::Coverseeking, true);
    // Both are passive so that they do not start a fight of their own, and the shot the test fires
    // is the sound that is heard.
    shooter.core->Setpassive(true);
    listener.core->Setpassive(true);
    f.r.tick();
    // Aim first, then a frame for the aim to take effect, then the shot. The half second of ticks
    // afterwards gives the listener time to react to the sound.
    shooter.root->getComponent<Brainaim>()->Aimat({0, 1.45f, 0});
    f.r.tick();
    shooter.gun->Fireshot();
    for (int i = 0; i < 30; ++i) f.r.tick(1.0f / 60);
    ASSERT_TRUE(listener.sight->Aware());
    const rl::Vec3 known = listener.sight->Lastknownposition();
    // Height is dropped, as just the place on the ground matters. The limit is the 4 units of a
    // sound's roughness plus 2 of margin, while the shooter stands 42.4 units from the origin, so
    // taking its place for the player's would fail clearly.
    EXPECT_LT(rl::distance({known.x, 0, known.z}, {}), 6.0f);
}

TEST(Combat, ACalmSoldierTakesLongerToNoticeAFarPlayerAndNeverOneBehindIt) {
    struct Case {
        const char* what;
        float distance;
        bool facingAway;
        // The second check comes at four seconds in all, one and then three more. The far case
        // must fail the first and pass the second, which bounds its noticing time from both sides,
        // and the two near cases differ in nothing but the facing.
        bool awareAfterOne, awareAfterFour;
    } cases[] = {
        {"near and in view", 10, false, true, true},
        {"far and in view", 150, false, false, true},
        {"near but behind it", 10, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Field f;
        f.bake();
        Soldier s = soldier(f, {0, 0, c.distance}, Braincore::Coverseeking, c.facingAway);
        f.r.run(1);
        EXPECT_EQ(s.sight->Aware(), c.awareAfterOne);
        f.r.run(3);
        EXPECT_EQ(s.sight->Aware(), c.awareAfterFour);
        // Awareness and mode must change together: a soldier leaves Calm exactly in the cases
        // where it has noticed the player.
        EXPECT_EQ(s.core->mode() != Braincore::Calm, c.awareAfterFour);
    }
}

TEST(Combat, HitInCoverASoldierGoesDownAtOnceAndACrouchingPlayerBehindCoverIsSafe) {
    UIcontrol::Levelselected = 8;
    Field f;
    f.cover({0, 0, 33}, 1.1f);
    // The player's own cover: a wall that hides them crouched but not standing.
    rl::GameObject* wall = f.r.world.createObject("Playerwall");
    // The wall spans y = 0 to 1.3, below the standing player's aim point at 1.45, so shots at it
    // can pass over the top.
    wall->transform().setPosition({0, 0.65f, 1.2f});
    wall->addComponent<rl::BoxCollider>()->setSize({3, 1.3f, 0.3f});
    f.bake();
    Soldier s = soldier(f, {0, 0, 40}, Braincore::Coverseeking);
    // Waits up to ten seconds for a soldier who is in cover and also holding the trigger, since
    // being in cover alone may mean crouching behind it. The loop can also end by running out of
    // ticks, which the two assertions after it tell apart.
    for (int i = 0; i < 600 && !(s.core->mode() == Braincore::Incover && s.gun->Trigger()); ++i) f.r.tick(1.0f / 60);
    ASSERT_EQ(s.core->mode(), Braincore::Incover);
    ASSERT_FALSE(s.core->Crouched()) << "up and firing";
    // No tick follows before the checks, so the crouch and the released trigger must come from the
    // message itself, not from a later decision.
    s.root->sendMessage("Brainhit");
    EXPECT_TRUE(s.core->Crouched());
    EXPECT_FALSE(s.gun->Trigger());
    f.r.run(4);
    EXPECT_LT(f.r.body->hitpoints, 100) << "standing, the player's head shows over the wall";
    UIcontrol::CheckCrouch = true;
    // The short run lets the crouch take hold before the hit count is noted. From then on, six
    // seconds must not add to it.
    f.r.run(0.1f);
    const int hits = s.gun->Playerhits();
    f.r.run(6);
    EXPECT_GT(s.gun->Shotsfired(), 0);
    EXPECT_EQ(s.gun->Playerhits(), hits) << "crouched behind the wall, no shot reaches them";
    UIcontrol::CheckCrouch = false;
    UIcontrol::Levelselected = 1;
}

// Runs the same spawner kinds under two missions, since the mission also shapes the soldier: under
// mission 1 a charging soldier without a patrol point still gets the Patrol idle and is passive,
// while under mission 3 it wanders.
TEST(Spawner, GeneratedSoldiersAreMadeCountedAndSetUpByTheirSpawners) {
    rl::assets::setRoot(RL_TEST_CONTENT_DIR);
    // Bullet index per model: riflemen, machine gunner, smg trooper, shotgunner, marksman.
    const std::array<int, 5> bulletOf = {0, 0, 2, 1, 3};
    struct Case {
        int mission;
        int kind;  // CreateAIplayer::Currentplayertype
        bool patrolPoint;
        int type, idle;
        float coverLimit;
    } cases[] = {
        {3, CreateAIplayer::Followplayer, false, Braincore::Charging, Braincore::Wander, 999},
        {3, CreateAIplayer::Followplayer, true, Braincore::Charging, Braincore::Patrol, 999},
        {3, CreateAIplayer::Tacticalplayer, false, Braincore::Coverseeking, Braincore::Search, 20},
        {3, CreateAIplayer::Tacticalplayer, true, Braincore::Coverseeking, Braincore::Patrol, 20},
        {1, CreateAIplayer::Followplayer, false, Braincore::Charging, Braincore::Patrol, 999},
    };
    for (int mission : {3, 1}) {
        SCOPED_TRACE(mission);
        UIcontrol::Levelselected = mission;
        {
            // The inner block destroys this world before the loaded prefabs are cleared, so no
            // soldier outlives the resources it was made from.
            Range r;
            UIcontrol* ui = r.world.createObject("Mission")->addComponent<UIcontrol>();
            ui->LevelHealthvalues = {150, 160, 170};
            ui->Targettext = r.world.createObject("Targettext")->addComponent<rl::Text>();
            // The case pointers stay good because `cases` is an array that outlives the loop.
            std::vector<std::pair<const Case*, CreateAIplayer*>> made;
            for (const Case& c : cases) {
                if (c.mission != mission) continue;
                rl::GameObject* o = r.world.createObject("Spawner" + std::to_string(made.size() + 1));
                // The spawner sleeps while its kind and patrol point are set, so that it wakes
                // knowing both.
                o->setActive(false);
                auto* sp = o->addComponent<CreateAIplayer>();
                sp->Currentplayertype = c.kind;
                if (c.patrolPoint) sp->Patrolingnode = r.world.createObject("Patrolpoint");
                o->setActive(true);
                made.emplace_back(&c, sp);
            }
            r.tick();
            // The target is static, so the order of missions matters: after mission 3 with its
            // four soldiers, mission 1 must count 1, not 5.
            EXPECT_EQ(UIcontrol::Leveltarget, int(made.size()));
            EXPECT_EQ(int(ui->AllAIagents.size()), int(made.size()));
            EXPECT_EQ(ui->Targettext->text(), "0 / " + std::to_string(made.size())) << "from the first frame";
            for (auto [c, sp] : made) {
                SCOPED_TRACE(sp->name());
                ASSERT_NE(sp->obj, nullptr);
                // The model index starts at 1 and is used less one to look up the bullet, so it
                // must be proved to lie in 1 to 5 first. Model 3, for example, reads entry 2,
                // which is bullet index 2.
                ASSERT_GE(sp->AIplayerIndexvalue, 1);
                ASSERT_LE(sp->AIplayerIndexvalue, 5);
                EXPECT_EQ(sp->obj->name(), sp->name() + " soldier");
                Braincore* core = sp->obj->getComponent<Braincore>();
                ASSERT_NE(core, nullptr);
                EXPECT_EQ(core->Type, c->type);
                EXPECT_EQ(core->Idle, c->idle);
                EXPECT_EQ(core->Coverlimit, c->coverLimit);
                EXPECT_EQ(core->Covermaxdistance, 20);
                EXPECT_EQ(core->Coverkeepaway, 10);
                EXPECT_EQ(core->Passive, mission == 1);
                // The health list is indexed by the mission number less one: mission 3 gives 170
                // and mission 1 gives 150.
                EXPECT_FLOAT_EQ(core->health()->health, float(ui->LevelHealthvalues[std::size_t(mission - 1)]));
                EXPECT_EQ(sp->obj->getComponent<Braingun>()->Bulletindex,
                          bulletOf[std::size_t(sp->AIplayerIndexvalue - 1)]);
            }
            // The static pointer would otherwise outlive the controller, which goes with the Range
            // at the end of this block.
            UIcontrol::Obj = nullptr;
        }
        rl::resources::clear();
    }
    rl::assets::setRoot("");
    UIcontrol::Levelselected = 1;
}

TEST(Combat, ADeadSoldiersRifleLiesAlongTheBodyInsteadOfStandingOutOfIt) {
    rl::assets::setRoot(RL_TEST_CONTENT_DIR);
    {
        Field f;
        rl::GameObject* tpl = rl::resources::load("AIplayer1");
        ASSERT_NE(tpl, nullptr);
        // Half a turn about y makes the soldier at z = 20 look down the z axis at the player.
        rl::GameObject* s = f.r.world.instantiate(tpl, {0, 0, 20}, rl::fromEuler(0, 180, 0));
        s->getComponent<Braincore>()->Setpassive(true);
        // The body has to stay for the whole four seconds after the death, because the rifle's
        // transform is read from it afterwards.
        s->getComponent<Brainhealth>()->Bodyremovaldelay = -1;
        rl::Transform* rifle = s->transform().find("Hips/Chest/Rifle");
        ASSERT_NE(rifle, nullptr);
        f.r.tick();
        s->getComponent<Brainhealth>()->Damage(1000, false);
        f.r.run(4);  // fallen and still
        // Held forward on a body lying on its back or face, it would point at the sky or the ground.
        EXPECT_LT(std::fabs(rifle->forward().y), 0.5f) << "the rifle lies about flat on the fallen body";
    }
    rl::resources::clear();
    rl::assets::setRoot("");
}

TEST(Combat, AimingSteeplyTheHandsStayOnTheRifle) {
    rl::assets::setRoot(RL_TEST_CONTENT_DIR);
    {
        Field f;
        rl::GameObject* tpl = rl::resources::load("AIplayer1");
        ASSERT_NE(tpl, nullptr);
        rl::GameObject* s = f.r.world.instantiate(tpl, {0, 0, 20}, rl::fromEuler(0, 180, 0));
        s->getComponent<Braincore>()->Setpassive(true);  // it only aims
        auto* aim = s->getComponent<Brainaim>();
        rl::Transform* grip = s->transform().find("Hips/Chest/Rifle/Grip");
        auto* anim = s->getComponent<rl::Animator>();
        ASSERT_TRUE(grip && anim);
        // From 20 units away these heights mean about level, some 55 degrees up and some 53
        // degrees down.
        for (float height : {1.4f, 30.0f, -25.0f}) {
            SCOPED_TRACE(height);
            // The aim is renewed in each of the 40 frames, about two thirds of a second, so that
            // the pose has settled before the hand is measured.
            for (int i = 0; i < 40; ++i) {
                aim->Aimat({0, height, 0});
                f.r.tick(1.0f / 60);
            }
            rl::Transform* hand = anim->getBoneTransform(rl::HumanBone::RightHand);
            ASSERT_NE(hand, nullptr);
            EXPECT_LT(rl::distance(hand->position(), grip->position()), 0.02f);
        }
        // Sweeping between steep aims up and down, both hands keep to their grips
        // in every frame, not a frame behind the chest's turn.
        rl::Transform* right = anim->getBoneTransform(rl::HumanBone::RightHand);
        rl::Transform* left = anim->getBoneTransform(rl::HumanBone::LeftHand);
        rl::Transform* fore = s->transform().find("Hips/Chest/Rifle/Handguard");
        ASSERT_TRUE(right && left && fore);
        float worst = 0;
        for (int i = 0; i < 120; ++i) {
            // The target swings 15 units either way, about 37 degrees at this distance. A full
            // swing takes some 52 frames, so 120 frames cover more than two.
            aim->Aimat({0, 1.4f + 15 * std::sin(float(i) * 0.12f), 0});
            f.r.tick(1.0f / 60);
            // The first frames still carry the turn from the last steady aim, far below, and are
            // left out of the measure.
            if (i < 10) continue;
            // Keeps the largest gap of either hand over the counted frames, so a single late frame
            // is enough to fail.
            worst = std::max({worst, rl::distance(right->position(), grip->position()),
                              rl::distance(left->position(), fore->position())});
        }
        EXPECT_LT(worst, 0.02f);
    }
    rl::resources::clear();
    rl::assets::setRoot("");
}

TEST(Combat, TheNextLevelsSoldiersStandOnItsOwnGroundNotOnTheLastLevelsMesh) {
    // The last level's ground lay 3.5 units under where this level's plateau has its
    // top; the plateau is a solid block with room inside it under its roof.
    Range r;
    rl::GameObject* last = r.world.createObject("Level6");
    last->setActive(false);
    last->addComponent<Brainnavbake>();
    rl::GameObject* low = r.world.createObject("Ground", &last->transform());
    // The top of this ground is at 2.5. The plateau's is at 6 and its base at 0, so a leftover
    // mesh would lie inside the new block.
    low->transform().setPosition({0, 2, 0});
    low->addComponent<rl::BoxCollider>()->setSize({60, 1, 60});
    last->setActive(true);
    r.tick();
    // Without a mesh from the last level there would be nothing stale to stand on, and the test
    // would prove nothing.
    ASSERT_TRUE(rl::NavSystem::of(r.world)->mesh().isBaked());
    r.world.destroy(last);  // the scene goes
    r.tick();

    rl::GameObject* next = r.world.createObject("Level7");
    // The level stays inactive until the plateau and the soldier are in it, so the bake and the
    // agent both wake in a complete scene.
    next->setActive(false);
    next->addComponent<Brainnavbake>();
    rl::GameObject* plateau = r.world.createObject("Plateau", &next->transform());
    plateau->transform().setPosition({0, 3, 0});
    plateau->addComponent<rl::BoxCollider>()->setSize({60, 6, 60});
    rl::GameObject* soldier = r.world.createObject("Soldier", &next->transform());
    soldier->transform().setPosition({1, 6, 1});
    auto* agent = soldier->addComponent<rl::NavMeshAgent>();
    agent->radius = 0.4f;
    next->setActive(true);
    for (int i = 0; i < 5; ++i) r.tick();
    EXPECT_TRUE(agent->isOnNavMesh());
    // A soldier pulled down to the old mesh would be at 2.5, off by 3.5, far outside the
    // tolerance.
    EXPECT_NEAR(soldier->transform().position().y, 6, 0.3f) << "on the plateau, not inside it";
}

TEST(Combat, ASoldierWhosePatrolPointNoPathReachesWandersInsteadOfStanding) {
    // The patrol point stands on a block no slope leads up to: the soldier walks
    // about its spawn rather than standing there for the rest of the mission.
    Field f;
    rl::GameObject* block = f.r.world.createObject("Block");
    block->transform().setPosition({40, 3, 40});
    block->addComponent<rl::BoxCollider>()->setSize({10, 6, 10});
    rl::GameObject* point = f.r.world.createObject("Patrolpoint");
    // The block spans y = 0 to 6 with upright sides, so its top has no way up from the field.
    point->transform().setPosition({40, 6, 40});
    f.bake();
    Soldier s = soldier(f, {-30, 0, 60}, Braincore::Coverseeking, true);
    // Set after waking but before the first frame, in time for the soldier's first choice of where
    // to go.
    s.core->Firstpatrolpoint = &point->transform();
    // Capturing begins before the first tick, so a warning given at the very start is counted too.
    rl::LogCapture log;
    const rl::Vec3 start = s.root->transform().position();
    float farthest = 0;
    for (int i = 0; i < 60 * 20; ++i) {
        f.r.tick(1.0f / 60);
        // The farthest distance is kept because a wandering soldier may be back near its spawn
        // when the twenty seconds end.
        farthest = std::max(farthest, rl::distance(s.root->transform().position(), start));
    }
    EXPECT_GT(farthest, 1.5f) << "it walked";
    // Over 1200 frames, asking again and again for the same point would pile up warnings.
    EXPECT_LE(log.count(rl::LogLevel::Warning, "cannot be reached"), 1) << "asked for the point once";
}
