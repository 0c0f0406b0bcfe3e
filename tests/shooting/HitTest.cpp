/*
 * Checks what one pull of the ray firer does to whatever stands in its way: messages to the
 * target's root, damage to a hit box, and copies switched on in the effect pools. A test builds a
 * Range, puts its target ten units down +Z, calls makeFirer, which also ticks the world so that
 * the colliders exist, and then fires. Results are read from counters on the target and from the
 * number of active pool copies. Both add up over shots, so each table case builds a Range of its
 * own.
 */
#include <gtest/gtest.h>

#include "Range.h"
#include "enemies/Brainhealth.h"
#include "enemies/Brainhitbox.h"
#include "enemies/Hitvocabulary.h"
#include "game/Surface.h"
#include "mission/UIcontrol.h"
#include "platform/physics/Physics.h"
#include "player/Finalbullet.h"
#include "player/playercontroller.h"

using namespace rltest;

namespace {

// What one shot left behind. The case tables fill it by position, so the field order must not
// change: {1, 0, 0, 1, 0, 0, 0} means one head-shot message and one blood copy.
struct Outcome {
    int headShots, healthChecks;
    float damage;
    int blood, sparks, holes, dust;
};

/// A soldier-like target: receiver on the root, the collider (with hit box) on a child.
struct Soldier {
    rl::GameObject* root;
    rl::GameObject* part;
    Receiver* receiver;
    Brainhealth* health;
    Brainhitbox* box;
};

// The root stands at y -1 and the part is lifted by 1, so the 2 x 2 x 1 box is centred on (0, 0,
// 10), across the firer's line, with its front face at z 9.5. The collider can be struck only
// after a tick, which makeFirer supplies.
Soldier makeSoldier(Range& r, const std::string& partName, const std::string& tag, int layer) {
    Soldier s;
    s.root = r.world.createObject("Soldier");
    s.root->transform().setPosition({0, -1, 10});
    s.receiver = s.root->addComponent<Receiver>();
    s.health = s.root->addComponent<Brainhealth>();
    // The largest hit-box damage checked in these tests is 150, so no soldier dies of it midway.
    s.health->health = 1000;
    s.health->Countskill = false;
    s.part = r.world.createObject(partName, &s.root->transform());
    s.part->transform().setLocalPosition({0, 1, 0});
    // An empty tag skips setTag altogether, which is what sets the "never tagged" case apart from
    // the one given "Untagged".
    if (!tag.empty()) s.part->setTag(tag);
    s.part->setLayer(layer);
    s.part->addComponent<rl::BoxCollider>()->setSize({2, 2, 1});
    s.box = s.part->addComponent<Brainhitbox>();
    return s;
}

// r.firer is null until makeFirer has run, so call this only after it.
Outcome outcome(Range& r, const Soldier& s) {
    return {s.receiver->headShots,
            s.receiver->healthChecks,
            s.box->damageTaken(),
            Range::active(r.firer->Allbloodparts),
            Range::active(r.pool->Metaleffectpool),
            Range::active(r.firer->Allbulletshots),
            Range::active(r.firer->Allbulletimpactparticle)};
}

}  // namespace

