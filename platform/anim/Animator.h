#pragma once
// The animator: runs an AnimatorController's state machine on the bone
// hierarchy under its object, then an inverse-kinematics pass.
//
// Each frame, after all frame steps (AnimationSystem::afterUpdate), by the scaled
// frame time times `speed` (at time scale 0 the pose stands still):
//   1. every layer advances its state (and the state it cross-fades to), takes the
//      first transition whose conditions hold, and poses its bones; layer 0 starts
//      from the rest pose (the bones as they were when first bound), later layers
//      blend over it by their weight;
//   2. for every layer whose IK pass is on, onAnimatorIK(layer) runs on every
//      enabled component of the animator's object; only then may they set IK goals
//      and bone rotations (goals and overrides last for that pass only);
//   3. the bone overrides are applied, then a two-bone solve moves each weighted
//      limb toward its goal;
//   4. the clips' events are sent by method name to the object.
// A disabled animator leaves the pose as it is. Unknown parameter names log one
// warning line (once per name) and change nothing.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/core/Registry.h"
#include "platform/core/Value.h"

namespace rl {

enum class AvatarIKGoal { LeftFoot, RightFoot, LeftHand, RightHand };
constexpr int kIKGoalCount = 4;

enum class HumanBone {
    Hips,
    Spine,
    Chest,
    UpperChest,
    Neck,
    Head,
    LeftShoulder,
    LeftUpperArm,
    LeftLowerArm,
    LeftHand,
    RightShoulder,
    RightUpperArm,
    RightLowerArm,
    RightHand,
    LeftUpperLeg,
    LeftLowerLeg,
    LeftFoot,
    LeftToes,
    RightUpperLeg,
    RightLowerLeg,
    RightFoot,
    RightToes,
    Count
};
constexpr int kHumanBoneCount = int(HumanBone::Count);
const char* humanBoneName(HumanBone b);
/// False when `name` names no human bone.
bool humanBoneFromName(const std::string& name, HumanBone& out);

class Animator : public Component {
    RL_CLASS(Animator, Component)
public:
    static void bind(ClassBuilder<Animator>& b);

    Animator() = default;
    /// Copies configuration only: a copy binds the bones under its own object.
    Animator(const Animator& o)
        : Component(o),
          speed(o.speed),
          humanBones(o.humanBones),
          m_controller(o.m_controller),
          m_humanNames(o.m_humanNames) {}

    /// Playback rate multiplier (1 = as authored).
    float speed = 1;
    /// Human bone name -> bone object name or path under this object, e.g.
    /// {"Chest": "Hips/Spine/Spine1", "Head": "head"}. Unmapped bones are looked
    /// up by their own name ("Chest").
    Value humanBones;

    void setController(std::shared_ptr<AnimatorController> c);
    const std::shared_ptr<AnimatorController>& controller() const { return m_controller; }

    // ---- parameters by name ----
    void setFloat(const std::string& name, float v);
    /// Damped set: moves the parameter toward `v` with damping time `dampTime`
    /// seconds over a step of `deltaTime` seconds (see rl::dampFloat).
    void setFloat(const std::string& name, float v, float dampTime, float deltaTime);
    float getFloat(const std::string& name) const;
    void setInt(const std::string& name, int v);
    int getInt(const std::string& name) const;
    void setBool(const std::string& name, bool v);
    bool getBool(const std::string& name) const;
    /// Sets a trigger; it stays set until a transition that tests it fires.
    void setTrigger(const std::string& name);
    void resetTrigger(const std::string& name);
    bool hasParameter(const std::string& name) const;

    // ---- states ----
    bool isInState(const std::string& stateName, int layer = 0) const;
    /// Empty when the layer has no state.
    std::string currentStateName(int layer = 0) const;
    /// Time in the current state in clip lengths (1.5 = half-way through the second loop).
    float currentStateNormalizedTime(int layer = 0) const;
    bool isInTransition(int layer = 0) const;
    /// The state being faded to; empty when not in a transition.
    std::string nextStateName(int layer = 0) const;
    /// Jumps to a state at once; false (one log line) when there is no such state.
    bool play(const std::string& stateName, int layer = 0, float normalizedTime = 0);
    /// Cross-fades to a state over `seconds`.
    bool crossFade(const std::string& stateName, float seconds, int layer = 0);
    int layerCount() const;
    float layerWeight(int layer) const;
    void setLayerWeight(int layer, float w);

