/*
 * Pins down the order in which a World wakes, starts, switches off and frees its components and
 * objects. Most tests attach Recorders, drive the world by hand and compare the shared journal or
 * an update counter with the expected sequence. The journal outlives a test, so the fixture
 * empties it first. The last test does without the fixture, because it needs two worlds whose
 * creation and teardown it controls itself.
 */
#include <gtest/gtest.h>

#include <memory>

#include "TestComponents.h"

using namespace rl;
using namespace rltest;

namespace {
struct Lifecycle : ::testing::Test {
    void SetUp() override {
        registerTestClasses();
        journal().clear();
    }
    World world;
};
}  // namespace

TEST_F(Lifecycle, BatchRunsAllAwakesThenAllEnablesThenStartBeforeFirstUpdate) {
    // Inside a batch the awake and enable steps are held back. Ending it runs them in two passes
    // in order of creation, so by the first enable, both objects have had their awake.
    world.beginActivationBatch();
    GameObject* a = world.createObject("a");
    GameObject* b = world.createObject("b");
    addRecorder(a, "a");
    Recorder* rb = addRecorder(b, "b");
    EXPECT_TRUE(journal().empty()) << "nothing runs before the batch ends";
    world.endActivationBatch();
    EXPECT_EQ(journal(), (std::vector<std::string>{"a.awake", "b.awake", "a.enable", "b.enable"}));
    world.tick(1.0f / 60);
    // Four entries come from the batch and two from the starts. Updates are counted but not
    // journalled, so the counter below shows that the same tick also ran the first update.
    EXPECT_EQ(journal().size(), 6u);
    EXPECT_EQ(journal()[4], "a.start");
    EXPECT_EQ(journal()[5], "b.start");
    EXPECT_EQ(rb->updates, 1);
}

TEST_F(Lifecycle, ObjectCreatedDuringFrameStartsNextFrame) {
    GameObject* a = world.createObject("a");
    Recorder* r = addRecorder(a, "a");
    // Outside a batch, awake and enable run while the component is being added; start waits for
    // the next tick.
    EXPECT_EQ(journal(), (std::vector<std::string>{"a.awake", "a.enable"}));
    world.tick(1.0f / 60);
    EXPECT_EQ(r->updates, 1);
    EXPECT_EQ(journal().back(), "a.start");
}

TEST_F(Lifecycle, InactiveObjectAwakesOnFirstActivationOnly) {
    GameObject* a = world.createObject("a");
    // Switched off before the recorder is added, so nothing may run yet. Of the two activations
    // that follow, the first gives awake and enable, the second just enable.
    a->setActive(false);
    addRecorder(a, "a");
    EXPECT_TRUE(journal().empty());
    a->setActive(true);
    a->setActive(false);
    a->setActive(true);
    EXPECT_EQ(journal(), (std::vector<std::string>{"a.awake", "a.enable", "a.disable", "a.enable"}));
}

TEST_F(Lifecycle, DeactivatingParentStopsChildrenFrameSteps) {
    GameObject* p = world.createObject("p");
    GameObject* c = world.createObject("c", &p->transform());
    Recorder* r = addRecorder(c, "c");
    world.tick(0.02f);
    p->setActive(false);
    EXPECT_FALSE(c->activeInHierarchy());
    // The child's own flag stays true while its parent is off. That is why switching the parent
    // back on revives the child without touching it.
    EXPECT_TRUE(c->activeSelf());
    world.tick(0.02f);
    world.tick(0.02f);
    // One update came from the tick before the switch-off; the two ticks after it add none.
    EXPECT_EQ(r->updates, 1);
    EXPECT_EQ(journal().back(), "c.disable");
    p->setActive(true);
    world.tick(0.02f);
    EXPECT_EQ(r->updates, 2);
}

TEST_F(Lifecycle, DisabledComponentGetsNoStepsButIsAwake) {
    GameObject* a = world.createObject("a");
    // Built by hand instead of through addRecorder, because it has to be disabled before the
    // object takes it; otherwise its enable would run on the spot.
    auto* r = new Recorder();
    r->setEnabled(false);
    a->addComponentInternal(std::unique_ptr<Component>(r));
    world.tick(0.02f);
    EXPECT_EQ(r->updates, 0);
    // Awake depends on the object being active, while enable and start depend on the component
    // being enabled. The prefix "r" is the recorder's default label.
    EXPECT_EQ(journal(), (std::vector<std::string>{"r.awake"}));
    r->setEnabled(true);
    world.tick(0.02f);
    EXPECT_EQ(r->updates, 1);
    EXPECT_EQ(journal(), (std::vector<std::string>{"r.awake", "r.enable", "r.start"}));
}

TEST_F(Lifecycle, DestroyIsDeferredToEndOfFrameAndNullsReferences) {
    GameObject* a = world.createObject("a");
    GameObject* child = world.createObject("child", &a->transform());
    Recorder* r = addRecorder(child, "c");
    // A Ref turns false once its target is freed. The raw pointers a, child and r give no such
    // sign and must not be used after the tick below.
    Ref<GameObject> ref(a);
    Ref<Recorder> rr(r);
    world.destroy(a);
    EXPECT_TRUE(ref) << "still there until the end of the frame";
    world.tick(0.02f);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(rr);
    EXPECT_EQ(journal().back(), "c.destroy");
    // The child was not destroyed by name; it goes with its parent, so no object remains.
    EXPECT_EQ(world.objectCount(), 0u);
}

