/*
 * Follows coroutines started on a component through their waits, from the first step to their end
 * or their destruction. Waits advance with the world's game time, so the tests tick the world by
 * hand and look at a log, a counter or the handle after each stretch. Routines belong to the
 * component that started them: switching off its object or destroying it ends them for good.
 */
#include <gtest/gtest.h>

#include <memory>

#include "TestComponents.h"
#include "platform/core/Log.h"

using namespace rl;
using namespace rltest;

namespace {
struct Routines : ::testing::Test {
    void SetUp() override {
        registerTestClasses();
        journal().clear();
    }
    void run(float seconds, float dt = 0.01f) {
        // The small margin keeps rounding in the summed t from adding an extra frame: run(0.06f)
        // makes six ticks of 0.01.
        for (float t = 0; t < seconds - 1e-5f; t += dt) world.tick(dt);
    }
    World world;
};

// The routine keeps a reference to log across its waits, so the caller's vector must outlive it.
// The delay s is copied into the routine.
Routine waiter(std::vector<std::string>& log, float s) {
    log.push_back("begin");
    co_await WaitSeconds{s};
    log.push_back("after wait");
    co_await NextFrame{};
    log.push_back("after frame");
}

Routine untilFlag(bool& flag, int& done) {
    co_await WaitUntil{[&] { return flag; }};
    ++done;
}

Routine parent(Component* owner, std::vector<std::string>& log) {
    // The child runs up to its first wait inside this call. Awaiting its handle then holds the
    // parent until the child has finished.
    RoutineHandle child = owner->startRoutine(waiter(log, 0.1f));
    co_await child;
    log.push_back("parent done");
}
}  // namespace

TEST_F(Routines, RunToFirstWaitThenResumeOnGameTime) {
    GameObject* a = world.createObject("a");
    Recorder* r = addRecorder(a, "a");
    std::vector<std::string> log;
    RoutineHandle h = r->startRoutine(waiter(log, 0.3f));
    EXPECT_EQ(log, std::vector<std::string>{"begin"});
    EXPECT_TRUE(h.running());
    world.setTimeScale(0);
    run(1.0f);
    EXPECT_EQ(log.size(), 1u) << "waits stand still while paused";
    world.setTimeScale(1);
    run(0.25f);
    EXPECT_EQ(log.size(), 1u);
    // 0.25 + 0.06 = 0.31 s of game time, just past the wait of 0.3 s. The last of these ticks
    // resumes the routine, which then waits one more frame.
    run(0.06f);
    EXPECT_EQ(log.size(), 2u);
    world.tick(0.01f);
    EXPECT_EQ(log.size(), 3u);
    EXPECT_FALSE(h.running());
}

TEST_F(Routines, DeactivationEndsRoutinesAndInactiveStartWarns) {
    GameObject* p = world.createObject("p");
    GameObject* c = world.createObject("c", &p->transform());
    Recorder* r = addRecorder(c, "c");
    bool flag = false;
    int done = 0;
    RoutineHandle h = r->startRoutine(untilFlag(flag, done));
    p->setActive(false);
    EXPECT_FALSE(h.running());
    p->setActive(true);
    // The condition becomes true after the object is active again, so a routine that had survived
    // would now count up done.
    flag = true;
    run(0.1f);
    EXPECT_EQ(done, 0) << "an ended routine does not come back";

    p->setActive(false);
    LogCapture log;
    RoutineHandle h2 = r->startRoutine(untilFlag(flag, done));
    EXPECT_FALSE(h2.running());
    EXPECT_EQ(log.count(LogLevel::Warning, "inactive"), 1);
}

TEST_F(Routines, WaitsForAnotherRoutineAndEndsWithDestroyedOwner) {
    GameObject* a = world.createObject("a");
    Recorder* r = addRecorder(a, "a");
    std::vector<std::string> log;
    r->startRoutine(parent(r, log));
    // Long enough for the child's 0.1 s wait, its extra frame and the parent's own resumption.
    run(0.2f);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "parent done");

    bool flag = false;
    int done = 0;
    RoutineHandle h = r->startRoutine(untilFlag(flag, done));
    world.destroy(a);
    world.tick(0.01f);
    EXPECT_FALSE(h.running());
    // The world's count covers the earlier parent and child as well, so finished routines must
    // have been removed too.
    EXPECT_EQ(world.routineCount(), 0u);
}

namespace {
Routine holdsShared(std::shared_ptr<int> p, int& seen) {
    // The condition owns a shared pointer: destroying the routine while it waits
    // must release it once. (Named first; see WaitUntil.)
    auto ready = [p] { return *p > 0; };
    co_await WaitUntil{std::move(ready)};
    ++seen;
}
}  // namespace

TEST_F(Routines, WaitingRoutineWithOwningConditionIsDestroyedCleanly) {
    GameObject* a = world.createObject("a");
    Recorder* r = addRecorder(a, "a");
    auto shared = std::make_shared<int>(0);
    int seen = 0;
    r->startRoutine(holdsShared(shared, seen));
    world.tick(0.01f);
    // The test's own pointer accounts for one owner; more than one shows that the waiting routine
    // holds a share.
    EXPECT_GT(shared.use_count(), 1);
    world.destroy(a);
    world.tick(0.01f);
    EXPECT_EQ(shared.use_count(), 1) << "the condition's copy is released with the routine";
    EXPECT_EQ(seen, 0);

    GameObject* b = world.createObject("b");
    Recorder* rb = addRecorder(b, "b");
    // The value is still 0 here, so the routine waits first. Setting it to 1 afterwards lets the
    // next tick finish it, which releases its shares by the normal way out.
    rb->startRoutine(holdsShared(shared, seen));
    *shared = 1;
    world.tick(0.01f);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(shared.use_count(), 1);
}
