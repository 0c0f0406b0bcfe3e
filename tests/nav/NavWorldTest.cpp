/*
 * Builds a floor and a wall out of box colliders and bakes the navigation mesh straight from the
 * world. The layer mask then decides whether a path has to go round the wall or may run straight
 * across its place.
 */
#include <gtest/gtest.h>

#include "platform/Modules.h"
#include "platform/nav/Nav.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

using namespace rl;

namespace {
GameObject* box(World& w, const char* name, Vec3 center, Vec3 size, int layer = 0) {
    GameObject* o = w.createObject(name);
    o->setLayer(layer);
    o->transform().setPosition(center);
    o->addComponent<BoxCollider>()->setSize(size);
    return o;
}
}  // namespace

TEST(NavWorld, BakesFromStaticCollidersOnTheGivenLayers) {
    modules::registerClasses();
    World world;
    modules::install(world, EngineConfig{});
    NavSystem* nav = world.system<NavSystem>();
    // Sizes are full edge lengths: centred at y = -0.5 and 1 high, the ground has its top face at
    // y = 0.
    box(world, "ground", {0, -0.5f, 0}, {40, 1, 40});
    box(world, "wall", {0, 1.5f, 0}, {2, 3, 20}, 5);

    ASSERT_EQ(nav->mesh().bakeFromWorld(world), NavStatus::Ok);
    std::vector<Vec3> corners;
    ASSERT_TRUE(nav->mesh().calculatePath({-8, 0, 0}, {8, 0, 0}, corners));
    EXPECT_GT(NavMesh::pathLength(corners), 25.0f) << "around the wall";
    EXPECT_NEAR(corners.front().y, 0, 0.05f) << "on the ground's top face";

    NavBakeSettings groundOnly;
    // Sets each bit except bit 5, the wall's layer. The new bake replaces the old mesh, and the
    // path shrinks to the straight 8 - (-8) = 16 units.
    groundOnly.layerMask = ~(1u << 5);
    ASSERT_EQ(nav->mesh().bakeFromWorld(world, groundOnly), NavStatus::Ok);
    ASSERT_TRUE(nav->mesh().calculatePath({-8, 0, 0}, {8, 0, 0}, corners));
    EXPECT_NEAR(NavMesh::pathLength(corners), 16.0f, 0.3f) << "the wall's layer was left out";

    World empty;
    EXPECT_EQ(NavSystem::of(empty)->mesh().bakeFromWorld(empty), NavStatus::NoGeometry);
}