TEST_F(Lifecycle, ObjectsFreedBeforeTheirQueuedStepsAreForgotten) {
    // Made and destroyed within one frame: its start was still queued when it was freed.
    struct Spawner : Recorder {
        void update() override {
            // The counter doubles as a guard: just the first update spawns a shot, so the later
            // ticks do not queue new ones.
            if (updates++ == 0) {
                GameObject* shot = world()->createObject("shot");
                addRecorder(shot, "shot");
                world()->destroy(shot);
            }
        }
    };
    GameObject* s = world.createObject("spawner");
    s->addComponentInternal(std::make_unique<Spawner>());
    world.tick(0.02f);
    // Freed at once by a scene unload while a start and a component destroy were queued.
    world.setCurrentScene(4);
    // Made while scene 4 is current, so it belongs to that scene and the unload below frees it.
    GameObject* a = world.createObject("a");
    Recorder* ra = addRecorder(a, "a");
    addRecorder(a, "a2");
    world.destroy(ra);
    world.unloadScene(4);
    // A queued step that outlived its target would run on freed memory in one of these ticks, so
    // getting through them is part of the test, besides the journal check below.
    world.tick(0.02f);
    world.tick(0.02f);
    for (const std::string& e : journal()) {
        EXPECT_NE(e, "shot.start");
        EXPECT_NE(e, "a.start");
    }
}

TEST_F(Lifecycle, InstantiateRemapsReferencesIntoTheCopy) {
    GameObject* tpl = world.createObject("tpl");
    tpl->setActive(false);
    GameObject* inner = world.createObject("inner", &tpl->transform());
    GameObject* outside = world.createObject("outside");
    Recorder* r1 = addRecorder(tpl, "t");
    // This reference points inside the copied tree and must lead to the copy's own child. The one
    // set on r2 points outside the tree and must stay as it is.
    r1->other = inner;
    Recorder* r2 = addRecorder(inner, "i");
    r2->other = outside;
    GameObject* copy = world.instantiate(tpl, Vec3{1, 2, 3}, Quat::identity());
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->activeSelf()) << "the copy keeps the template's active flag";
    copy->setActive(true);
    auto* c1 = copy->getComponent<Recorder>();
    ASSERT_NE(c1, nullptr);
    EXPECT_EQ(c1->other, copy->transform().child(0)->gameObject());
    EXPECT_EQ(copy->transform().child(0)->gameObject()->getComponent<Recorder>()->other, outside);
    EXPECT_EQ(copy->transform().position(), (Vec3{1, 2, 3}));
    EXPECT_EQ(c1->label, "t");
}

TEST_F(Lifecycle, KeptObjectsSurviveSceneUnload) {
    // An object belongs to the scene that is current when it is created. Both start in scene 5,
    // and keepAcrossLoads takes one of them out of the unload.
    world.setCurrentScene(5);
    GameObject* kept = world.createObject("kept");
    GameObject* gone = world.createObject("gone");
    world.keepAcrossLoads(kept);
    Ref<GameObject> k(kept), g(gone);
    world.unloadScene(5);
    EXPECT_TRUE(k);
    EXPECT_FALSE(g);
}

namespace {
// These systems are empty because a system is looked up by its type alone. Impl is there to be
// found under Iface through an alias.
struct Earlier : System {};
struct Iface : System {};
struct Impl : Iface {};
/// Looks round as it is torn down.
struct Later : System {
    // The test must fill these three pointers before the world goes, as the destructor uses them
    // unchecked. The two flags must outlive the world.
    World* home = nullptr;
    bool* sawEarlier = nullptr;
    bool* homeWasCurrent = nullptr;
    ~Later() override {
        *sawEarlier = home->system<Earlier>() != nullptr;
        *homeWasCurrent = World::current() == home;
    }
};
}  // namespace

TEST(Systems, EachWorldHasItsOwnAndTearsThemDownInTheOrderAdded) {
    // Both flags start at the opposite of the expected result, so a destructor that did not run
    // would fail the checks too.
    bool sawEarlier = true, homeWasCurrent = false;
    auto first = std::make_unique<World>();
    Earlier* mine = first->addSystem(std::make_unique<Earlier>());
    auto* later = first->addSystem(std::make_unique<Later>());
    later->home = first.get();
    later->sawEarlier = &sawEarlier;
    later->homeWasCurrent = &homeWasCurrent;
    Impl* impl = first->addSystem(std::make_unique<Impl>());
    first->aliasSystem<Iface>(impl);

    World second;  // the newest world is the current one
    EXPECT_EQ(first->system<Earlier>(), mine);
    EXPECT_EQ(first->system<Iface>(), impl) << "a system found under its interface";
    EXPECT_EQ(second.system<Earlier>(), nullptr) << "worlds share no system";
    Earlier* theirs = second.addSystem(std::make_unique<Earlier>());
    EXPECT_NE(theirs, mine);

    // Ends the older world while the newer one is alive and current, so its teardown has to make
    // itself current for a while and then hand that back to second.
    first.reset();
    EXPECT_FALSE(sawEarlier) << "a system added earlier is gone before a later one's teardown";
    EXPECT_TRUE(homeWasCurrent) << "teardown runs in its own world, not the newest";
    EXPECT_EQ(World::current(), &second);
    EXPECT_EQ(second.system<Earlier>(), theirs);
}
