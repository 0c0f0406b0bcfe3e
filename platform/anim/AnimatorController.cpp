/*
 * Builds an animator's state machine in memory and looks things up in it by name. The controller
 * owns parameters and layers, and each layer owns its states and the transitions that join them by
 * name. Lookups are linear and return an index, or -1 when nothing matches. Adding a parameter or
 * layer raises the revision, which users of the controller can compare with the one they last saw.
 */
#include "platform/anim/AnimatorController.h"

#include <cctype>

namespace rl {

// Spelling is loose: "Not_Equal" is reduced to "notequal" and gives NotEquals. An unknown name
// leaves `out` untouched.
bool conditionModeFromName(const std::string& name, ConditionMode& out) {
    std::string n;
    for (char c : name)
        if (c != '_' && c != '-' && c != ' ') n += char(std::tolower(static_cast<unsigned char>(c)));
    static const std::pair<const char*, ConditionMode> table[] = {
        {"greater", ConditionMode::Greater},    {"less", ConditionMode::Less},
        {"equals", ConditionMode::Equals},      {"notequals", ConditionMode::NotEquals},
        {"notequal", ConditionMode::NotEquals}, {"if", ConditionMode::If},
        {"ifnot", ConditionMode::IfNot},        {"trigger", ConditionMode::Trigger}};
    for (auto& [key, mode] : table)
        if (n == key) {
            out = mode;
            return true;
        }
    return false;
}

AnimatorState& AnimatorLayer::addState(std::string name, std::shared_ptr<AnimationClip> clip, float speed) {
    AnimatorState s;
    s.name = std::move(name);
    s.clip = std::move(clip);
    s.speed = speed;
    states.push_back(std::move(s));
    return states.back();
}

AnimatorTransition& AnimatorLayer::addTransition(std::string from, std::string to) {
    AnimatorTransition t;
    t.from = std::move(from);
    t.to = std::move(to);
    transitions.push_back(std::move(t));
    return transitions.back();
}

// Names are not checked for duplicates when states are added; the first match wins.
int AnimatorLayer::findState(const std::string& n) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return int(i);
    return -1;
}

// Gives -1 only for a layer without states. A default name that matches no state falls back to
// state 0.
int AnimatorLayer::defaultStateIndex() const {
    if (states.empty()) return -1;
    int i = defaultState.empty() ? 0 : findState(defaultState);
    return i < 0 ? 0 : i;
}

// Parameter names are unique: adding an existing one changes its type in place, so its index stays
// the same and its stored defaults are kept. A new name may move the vector and invalidate
// references returned earlier.
AnimatorParameter& AnimatorController::addParameter(std::string name, AnimatorParameterType type) {
    for (AnimatorParameter& p : m_params)
        if (p.name == name) {
            p.type = type;
            touched();
            return p;
        }
    m_params.push_back({std::move(name), type});
    touched();
    return m_params.back();
}

AnimatorParameter& AnimatorController::addFloat(std::string name, float def) {
    auto& p = addParameter(std::move(name), AnimatorParameterType::Float);
    p.defaultFloat = def;
    return p;
}
AnimatorParameter& AnimatorController::addInt(std::string name, int def) {
    auto& p = addParameter(std::move(name), AnimatorParameterType::Int);
    p.defaultInt = def;
    return p;
}
AnimatorParameter& AnimatorController::addBool(std::string name, bool def) {
    auto& p = addParameter(std::move(name), AnimatorParameterType::Bool);
    p.defaultBool = def;
    return p;
}
AnimatorParameter& AnimatorController::addTrigger(std::string name) {
    return addParameter(std::move(name), AnimatorParameterType::Trigger);
}

AnimatorLayer& AnimatorController::addLayer(std::string name, float weight, bool ikPass) {
    AnimatorLayer l;
    l.name = std::move(name);
    l.weight = weight;
    l.ikPass = ikPass;
    m_layers.push_back(std::move(l));
    touched();
    return m_layers.back();
}

int AnimatorController::findParameter(const std::string& name) const {
    for (std::size_t i = 0; i < m_params.size(); ++i)
        if (m_params[i].name == name) return int(i);
    return -1;
}

}  // namespace rl
