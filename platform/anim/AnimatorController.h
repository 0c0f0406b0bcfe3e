#pragma once
// An animator's state machine: parameters, layers, states and transitions.
//
// Loaded from JSON (".controller.json", format in AnimJson.cpp) or built in code:
//
//   auto c = std::make_shared<rl::AnimatorController>();
//   c->addParameter("Walk", rl::AnimatorParameterType::Trigger);
//   auto& base = c->addLayer("Base");
//   base.addState("Idle", idleClip);
//   base.addState("Walk", walkClip);
//   base.addTransition("Any", "Walk").when(rl::ConditionMode::Trigger, "Walk").fade(0.2f);
//   base.addTransition("Walk", "Idle").withExitTime(0.9f);
//
// A transition fires when all its conditions hold (and, with an exit time, when
// the source state's normalised time passes it), cross-fading over `duration`
// seconds. The trigger parameters it tests are consumed when it fires. While a
// layer is cross-fading it starts no other transition.
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/core/Asset.h"

namespace rl {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class ConditionMode {
    Greater,    ///< float/int parameter > threshold
    Less,       ///< float/int parameter < threshold
    Equals,     ///< int parameter == threshold
    NotEquals,  ///< int parameter != threshold
    If,         ///< bool or trigger parameter is set
    IfNot,      ///< bool parameter is clear
    Trigger,    ///< trigger parameter is set (the same as If)
};
/// "greater", "less", "equals", "notequals", "if", "ifnot", "trigger"; false when unknown.
bool conditionModeFromName(const std::string& name, ConditionMode& out);

struct AnimatorCondition {
    ConditionMode mode = ConditionMode::If;
    std::string parameter;
    float threshold = 0;
};

struct AnimatorTransition {
    std::string from;  ///< a state's name, or "Any" (empty reads as "Any") for any state
    std::string to;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;                ///< normalised time of the source state
    float duration = 0.25f;            ///< cross-fade, seconds
    float offset = 0;                  ///< normalised time the destination starts at
    bool canTransitionToSelf = false;  ///< for "Any" transitions

    bool isAny() const { return from.empty() || from == "Any" || from == "AnyState"; }
    AnimatorTransition& when(ConditionMode m, std::string parameter, float threshold = 0) {
        conditions.push_back({m, std::move(parameter), threshold});
        return *this;
    }
    AnimatorTransition& withExitTime(float t) {
        hasExitTime = true;
        exitTime = t;
        return *this;
    }
    AnimatorTransition& fade(float seconds) {
        duration = seconds;
        return *this;
    }
};

struct AnimatorState {
    std::string name;
    std::shared_ptr<AnimationClip> clip;  ///< may be empty (a state that poses nothing)
    float speed = 1;
    std::string speedParameter;  ///< optional float parameter multiplying `speed`
    int loop = -1;               ///< -1: as the clip says; 0 no; 1 yes

    bool loops() const { return loop < 0 ? (clip && clip->loop()) : loop == 1; }
    /// Seconds per normalised unit (1 for a state without a clip).
    float length() const {
        float l = clip ? clip->length() : 0;
        return l > 0 ? l : 1.0f;
    }
};

struct AnimatorLayer {
    std::string name;
    float weight = 1;
    bool ikPass = false;       ///< runs onAnimatorIK(layer index) on the animator's object
    std::string defaultState;  ///< empty: the first state
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;

    /// References stay valid until the next addState / addTransition.
    AnimatorState& addState(std::string name, std::shared_ptr<AnimationClip> clip = {}, float speed = 1);
    AnimatorTransition& addTransition(std::string from, std::string to);
    /// Index of a state by name; -1 when absent.
    int findState(const std::string& name) const;
    int defaultStateIndex() const;
};

class AnimatorController : public Asset {
public:
    AnimatorParameter& addParameter(std::string name, AnimatorParameterType type);
    AnimatorParameter& addFloat(std::string name, float def = 0);
    AnimatorParameter& addInt(std::string name, int def = 0);
    AnimatorParameter& addBool(std::string name, bool def = false);
    AnimatorParameter& addTrigger(std::string name);
    /// The reference stays valid until the next addLayer.
    AnimatorLayer& addLayer(std::string name, float weight = 1, bool ikPass = false);

    const std::vector<AnimatorParameter>& parameters() const { return m_params; }
    std::vector<AnimatorLayer>& layers() { return m_layers; }
    const std::vector<AnimatorLayer>& layers() const { return m_layers; }
    /// Index of a parameter by name; -1 when absent.
    int findParameter(const std::string& name) const;
    /// Grows with every structural change (animators rebuild their state).
    std::uint32_t revision() const { return m_revision; }
    void touched() { ++m_revision; }

private:
    std::vector<AnimatorParameter> m_params;
    std::vector<AnimatorLayer> m_layers;
    std::uint32_t m_revision = 1;
};

}  // namespace rl
