/*
 * Builds small scenes in a World, ticks them by hand in fixed 0.02 s steps and compares the
 * outcome with figures worked out from box sizes, gravity and speed. The fixture installs the
 * physics before each test and offers helpers for static boxes and for bodies. Contacts are
 * checked through a logging component that appends strings to one shared list, which the fixture
 * empties at set-up and the tests count afterwards. Many checks depend on whether a step was run:
 * some changes must show at once, others after the next tick. The character tests add their own
 * loop, which moves the controller first and steps the world after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"

using namespace rl;

namespace {

// A function-local static gives all ContactLog components one list, so a test can count hooks from
// several objects in one place. It outlives a single test, which is why SetUp clears it.
std::vector<std::string>& contacts() {
    static std::vector<std::string> j;
    return j;
}

/// Writes every contact hook it hears into contacts(): "label:enter:other".
class ContactLog : public Component {
    RL_CLASS(ContactLog, Component)
public:
    std::string label = "log";
    // Lets a test destroy the other object from inside a contact hook, while the physics is still
    // handing out the contacts of that step.
    bool destroyOtherOnEnter = false;
    void onTriggerEnter(Collider& o) override {
        contacts().push_back(label + ":enter:" + o.gameObject()->name());
        // The entry is written first, so the name is read before the other object is handed to
        // destroy.
        if (destroyOtherOnEnter) world()->destroy(o.gameObject());
    }
    void onTriggerExit(Collider& o) override { contacts().push_back(label + ":exit:" + o.gameObject()->name()); }
    void onCollisionEnter(const Collision& c) override { contacts().push_back(label + ":hit:" + c.gameObject->name()); }
};

// Adds each comparison as 0 or 1. The whole string must match, so "zone:enter:A" does not also
// count an entry for an object called "AB".
int count(const std::string& entry) {
    int n = 0;
    for (auto& s : contacts()) n += s == entry;
    return n;
}

struct PhysicsFixture : ::testing::Test {
    World world;
    PhysicsWorld* phys = nullptr;

    void SetUp() override {
        physics::registerClasses();
        registerClass<ContactLog>();
        phys = physics::install(world, EngineConfig{});
        contacts().clear();
    }

    // Adds a collider without a Rigidbody, so the box is a static piece unless the parent carries
    // a body. The position is set after parenting and is in world space: a box placed at z 10
    // under a parent at z 10 stays at z 10, not 20.
    GameObject* box(const char* name, Vec3 pos, Vec3 size, int layer = 0, Transform* parent = nullptr) {
        GameObject* o = world.createObject(name, parent);
        o->setLayer(layer);
        o->transform().setPosition(pos);
        o->addComponent<BoxCollider>()->setSize(size);
        return o;
    }
    // The kinematic flag is set before the collider is added, so a body asked to be kinematic has
    // no moment as a dynamic one with a shape.
    GameObject* body(const char* name, Vec3 pos, Vec3 size, bool kinematic = false) {
        GameObject* o = world.createObject(name);
        o->transform().setPosition(pos);
        o->addComponent<Rigidbody>()->setIsKinematic(kinematic);
        o->addComponent<BoxCollider>()->setSize(size);
        return o;
    }
    // Fifty steps make one second. With gravity at 9.81, a body at rest drops about 0.004 units in
    // one step and about 0.22 in ten, which is where many of the limits below come from.
    void steps(int n) {
        for (int i = 0; i < n; ++i) world.tick(0.02f);
    }
};

// ---------------------------------------------------------------- queries

TEST_F(PhysicsFixture, RayReportsBodyObjectForChildColliderAndSkipsMaskedLayersAndTriggers) {
    // Expected distances are centre minus half the depth: the wall is hit at 5 - 0.25 = 4.75, the
    // zone at 3 - 0.5 = 2.5 and the neck at 10 - 0.5 = 9.5. The cases remove the nearer pieces by
    // mask or trigger flag to reach the farther ones.
    box("Wall", {0, 0, 5}, {4, 4, 0.5f}, 8);
    box("Zone", {0, 0, 3}, {4, 4, 1}, 0)->getComponent<BoxCollider>()->setIsTrigger(true);
    GameObject* soldier = world.createObject("Soldier");
    soldier->transform().setPosition({0, 0, 10});
    auto* rb = soldier->addComponent<Rigidbody>();
    rb->setIsKinematic(true);
    GameObject* neck = box("NeckHead", {0, 0.2f, 10}, {1, 1, 1}, 10, &soldier->transform());
    neck->setTag("HitBox");
    steps(1);

    struct Case {
        std::uint32_t mask;
        bool triggers;
        const char* collider;  // name of the collider's object
        float distance;
    } cases[] = {
        {kDefaultRaycastLayers, false, "Wall", 4.75f},
        {kDefaultRaycastLayers, true, "Zone", 2.5f},
        {kDefaultRaycastLayers & ~layerBit(8), false, "NeckHead", 9.5f},
        {layerBit(3), false, nullptr, 0},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        bool got = Physics::raycast({0, 0, 0}, {0, 0, 1}, hit, 1000, c.mask, c.triggers);
        // Must stop the test on a mismatch, because the lines below follow hit.collider.
        ASSERT_EQ(got, c.collider != nullptr) << "mask " << c.mask;
        if (!got) continue;
        EXPECT_EQ(hit.collider->gameObject()->name(), c.collider);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        EXPECT_NEAR(hit.normal.z, -1, 1e-4f);
        // The ray starts at the origin and runs along +z, so the z of the hit point equals the
        // distance.
        EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
    }

    RaycastHit hit;
    // The direction has length 2 and the range is infinite; both must be accepted. The zone on
    // layer 0 passes the mask but is skipped, since triggers are left out when the last argument
    // is not given.
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 2}, hit, INFINITY, ~layerBit(8)));
    EXPECT_EQ(hit.object, soldier) << "the hit object is the rigid body's";
    EXPECT_EQ(hit.rigidbody, rb);
    EXPECT_EQ(hit.collider->gameObject()->tag(), "HitBox");
    EXPECT_EQ(hit.collider->gameObject()->layer(), 10);
    EXPECT_EQ(hit.transform, &soldier->transform());

    // Layer 2 is left out of the default mask; too short a ray hits nothing.
    neck->setLayer(kIgnoreRaycastLayer);
    // The wall is masked out, the neck has moved to the ignored layer and the zone is a trigger,
    // so nothing is left to hit. No step runs after setLayer: the new layer has to count at once.
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit, 1000, kDefaultRaycastLayers & ~layerBit(8)));
    // A range of 4 ends before the wall's face at 4.75.
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit, 4.0f));
    // A zero direction cannot be normalised; the query has to answer false instead of returning a
    // hit.
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 0}, hit));
    EXPECT_TRUE(Physics::linecast({0, 0, 0}, {0, 0, 6}));

    // The hits must come back sorted by distance, 2.5, 4.75 and 9.5, although the objects were
    // created in another order. The neck is found again because this mask includes the layer it
    // was moved to.
    auto all = Physics::raycastAll({0, 0, 0}, {0, 0, 1}, 1000, kAllLayers, true);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].collider->gameObject()->name(), "Zone");
    EXPECT_EQ(all[1].collider->gameObject()->name(), "Wall");
    EXPECT_EQ(all[2].collider->gameObject()->name(), "NeckHead");
}

TEST_F(PhysicsFixture, StaticColliderFollowsTransformScaleAndEnabled) {
    GameObject* wall = box("Wall", {0, 0, 5}, {1, 1, 1});
    steps(1);
    // Returns -1 for a miss, so "nothing ahead" can be tested as a distance below zero.
    auto distanceAhead = [] {
        RaycastHit hit;
        return Physics::raycast({0, 0, 0}, {0, 0, 1}, hit, 100) ? hit.distance : -1.0f;
    };
    EXPECT_NEAR(distanceAhead(), 4.5f, 1e-3f);
    RaycastHit swept;
    ASSERT_TRUE(Physics::sphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, swept, 100));
    // The distance is how far the sphere's centre travels: the face is at 4.5 and the radius is
    // 0.5, which gives 4.0. The reported point lies on the face itself, at 4.5.
    EXPECT_NEAR(swept.distance, 4.0f, 0.01f) << "the sphere touches half a unit early";
    EXPECT_NEAR(swept.point.z, 4.5f, 0.01f);
    EXPECT_EQ(swept.object, wall);
    wall->transform().setPosition({0, 0, 8});
    // A moved or rescaled transform is picked up by the step. The face is then at 8 - 0.5 = 7.5,
    // and after scaling by three at 8 - 1.5 = 6.5.
    steps(1);
    EXPECT_NEAR(distanceAhead(), 7.5f, 1e-3f);
    wall->transform().setLocalScale({3, 3, 3});
    steps(1);
    EXPECT_NEAR(distanceAhead(), 6.5f, 1e-3f);
    // The centre offset is local, so the scale applies to it as well: -1 becomes -3, the box
    // centre lands at z 5 and its face at 5 - 1.5 = 3.5.
    wall->getComponent<BoxCollider>()->setCenter({0, 0, -1});
    EXPECT_NEAR(distanceAhead(), 3.5f, 1e-3f) << "a shape change applies at once";
    // Switching the collider off and on works without a step in between, and it returns with its
    // offset and scale intact.
    wall->getComponent<BoxCollider>()->setEnabled(false);
    EXPECT_LT(distanceAhead(), 0);
    wall->getComponent<BoxCollider>()->setEnabled(true);
    EXPECT_NEAR(distanceAhead(), 3.5f, 1e-3f);
    wall->setActive(false);
    EXPECT_LT(distanceAhead(), 0);
}

// What counts is the distance to the nearest face, not to the centre. The box "edge" at 4.9 is
// therefore inside radius 5 and outside radius 4, while "dyn" shows that moving bodies are found
// along with static boxes.
TEST_F(PhysicsFixture, OverlapSphereFindsCollidersInRangeByMask) {
    GameObject* near1 = box("near1", {2, 0, 0}, {1, 1, 1}, 10);
    GameObject* near2 = box("near2", {0, 0, 3}, {1, 1, 1}, 0);
    box("far", {20, 0, 0}, {1, 1, 1}, 10);
    box("edge", {5.4f, 0, 0}, {1, 1, 1}, 10);  // its near face is 4.9 from the centre
    GameObject* zone = box("zone", {0, 2, 0}, {1, 1, 1}, 10);
    zone->getComponent<BoxCollider>()->setIsTrigger(true);
    GameObject* dyn = body("dyn", {-3, 0, 0}, {1, 1, 1});
    dyn->setLayer(10);
    steps(1);
    // Sorts the names, so the checks do not depend on the order in which the query returns
    // colliders.
    auto names = [](const std::vector<Collider*>& cs) {
        std::vector<std::string> n;
        for (Collider* c : cs) n.push_back(c->gameObject()->name());
        std::sort(n.begin(), n.end());
        return n;
    };
    EXPECT_EQ(names(Physics::overlapSphere({0, 0, 0}, 5, layerBit(10))),
              (std::vector<std::string>{"dyn", "edge", "near1"}));
    EXPECT_EQ(names(Physics::overlapSphere({0, 0, 0}, 4, kAllLayers)),
              (std::vector<std::string>{"dyn", "near1", "near2"}));
    // With triggers asked for, the zone joins the list; near2 drops out because it is on layer 0.
    EXPECT_EQ(names(Physics::overlapSphere({0, 0, 0}, 4, layerBit(10), true)),
              (std::vector<std::string>{"dyn", "near1", "zone"}));
    // A radius of zero at a point that no box covers gives an empty list.
    EXPECT_TRUE(Physics::overlapSphere({0, 0, 0}, 0, kAllLayers).empty());
    (void)near1;
    (void)near2;
}

// ---------------------------------------------------------------- bodies

TEST_F(PhysicsFixture, BodyAddedAtRunTimeFallsAndLandsOnBox) {
    // The slab is 1 thick and centred at -0.5, so its top lies at y 0 and a unit crate rests with
    // its centre at 0.5. Other tests here use the same arrangement.
    box("ground", {0, -0.5f, 0}, {10, 1, 10});
    steps(5);
    GameObject* crate = body("crate", {0, 5, 0}, {1, 1, 1});
    // Ten steps are 0.2 s, a drop of about 0.22, so the crate should be near 4.78.
    steps(10);
    float y = crate->transform().position().y;
    EXPECT_LT(y, 5.0f) << "falls under gravity";
    EXPECT_GT(y, 4.0f);
    // Three seconds are ample: the fall of 4.5 units takes just under one, and the rest lets the
    // crate settle.
    steps(150);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(crate->getComponent<Rigidbody>()->velocity().y, 0.0f, 0.05f);

    // Moving the transform teleports the body.
    crate->transform().setPosition({3, 2, 0});
    // The step after the teleport already applies gravity, hence a lower limit of 1.9 and not an
    // exact 2.
    steps(1);
    EXPECT_NEAR(crate->transform().position().x, 3.0f, 1e-3f);
    EXPECT_GT(crate->transform().position().y, 1.9f);
}

TEST_F(PhysicsFixture, KinematicSwitchStopsAndRestartsSimulation) {
    GameObject* b = body("b", {0, 10, 0}, {1, 1, 1});
    auto* rb = b->getComponent<Rigidbody>();
    steps(10);
    float y0 = b->transform().position().y;
    EXPECT_LT(y0, 10.0f);
    rb->setIsKinematic(true);
    steps(20);
    EXPECT_FLOAT_EQ(b->transform().position().y, y0) << "kinematic bodies stay where their transform is";
    // Going kinematic has to drop the speed gained while falling, or the body would start with it
    // when it is switched back.
    EXPECT_EQ(rb->velocity(), Vec3{});
    b->transform().setPosition({1, 8, 0});  // a kinematic body follows its transform
    // The ray below should see the body's new place, so a step has to carry the transform over
    // first. The top face is then at 8 + 0.5 = 8.5.
    steps(1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({1, 20, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 8.5f, 1e-3f);
    rb->setIsKinematic(false);
    // From rest at y 8, ten steps give a drop of about 0.22 and a speed of about -1.96, which
    // satisfies both limits with room to spare.
    steps(10);
    EXPECT_LT(b->transform().position().y, 7.9f) << "dynamic again: falls";
    EXPECT_LT(rb->velocity().y, -1.0f);

    // Forces: an impulse changes the velocity at once, a force over the next step.
    rb->setUseGravity(false);
    rb->setVelocity({});
    rb->addForce({2, 0, 0}, ForceMode::Impulse);
    EXPECT_NEAR(rb->velocity().x, 2.0f, 1e-4f);
    rb->addForce({0, 0, 50}, ForceMode::Force);
    steps(1);
    EXPECT_NEAR(rb->velocity().z, 1.0f, 1e-3f);  // 50 N × 0.02 s / 1 kg
}

TEST_F(PhysicsFixture, CopiedBodyGetsItsOwnBackend) {
    GameObject* shell = body("shell", {0, 5, 0}, {0.1f, 0.1f, 0.3f});
    shell->setActive(false);
    // Taken while the shell is switched off, so its own collider is not included and the activated
    // copy must raise the count by exactly one.
    std::size_t before = phys->colliderCount();
    GameObject* copy = world.instantiate(shell, {0, 3, 0}, Quat::identity());
    copy->setActive(true);
    EXPECT_EQ(phys->colliderCount(), before + 1);
    EXPECT_EQ(phys->bodyCount(), 1u);
    copy->getComponent<Rigidbody>()->addRelativeForce({0, 80, 0}, ForceMode::Impulse);
    steps(5);
    EXPECT_GT(copy->transform().position().y, 3.0f);
    EXPECT_EQ(shell->transform().position(), (Vec3{0, 5, 0})) << "the template is untouched";
    world.destroy(copy);
    // The step lets the destruction take effect before body and collider counts are compared.
    steps(1);
    EXPECT_EQ(phys->bodyCount(), 0u);
    EXPECT_EQ(phys->colliderCount(), before);
}

// The joint is made while both bodies are kinematic and must still hold once they turn dynamic.
// Each body is switched on its own, so the joint has to survive the moment when just one of them
// is dynamic.
TEST_F(PhysicsFixture, RagdollJointHoldsBodiesTogetherAfterSwitchToDynamic) {
    box("ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* hips = body("hips", {0, 3, 0}, {0.4f, 0.3f, 0.3f}, true);
    GameObject* leg = body("leg", {0, 2.4f, 0}, {0.2f, 0.8f, 0.2f}, true);
    leg->transform().setParent(&hips->transform());
    auto* j = leg->addComponent<CharacterJoint>();
    j->connectedBody = hips->getComponent<Rigidbody>();
    j->anchor = {0, 0.45f, 0};
    j->axis = {0, 1, 0};
    j->swingAxis = {1, 0, 0};
    EXPECT_FALSE(j->built()) << "joints are made at the next step";
    steps(1);
    EXPECT_TRUE(j->built());
    hips->getComponent<Rigidbody>()->setIsKinematic(false);
    leg->getComponent<Rigidbody>()->setIsKinematic(false);
    // Only the hips are pushed, so the leg keeps up only if the joint pulls it along.
    hips->getComponent<Rigidbody>()->addForce({3, 0, 0}, ForceMode::VelocityChange);
    steps(150);
    // Both points are the same spot at the start: 2.4 + 0.45 and 3 - 0.15 are both 2.85. Any gap
    // between them later is the amount by which the joint has come apart.
    Vec3 anchorOnLeg = leg->transform().transformPoint({0, 0.45f, 0});
    Vec3 anchorOnHips = hips->transform().transformPoint({0, -0.15f, 0});
    EXPECT_LT(distance(anchorOnLeg, anchorOnHips), 0.1f) << "the joint keeps the leg on the hips";
    EXPECT_LT(hips->transform().position().y, 1.0f) << "the ragdoll fell";
    EXPECT_GT(leg->transform().position().y, 0.0f) << "and rests on the ground";
}

// ---------------------------------------------------------------- contacts

TEST_F(PhysicsFixture, TriggerReportsOneEnterAndOneExitToBothSidesAndTheBodyObject) {
    GameObject* zone = box("Zone", {0, 5, 0}, {4, 1, 4});
    zone->getComponent<BoxCollider>()->setIsTrigger(true);
    zone->addComponent<ContactLog>()->label = "zone";
    GameObject* ball = world.createObject("Ball");
    ball->transform().setPosition({0, 9, 0});
    ball->addComponent<Rigidbody>();
    ball->addComponent<ContactLog>()->label = "ball";
    GameObject* part = world.createObject("Part", &ball->transform());
    part->transform().setLocalPosition({0, 0, 0});
    part->addComponent<SphereCollider>()->setRadius(0.3f);
    steps(120);  // falls 9 units right through the zone
    EXPECT_LT(ball->transform().position().y, 2.0f);
    EXPECT_EQ(count("zone:enter:Part"), 1);
    EXPECT_EQ(count("zone:exit:Part"), 1);
    EXPECT_EQ(count("ball:enter:Zone"), 1) << "the child collider's rigid-body object hears it";
    EXPECT_EQ(count("ball:exit:Zone"), 1);
    // The pair has to be dropped on exit; one left behind would show here as a count above zero.
    EXPECT_EQ(phys->contactPairCount(), 0u);
}

TEST_F(PhysicsFixture, FlyingTriggerMeetsKinematicHitBox) {
    // A bullet-like body with a trigger tip flies into a soldier's hit box.
    GameObject* soldier = world.createObject("Soldier");
    soldier->transform().setPosition({0, 1, 10});
    soldier->addComponent<Rigidbody>()->setIsKinematic(true);
    soldier->addComponent<ContactLog>()->label = "soldier";
    box("Chest", {0, 1, 10}, {0.5f, 0.8f, 0.3f}, 10, &soldier->transform());
    // The body's own solid shell is on a layer that does not meet the hit boxes:
    // it must neither stop the flight nor show up as a contact of its own tip.
    phys->setLayerCollision(11, 10, false);
    EXPECT_FALSE(phys->layerCollision(10, 11)) << "the matrix is symmetric";
    // The box is created first and the Rigidbody added afterwards, so a collider that began as
    // static has to be taken over by the new body.
    GameObject* bullet = box("Bullet", {0, 1, 0}, {0.1f, 0.1f, 0.1f}, 11);
    auto* rb = bullet->addComponent<Rigidbody>();
    rb->setUseGravity(false);
    bullet->addComponent<ContactLog>()->label = "bullet";
    GameObject* tip = world.createObject("Tip", &bullet->transform());
    tip->transform().setLocalPosition({0, 0, 0.1f});
    tip->addComponent<SphereCollider>()->setRadius(0.05f);
    tip->getComponent<SphereCollider>()->setIsTrigger(true);
    rb->setVelocity({0, 0, 10});
    // 60 steps at 10 units/s cover 12 units. The tip overlaps the chest while the bullet travels
    // from about z 9.7 to 10.1, which is two steps of 0.2, so a contact must be caught in a very
    // short window.
    steps(60);
    EXPECT_GT(bullet->transform().position().z, 11.0f) << "nothing stops the flight";
    EXPECT_EQ(count("bullet:enter:Chest"), 1) << "the tip's rigid-body object hears it";
    EXPECT_EQ(count("soldier:enter:Tip"), 1) << "the hit box's body object hears it";
    EXPECT_EQ(count("bullet:exit:Chest"), 1);
    // The tip begins at z 0.05, exactly where the shell's front face ends, so the two touch from
    // the start. Colliders of one body must not report each other.
    EXPECT_EQ(count("bullet:enter:Bullet"), 0);
}

TEST_F(PhysicsFixture, CollisionEnterOncePerTouchWithOtherSide) {
    box("Ground", {0, -0.5f, 0}, {10, 1, 10})->addComponent<ContactLog>()->label = "ground";
    GameObject* crate = body("Crate", {0, 2, 0}, {1, 1, 1});
    crate->addComponent<ContactLog>()->label = "crate";
    // The crate lands after about 0.55 s and lies still for the rest of the two seconds. The
    // lasting touch must not produce further enter calls, and the ground must hear its own even
    // though it has no Rigidbody.
    steps(100);
    EXPECT_EQ(count("crate:hit:Ground"), 1);
    EXPECT_EQ(count("ground:hit:Crate"), 1);
}

// Follows one object through the life of a pooled one: landed, switched off, moved and resized,
// switched on, body alone disabled, and finally destroyed while off. The counts of bodies,
// colliders and contact pairs are compared after each change.
TEST_F(PhysicsFixture, SwitchedOffBodyComesBackFromItsTransformWithNoStaleContact) {
    box("Ground", {0, -0.5f, 0}, {10, 1, 10});
    GameObject* crate = body("Crate", {0, 3, 0}, {1, 1, 1});
    crate->addComponent<ContactLog>()->label = "crate";
    auto* rb = crate->getComponent<Rigidbody>();
    steps(100);
    ASSERT_NEAR(crate->transform().position().y, 0.5f, 0.05f);
    ASSERT_EQ(count("crate:hit:Ground"), 1);
    ASSERT_EQ(phys->contactPairCount(), 1u);

    // Pooled: the object is switched off, moved and rescaled, then handed out again.
    crate->setActive(false);
    // These counts are read without a step, so switching the object off must remove body, collider
    // and contact pair immediately. The one collider left is the ground.
    EXPECT_EQ(phys->bodyCount(), 0u);
    EXPECT_EQ(phys->colliderCount(), 1u);
    EXPECT_EQ(phys->contactPairCount(), 0u);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 20, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->gameObject()->name(), "Ground") << "nothing of it is left in the world";
    crate->transform().setPosition({4, 6, 0});
    crate->transform().setLocalScale({2, 2, 2});
    // Steps run while the object is off, to show that a changed transform does not bring it back
    // by itself.
    steps(5);
    crate->setActive(true);
    EXPECT_EQ(phys->bodyCount(), 1u);
    steps(1);
    EXPECT_NEAR(crate->transform().position().x, 4.0f, 1e-3f);
    EXPECT_LT(crate->transform().position().y, 6.0f) << "simulated again, from where its transform is";
    EXPECT_GT(crate->transform().position().y, 5.9f);
    EXPECT_NEAR(rb->velocity().y, -9.81f * 0.02f, 0.02f) << "starts at rest";
    EXPECT_EQ(count("crate:hit:Ground"), 1) << "the old touch is gone";
    steps(150);
    // The scale of 2 makes the crate 2 high, so its centre now rests at 1.0 where it was 0.5
    // before.
    EXPECT_NEAR(crate->transform().position().y, 1.0f, 0.05f) << "lands with its new size";
    EXPECT_EQ(count("crate:hit:Ground"), 2) << "a new touch is a new enter";
    EXPECT_EQ(phys->contactPairCount(), 1u);

    // The body alone switched off leaves its box as a static piece; back on, it falls.
    rb->setEnabled(false);
    crate->transform().setPosition({4, 5, 0});
    steps(2);
    ASSERT_TRUE(Physics::raycast({4, 20, 0}, {0, -1, 0}, hit));
    // The box is 2 high and centred at y 5, so its top is at 6. It stays put through the steps
    // because nothing simulates it now.
    EXPECT_NEAR(hit.point.y, 6.0f, 1e-3f);
    EXPECT_EQ(crate->transform().position().y, 5.0f);
    rb->setEnabled(true);
    steps(10);
    EXPECT_LT(crate->transform().position().y, 4.9f);
    EXPECT_EQ(phys->colliderCount(), 2u);

    // Destroyed while switched off: all of it goes.
    crate->setActive(false);
    world.destroy(crate);
    steps(1);
    EXPECT_EQ(phys->bodyCount(), 0u);
    EXPECT_EQ(phys->colliderCount(), 1u);
}

TEST_F(PhysicsFixture, DestroyedObjectGetsNoMoreContacts) {
    GameObject* zone = box("Zone", {0, 5, 0}, {4, 1, 4});
    zone->getComponent<BoxCollider>()->setIsTrigger(true);
    auto* zlog = zone->addComponent<ContactLog>();
    zlog->label = "zone";
    zlog->destroyOtherOnEnter = true;
    box("Ground", {0, -0.5f, 0}, {10, 1, 10});
    GameObject* a = body("A", {0, 8, 0}, {0.5f, 0.5f, 0.5f});
    a->addComponent<ContactLog>()->label = "a";
    GameObject* b = body("B", {1, 8, 0}, {0.5f, 0.5f, 0.5f});
    b->addComponent<ContactLog>()->label = "b";
    // C stands at x 3 with a half width of 0.25, outside the zone that ends at x 2. The zone
    // therefore cannot destroy it; the test does so itself after two steps, long before the
    // ground.
    GameObject* c = body("C", {3, 2, 0}, {0.5f, 0.5f, 0.5f});
    c->addComponent<ContactLog>()->label = "c";
    steps(2);
    world.destroy(c);  // destroyed while falling toward the ground
    steps(150);
    EXPECT_EQ(count("zone:enter:A"), 1);
    EXPECT_EQ(count("zone:enter:B"), 1);
    // Both were destroyed by the zone's enter hook at the end of that frame:
    // they hear their own enter (same step), then nothing more.
    EXPECT_EQ(count("zone:exit:A"), 0);
    EXPECT_EQ(count("zone:exit:B"), 0);
    for (auto& s : contacts()) {
        // A search limited to position 0 returns 0 exactly when the entry starts with "c:", so any
        // other result means that C logged nothing here.
        EXPECT_NE(s.rfind("c:", 0), 0u) << s;
        EXPECT_EQ(s.find(":hit:"), std::string::npos) << "destroyed bodies never reach the ground: " << s;
    }
    EXPECT_EQ(phys->bodyCount(), 0u);
    EXPECT_EQ(phys->contactPairCount(), 0u);
}

// ---------------------------------------------------------------- character mover

struct MoverFixture : PhysicsFixture {
    GameObject* player = nullptr;
    CharacterController* cc = nullptr;
    void makePlayer(Vec3 feet) {
        player = world.createObject("Player");
        player->setTag("Player");
        player->transform().setPosition(feet + Vec3{0, 1, 0});
        cc = player->addComponent<CharacterController>();
    }
    /// Walks with gravity like the player body: `speed` along `dir` for `n` steps.
    void walk(Vec3 dir, float speed, int n) {
        for (int i = 0; i < n; ++i) {
            // On the ground a small downward speed of 1 keeps pressing the mover against the
            // floor, so the next move can find it again. In the air the speed grows by 0.196 per
            // step.
            fall = cc->isGrounded() ? -1.0f : fall - 9.81f * 0.02f;
            // move takes a displacement, so the speed is multiplied by the step length. It runs
            // before the tick, and isGrounded in the next pass reads its result.
            cc->move((dir * speed + Vec3{0, fall, 0}) * 0.02f);
            steps(1);
        }
    }
    float fall = 0;
    float feet() const { return player->transform().position().y - 1; }
};

TEST_F(MoverFixture, FallsLandsWalksAndStopsAtWall) {
    box("Floor", {0, -0.5f, 0}, {40, 1, 40});
    box("Wall", {6, 1, 0}, {1, 4, 10});
    makePlayer({0, 3, 0});
    // Five steps of falling add up to about 0.06 units, enough to be below 3 and far from the
    // floor, which is reached after roughly 39 steps.
    walk({}, 0, 5);
    EXPECT_FALSE(cc->isGrounded());
    EXPECT_LT(feet(), 3.0f);
    walk({}, 0, 60);
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(feet(), cc->skinWidth, 0.03f) << "rests a skin width above the floor";

    walk({1, 0, 0}, 4, 25);  // 2 units
    EXPECT_NEAR(player->transform().position().x, 2.0f, 0.05f);
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(cc->velocity().x, 4.0f, 0.1f);

    walk({1, 0, 0}, 4, 50);  // would reach x = 6; the wall face is at 5.5
    // The centre stops short of the face at 5.5 by the radius 0.5 and the skin width.
    EXPECT_NEAR(player->transform().position().x, 5.5f - 0.5f - cc->skinWidth, 0.03f);
    EXPECT_TRUE(cc->collisionFlags() & kCollidedSides);
    // The speed reported is the movement achieved and not the one asked for, so it is near zero
    // while the walk still pushes at 4.
    EXPECT_NEAR(cc->velocity().x, 0.0f, 0.05f);

    // Sliding: walking diagonally into the wall keeps the along-wall part.
    float z0 = player->transform().position().z;
    // The z part of the walk is 4 x 0.707 = 2.83 units/s, or about 1.4 units in half a second if
    // the wall takes away only the x part.
    walk(Vec3{1, 0, 1}.normalized(), 4, 25);
    EXPECT_GT(player->transform().position().z - z0, 1.2f);
    EXPECT_LT(player->transform().position().x, 5.0f);
}

// The four heights put the limit for a default controller somewhere between 0.25 and 0.5. Lanes
// are 6 apart and steps 4 wide, so the movers do not get in each other's way.
TEST_F(MoverFixture, ClimbsLowStepButNotHighOne) {
    // One lane per step height, every mover walking +X at the same time.
    struct Case {
        float height;
        bool climbs;
    } cases[] = {{0.1f, true}, {0.25f, true}, {0.5f, false}, {1.0f, false}};
    box("Floor", {0, -0.5f, 0}, {40, 1, 80});
    std::vector<CharacterController*> movers;
    for (int i = 0; i < 4; ++i) {
        float z = float(i) * 6;
        box("Step", {4, cases[i].height * 0.5f, z}, {2, cases[i].height, 4});
        GameObject* o = world.createObject("Mover");
        o->transform().setPosition({0, 1.1f, z});
        movers.push_back(o->addComponent<CharacterController>());
    }
    std::vector<float> fall(4, 0.0f);
    for (int s = 0; s < 90; ++s) {  // settle, then 4.2 units of walking toward the steps
        for (int i = 0; i < 4; ++i) {
            fall[i] = movers[i]->isGrounded() ? -1.0f : fall[i] - 9.81f * 0.02f;
            Vec3 walk = s < 20 ? Vec3{} : Vec3{3, 0, 0};
            // All four are moved before the single world step, so each gets exactly one move per
            // tick, as in walk().
            movers[i]->move((walk + Vec3{0, fall[i], 0}) * 0.02f);
        }
        steps(1);
    }
    for (int i = 0; i < 4; ++i) {
        Vec3 p = movers[i]->transform().position();
        if (cases[i].climbs) {
            EXPECT_GT(p.x, 3.2f) << "height " << cases[i].height;
            EXPECT_NEAR(p.y - 1, cases[i].height + movers[i]->skinWidth, 0.05f) << "stands on the step";
        } else {
            // The step's face is at 4 - 1 = 3, so a blocked mover stops at 3 minus its radius and
            // skin width.
            EXPECT_NEAR(p.x, 3 - 0.5f - movers[i]->skinWidth, 0.05f) << "height " << cases[i].height;
            EXPECT_NEAR(p.y - 1, movers[i]->skinWidth, 0.05f);
        }
        EXPECT_TRUE(movers[i]->isGrounded());
    }
}

TEST_F(MoverFixture, PassesThroughTriggerWithOneEnterAndExitAndHidesWhenDisabled) {
    box("Floor", {0, -0.5f, 0}, {40, 1, 40});
    GameObject* zone = box("Alert", {3, 1, 0}, {1, 2, 4});
    zone->getComponent<BoxCollider>()->setIsTrigger(true);
    zone->addComponent<ContactLog>()->label = "zone";
    makePlayer({0, 0.1f, 0});
    player->addComponent<ContactLog>()->label = "player";
    // The player body's pattern: collider on only while it moves.
    for (int i = 0; i < 80; ++i) {
        cc->setEnabled(true);
        fall = cc->isGrounded() ? -1.0f : fall - 9.81f * 0.02f;
        cc->move(Vec3{4, fall, 0} * 0.02f);
        // The controller is off whenever the world ticks. Crossing the zone from x 2 to x 4 takes
        // about 25 passes of 0.08 units, and all that toggling must still come out as one enter
        // and one exit.
        cc->setEnabled(false);
        steps(1);
    }
    EXPECT_GT(player->transform().position().x, 6.0f);
    EXPECT_EQ(count("zone:enter:Player"), 1);
    EXPECT_EQ(count("zone:exit:Player"), 1);
    EXPECT_EQ(count("player:enter:Alert"), 1);
    EXPECT_EQ(count("player:exit:Alert"), 1);

    // Switched off, rays pass it; on, they hit it by its tag.
    RaycastHit hit;
    Vec3 p = player->transform().position();
    EXPECT_FALSE(Physics::raycast(p + Vec3{0, 0, -5}, {0, 0, 1}, hit, 10));
    cc->setEnabled(true);
    ASSERT_TRUE(Physics::raycast(p + Vec3{0, 0, -5}, {0, 0, 1}, hit, 10));
    EXPECT_EQ(hit.collider, cc);
    EXPECT_TRUE(hit.collider->gameObject()->compareTag("Player"));
    // The ray starts 5 units from the player's axis and meets the capsule at its radius, 5 - 0.5 =
    // 4.5.
    EXPECT_NEAR(hit.distance, 4.5f, 0.01f);
}

// The trigger, the falling crate and the masked layer must be left out, while the kinematic door
// counts as static. The terrain has 3 x 3 samples, so 2 x 2 cells of two triangles each.
TEST_F(PhysicsFixture, StaticTrianglesForNavigation) {
    box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    box("Zone", {0, 1, 0}, {1, 1, 1})->getComponent<BoxCollider>()->setIsTrigger(true);
    body("Crate", {0, 3, 0}, {1, 1, 1});
    body("Door", {2, 1, 0}, {1, 2, 0.2f}, true);
    box("Hidden", {5, 0, 0}, {1, 1, 1}, 9);
    GameObject* ground = world.createObject("Terrain");
    ground->transform().setPosition({-5, 0, -5});
    ground->addComponent<MeshCollider>()->setHeightmap({0, 0, 0, 0, 1, 0, 0, 0, 0}, 3, 3, {10, 2, 10});
    steps(1);
    std::vector<Vec3> v;
    std::vector<int> idx;
    physics::gatherStaticTriangles(world, v, idx, ~layerBit(9));
    // Floor and door boxes (12 each) and the 2 × 2 × 2 terrain triangles.
    EXPECT_EQ(idx.size(), std::size_t(3 * (12 + 12 + 8)));
    float top = -1e9f;
    for (int i : idx) {
        // Range checks come first and stop the test, since the next line uses the index. The
        // highest vertex should be 2; the crate, had it been gathered, would raise it to 3.5.
        ASSERT_GE(i, 0);
        ASSERT_LT(i, int(v.size()));
        top = std::max(top, v[std::size_t(i)].y);
    }
    EXPECT_FLOAT_EQ(top, 2.0f) << "terrain peak and door top, in world space";
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 10, 0}, {0, -1, 0}, hit, 20, layerBit(0)));
}

TEST_F(PhysicsFixture, BadShapeDataIsRefusedWithALineAndNoCrash) {
    LogCapture log;
    GameObject* m = world.createObject("Rock");
    auto* mesh = m->addComponent<MeshCollider>();
    // One good floor triangle, one with an index past the list, one trailing index.
    mesh->setTriangles({{-5, 0, -5}, {-5, 0, 5}, {5, 0, -5}}, {0, 1, 2, 0, 7, 1, 2});
    EXPECT_EQ(mesh->triangleCount(), 1);
    EXPECT_EQ(log.count(LogLevel::Warning, "MeshCollider"), 1);
    mesh->setHeightmap({0, 1}, 2, 2, {1, 1, 1});  // 2 heights for 4 samples
    EXPECT_EQ(log.count(LogLevel::Error, "setHeightmap"), 1);
    EXPECT_EQ(mesh->triangleCount(), 1) << "left as it was";
    RaycastHit hit;
    // The point (-4, -4) lies inside the one triangle that was kept, so the good part of the data
    // is in use.
    EXPECT_TRUE(Physics::raycast({-4, 5, -4}, {0, -1, 0}, hit));

    auto* cap = world.createObject("Pill")->addComponent<CapsuleCollider>();
    cap->setDirection(5);
    EXPECT_EQ(cap->direction(), 1);
    auto* rb = cap->gameObject()->addComponent<Rigidbody>();
    rb->setMass(-2);
    EXPECT_EQ(rb->mass(), 1.0f);
    // The three errors are the height map, the capsule direction and the mass. The dropped
    // triangles were logged as a warning and do not count here.
    EXPECT_EQ(log.count(LogLevel::Error), 3);

    // An empty mesh is simply not in the world yet; triangles put it there.
    auto* empty = world.createObject("Later")->addComponent<MeshCollider>();
    EXPECT_FALSE(empty->inWorld() && empty->bounds().extents.sqrLength() > 0);
    empty->setTriangles({{0, -1, 0}, {0, -1, 1}, {1, -1, 0}}, {0, 1, 2});
    // The triangle spans x from 0 to 1, a half extent of 0.5, so the bounds must have grown from
    // empty without any step.
    EXPECT_GT(empty->bounds().extents.x, 0.4f);
}

TEST_F(PhysicsFixture, StaticTrianglesFaceOutward) {
    // The navigation bake tells floors from walls by the triangles' normals.
    GameObject* b = box("Box", {1, 2, 3}, {2, 1, 3}, 1);
    b->transform().setEulerAngles({0, 30, 10});
    GameObject* s = world.createObject("Sphere");
    s->setLayer(2);
    s->transform().setPosition({-4, 1, 0});
    s->addComponent<SphereCollider>();
    GameObject* c = world.createObject("Capsule");
    c->setLayer(3);
    c->transform().setPosition({5, 1, 0});
    c->addComponent<CapsuleCollider>()->setDirection(2);
    for (GameObject* o : {b, s, c}) {
        std::vector<Vec3> v;
        std::vector<int> idx;
        physics::gatherStaticTriangles(world, v, idx, layerBit(o->layer()));
        ASSERT_FALSE(idx.empty()) << o->name();
        Vec3 centre = o->transform().position();
        for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
            Vec3 a = v[std::size_t(idx[t])], p1 = v[std::size_t(idx[t + 1])], p2 = v[std::size_t(idx[t + 2])];
            Vec3 n = cross(p1 - a, p2 - a);
            // These shapes are convex, so an outward normal points the same way as the line from
            // the centre to the triangle. With the centre at the origin, the corners (0,0,1),
            // (1,0,1), (0,1,1) give the normal (0,0,1) and a product of 1; swapping two corners
            // turns it into -1.
            EXPECT_GT(dot(n, (a + p1 + p2) / 3.0f - centre), 0) << o->name() << " triangle " << t / 3;
        }
    }
}

}  // namespace
