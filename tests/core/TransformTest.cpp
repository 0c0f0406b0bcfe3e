/*
 * Checks that local and world transforms agree when a child hangs under a rotated parent, when a
 * parent is scaled, and when a child changes parent. A last case covers the range of layer
 * numbers. Each test builds its own World.
 */
#include <gtest/gtest.h>

#include "platform/core/World.h"

using namespace rl;

static void expectVec(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Transforms, ChildFollowsParentAndKeepsWorldOnReparent) {
    World world;
    GameObject* p = world.createObject("p");
    GameObject* c = world.createObject("c", &p->transform());
    p->transform().setPosition({10, 0, 0});
    p->transform().setEulerAngles({0, 90, 0});
    c->transform().setLocalPosition({0, 0, 1});
    // A yaw of 90 turns the local offset (0,0,1) into (1,0,0), and the parent's (10,0,0) brings it
    // to (11,0,0).
    expectVec(c->transform().position(), Vec3{11, 0, 0});
    expectVec(c->transform().forward(), Vec3{1, 0, 0});
    c->transform().setParent(nullptr, true);
    expectVec(c->transform().position(), Vec3{11, 0, 0});
    expectVec(c->transform().localPosition(), Vec3{11, 0, 0});
    c->transform().setParent(&p->transform(), true);
    // Keeping the world pose means the local one is recomputed: (11,0,0) less (10,0,0), turned
    // back by 90, is (0,0,1) again.
    expectVec(c->transform().localPosition(), Vec3{0, 0, 1});
    EXPECT_EQ(p->transform().find("c"), &c->transform());
    EXPECT_EQ(p->transform().find("nope"), nullptr);
}

TEST(Transforms, ScaleAndInversePoints) {
    World world;
    GameObject* p = world.createObject("p");
    p->transform().setLocalScale({2, 2, 2});
    p->transform().setPosition({0, 1, 0});
    Vec3 w = p->transform().transformPoint({1, 0, 0});
    // Scale comes before translation: x is 1*2 and y is 0*2+1.
    expectVec(w, Vec3{2, 1, 0});
    expectVec(p->transform().inverseTransformPoint(w), Vec3{1, 0, 0});
}

TEST(Transforms, LayerOutOfRangeIsRefused) {
    World world;
    GameObject* o = world.createObject("o");
    o->setLayer(10);
    o->setLayer(40);
    // A layer out of range is ignored rather than clamped, so the earlier 10 stays.
    EXPECT_EQ(o->layer(), 10);
}
