/*
 * Fixes the sign and order conventions of the rotation helpers, the end behaviour of the blending
 * functions, and the repeatability and bounds of the random numbers. Rotated vectors are compared
 * within a small tolerance, because they pass through float trigonometry. The random test reseeds
 * a generator that is shared state; the others depend on nothing but their inputs.
 */
#include <gtest/gtest.h>

#include "platform/core/Random.h"
#include "platform/math/Math.h"

using namespace rl;

static void expectVec(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(MathConventions, YawTurnsRightPitchTiltsDown) {
    expectVec(fromEuler(0, 90, 0) * Vec3::forward(), Vec3{1, 0, 0});
    Vec3 f = fromEuler(30, 0, 0) * Vec3::forward();
    EXPECT_LT(f.y, 0) << "positive pitch looks down";
    // Forward is +Z. A pitch of 30 gives y = -sin 30 = -0.5 and z = cos 30 = 0.866.
    expectVec(f, Vec3{0, -0.5f, 0.8660254f});
    // Roll is applied first: with roll 90 then yaw 90, up ends pointing along -Z... check the order
    Vec3 up = fromEuler(0, 90, 90) * Vec3::up();
    expectVec(up, fromEuler(0, 90, 0) * (fromEuler(0, 0, 90) * Vec3::up()));
}

TEST(MathConventions, EulerRoundTrips) {
    struct Case {
        Vec3 e;
    };
    for (Vec3 e : {Vec3{30, 45, 0}, Vec3{10, 200, 30}, Vec3{350, 5, 270}, Vec3{0, 0, 0}}) {
        Vec3 back = fromEuler(e).euler();
        // Different angle triples can describe the same rotation, so the two rotations are
        // compared, not the angles. The plain case after the loop checks the angles themselves.
        Quat a = fromEuler(e), b = fromEuler(back);
        EXPECT_LT(angle(a, b), 0.01f) << e.x << "," << e.y << "," << e.z;
    }
    Vec3 e = fromEuler(30, 45, 0).euler();
    EXPECT_NEAR(e.x, 30, 1e-3);
    EXPECT_NEAR(e.y, 45, 1e-3);
    EXPECT_NEAR(e.z, 0, 1e-3);
}

TEST(MathConventions, RightFormulaAndLookRotation) {
    // Already of unit length, since 0.36 + 0.64 = 1, so the rotated forward can be compared with
    // it directly. Right is then (0.8, 0, -0.6).
    Vec3 fwd = Vec3{0.6f, 0, 0.8f};
    Quat q = lookRotation(fwd);
    expectVec(q * Vec3::forward(), fwd);
    expectVec(q * Vec3::right(), Vec3{fwd.z, 0, -fwd.x});
    expectVec(fromToRotation(Vec3::forward(), Vec3::up()) * Vec3::forward(), Vec3::up());
    // Opposite directions are the special case: their cross product is zero and gives no axis to
    // turn about.
    expectVec(fromToRotation(Vec3::forward(), Vec3::back()) * Vec3::forward(), Vec3::back());
}

TEST(MathConventions, BlendsMoveTowardAndDamping) {
    Quat a = fromEuler(0, 0, 0), b = fromEuler(0, 90, 0);
    EXPECT_NEAR(lerp(a, b, 0.5f).euler().y, 45, 0.5);
    EXPECT_NEAR(slerp(a, b, 0.5f).euler().y, 45, 1e-3);
    EXPECT_EQ(moveToward(Vec3{0, 0, 0}, Vec3{1, 0, 0}, 5), (Vec3{1, 0, 0})) << "stops on the target";
    expectVec(moveToward(Vec3{0, 0, 0}, Vec3{10, 0, 0}, 2), Vec3{2, 0, 0});
    EXPECT_EQ(moveToward(0.0f, 1.0f, 0.25f), 0.25f);
    EXPECT_EQ(clamp01(1.5f), 1.0f);
    EXPECT_EQ(clamp01(-2.0f), 0.0f);
    float v = 0;
    // Sixty steps of 1/60 add up to one second, ten times the 0.1 given as the smoothing value.
    for (int i = 0; i < 60; ++i) v = dampFloat(v, 1.0f, 0.1f, 1.0f / 60);
    EXPECT_NEAR(v, 1.0f, 1e-3) << "a damped float settles on its target";
    EXPECT_GT(dampFloat(0, 1, 0.1f, 1.0f / 60), 0.0f);
    EXPECT_LT(dampFloat(0, 1, 0.1f, 1.0f / 60), 0.5f);
    // With no smoothing the value lands on the target in a single step.
    EXPECT_EQ(dampFloat(0.3f, 1, 0, 0.02f), 1.0f);
}

TEST(RandomNumbers, SeedRepeatsAndRangesHold) {
    random::seed(42);
    float a = random::value();
    int b = random::range(3, 7);
    // The draws must be repeated in the same order after reseeding, as each one advances the
    // generator.
    random::seed(42);
    EXPECT_EQ(random::value(), a);
    EXPECT_EQ(random::range(3, 7), b);
    for (int i = 0; i < 1000; ++i) {
        int r = random::range(0, 3);
        // The whole-number range leaves out its upper end, while value() may return both 0 and 1.
        // The empty range 5 to 5 below gives 5.
        EXPECT_TRUE(r >= 0 && r < 3);
        float f = random::value();
        EXPECT_TRUE(f >= 0 && f <= 1);
        EXPECT_LE(random::insideUnitSphere().length(), 1.0f);
    }
    EXPECT_EQ(random::range(5, 5), 5);
}
