// Cost of animating soldiers: a 22-bone humanoid with a two-state controller
// cross-fading on triggers, both hands on IK goals and a chest override.
#include <benchmark/benchmark.h>

#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"

using namespace rl;

namespace {
// Pins both hands to goals at full weight and overrides the chest rotation on each IK callback, so
// every soldier pays for that work. The goals are offsets along the world axes from the object's
// position, so its rotation does not move them. The object must also carry an Animator.
class AimIK : public Component {
    RL_CLASS(AimIK, Component)
public:
    void onAnimatorIK(int) override {
        Animator* a = getComponent<Animator>();
        Vec3 p = transform().position();
        a->setIKPositionWeight(AvatarIKGoal::LeftHand, 1);
        a->setIKPosition(AvatarIKGoal::LeftHand, p + Vec3{-0.2f, 1.3f, 0.4f});
        a->setIKPositionWeight(AvatarIKGoal::RightHand, 1);
        a->setIKPosition(AvatarIKGoal::RightHand, p + Vec3{0.2f, 1.3f, 0.3f});
        a->setBoneLocalRotation(HumanBone::Chest, fromEuler(0, 10, 0));
    }
};

std::shared_ptr<AnimatorController> controller() {
    auto walk = std::make_shared<AnimationClip>("walk");
    walk->setLoop(true);
    auto idle = std::make_shared<AnimationClip>("idle");
    idle->setLoop(true);
    // Gives every bone nine keys per clip: walk spans times 0 to 1 (8 × 0.125) and idle 0 to 2.
    // The last key's phase is 8 × 0.8 = 6.4 radians, just past one sine period. Idle swings a
    // tenth as far as walk.
    for (int b = 0; b < kHumanBoneCount; ++b) {
        const std::string n = humanBoneName(HumanBone(b));
        for (int k = 0; k <= 8; ++k) {
            walk->addEulerKey(n, k * 0.125f, {20.0f * std::sin(k * 0.8f), 0, 0});
            idle->addEulerKey(n, k * 0.25f, {2.0f * std::sin(k * 0.8f), 0, 0});
        }
    }
    auto c = std::make_shared<AnimatorController>();
    c->addTrigger("Walk");
    c->addTrigger("Idle");
    auto& L = c->addLayer("Base", 1, true);
    L.addState("Idle", idle);
    L.addState("Walk", walk);
    L.addTransition("Any", "Walk").when(ConditionMode::Trigger, "Walk").fade(0.3f);
    L.addTransition("Any", "Idle").when(ConditionMode::Trigger, "Idle").fade(0.3f);
    return c;
}

// Builds 22 bones under root: six from hips to head, then eight for each side.
void humanoid(World& w, GameObject* root) {
    auto add = [&](const char* name, Transform* parent, Vec3 p) {
        GameObject* o = w.createObject(name, parent);
        o->transform().setLocalPosition(p);
        return &o->transform();
    };
    Transform* hips = add("Hips", &root->transform(), {0, 1, 0});
    Transform* chest = add("Chest", add("Spine", hips, {0, 0.1f, 0}), {0, 0.2f, 0});
    add("UpperChest", chest, {0, 0.05f, 0});
    add("Head", add("Neck", chest, {0, 0.2f, 0}), {0, 0.1f, 0});
    for (int side = -1; side <= 1; side += 2) {
        const char* L = side < 0 ? "Left" : "Right";
        auto nm = [&](const char* part) { return std::string(L) + part; };
        Transform* sh = add(nm("Shoulder").c_str(), chest, {side * 0.1f, 0.15f, 0});
        // The innermost call runs first, so each parent exists before its child. Offsets add up:
        // the right hand rests at x = 0.1 + 0.1 + 0.3 + 0.3 = 0.8 from the root. Each temporary
        // name lives until the whole statement ends, which keeps its c_str() valid during the
        // calls.
        add(nm("Hand").c_str(),
            add(nm("LowerArm").c_str(), add(nm("UpperArm").c_str(), sh, {side * 0.1f, 0, 0}), {side * 0.3f, 0, 0.02f}),
            {side * 0.3f, 0, 0});
        Transform* foot =
            add(nm("Foot").c_str(),
                add(nm("LowerLeg").c_str(), add(nm("UpperLeg").c_str(), hips, {side * 0.1f, 0, 0}), {0, -0.45f, 0.02f}),
                {0, -0.45f, 0});
        add(nm("Toes").c_str(), foot, {0, 0, 0.1f});
    }
}

void BM_AnimateSoldiers(benchmark::State& st) {
    setLogQuiet(true);
    anim::registerClasses();
    registerClass<AimIK>();
    World w;
    anim::install(w, EngineConfig{});
    // One controller serves all the animators, so the clips are built once, before the timed loop.
    auto c = controller();
    std::vector<Animator*> animators;
    for (int i = 0; i < st.range(0); ++i) {
        GameObject* o = w.createObject("soldier");
        o->transform().setPosition({float(i), 0, 0});
        humanoid(w, o);
        Animator* a = o->addComponent<Animator>();
        a->setController(c);
        o->addComponent<AimIK>();
        animators.push_back(a);
    }
    int frame = 0;
    for (auto _ : st) {
        // Switches state every 30 frames, half a second at this step, so the timed work includes
        // cross-fades: frame 30 leaves a remainder of 30 and fires Walk, frame 60 leaves 0 and
        // fires Idle.
        if (++frame % 30 == 0)
            for (Animator* a : animators) a->setTrigger(frame % 60 ? "Walk" : "Idle");
        w.tick(1 / 60.0f);
    }
    st.counters["soldiers"] = double(st.range(0));
}
BENCHMARK(BM_AnimateSoldiers)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