    // ---- the IK pass (only during onAnimatorIK) ----
    /// Weights are clamped to 0..1.
    void setIKPositionWeight(AvatarIKGoal goal, float w);
    void setIKRotationWeight(AvatarIKGoal goal, float w);
    /// World position / rotation of the goal.
    void setIKPosition(AvatarIKGoal goal, Vec3 p);
    void setIKRotation(AvatarIKGoal goal, Quat q);
    Vec3 getIKPosition(AvatarIKGoal goal) const;
    Quat getIKRotation(AvatarIKGoal goal) const;
    /// Local rotation of a bone for this pass, applied before the limbs' IK.
    void setBoneLocalRotation(HumanBone bone, Quat q);
    /// The bone object mapped to `bone`; nullptr when absent.
    Transform* getBoneTransform(HumanBone bone);
    /// Maps a human bone in code (overrides humanBones).
    void setHumanBone(HumanBone bone, std::string boneObjectName);

    /// Advances by `dt` seconds now (the system calls this every frame).
    void step(float dt);
    /// Re-reads the bones (after the hierarchy changed); the current pose becomes the rest pose.
    void rebind();

    void SetTrigger(std::string name) { setTrigger(name); }
    void ResetTrigger(std::string name) { resetTrigger(name); }
    void Play(std::string state) { play(state); }

    void onEnable() override;
    void onDisable() override;

private:
    struct Param {
        float f = 0;
        int i = 0;
        bool b = false;
    };
    struct StateBinding {
        const AnimationClip* clip = nullptr;
        std::uint32_t revision = 0;
        std::vector<int> bone;  // curve index -> bone slot (-1 when not found)
        std::vector<int> prop;  // property curve index -> property slot (-1 when not found)
    };
    struct PropSlot {
        PropertyTarget target;
        float v[4] = {0, 0, 0, 0};
        int width = 1;
        bool touched = false;
    };
    struct LayerRun {
        int current = -1;
        float time = 0;  // normalised
        int next = -1;
        float nextTime = 0;
        float fadeElapsed = 0, fadeDuration = 0;
        float weight = 1;
        std::vector<StateBinding> bindings;
    };
    struct Rest {
        Vec3 p;
        Quat r;
        Vec3 s;
    };
    struct Goal {
        Vec3 position;
        Quat rotation;
        float positionWeight = 0, rotationWeight = 0;
    };
    struct PendingEvent {
        const AnimationEvent* event;
    };

    void ensureBound();
    int boneSlot(Transform* t);
    StateBinding& binding(int layer, int state);
    int param(const std::string& name, AnimatorParameterType want, bool forSet) const;
    void warnUnknown(const std::string& name) const;
    bool conditionsHold(const AnimatorTransition& t) const;
    void consumeTriggers(const AnimatorTransition& t);
    void startTransition(int layer, int to, float duration, float offset);
    void advanceLayer(int layer, float dt);
    void poseState(int layer, int state, float normalizedTime, float weight);
    void collectEvents(const AnimatorState& s, float n0, float n1);
    bool ikAllowed(const char* what);
    void runIKPass();
    void solveLimb(HumanBone upper, HumanBone mid, HumanBone end, const Goal& g);

    std::shared_ptr<AnimatorController> m_controller;
    const AnimatorController* m_bound = nullptr;
    std::uint32_t m_boundRevision = 0;
    std::vector<Param> m_params;
    std::vector<LayerRun> m_layers;
    Transform* boneAt(int slot) const;
    int propSlot(const PropertyTarget& t, int width);

    std::vector<Transform*> m_bones;          // every bone this animator poses
    std::vector<Ref<GameObject>> m_boneRefs;  // null once a bone is destroyed
    std::vector<PropSlot> m_props;
    std::vector<Rest> m_rest;
    std::vector<BoneSample> m_pose;
    std::array<std::string, kHumanBoneCount> m_humanNames;  // set in code
    std::array<int, kHumanBoneCount> m_human{};             // bone slot, -1 absent
    std::array<Goal, kIKGoalCount> m_goals;
    std::array<bool, kHumanBoneCount> m_hasOverride{};
    std::array<Quat, kHumanBoneCount> m_override{};
    std::vector<PendingEvent> m_events;
    std::vector<Component*> m_scratch;
    mutable std::vector<std::string> m_warned;
    bool m_needBind = true;
    bool m_inIK = false;
    bool m_warnedIK = false;
    bool m_warnedLimb[kIKGoalCount] = {};
};

}  // namespace rl
