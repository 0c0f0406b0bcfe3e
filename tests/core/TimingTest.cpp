/*
 * Measures when fixed steps, frame steps and delayed calls run as the world is ticked with chosen
 * frame times. Fixed steps and delays follow game time, so a time scale of 0 holds them still
 * while frame updates go on. Delayed calls come in two kinds, by name through invoke and typed
 * through callAfter; both run on a switched-off object, and both are dropped when their target is
 * destroyed.
 */
#include <gtest/gtest.h>

#include "TestComponents.h"

using namespace rl;
using namespace rltest;

namespace {
struct Timing : ::testing::Test {
    void SetUp() override {
        registerTestClasses();
        journal().clear();
    }
    void run(float seconds, float dt = 0.01f) {
        for (float t = 0; t < seconds - 1e-5f; t += dt) world.tick(dt);
    }
    int count(const std::string& s) { return int(std::count(journal().begin(), journal().end(), s)); }
    World world;
};
}  // namespace

TEST_F(Timing, FixedStepsFollowGameTimeAndStopAtTimeScaleZero) {
    GameObject* a = world.createObject("a");
    Recorder* r = addRecorder(a, "a");
    run(1.0f, 0.01f);
    // 1 s / 0.02 s = 50 steps; the tolerance of one allows for rounding where the last step falls
    // on the edge.
    EXPECT_NEAR(r->fixedUpdates, 50, 1) << "0.02 s steps over one second";
    EXPECT_EQ(r->updates, 100);
    world.setTimeScale(0);
    int before = r->fixedUpdates;
    run(1.0f, 0.01f);
    EXPECT_EQ(r->fixedUpdates, before);
    EXPECT_EQ(world.time().deltaTime, 0.0f);
    EXPECT_EQ(r->updates, 200) << "frame steps still run while paused";
}

TEST_F(Timing, LongFrameIsCappedInPhysicsSteps) {
    GameObject* a = world.createObject("a");
    Recorder* r = addRecorder(a, "a");
    // Without a cap, a frame of 5 s would need 250 steps of 0.02 s, and slow physics would make
    // the next frame longer still.
    world.tick(5.0f);
    EXPECT_LE(r->fixedUpdates, world.time().maxPhysicsSteps);
}

TEST_F(Timing, TimedCallRunsOnHiddenObjectAndRepeatsUntilCancelled) {
    GameObject* a = world.createObject("a");
    Recorder* r = addRecorder(a, "a");
    a->setActive(false);
    r->invoke("Tick", 0.5f);
    EXPECT_TRUE(r->isInvoking("Tick"));
    // 0.45 s is short of the 0.5 s delay; the next 0.1 s brings the total to 0.55 and past it.
    run(0.45f);
    EXPECT_EQ(count("a.Tick"), 0);
    run(0.1f);
    EXPECT_EQ(count("a.Tick"), 1) << "a hidden page opens itself this way";
    EXPECT_FALSE(r->isInvoking("Tick"));

    r->invokeRepeating("Hit", 0.1f, 0.2f);
    run(1.0f);
    // The first call comes at 0.1 s and then one follows every 0.2 s: 0.1, 0.3, 0.5, 0.7 and 0.9.
    // The next would be due at 1.1.
    EXPECT_EQ(r->hits, 5);
    r->cancelInvoke("Hit");
    EXPECT_FALSE(r->isInvoking("Hit"));
    run(1.0f);
    EXPECT_EQ(r->hits, 5);
}

TEST_F(Timing, TimedCallsStandStillWhilePausedAndSkipDestroyedTargets) {
    GameObject* a = world.createObject("a");
    GameObject* b = world.createObject("b");
    Recorder* ra = addRecorder(a, "a");
    Recorder* rb = addRecorder(b, "b");
    ra->invoke("Tick", 0.2f);
    rb->invoke("Tick", 0.2f);
    world.setTimeScale(0);
    run(1.0f);
    EXPECT_EQ(count("a.Tick"), 0);
    world.setTimeScale(1);
    // Both calls still have their full 0.2 s to go, as the paused second did not count. The target
    // goes first, and its call must go with it.
    world.destroy(b);
    run(0.3f);
    EXPECT_EQ(count("a.Tick"), 1);
    EXPECT_EQ(count("b.Tick"), 0);
}

TEST_F(Timing, CancelAllStopsEveryPendingCallOfTheComponent) {
    GameObject* a = world.createObject("a");
    Recorder* r = addRecorder(a, "a");
    r->invoke("Tick", 0.1f);
    r->invoke("Hit", 0.1f);
    // Without a name this cancels both pending calls, and isInvoking without a name asks whether
    // one is left.
    r->cancelInvoke();
    EXPECT_FALSE(r->isInvoking());
    run(0.5f);
    EXPECT_EQ(r->hits, 0);
    EXPECT_EQ(count("a.Tick"), 0);
    r->invoke("Hit", 0.1f);
    run(0.2f);
    EXPECT_EQ(r->hits, 1) << "scheduling again after a cancel works";
}

TEST_F(Timing, TypedTimedCallsRunOnALaterFrameWithTheirArgumentUntilCancelledOrDestroyed) {
    GameObject* a = world.createObject("a");
    GameObject* b = world.createObject("b");
    Recorder* ra = addRecorder(a, "a");
    Recorder* rb = addRecorder(b, "b");
    ra->callAfter<&Recorder::Damage>(0.1f, 2.5f);
    ra->callAfter<&Recorder::Hit>(0.0f);
    rb->callAfter<&Recorder::Hit>(0.05f);
    a->setActive(false);  // runs on a switched-off object, as timed calls by name do
    world.tick(0.01f);
    EXPECT_EQ(ra->hits, 0) << "a call with no delay waits for a later frame than the one it was made in";
    world.tick(0.01f);
    EXPECT_EQ(ra->hits, 1);
    world.destroy(b);
    world.setTimeScale(0);
    // Just 0.02 s of game time has passed, so the 0.1 s call is still pending; the 0.2 s run after
    // the pause carries it over.
    run(1.0f);
    EXPECT_EQ(ra->lastFloat, 0.0f) << "paused: game time stands still";
    world.setTimeScale(1);
    run(0.2f);
    EXPECT_EQ(ra->lastFloat, 2.5f);
    EXPECT_EQ(world.pendingTypedCalls(), 0u) << "the destroyed target's call was dropped";
    ra->callAfter<&Recorder::Hit>(0.05f);
    // Drops what is pending at this moment and does not block later calls. The hit count therefore
    // stays at 1 while lastFloat changes from 2.5 to 1.
    ra->cancelTimedCalls();
    ra->callAfter<&Recorder::Damage>(0.05f, 1.0f);  // scheduled after the cancel: runs
    run(0.2f);
    EXPECT_EQ(ra->hits, 1);
    EXPECT_EQ(ra->lastFloat, 1.0f);
}
