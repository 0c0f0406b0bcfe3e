/*
 * Checks how a message sent by name finds its methods: which components receive it, how its
 * argument is converted, and what a bad argument or unknown name does. The Recorder's counters and
 * last values show whether a call arrived, and the value returned by sendMessage tells how many
 * receivers were called. Bad arguments and unknown class names end in one logged error, not in a
 * crash.
 */
#include <gtest/gtest.h>

#include "TestComponents.h"
#include "platform/core/Log.h"

using namespace rl;
using namespace rltest;

namespace {
struct Messages : ::testing::Test {
    void SetUp() override {
        registerTestClasses();
        journal().clear();
    }
    World world;
};
}  // namespace

TEST_F(Messages, ReachDisabledComponentsSkipInactiveObjectsAndDropWithoutReceiver) {
    GameObject* a = world.createObject("a");
    Recorder* r = addRecorder(a, "a");
    // Disabling the component does not keep messages away; switching its object off does, as the
    // second part shows.
    r->setEnabled(false);
    EXPECT_EQ(a->sendMessage("Hit"), 1);
    EXPECT_EQ(r->hits, 1);

    a->setActive(false);
    EXPECT_EQ(a->sendMessage("Hit"), 0);
    EXPECT_EQ(r->hits, 1);

    a->setActive(true);
    LogCapture log;
    EXPECT_EQ(a->sendMessage("NobodyHasThis"), 0);
    EXPECT_TRUE(log.entries().empty()) << "a message with no receiver is dropped silently";
}

TEST_F(Messages, UpwardsWalksAncestorsAndArgumentsConvert) {
    GameObject* root = world.createObject("root");
    GameObject* mid = world.createObject("mid", &root->transform());
    GameObject* leaf = world.createObject("leaf", &mid->transform());
    Recorder* rr = addRecorder(root, "root");
    // This local name hides the namespace rl for the rest of the test, so types here must be
    // written without the rl:: prefix.
    Recorder* rl = addRecorder(leaf, "leaf");
    // The walk starts at leaf itself and passes through mid, which has no recorder, so two
    // receivers are counted.
    EXPECT_EQ(leaf->sendMessageUpwards("Damage", Arg(25)), 2);
    EXPECT_FLOAT_EQ(rr->lastFloat, 25.0f) << "an int argument reaches a float parameter";
    EXPECT_FLOAT_EQ(rl->lastFloat, 25.0f);
}

TEST_F(Messages, WrongArgumentLogsOneLineAndDoesNotCall) {
    GameObject* a = world.createObject("a");
    Recorder* r = addRecorder(a, "a");
    LogCapture log;
    a->sendMessage("Damage", Arg("lots"));
    EXPECT_EQ(log.count(LogLevel::Error, "Recorder.Damage"), 1);
    // The last entry is still the one from enabling, which shows that the method was not entered
    // with a made-up value.
    EXPECT_TRUE(journal().back() != "a.Damage");
    a->sendMessage("Say", Arg("hello"));
    EXPECT_EQ(r->lastString, "hello");
}

TEST_F(Messages, SubclassInheritsAndOverridesOperations) {
    GameObject* a = world.createObject("a");
    auto* l = a->addComponent<LoudRecorder>();
    a->sendMessage("Hit");
    // LoudHit adds 10 and Hit adds 1, so 10 means that just the subclass's method ran; both
    // together would give 11.
    EXPECT_EQ(l->hits, 10) << "the subclass's binding wins";
    a->sendMessage("Damage", Arg(2.5f));
    EXPECT_FLOAT_EQ(l->lastFloat, 2.5f) << "inherited from the base class";
}

TEST_F(Messages, AddComponentByUnknownNameLogsAndReturnsNull) {
    GameObject* a = world.createObject("a");
    LogCapture log;
    EXPECT_EQ(a->addComponent("NoSuchClass"), nullptr);
    EXPECT_EQ(log.count(LogLevel::Error, "NoSuchClass"), 1);
    EXPECT_NE(a->addComponent("Recorder"), nullptr);
}