// The geometry is the same in every case and only tag and layer change, so a different outcome
// comes from the classification alone. Only the hit box on its own layer expects damage, and the
// vehicle expects no effect of any kind.
TEST(RayFirer, ClassifiesHitsByLayerBeforeTag) {
    struct Case {
        const char* what;
        std::string tag;
        int layer;
        Outcome want;
    } cases[] = {
        // A "Head" collider on the enemy layer takes the head-shot path only.
        {"head on layer 10", "Head", 10, {1, 0, 0, 1, 0, 0, 0}},
        {"helicopter part", "Helicopter", 10, {0, 1, 0, 0, 1, 0, 0}},
        // The layer is tested first: a hit box on layer 10 only hears "CheckHealth".
        {"hit box on layer 10", "HitBox", 10, {0, 1, 0, 1, 0, 0, 0}},
        {"hit box on its own layer", "HitBox", hitvocab::kHitBoxLayer, {0, 0, 50, 1, 0, 0, 0}},
        {"world geometry", "Untagged", 0, {0, 0, 0, 0, 0, 1, 1}},
        {"never tagged", "", 0, {0, 0, 0, 0, 0, 1, 1}},
        {"vehicle", "Vehicle", 0, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Range r;
        Soldier s = makeSoldier(r, "Part", c.tag, c.layer);
        r.makeFirer();
        r.firer->fire();
        Outcome got = outcome(r, s);
        EXPECT_EQ(got.headShots, c.want.headShots);
        EXPECT_EQ(got.healthChecks, c.want.healthChecks);
        EXPECT_FLOAT_EQ(got.damage, c.want.damage) << "2 x Damagevalue 25";
        EXPECT_EQ(got.blood, c.want.blood);
        EXPECT_EQ(got.sparks, c.want.sparks);
        EXPECT_EQ(got.holes, c.want.holes);
        EXPECT_EQ(got.dust, c.want.dust);
        // Range's constructor clears this static flag, so a true value comes from this shot, even
        // in the vehicle case where nothing else shows.
        EXPECT_TRUE(raycastfire::IsShooting);
    }
}

// A strike on world geometry bursts as what the struck piece is made of: its own
// Surface or its nearest parent's; no Surface, an unknown word, or a kind the firer
// has no template for, and it is dust.
TEST(RayFirer, BurstsAsWhatTheStruckPieceIsMadeOf) {
    // onPart goes on the struck collider and onParent on the object above it. The crate has both,
    // "wood" below "metal", and expects one wood burst: the nearer Surface wins.
    struct Case {
        const char* what;
        const char* onParent;  // "" = no Surface
        const char* onPart;
        bool stoneTemplate;
        int dust, wood, metal, stone;
    } cases[] = {
        {"bare ground", "", "", true, 1, 0, 0, 0},
        {"a house's wall", "stone", "", true, 0, 0, 0, 1},
        {"a crate in a stack of steel", "metal", "wood", true, 0, 1, 0, 0},
        {"a container", "", "metal", true, 0, 0, 1, 0},
        {"stone without its template", "stone", "", false, 1, 0, 0, 0},
        {"a word for nothing", "", "glass", true, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Range r;
        rl::GameObject* piece = r.world.createObject("Piece");
        rl::GameObject* part = r.target("Part", "", 0);
        part->transform().setParent(&piece->transform(), true);
        // The test looks at the first character, so "" adds no Surface at all instead of one with
        // an empty Kind.
        if (*c.onParent) piece->addComponent<rl::game::Surface>()->Kind = c.onParent;
        if (*c.onPart) part->addComponent<rl::game::Surface>()->Kind = c.onPart;
        rl::GameObject* kinds[3] = {};
        // The order wood, metal, stone matches indices 0, 1 and 2 of Allsurfacebursts, which the
        // checks below read.
        const char* names[3] = {"Woodchips", "Steelsparks", "Stonechips"};
        for (int k = 0; k < 3; ++k) {
            kinds[k] = r.world.createObject(names[k]);
            kinds[k]->setActive(false);
        }
        // This call ticks the world, so the firer has already started once without templates. They
        // are assigned afterwards, and start is called again by hand to build the pools from them.
        r.makeFirer(false);
        r.firer->impactnormalparticle = r.dustTpl;
        r.firer->impactwood = kinds[0];
        r.firer->impactmetal = kinds[1];
        r.firer->impactstone = c.stoneTemplate ? kinds[2] : nullptr;
        r.firer->start();
        // Kind was assigned after addComponent returned, so awake is called here with the final
        // word in place, before the shot.
        for (rl::game::Surface* s : r.world.findObjectsOfType<rl::game::Surface>(true)) s->awake();
        r.firer->fire();
        EXPECT_EQ(Range::active(r.firer->Allbulletimpactparticle), c.dust);
        EXPECT_EQ(Range::active(r.firer->Allsurfacebursts[0]), c.wood);
        EXPECT_EQ(Range::active(r.firer->Allsurfacebursts[1]), c.metal);
        EXPECT_EQ(Range::active(r.firer->Allsurfacebursts[2]), c.stone);
    }
}

// The part's name is the once-only mark. The first hit renames "NeckHead" to "NeckHeadshot", and
// under the new name a second hit neither adds a head shot nor shows the marker, while both hits
// still deal their 50.
TEST(RayFirer, NeckHeadCountsOneHeadShotAndShowsTheMarker) {
    Range r;
    rl::GameObject* ui = r.world.createObject("UI");
    ui->setActive(false);
    UIcontrol* control = ui->addComponent<UIcontrol>();
    rl::GameObject* marker = r.world.createObject("Headshot");
    marker->setActive(false);
    control->Headshotobj = marker;
    UIcontrol::Obj = control;
    Soldier s = makeSoldier(r, "NeckHead", "HitBox", hitvocab::kHitBoxLayer);
    r.makeFirer();

    r.firer->fire();
    EXPECT_EQ(UIcontrol::Noofheadshots, 1);
    EXPECT_TRUE(marker->activeSelf());
    EXPECT_EQ(s.part->name(), "NeckHeadshot");
    // Hidden by hand, so that a second showing could not go unnoticed.
    marker->setActive(false);
    r.firer->fire();
    EXPECT_EQ(UIcontrol::Noofheadshots, 1) << "the renamed box counts no more";
    EXPECT_FALSE(marker->activeSelf());
    EXPECT_FLOAT_EQ(s.box->damageTaken(), 100) << "damage still lands on every hit";
    // The pointer is static but control dies with this test's Range, so leaving it set would make
    // it dangle.
    UIcontrol::Obj = nullptr;
}

TEST(RayFirer, RecordsTheFinalBulletPositionsOnSoldierHits) {
    struct Case {
        const char* tag;
        int layer;
    } cases[] = {{"HitBox", hitvocab::kHitBoxLayer}, {"Head", hitvocab::kEnemyLayer}, {"", hitvocab::kEnemyLayer}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        Range r;
        // These statics outlive a Range. Clearing them keeps a case from passing on positions the
        // case before it recorded.
        Finalbullet::Finalcharacterpos = Finalbullet::Finalbullethitpos = {};
        makeSoldier(r, "Chest", c.tag, c.layer);
        r.makeFirer();
        // Raising the firer by 0.2 makes the three positions distinct: the camera at (0, 0.2, 0),
        // the strike on the box's front face at z 10 - 0.5 = 9.5, and the root, unaffected, at y
        // -1.
        r.firer->transform().setLocalPosition({0, 0.2f, 0});
        r.firer->fire();
        EXPECT_EQ(Finalbullet::Finalcharacterpos, rl::Vec3(0, -1, 10)) << "the soldier's root";
        EXPECT_EQ(Finalbullet::Finalbullethitpos, rl::Vec3(0, 0.2f, 9.5f)) << "the point struck";
        EXPECT_EQ(Finalbullet::Finalcampos, rl::Vec3(0, 0.2f, 0));
    }
}

TEST(RayFirer, SeveralProjectilesGiveSeveralHits) {
    Range r;
    Soldier s = makeSoldier(r, "Chest", "HitBox", hitvocab::kHitBoxLayer);
    r.makeFirer();
    // Set after makeFirer, so the count is taken at the shot. Three rays of 50 deal 150, bring
    // health from 1000 to 850, and light three separate blood copies.
    r.firer->projectilecount = 3;
    r.firer->fire();
    EXPECT_EQ(r.firer->raysCast(), 3);
    EXPECT_FLOAT_EQ(s.box->damageTaken(), 150);
    EXPECT_FLOAT_EQ(s.health->health, 850);
    EXPECT_EQ(Range::active(r.firer->Allbloodparts), 3);
}

TEST(RayFirer, NoRayDuringTheFinalBulletButTheShootingFlagStillRises) {
    Range r;
    Soldier s = makeSoldier(r, "Chest", "HitBox", hitvocab::kHitBoxLayer);
    r.makeFirer();
    r.body->Finalbulletnow = true;
    // Time passes before the shot, so the flag's 1.5 s must run from the shot and not from the
    // start of the world.
    r.run(0.5f);
    r.firer->fire();
    EXPECT_EQ(r.firer->raysCast(), 0);
    EXPECT_FLOAT_EQ(s.box->damageTaken(), 0);
    EXPECT_TRUE(raycastfire::IsShooting);
    // Sampled 1.4 s and then 1.6 s after the shot, on either side of the limit and several 0.02 s
    // ticks away from it.
    r.run(1.4f);
    EXPECT_TRUE(raycastfire::IsShooting) << "up for 1.5 s of game time";
    r.run(0.2f);
    EXPECT_FALSE(raycastfire::IsShooting);
}

TEST(RayFirer, EmptyPoolsStillDeliverDamageAndMessages) {
    Range r;
    Soldier box = makeSoldier(r, "Chest", "HitBox", hitvocab::kHitBoxLayer);
    r.makeFirer();
    // With every copy already active, the shot finds no idle blood to show.
    for (rl::GameObject* o : r.firer->Allbloodparts) o->setActive(true);
    r.firer->fire();
    EXPECT_FLOAT_EQ(box.box->damageTaken(), 50);

    // Sparks: every copy of the pool busy.
    box.part->setTag("Helicopter");
    box.part->setLayer(10);
    // Asks once for each copy the limit allows and switches on what it gets, so that the next
    // request has to find another; a null answer is skipped.
    for (int i = 0; i < Poolmanager::kLimits[Poolmanager::Metal]; ++i)
        if (rl::GameObject* o = r.pool->GetMetaleffectnow()) o->setActive(true);
    r.tick();
    r.firer->fire();
    EXPECT_EQ(box.receiver->healthChecks, 1);

    // No templates at all: nothing to show, the damage still lands.
    Range bare;
    Soldier s = makeSoldier(bare, "Chest", "HitBox", hitvocab::kHitBoxLayer);
    bare.makeFirer(false);
    Poolmanager::Obj = nullptr;
    bare.firer->fire();
    EXPECT_FLOAT_EQ(s.box->damageTaken(), 50);
}
