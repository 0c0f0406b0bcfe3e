/*
 * Checks the easing curves as plain functions, then the tweens that use them to move and scale
 * objects in a world. The fixture installs the tween system, and the tests start tweens, let time
 * pass by ticking the world and read the transforms between ticks. Nothing moves without ticks, so
 * the result does not depend on the real clock. The last test leaves the system out on purpose.
 */
#include <gtest/gtest.h>

#include "platform/core/EngineConfig.h"
#include "platform/core/Log.h"
#include "platform/tween/Tween.h"

using namespace rl;
using namespace rl::tween;

namespace {
struct Tweens : ::testing::Test {
    Tweens() { install(world, EngineConfig{}); }
    // Ticks until the given time is covered. The small slack keeps rounding in the sum from adding
    // a tick: run(0.1f) makes five steps of 0.02.
    void run(float seconds, float dt = 0.02f) {
        for (float t = 0; t < seconds - 1e-4f; t += dt) world.tick(dt);
    }
    World world;
};

void expectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(TweenEase, CurvesStartAtZeroEndAtOneAndOvershootWhereTheyShould) {
    // Walks the enum by number, so a new curve is covered as long as it stands between Linear and
    // Spring.
    for (int e = int(Ease::Linear); e <= int(Ease::Spring); ++e) {
        SCOPED_TRACE(e);
        EXPECT_EQ(evaluate(Ease(e), 0), 0.0f);
        EXPECT_EQ(evaluate(Ease(e), 1), 1.0f);
        EXPECT_NEAR(evaluate(Ease(e), 0.99999f), 1.0f, 0.01f) << "no jump at the end";
        EXPECT_NEAR(evaluate(Ease(e), 0.00001f), 0.0f, 0.01f) << "no jump at the start";
    }
    auto peak = [](Ease e) {
        float m = 0;
        for (int i = 0; i <= 1000; ++i) m = std::max(m, evaluate(e, i / 1000.0f));
        return m;
    };
    EXPECT_NEAR(peak(Ease::OutBack), 1.10f, 0.01f);
    EXPECT_GT(peak(Ease::Spring), 1.1f);
    EXPECT_GT(peak(Ease::OutElastic), 1.0f);
    EXPECT_LE(peak(Ease::OutBounce), 1.0f) << "bounce touches the target but never passes it";
    EXPECT_NEAR(evaluate(Ease::OutBounce, 1 / 2.75f), 1.0f, 1e-4f);
    // Hand-worked values.
    EXPECT_FLOAT_EQ(evaluate(Ease::InQuad, 0.5f), 0.25f);
    EXPECT_FLOAT_EQ(evaluate(Ease::OutCubic, 0.5f), 0.875f);
    EXPECT_FLOAT_EQ(evaluate(Ease::InOutQuart, 0.25f), 0.03125f);
    EXPECT_NEAR(evaluate(Ease::InOutSine, 0.5f), 0.5f, 1e-6f);
    // Progress outside 0 to 1 is clamped to the nearer end.
    EXPECT_EQ(evaluate(Ease::Linear, -3), 0.0f);
    EXPECT_EQ(evaluate(Ease::Linear, 7), 1.0f);
}

TEST_F(Tweens, MoveFromWaitsForItsDelayThenComesBackToWhereItWas) {
    GameObject* o = world.createObject("panel");
    o->transform().setLocalPosition({1, 2, 3});
    bool done = false;
    // The vector is an offset from the current place: y starts at 2 + 1000 = 1002. The object
    // jumps there at once, before the 0.3 s delay is over.
    moveFrom(o, {0, 1000, 0}, 0.4f, 0.3f, Ease::Spring).onComplete([&] { done = true; });
    expectNear(o->transform().localPosition(), {1, 1002, 3});
    run(0.28f);
    expectNear(o->transform().localPosition(), {1, 1002, 3});
    EXPECT_EQ(count(o), 1) << "a waiting tween counts";
    // 0.38 s have passed by the end of this run, so the move itself is 0.08 s old.
    run(0.1f);
    EXPECT_LT(o->transform().localPosition().y, 1002.0f);
    run(0.4f);
    expectNear(o->transform().localPosition(), {1, 2, 3});
    EXPECT_TRUE(done);
    EXPECT_EQ(count(o), 0);
}

TEST_F(Tweens, ScaleToWithOutBackOvershootsAndSettles) {
    GameObject* o = world.createObject("button");
    scaleTo(o, {2, 2, 2}, 0.5f, 0, Ease::OutBack);
    float peak = 0;
    for (int i = 0; i < 30; ++i) {
        world.tick(0.02f);
        peak = std::max(peak, o->transform().localScale().x);
    }
    // The curve peaks at about 1.10, so going from 1 to 2 passes through about 2.1.
    EXPECT_GT(peak, 2.05f);
    expectNear(o->transform().localScale(), {2, 2, 2});

    // Unlike the offset of moveFrom, this is the starting scale itself: {0, 0, 2}, not {2, 2, 4}.
    scaleFrom(o, {0, 0, 2}, 0.1f, 0.1f, Ease::OutBounce);
    expectNear(o->transform().localScale(), {0, 0, 2});
    run(0.3f);
    expectNear(o->transform().localScale(), {2, 2, 2});
}

TEST_F(Tweens, WorldSpaceMoveAndIgnoredTimeScale) {
    GameObject* parent = world.createObject("parent");
    parent->transform().setPosition({10, 0, 0});
    GameObject* o = world.createObject("child", &parent->transform());
    // The false asks for world space. With the parent at x = 10, the child must end at local x =
    // -10 to stand at world x = 0.
    moveTo(o, {0, 5, 0}, 0.2f, 0, Ease::Linear, false).ignoreTimeScale();
    world.setTimeScale(0);
    run(0.3f);
    expectNear(o->transform().position(), {0, 5, 0});
    moveTo(o, {0, 0, 0}, 0.2f);
    run(0.3f);
    expectNear(o->transform().position(), {0, 5, 0});  // a scaled tween stands still while paused
}

TEST_F(Tweens, StopLeavesOrJumpsAndCountsFollow) {
    GameObject* a = world.createObject("a");
    GameObject* b = world.createObject("b");
    moveTo(a, {10, 0, 0}, 1.0f);
    scaleTo(a, {3, 3, 3}, 1.0f, 0.5f);
    moveTo(b, {0, 10, 0}, 1.0f);
    EXPECT_EQ(count(a), 2);
    EXPECT_EQ(countAll(), 3);
    run(0.5f);
    float x = a->transform().localPosition().x;
    EXPECT_NEAR(x, 5.0f, 0.3f);
    stop(a);
    EXPECT_EQ(count(a), 0);
    EXPECT_EQ(countAll(), 1);
    run(0.2f);
    EXPECT_EQ(a->transform().localPosition().x, x) << "stopped where it was";

    bool done = false;
    moveTo(a, {-4, 0, 0}, 1.0f, 2.0f).onComplete([&] { done = true; });
    // Finishing a tween that is still in its 2 s delay also takes it to its end value and makes
    // the completion call.
    stop(a, true);
    expectNear(a->transform().localPosition(), {-4, 0, 0});
    EXPECT_TRUE(done);

    stop(b, true);
    expectNear(b->transform().localPosition(), {0, 10, 0});
    EXPECT_EQ(countAll(), 0);
}

TEST_F(Tweens, NewTweenTakesOverTheSameValueWhenItBegins) {
    GameObject* o = world.createObject("o");
    scaleTo(o, {5, 5, 5}, 1.0f);
    // The two overlap without conflict until the second one's delay is over. If the first ran on,
    // it would still have 0.6 s left at the last check and would pull the scale back towards 5.
    scaleTo(o, {1, 1, 1}, 0.1f, 0.2f);
    run(0.2f);
    EXPECT_EQ(count(o), 2) << "the second is still waiting";
    run(0.2f);
    expectNear(o->transform().localScale(), {1, 1, 1});
    EXPECT_EQ(count(o), 0) << "the first ended when the second began";
}

TEST_F(Tweens, DestroyedAndHiddenTargetsAreSafe) {
    GameObject* gone = world.createObject("gone");
    GameObject* hidden = world.createObject("hidden");
    moveTo(gone, {1, 1, 1}, 0.5f).onComplete([] { FAIL() << "a destroyed target never completes"; });
    moveTo(hidden, {4, 0, 0}, 0.5f);
    world.destroy(gone);
    hidden->setActive(false);
    run(1.0f);
    // The tween of the destroyed object is dropped, and the one of the hidden object stays.
    EXPECT_EQ(countAll(), 1);
    EXPECT_EQ(hidden->transform().localPosition().x, 0.0f) << "waits while switched off";
    hidden->setActive(true);
    // Enough for the full 0.5 s: the second spent switched off did not use up any of it.
    run(0.6f);
    EXPECT_EQ(hidden->transform().localPosition().x, 4.0f);

    // A completion call that starts the next tween.
    int chain = 0;
    moveTo(hidden, {0, 0, 0}, 0.1f).onComplete([&] {
        ++chain;
        // Starts a tween on the same object from inside the completion call, while the system is
        // still busy with the tween that ended.
        moveTo(hidden, {1, 0, 0}, 0.1f).onComplete([&] { ++chain; });
    });
    run(0.5f);
    EXPECT_EQ(chain, 2);
    EXPECT_EQ(hidden->transform().localPosition().x, 1.0f);
}

TEST(TweenNoSystem, LogsAndDoesNothing) {
    // A bare world, without the install call of the fixture.
    World w;
    GameObject* o = w.createObject("o");
    LogCapture log;
    EXPECT_FALSE(moveTo(o, {1, 0, 0}, 1).active());
    EXPECT_EQ(count(o), 0);
    EXPECT_TRUE(log.contains("TweenSystem"));
}
