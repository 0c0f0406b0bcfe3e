/*
 * Drives the animation runtime through a real World: the fixture builds a small soldier skeleton,
 * tests attach clips and controllers made in code or loaded from JSON, and ticks of fixed length
 * move time on. Results are read back from bone positions, state names, component fields and
 * captured log lines. Most checks rest on one device, a clip that moves the spine bone along y, so
 * its height shows the clip time or the blend weight. The IK and event tests add small components
 * to the animated object, which the runtime calls back during a tick. Registration and
 * installation in the fixture have to come before any of these components are added.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>

#include "platform/anim/Animation.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"

using namespace rl;

namespace {

// Ten ticks make one second. The frame counts and expected times below are worked out from this
// step, so changing it means recomputing them.
constexpr float kDt = 0.1f;

// Runs a function in the IK pass and counts the layers it was called for.
class IKDriver : public Component {
    RL_CLASS(IKDriver, Component)
public:
    std::function<void(Animator&, int)> onIK;
    // Layer indices in call order. The list is not cleared between ticks, so it covers the whole
    // test.
    std::vector<int> layers;
    // The layer is recorded before the callback is looked at, so passes are counted even with no
    // callback set. The Animator is dereferenced unchecked and must sit on the same object.
    void onAnimatorIK(int layer) override {
        layers.push_back(layer);
        if (onIK) onIK(*getComponent<Animator>(), layer);
    }
};

// Receives clip events. It has to be on the object that plays the clip, and its argument list
// shows both how many events came and in which order.
class EventSink : public Component {
    RL_CLASS(EventSink, Component)
public:
    // The string is the name that clips give to addEvent; the event finds the method through this
    // binding.
    static void bind(ClassBuilder<EventSink>& b) { b.method<&EventSink::Footstep>("Footstep"); }
    std::vector<float> steps;
    void Footstep(float side) { steps.push_back(side); }
};

// Target for property curves: a single number, a four-channel colour, and a string, which a curve
// of numbers cannot drive.
class Fader : public Component {
    RL_CLASS(Fader, Component)
public:
    // The field names given here are the ones that addPropertyKey uses, so renaming one breaks the
    // clips that address it.
    static void bind(ClassBuilder<Fader>& b) {
        b.field("alpha", &Fader::alpha);
        b.field("tint", &Fader::tint);
        b.field("label", &Fader::label);
    }
    float alpha = 0;
    Color tint;
    std::string label;
};

// Owns the world and one skeleton per test. The bone offsets are chosen for the IK tests, whose
// reach and bend checks depend on these lengths.
struct Anim : ::testing::Test {
    void SetUp() override {
        anim::registerClasses();
        registerClass<IKDriver>();
        registerClass<EventSink>();
        registerClass<Fader>();
        anim::install(world, EngineConfig{});
        body = world.createObject("soldier");
        // Bones carry the human bone names on purpose: with no bone map set, the Animator finds
        // them by name, as the IK hand test checks for the chest.
        hips = bone("Hips", &body->transform(), {0, 1, 0});
        chest = bone("Chest", bone("Spine", hips, {0, 0.1f, 0}), {0, 0.2f, 0});
        head = bone("Head", bone("Neck", chest, {0, 0.2f, 0}), {0, 0.1f, 0});
        // Left arm hangs out sideways, 0.3 + 0.3 long, slightly bent forward at the elbow.
        upper = bone("LeftUpperArm", chest, {-0.2f, 0.1f, 0});
        lower = bone("LeftLowerArm", upper, {-0.3f, 0, 0.02f});
        hand = bone("LeftHand", lower, {-0.3f, 0, 0});
        // The knee sits 0.02 forward of the line from hip to foot. This small bend tells the IK
        // solver which way the knee should fold.
        foot = bone("RightFoot", bone("RightLowerLeg", bone("RightUpperLeg", hips, {0.1f, 0, 0}), {0, -0.45f, 0.02f}),
                    {0, -0.45f, 0});
    }
    // Creates a child object at an offset from its parent, not a world position. The world owns
    // the object; the returned pointer is only for looking at it.
    Transform* bone(const char* name, Transform* parent, Vec3 local) {
        GameObject* o = world.createObject(name, parent);
        o->transform().setLocalPosition(local);
        return &o->transform();
    }
    void run(int frames, float dt = kDt) {
        for (int i = 0; i < frames; ++i) world.tick(dt);
    }
    // A clip that moves Spine from y 0 to y 1 over `len` seconds.
    static std::shared_ptr<AnimationClip> ramp(const char* name, float len, bool loop, float from = 0, float to = 1) {
        auto c = std::make_shared<AnimationClip>(name);
        c->setLoop(loop);
        // The path is relative to the object that plays the clip, so the same clip works on any
        // object with a Hips child holding a Spine.
        c->addPositionKey("Hips/Spine", 0, {0, from, 0});
        c->addPositionKey("Hips/Spine", len, {0, to, 0});
        return c;
    }
    Animator* animatorWith(std::shared_ptr<AnimatorController> c) {
        Animator* a = body->addComponent<Animator>();
        a->setController(std::move(c));
        return a;
    }
    // The spine is a grandchild of the body, under the hips. The result is dereferenced unchecked,
    // so the bone must exist.
    Vec3 spine() { return body->transform().find("Spine")->localPosition(); }

    World world;
    GameObject* body = nullptr;
    // Set in SetUp and pointing into objects owned by the world; they hold nothing usable before
    // that.
    Transform *hips, *chest, *head, *upper, *lower, *hand, *foot;
};

}  // namespace

TEST_F(Anim, DampedFloatFollowsItsCurveAndUnknownNamesWarnOnce) {
    auto c = std::make_shared<AnimatorController>();
    c->addFloat("speed");
    c->addTrigger("Walk");
    c->addLayer("Base").addState("Idle");
    Animator* a = animatorWith(c);
    // About 95% of the gap closes in one damping time.
    for (int i = 1; i <= 10; ++i) {
        // The arguments are target, damping time and time step, so no world tick is needed. Each
        // call leaves exp(-3 * 0.05 / 0.5), about 0.74, of the gap: the first step reaches 1.04 of
        // 4, the tenth 3.80.
        a->setFloat("speed", 4, 0.5f, 0.05f);
        EXPECT_NEAR(a->getFloat("speed"), 4 * (1 - std::exp(-3 * 0.05f * i / 0.5f)), 1e-4f) << "step " << i;
    }
    EXPECT_NEAR(a->getFloat("speed"), 4 * 0.95f, 0.01f);
    a->setFloat("speed", -1, 0, 0.05f);
    EXPECT_EQ(a->getFloat("speed"), -1) << "no damping snaps";

    LogCapture log;
    // Two sets and the read below use the same unknown name, yet a single warning is expected. The
    // read still returns 0.
    a->setFloat("Sped", 2);
    a->setFloat("Sped", 3);
    EXPECT_EQ(a->getFloat("Sped"), 0);
    a->setBool("Walk", true);  // a trigger, not a bool
    a->setInt("speed", 3);     // a float, not an int
    EXPECT_EQ(log.count(LogLevel::Warning, "\"Sped\""), 1);
    EXPECT_EQ(log.count(LogLevel::Warning, "\"Walk\""), 1);
    EXPECT_EQ(log.count(LogLevel::Warning, "\"speed\""), 1);
    EXPECT_EQ(a->getFloat("speed"), -1) << "a wrong-type set changes nothing";
}

TEST_F(Anim, TriggerFiresOneTransitionAndIsConsumed) {
    auto c = std::make_shared<AnimatorController>();
    c->addTrigger("Walk");
    c->addTrigger("Run");
    auto& L = c->addLayer("Base");
    // Three constant poses at heights 0, 1 and 2, so the spine's height tells which state is shown
    // or how far a blend has come.
    L.addState("Idle", ramp("idle", 1, true, 0, 0));
    L.addState("Walk", ramp("walk", 1, true, 1, 1));
    L.addState("Run", ramp("run", 1, true, 2, 2));
    // A transition from Any can be taken out of whichever state is current, so Walk needs no
    // separate transition from Idle.
    L.addTransition("Any", "Walk").when(ConditionMode::Trigger, "Walk").fade(0.4f);
    L.addTransition("Walk", "Run").when(ConditionMode::If, "Run").fade(0);
    Animator* a = animatorWith(c);
    run(1);
    EXPECT_TRUE(a->isInState("Idle"));

    a->setTrigger("Run");
    run(2);
    EXPECT_TRUE(a->isInState("Idle")) << "Idle has no transition on Run";
    // A trigger that no transition has used stays set. Without the reset, Run would still be
    // waiting once Walk is reached, where a transition tests it.
    a->resetTrigger("Run");

    a->setTrigger("Walk");
    // This tick takes the transition but adds nothing to the fade. Until the fade ends, the
    // current state is still Idle and Walk is the next one.
    run(1);
    EXPECT_TRUE(a->isInTransition());
    EXPECT_EQ(a->nextStateName(), "Walk");
    EXPECT_TRUE(a->isInState("Idle")) << "still fading out of Idle";
    run(2);  // 0.2 s of 0.4 (the fade starts counting the frame after it is taken)
    EXPECT_NEAR(spine().y, 0.5f, 0.01f) << "half-way between the poses";
    // Four counted ticks make up the 0.4 s fade, so Walk becomes the current state here.
    run(2);
    EXPECT_TRUE(a->isInState("Walk"));
    EXPECT_FALSE(a->isInTransition());
    EXPECT_NEAR(spine().y, 1, 1e-4f);

    // If the Walk trigger were still set, the Any transition would leave Idle again within these
    // three frames.
    a->play("Idle");
    run(3);
    EXPECT_TRUE(a->isInState("Idle")) << "the trigger was consumed by the first transition";

    a->setTrigger("Walk");
    // One tick to take the transition and four to finish its 0.4 s fade.
    run(5);
    a->setTrigger("Walk");  // in Walk already: Any -> Walk does not restart it
    // Read before the tick so that the next check can tell running on from starting over: running
    // on adds 0.1, a restart would fall back to near 0.
    float t = a->currentStateNormalizedTime();
    run(1);
    EXPECT_TRUE(a->isInState("Walk"));
    EXPECT_NEAR(a->currentStateNormalizedTime(), t + kDt, 1e-4f);
}

TEST_F(Anim, ExitTimeTransitionWaitsForTheExitTime) {
    auto c = std::make_shared<AnimatorController>();
    c->addBool("aim");
    auto& L = c->addLayer("Base");
    // The first state added is the one the layer starts in; no play call is needed.
    L.addState("Reload", ramp("reload", 1, false));  // plays once
    L.addState("Idle", ramp("idle", 1, true));       // loops
    L.addState("Aim", ramp("aim", 1, true));
    // Exit times are fractions of the clip. With a 1 s clip and ticks of 0.1, the point 0.75 is
    // first passed on the eighth tick.
    L.addTransition("Reload", "Aim").when(ConditionMode::If, "aim").withExitTime(0.75f).fade(0);
    L.addTransition("Idle", "Aim").when(ConditionMode::If, "aim").withExitTime(0.5f).fade(0);
    Animator* a = animatorWith(c);
    // The condition holds from the start, so the exit time alone delays the first transition.
    a->setBool("aim", true);
    run(7, kDt);
    EXPECT_TRUE(a->isInState("Reload")) << "0.7 of the clip";
    run(1, kDt);
    EXPECT_TRUE(a->isInState("Aim")) << "0.8 of the clip: past the exit time";

    // A looping source passes its exit time once per loop: a condition that comes
    // true after the point waits for the next loop.
    a->setBool("aim", false);
    a->play("Idle");
    // Idle starts over at 0 and reaches 0.7, past its exit point of 0.5, while the condition is
    // still false. The next chance is at 1.5, eight ticks later.
    run(7, kDt);
    a->setBool("aim", true);
    run(7, kDt);  // 1.4
    EXPECT_TRUE(a->isInState("Idle"));
    run(1, kDt);  // 1.5
    EXPECT_TRUE(a->isInState("Aim"));
}

TEST_F(Anim, NormalisedTimeFollowsStateAndAnimatorSpeedAndStopsWhenPausedOrDisabled) {
    auto c = std::make_shared<AnimatorController>();
    // The last argument is the state's own speed. Normalised time grows by seconds * state speed *
    // animator speed / clip length: 0.5 * 2 / 2 gives 0.5.
    c->addLayer("Base").addState("Walk", ramp("walk", 2, true), 2.0f);
    Animator* a = animatorWith(c);
    run(5);  // 0.5 s at twice the rate of a 2 s clip
    EXPECT_NEAR(a->currentStateNormalizedTime(), 0.5f, 1e-4f);
    EXPECT_NEAR(spine().y, 0.5f, 1e-4f);
    // Both speeds multiply: 0.5 s * 2 * 0.5 / 2 adds 0.25, which takes 0.5 to 0.75.
    a->speed = 0.5f;
    run(5);
    EXPECT_NEAR(a->currentStateNormalizedTime(), 0.75f, 1e-4f);
    run(10);
    EXPECT_NEAR(a->currentStateNormalizedTime(), 1.25f, 1e-4f) << "counts whole loops";
    EXPECT_NEAR(spine().y, 0.25f, 1e-4f) << "the pose wraps";

    // Ticks still happen with a time scale of 0, but they bring no time, so both the state time
    // and the pose must hold.
    world.setTimeScale(0);
    run(5);
    EXPECT_NEAR(a->currentStateNormalizedTime(), 1.25f, 1e-4f);
    EXPECT_NEAR(spine().y, 0.25f, 1e-4f);
    world.setTimeScale(1);
    a->setEnabled(false);
    run(5);
    EXPECT_NEAR(a->currentStateNormalizedTime(), 1.25f, 1e-4f) << "disabled: frozen";
    a->setEnabled(true);
    // Carries on from the frozen value and makes up for none of the disabled time: 0.1 * 2 * 0.5 /
    // 2 adds 0.05.
    run(1);
    EXPECT_NEAR(a->currentStateNormalizedTime(), 1.3f, 1e-4f);
}

TEST_F(Anim, ClipKeysBlendLinearlyAndRotationsTakeTheShortWay) {
    auto c = std::make_shared<AnimationClip>("turn");
    c->addEulerKey("Head", 0, {0, 0, 0});
    c->addEulerKey("Head", 1, {0, 90, 0});
    c->addPositionKey("Hips", 1, {0, 2, 0});  // keys may come out of order
    c->addPositionKey("Hips", 0, {0, 1, 0});
    // The empty path is the playing object itself. A single key gives a constant value, and the
    // clip's length still comes from the latest key, at 1.
    c->addScaleKey("", 0.5f, {2, 2, 2});
    EXPECT_FLOAT_EQ(c->length(), 1);
    ClipBinding b;
    // Applies the pose straight to the bones at a given time, with no Animator and no tick.
    // Halfway, the hips stand between 1 and 2, at 1.5.
    b.apply(*c, body->transform(), 0.5f, false);
    EXPECT_NEAR(angle(head->localRotation(), fromEuler(0, 45, 0)), 0, 0.5f);
    EXPECT_NEAR(hips->localPosition().y, 1.5f, 1e-5f);
    EXPECT_EQ(body->transform().localScale(), Vec3(2, 2, 2));
    b.apply(*c, body->transform(), 7.0f, false);
    EXPECT_NEAR(hips->localPosition().y, 2, 1e-5f) << "clamped past the end";

    auto q = std::make_shared<AnimationClip>("flip");
    q->addRotationKey("Head", 0, fromEuler(0, 170, 0));
    Quat far = fromEuler(0, -170, 0);
    // Negating all four components leaves the rotation the same. From 170 to -170 degrees is 20
    // degrees by way of 180, so the midpoint must face 180.
    q->addRotationKey("Head", 1, Quat{-far.x, -far.y, -far.z, -far.w});
    b.apply(*q, body->transform(), 0.5f, false);
    EXPECT_NEAR(angle(head->localRotation(), fromEuler(0, 180, 0)), 0, 0.5f) << "20 degrees the short way, not 340";
}

TEST_F(Anim, LegacyPlayerLoopsWrapsAndStopsOnce) {
    Animation* p = body->addComponent<Animation>();
    p->addClip(ramp("loop", 1, true));
    p->addClip(ramp("once", 0.5f, false));
    auto clamp = ramp("clamp", 0.5f, false);
    // Unlike a clip that plays once, this mode holds the last frame and keeps counting as playing
    // until it is stopped.
    clamp->setWrapMode(WrapMode::ClampForever);
    p->addClip(clamp);
    EXPECT_FALSE(p->isPlaying());
    LogCapture log;
    EXPECT_FALSE(p->play("missing"));
    EXPECT_EQ(log.count(LogLevel::Warning, "\"missing\""), 1);

    ASSERT_TRUE(p->play("loop"));
    // The state's time is not wrapped: 13 ticks read 1.3, while the pose uses the remainder, 0.3.
    run(13);
    EXPECT_TRUE(p->isPlaying("loop"));
    EXPECT_NEAR(p->state("loop")->normalizedTime(), 1.3f, 1e-4f);
    EXPECT_NEAR(spine().y, 0.3f, 1e-4f) << "wrapped";
    // Speed belongs to the state of this one clip. A tick now adds 0.2, from 1.3 to 1.5.
    p->state("loop")->speed = 2;
    run(1);
    EXPECT_NEAR(p->state("loop")->time, 1.5f, 1e-4f);

    ASSERT_TRUE(p->play("once"));
    EXPECT_FALSE(p->isPlaying("loop")) << "playing one clip stops the others";
    EXPECT_FLOAT_EQ(p->state("once")->length(), 0.5f);
    // Four ticks reach 0.4 of the 0.5 s clip; the fifth lands on its end, which stops it. The pose
    // stays on the last frame although the time is rewound.
    run(4);
    EXPECT_TRUE(p->isPlaying());
    run(1);
    EXPECT_FALSE(p->isPlaying("once"));
    EXPECT_FALSE(p->isPlaying());
    EXPECT_NEAR(spine().y, 1, 1e-4f) << "the last frame stays";
    EXPECT_EQ(p->state("once")->time, 0) << "rewound for the next play";

    p->play("clamp");
    // One second is twice the clip's length, yet it still plays and holds its end pose.
    run(10);
    EXPECT_TRUE(p->isPlaying("clamp"));
    EXPECT_NEAR(spine().y, 1, 1e-4f);
    p->stop();
    EXPECT_FALSE(p->isPlaying());
}

TEST_F(Anim, LegacyCrossFadeBlendsThenStopsTheOldClip) {
    Animation* p = body->addComponent<Animation>();
    // Constant heights 0 and 2 make the spine's y twice the weight of the new clip.
    p->addClip(ramp("low", 1, true, 0, 0));
    p->addClip(ramp("high", 1, true, 2, 2));
    p->play("low");
    run(1);
    ASSERT_TRUE(p->crossFade("high", 0.4f));
    // Here the fade counts from the first tick after the call: 0.2 of 0.4 s gives weight 0.5 and
    // height 1. Both clips count as playing until the fade ends.
    run(2);
    EXPECT_NEAR(spine().y, 1, 1e-4f) << "half-way";
    EXPECT_TRUE(p->isPlaying("low"));
    EXPECT_TRUE(p->isPlaying("high"));
    run(2);
    EXPECT_NEAR(spine().y, 2, 1e-4f);
    EXPECT_FALSE(p->isPlaying("low"));
    EXPECT_TRUE(p->isPlaying("high"));
}

TEST_F(Anim, LegacyPlayerPlaysItsDefaultClipAutomatically) {
    GameObject* gun = world.createObject("gun");
    // Kept inactive so that the clip can be assigned before the component comes alive. Activation
    // is what starts it, without any tick.
    gun->setActive(false);
    // Gives the gun the Hips and Spine children that the ramp clip's path needs.
    bone("Spine", bone("Hips", &gun->transform(), {}), {});
    Animation* p = gun->addComponent<Animation>();
    p->clip = ramp("ready", 1, false);
    gun->setActive(true);
    EXPECT_TRUE(p->isPlaying("ready"));
    // The default clip has joined the player's clip list without an addClip call.
    EXPECT_EQ(p->clipCount(), 1);
}

TEST_F(Anim, ClipEventsReachTheObjectOncePerPass) {
    auto walk = ramp("walk", 1, true);
    // Both times fall between ticks, in 0.2 to 0.3 and 0.7 to 0.8, so the result does not hang on
    // how a tick landing exactly on an event is treated.
    walk->addEvent(0.25f, "Footstep", Value(0.0));
    walk->addEvent(0.75f, "Footstep", Value(1.0));
    auto c = std::make_shared<AnimatorController>();
    c->addLayer("Base").addState("Walk", walk);
    EventSink* sink = body->addComponent<EventSink>();
    animatorWith(c);
    run(20);  // two loops
    EXPECT_EQ(sink->steps, (std::vector<float>{0, 1, 0, 1}));
}

TEST_F(Anim, IKHandGoalPutsTheHandOnReachableGoalsAndChestOverrideApplies) {
    auto c = std::make_shared<AnimatorController>();
    // The third argument switches the IK pass on for a layer. The states have no clip, so the
    // bones stay in their rest pose apart from what IK does.
    c->addLayer("Base", 1, true).addState("Idle");
    c->addLayer("Upper", 1, false).addState("Idle");
    Animator* a = animatorWith(c);
    IKDriver* d = body->addComponent<IKDriver>();
    // The callback holds this by reference, so each assignment below takes effect on the next
    // tick.
    Vec3 goal;
    const Quat chestTurn = fromEuler(0, 25, 0);
    d->onIK = [&](Animator& an, int) {
        an.setIKPositionWeight(AvatarIKGoal::LeftHand, 15);  // clamped to 1
        an.setIKPosition(AvatarIKGoal::LeftHand, goal);
        an.setIKRotationWeight(AvatarIKGoal::LeftHand, 1);
        an.setIKRotation(AvatarIKGoal::LeftHand, fromEuler(0, 0, 90));
        // The turned chest carries the shoulder along, so the hand can only land on its goal if
        // the arm is solved from the shoulder's place after the turn.
        an.setBoneLocalRotation(HumanBone::Chest, chestTurn);
    };
    // Taken before the first tick, while the chest is unturned. The 25 degree turn then moves the
    // shoulder by 2 * 0.2 * sin(12.5), about 0.087, so the farthest goal, 0.5 away, stays within
    // 0.59 of it and inside the arm's 0.6 reach.
    const Vec3 shoulder0 = upper->position();
    for (Vec3 offset :
         {Vec3{-0.3f, -0.3f, 0.2f}, Vec3{0, -0.4f, 0.3f}, Vec3{-0.45f, 0.1f, 0}, Vec3{-0.1f, 0.2f, 0.35f}}) {
        goal = shoulder0 + offset;  // each within 0.6 of the shoulder (before the chest turn moves it)
        run(1);
        SCOPED_TRACE(testing::Message() << offset.x << " " << offset.y << " " << offset.z);
        EXPECT_LE(distance(hand->position(), goal), 0.01f);
        EXPECT_NEAR(angle(hand->rotation(), fromEuler(0, 0, 90)), 0, 0.5f);
        EXPECT_NEAR(distance(upper->position(), lower->position()), std::hypot(0.3f, 0.02f), 1e-4f)
            << "bones keep their length";
    }
    EXPECT_NEAR(angle(chest->localRotation(), chestTurn), 0, 0.1f);
    EXPECT_EQ(d->layers.back(), 0) << "only the layer with its IK pass on";
    EXPECT_EQ(std::count(d->layers.begin(), d->layers.end(), 1), 0);

    // Measured from the turned shoulder, which stays put because the override repeats the same
    // turn each pass. At 3 units the arm can only stretch towards the goal.
    goal = upper->position() + Vec3{-3, 0, 0};  // out of reach: the arm points at it
    run(1);
    Vec3 dir = (hand->position() - upper->position()).normalized();
    EXPECT_GT(dot(dir, Vec3{-1, 0, 0}), 0.999f);

    // The pass still runs for the layer but now sets nothing, so a goal or override left over from
    // the previous tick would show up here.
    d->onIK = nullptr;  // goals and overrides last one pass: the rest pose returns
    run(1);
    EXPECT_NEAR(angle(chest->localRotation(), Quat::identity()), 0, 0.01f);
    EXPECT_NEAR(distance(hand->localPosition(), {-0.3f, 0, 0}), 0, 1e-5f);
    EXPECT_NEAR(distance(lower->localPosition(), {-0.3f, 0, 0.02f}), 0, 1e-5f);
    EXPECT_EQ(a->getBoneTransform(HumanBone::Chest), chest);

    LogCapture log;
    // Both calls come outside the callback. They share one warning and have no effect on the next
    // tick, where the head keeps its rest rotation.
    a->setIKPositionWeight(AvatarIKGoal::LeftHand, 1);  // outside the pass
    a->setBoneLocalRotation(HumanBone::Head, chestTurn);
    run(1);
    EXPECT_EQ(log.count(LogLevel::Warning, "onAnimatorIK"), 1);
    EXPECT_NEAR(angle(head->localRotation(), Quat::identity()), 0, 0.01f);
}

TEST_F(Anim, IKFootGoalPlantsTheFootOnAStep) {
    auto c = std::make_shared<AnimatorController>();
    c->addLayer("Base", 1, true).addState("Idle");
    animatorWith(c);
    // Raises the foot by 0.25 and moves it forward by 0.1. The goal is then about 0.66 from the
    // hip joint, shorter than the 0.9 leg, so the knee has to bend.
    const Vec3 step = foot->position() + Vec3{0, 0.25f, 0.1f};
    body->addComponent<IKDriver>()->onIK = [&](Animator& an, int) {
        an.setIKPositionWeight(AvatarIKGoal::RightFoot, 1);
        an.setIKPosition(AvatarIKGoal::RightFoot, step);
    };
    // A second tick shows that solving again from the same goal does not make the foot drift.
    run(2);
    EXPECT_LE(distance(foot->position(), step), 0.01f);
    // The foot's parent is the lower leg, whose origin is the knee. It started at z 0.02, so a
    // larger value means it folded forward.
    EXPECT_GT(foot->parent()->position().z, 0.02f) << "the knee bends forward, the way it bent";
}

TEST_F(Anim, HumanBoneMapNamesTheBoneObjects) {
    GameObject* rig = world.createObject("rig");
    // These names match no human bone, so the chest can only be found through the map.
    Transform* spine = bone("spine_02", bone("pelvis", &rig->transform(), {}), {});
    Animator* a = rig->addComponent<Animator>();
    Value::Object map;
    map["Chest"] = Value("pelvis/spine_02");
    a->humanBones = Value(map);
    // The map is assigned as plain data and rebind makes the Animator read it. setHumanBone below
    // works without another rebind.
    a->rebind();
    EXPECT_EQ(a->getBoneTransform(HumanBone::Chest), spine);
    // A bone with neither a map entry nor an object of its name gives null, so callers must check.
    EXPECT_EQ(a->getBoneTransform(HumanBone::Head), nullptr);
    a->setHumanBone(HumanBone::Hips, "pelvis");
    EXPECT_EQ(a->getBoneTransform(HumanBone::Hips), spine->parent());
}

TEST_F(Anim, ClipAndControllerLoadFromFiles) {
    const std::string dir = ::testing::TempDir();
    const std::string clipPath = dir + "rl_anim_walk.anim.json";
    const std::string ctrlPath = dir + "rl_anim_soldier.controller.json";
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before it is loaded. A position key is the time followed by x, y and z.
    std::ofstream(clipPath) << R"({"loop": true, "length": 1,
        "curves": [{"path": "Hips/Spine", "position": [[0, 0, 0, 0], [1, 0, 1, 0]], "euler": [[0, 0, 0, 0]]}],
        "events": [{"time": 0.5, "function": "Footstep", "argument": 1}]})";
    // A state's clip may be written inline, as for Idle, or be a path to a clip file, as for Walk.
    // The raw string is split to insert that path.
    std::ofstream(ctrlPath)
        << R"({"parameters": [{"name": "Walk", "type": "trigger"}, {"name": "speed", "type": "float", "default": 0.5}],
        "layers": [{"name": "Base", "ikPass": true, "defaultState": "Idle",
          "states": [{"name": "Idle", "clip": {"curves": [{"path": "Hips/Spine", "position": [[0, 0, 5, 0]]}]}},
                     {"name": "Walk", "clip": ")" +
               clipPath + R"(", "speed": 2}],
          "transitions": [{"from": "Any", "to": "Walk", "duration": 0,
                           "conditions": [{"mode": "trigger", "parameter": "Walk"}]}]}]})";
    auto ctrl = assets::load<AnimatorController>(ctrlPath);
    ASSERT_TRUE(ctrl);
    EXPECT_EQ(assets::load<AnimationClip>(clipPath)->name(), "rl_anim_walk") << "named after its file";
    Animator* a = animatorWith(ctrl);
    EXPECT_FLOAT_EQ(a->getFloat("speed"), 0.5f);
    run(1);
    // The inline clip has one key, so Idle holds height 5, which cannot be confused with Walk's 0
    // to 1.
    EXPECT_NEAR(spine().y, 5, 1e-4f);
    a->setTrigger("Walk");
    run(1);
    EXPECT_TRUE(a->isInState("Walk"));
    // The tick that took the transition added no time to Walk, so two ticks at speed 2 give 0.4.
    run(2);
    EXPECT_NEAR(a->currentStateNormalizedTime(), 0.4f, 1e-4f);
    EXPECT_NEAR(spine().y, 0.4f, 1e-4f);
    std::remove(clipPath.c_str());
    std::remove(ctrlPath.c_str());
}

TEST_F(Anim, MalformedFilesAreRefusedWithOneLine) {
    // Each text breaks one rule: invalid JSON, a position key with three numbers instead of four,
    // a string among numbers, a wrong type, an unknown wrap mode, an event without a function, and
    // an array at the top.
    const char* clips[] = {
        "{not json",
        R"({"curves": [{"path": "a", "position": [[0, 1, 2]]}]})",
        R"({"curves": [{"path": "a", "rotation": [[0, "x", 0, 0, 1]]}]})",
        R"({"loop": "yes"})",
        R"({"wrapMode": "sometimes"})",
        R"({"events": [{"time": 1}]})",
        R"([1, 2])",
    };
    for (const char* text : clips) {
        // A new capture for each text, so the count of one cannot include errors from earlier
        // texts.
        LogCapture log;
        EXPECT_EQ(parseAnimationClip(text, "bad"), nullptr) << text;
        EXPECT_EQ(log.count(LogLevel::Error, "AnimationClip \"bad\""), 1) << text;
    }
    // In order: unknown parameter type, target state that does not exist, unknown condition mode,
    // undeclared parameter, a transition with neither condition nor exit time, a default state
    // that does not exist, and layers that are no array.
    const char* ctrls[] = {
        R"({"parameters": [{"name": "x", "type": "vector"}]})",
        R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "hasExitTime": true}]}]})",
        R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"to": "A", "conditions": [{"mode": "maybe", "parameter": "p"}]}]}]})",
        R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"to": "A", "conditions": [{"mode": "if", "parameter": "nope"}]}]}]})",
        R"({"layers": [{"states": [{"name": "A"}, {"name": "B"}], "transitions": [{"from": "A", "to": "B"}]}]})",
        R"({"layers": [{"defaultState": "Z", "states": [{"name": "A"}]}]})",
        R"({"layers": {"Base": 1}})",
    };
    for (const char* text : ctrls) {
        LogCapture log;
        EXPECT_EQ(parseAnimatorController(text, "bad"), nullptr) << text;
        EXPECT_EQ(log.count(LogLevel::Error, "AnimatorController \"bad\""), 1) << text;
    }
    LogCapture log;
    EXPECT_EQ(assets::load<AnimationClip>("/nonexistent/clip.anim.json"), nullptr);
    EXPECT_GE(log.count(LogLevel::Error), 1);
}

TEST_F(Anim, ClipsAnimateNumberFieldsAndTheActiveFlag) {
    GameObject* page = world.createObject("page");
    Fader* f = page->addComponent<Fader>();
    GameObject* flash = world.createObject("Flash", &page->transform());
    auto open = std::make_shared<AnimationClip>("Setin");
    // The arguments are object path, component class, field, time and values. The list holds one
    // number for a plain field and four for a colour.
    open->addPropertyKey("", "Fader", "alpha", 0, {0});
    open->addPropertyKey("", "Fader", "alpha", 1, {1});
    open->addPropertyKey("", "Fader", "tint", 0, {1, 0, 0, 1});
    open->addPropertyKey("", "Fader", "tint", 1, {0, 0, 1, 1});
    // With an empty class name the curve drives the object itself. The key at 0.3 s switches it
    // off, well before the check at 0.5 s.
    open->addPropertyKey("Flash", "", "active", 0, {1});
    open->addPropertyKey("Flash", "", "active", 0.3f, {0});
    auto c = std::make_shared<AnimatorController>();
    c->addLayer("Base").addState("Setin", open);
    Animator* a = page->addComponent<Animator>();
    a->setController(c);
    run(5);
    EXPECT_NEAR(f->alpha, 0.5f, 1e-4f);
    EXPECT_NEAR(f->tint.r, 0.5f, 1e-4f);
    EXPECT_NEAR(f->tint.b, 0.5f, 1e-4f);
    EXPECT_FALSE(flash->activeSelf());

    auto bad = std::make_shared<AnimationClip>("bad");
    bad->addPropertyKey("", "Fader", "label", 0, {1});  // a string field
    Animation* p = page->addComponent<Animation>();
    p->addClip(bad);
    // Stops the first clip from writing to the component, so only the unusable curve is at work.
    // Three ticks with it must give one warning, not three.
    a->setEnabled(false);
    LogCapture log;
    p->play("bad");
    run(3);
    EXPECT_EQ(log.count(LogLevel::Warning, "\"label\""), 1);
    EXPECT_EQ(f->label, "");
}

TEST_F(Anim, CopiesAnimateTheirOwnBones) {
    auto c = std::make_shared<AnimatorController>();
    c->addLayer("Base").addState("Walk", ramp("walk", 1, true));
    Animator* a = animatorWith(c);
    Animation* p = body->addComponent<Animation>();
    // The second argument is the name the clip is played by, in place of the clip's own.
    p->addClip(ramp("wave", 1, true, 3, 4), "Wave");
    run(3);  // the template has bound and posed its bones
    // Stops the template at 0.3. The copy is made from an inactive object and has to be activated
    // itself.
    body->setActive(false);
    GameObject* copy = world.instantiate(body, Vec3{5, 0, 0}, Quat::identity());
    copy->setActive(true);
    run(5);
    // The copy starts its state from 0 and reaches 0.5; continuing the template's time would give
    // 0.8. If it still drove the template's bones, the template would have left 0.3.
    EXPECT_NEAR(copy->transform().find("Spine")->localPosition().y, 0.5f, 1e-4f);
    EXPECT_NEAR(spine().y, 0.3f, 1e-4f) << "the template is left alone";
    EXPECT_TRUE(copy->getComponent<Animation>()->play("Wave"));
    (void)a;
    (void)p;
}

TEST_F(Anim, ConditionModesCompareParametersWithTheirThresholds) {
    struct Case {
        ConditionMode mode;
        AnimatorParameterType type;
        // Held as a float for all parameter types and converted by the matching setter below.
        float value;
        float threshold;
        bool fires;
    };
    using T = AnimatorParameterType;
    // Greater and Less are strict, so equal values do not fire. The threshold plays no part for If
    // and IfNot, which read only the flag.
    const Case cases[] = {
        {ConditionMode::Greater, T::Float, 0.6f, 0.5f, true},
        {ConditionMode::Greater, T::Float, 0.5f, 0.5f, false},
        {ConditionMode::Less, T::Float, 0.4f, 0.5f, true},
        {ConditionMode::Less, T::Int, 1, 1, false},
        {ConditionMode::Equals, T::Int, 2, 2, true},
        {ConditionMode::Equals, T::Int, 3, 2, false},
        {ConditionMode::NotEquals, T::Int, 3, 2, true},
        {ConditionMode::NotEquals, T::Int, 2, 2, false},
        {ConditionMode::If, T::Bool, 1, 0, true},
        {ConditionMode::If, T::Bool, 0, 0, false},
        {ConditionMode::IfNot, T::Bool, 0, 0, true},
        {ConditionMode::IfNot, T::Bool, 1, 0, false},
    };
    for (const Case& k : cases) {
        GameObject* o = world.createObject("o");
        auto c = std::make_shared<AnimatorController>();
        c->addParameter("p", k.type);
        auto& L = c->addLayer("Base");
        L.addState("A");
        L.addState("B");
        // With no fade, the single tick below is enough to make B the current state when the
        // condition holds.
        L.addTransition("A", "B").when(k.mode, "p", k.threshold).fade(0);
        Animator* a = o->addComponent<Animator>();
        a->setController(c);
        // The setter has to match the declared type, because a set of the wrong type only warns
        // and changes nothing.
        if (k.type == T::Float) a->setFloat("p", k.value);
        if (k.type == T::Int) a->setInt("p", int(k.value));
        if (k.type == T::Bool) a->setBool("p", k.value != 0);
        run(1);
        EXPECT_EQ(a->isInState("B"), k.fires)
            << "mode " << int(k.mode) << " value " << k.value << " threshold " << k.threshold;
    }
}
