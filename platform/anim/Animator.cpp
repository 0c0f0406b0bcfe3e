/*
 * Drives a bone hierarchy from a controller's layered state machine. Each step() advances every
 * layer, blends the sampled clips over the rest poses, writes bones and fields, runs the IK pass
 * and sends clip events last. ensureBound() first matches the run-time tables to the controller;
 * bones and animated fields sit in shared slots that the state bindings refer to by index.
 * Parameters set by callers are read when advanceLayer() tests transitions. The IK setters take
 * effect only while runIKPass() is calling onAnimatorIK on the object's components.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/AnimationSystem.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace rl {

namespace {
// Indexed by int(HumanBone), so the order must follow that enum. These names are also the keys
// looked up in humanBones and the default bone names in the hierarchy.
const char* const kHumanBoneNames[kHumanBoneCount] = {
    "Hips",          "Spine",         "Chest",        "UpperChest",   "Neck",          "Head",
    "LeftShoulder",  "LeftUpperArm",  "LeftLowerArm", "LeftHand",     "RightShoulder", "RightUpperArm",
    "RightLowerArm", "RightHand",     "LeftUpperLeg", "LeftLowerLeg", "LeftFoot",      "LeftToes",
    "RightUpperLeg", "RightLowerLeg", "RightFoot",    "RightToes"};

const char* const kGoalNames[kIKGoalCount] = {"LeftFoot", "RightFoot", "LeftHand", "RightHand"};

// Bones of each goal's limb: upper, middle, end.
constexpr HumanBone kLimbs[kIKGoalCount][3] = {
    {HumanBone::LeftUpperLeg, HumanBone::LeftLowerLeg, HumanBone::LeftFoot},
    {HumanBone::RightUpperLeg, HumanBone::RightLowerLeg, HumanBone::RightFoot},
    {HumanBone::LeftUpperArm, HumanBone::LeftLowerArm, HumanBone::LeftHand},
    {HumanBone::RightUpperArm, HumanBone::RightLowerArm, HumanBone::RightHand}};

const char* typeName(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Float:
            return "float";
        case AnimatorParameterType::Int:
            return "int";
        case AnimatorParameterType::Bool:
            return "bool";
        case AnimatorParameterType::Trigger:
            return "trigger";
    }
    return "?";
}
}  // namespace

const char* humanBoneName(HumanBone b) {
    int i = int(b);
    return i >= 0 && i < kHumanBoneCount ? kHumanBoneNames[i] : "?";
}

bool humanBoneFromName(const std::string& name, HumanBone& out) {
    for (int i = 0; i < kHumanBoneCount; ++i)
        if (name == kHumanBoneNames[i]) {
            out = HumanBone(i);
            return true;
        }
    return false;
}

void Animator::bind(ClassBuilder<Animator>& b) {
    b.property("controller", &Animator::setController);
    b.field("speed", &Animator::speed);
    b.field("humanBones", &Animator::humanBones);
    b.method<&Animator::SetTrigger>("SetTrigger");
    b.method<&Animator::ResetTrigger>("ResetTrigger");
    b.method<&Animator::Play>("Play");
}

void Animator::onEnable() {
    if (World* w = world()) AnimationSystem::of(*w)->add(this);
}

void Animator::onDisable() {
    // system<>() only looks the system up, unlike of(), so disabling does not create one.
    if (World* w = world())
        if (AnimationSystem* s = w->system<AnimationSystem>()) s->remove(this);
}

void Animator::setController(std::shared_ptr<AnimatorController> c) {
    m_controller = std::move(c);
    m_needBind = true;
}

void Animator::setHumanBone(HumanBone bone, std::string name) {
    int i = int(bone);
    if (i < 0 || i >= kHumanBoneCount) return;
    m_humanNames[i] = std::move(name);
    m_needBind = true;
}

// Starts over: with the slots gone, the current local transforms become the new rest poses, and
// with m_bound null ensureBound() treats the controller as new, so parameters return to defaults
// and layers to their default states.
void Animator::rebind() {
    m_bones.clear();
    m_boneRefs.clear();
    m_props.clear();
    m_rest.clear();
    m_pose.clear();
    m_bound = nullptr;
    m_needBind = true;
    ensureBound();
}

// m_bones, m_boneRefs, m_rest and m_pose share one index, so they must grow together. The rest
// pose is the local transform at first registration. A slot whose object is destroyed no longer
// matches, so a new transform at the same address gets its own slot.
int Animator::boneSlot(Transform* t) {
    if (!t) return -1;
    for (std::size_t i = 0; i < m_bones.size(); ++i)
        if (m_bones[i] == t && m_boneRefs[i]) return int(i);
    m_bones.push_back(t);
    m_boneRefs.emplace_back(t->gameObject());
    m_rest.push_back({t->localPosition(), t->localRotation(), t->localScale()});
    m_pose.emplace_back();
    return int(m_bones.size() - 1);
}

Transform* Animator::boneAt(int slot) const {
    if (slot < 0 || slot >= int(m_bones.size()) || !m_boneRefs[slot]) return nullptr;
    return m_bones[slot];
}

// States and layers that animate the same field share one slot, which lets poseState() blend their
// values instead of having the last writer win.
int Animator::propSlot(const PropertyTarget& t, int width) {
    if (!t.object) return -1;
    for (std::size_t i = 0; i < m_props.size(); ++i) {
        const PropertyTarget& o = m_props[i].target;
        if (o.object == t.object && o.component == t.component && o.field == t.field && o.active == t.active)
            return int(i);
    }
    PropSlot p;
    p.target = t;
    p.width = width;
    m_props.push_back(p);
    return int(m_props.size() - 1);
}

void Animator::ensureBound() {
    const AnimatorController* c = m_controller.get();
    bool layersMatch = c && c->layers().size() == m_layers.size();
    if (layersMatch)
        for (std::size_t l = 0; l < m_layers.size(); ++l)
            if (m_layers[l].bindings.size() != c->layers()[l].states.size()) layersMatch = false;
    // Nothing to do unless a setter asked for a rebind or the controller, its revision or the
    // number of layers or states changed.
    if (!m_needBind && m_bound == c && (!c || (m_boundRevision == c->revision() && layersMatch))) return;
    m_needBind = false;

    // Keep rest poses of bones already known: the live pose is animated by now.
    Transform& root = transform();
    for (int i = 0; i < kHumanBoneCount; ++i) {
        std::string name = m_humanNames[i];
        if (name.empty() && humanBones.isObject()) name = humanBones[kHumanBoneNames[i]].asString();
        if (name.empty()) name = kHumanBoneNames[i];
        m_human[i] = boneSlot(findBone(root, name));
    }
    const bool sameController = m_bound == c && c;
    m_bound = c;
    m_boundRevision = c ? c->revision() : 0;
    if (!c) {
        m_layers.clear();
        m_params.clear();
        return;
    }
    // Parameter values survive an edit of the same controller as long as their count stays the
    // same; otherwise all go back to the defaults.
    if (!sameController || m_params.size() != c->parameters().size()) {
        m_params.assign(c->parameters().size(), Param{});
        for (std::size_t i = 0; i < m_params.size(); ++i) {
            const AnimatorParameter& p = c->parameters()[i];
            m_params[i] = {p.defaultFloat, p.defaultInt, p.defaultBool};
        }
    }
    std::vector<LayerRun> old = std::move(m_layers);
    m_layers.assign(c->layers().size(), LayerRun{});
    for (std::size_t l = 0; l < m_layers.size(); ++l) {
        const AnimatorLayer& L = c->layers()[l];
        LayerRun& run = m_layers[l];
        run.weight = l == 0 ? 1.0f : L.weight;
        run.bindings.assign(L.states.size(), StateBinding{});
        // An edited controller keeps playing: the current state carries on by index if that index
        // still exists. A cross-fade under way is dropped and the layer stays on the state it was
        // leaving.
        if (sameController && l < old.size() && old[l].current >= 0 && old[l].current < int(L.states.size())) {
            run.current = old[l].current;
            run.time = old[l].time;
            run.weight = old[l].weight;
        } else {
            run.current = L.defaultStateIndex();
        }
        // Binding every state here gives its bones slots, and with them rest poses, before step()
        // fills m_pose from those.
        for (std::size_t s = 0; s < L.states.size(); ++s) binding(int(l), int(s));
    }
}

Animator::StateBinding& Animator::binding(int layer, int state) {
    StateBinding& b = m_layers[layer].bindings[state];
    const AnimatorState& s = m_bound->layers()[layer].states[state];
    const AnimationClip* clip = s.clip.get();
    // Rebuilt when the state has another clip or the clip was edited. Entry i belongs to the
    // clip's curve i, so a missing bone is kept as -1 rather than left out.
    if (b.clip != clip || (clip && b.revision != clip->revision())) {
        b.clip = clip;
        b.revision = clip ? clip->revision() : 0;
        b.bone.clear();
        b.prop.clear();
        if (clip) {
            for (const BoneCurve& curve : clip->curves()) b.bone.push_back(boneSlot(findBone(transform(), curve.path)));
            for (const PropertyCurve& pc : clip->properties())
                b.prop.push_back(propSlot(findProperty(transform(), pc), pc.width));
        }
    }
    return b;
}

// ---- parameters ----

void Animator::warnUnknown(const std::string& name) const {
    if (std::find(m_warned.begin(), m_warned.end(), name) != m_warned.end()) return;
    m_warned.push_back(name);
    logWarning("Animator on \"", gameObject() ? gameObject()->name() : std::string("?"), "\": no parameter \"", name,
               "\" of that type", m_controller ? "" : " (no controller is set)", "; add it to the controller");
}

// Returns the index into m_params, or -1 when the name is unknown or the type differs, in which
// case setters do nothing and getters return zero or false. The binding is brought up to date
// first, which is why a const method casts const away.
int Animator::param(const std::string& name, AnimatorParameterType want, bool) const {
    const_cast<Animator*>(this)->ensureBound();
    int i = m_bound ? m_bound->findParameter(name) : -1;
    if (i < 0) {
        warnUnknown(name);
        return -1;
    }
    AnimatorParameterType t = m_bound->parameters()[i].type;
    if (t != want) {
        if (std::find(m_warned.begin(), m_warned.end(), name) == m_warned.end()) {
            m_warned.push_back(name);
            logWarning("Animator on \"", gameObject()->name(), "\": parameter \"", name, "\" is a ", typeName(t),
                       ", not a ", typeName(want));
        }
        return -1;
    }
    return i;
}

bool Animator::hasParameter(const std::string& name) const {
    const_cast<Animator*>(this)->ensureBound();
    return m_bound && m_bound->findParameter(name) >= 0;
}

void Animator::setFloat(const std::string& name, float v) {
    if (int i = param(name, AnimatorParameterType::Float, true); i >= 0) m_params[i].f = v;
}
void Animator::setFloat(const std::string& name, float v, float dampTime, float deltaTime) {
    if (int i = param(name, AnimatorParameterType::Float, true); i >= 0)
        m_params[i].f = dampFloat(m_params[i].f, v, dampTime, deltaTime);
}
float Animator::getFloat(const std::string& name) const {
    int i = param(name, AnimatorParameterType::Float, false);
    return i >= 0 ? m_params[i].f : 0.0f;
}
void Animator::setInt(const std::string& name, int v) {
    if (int i = param(name, AnimatorParameterType::Int, true); i >= 0) m_params[i].i = v;
}
int Animator::getInt(const std::string& name) const {
    int i = param(name, AnimatorParameterType::Int, false);
    return i >= 0 ? m_params[i].i : 0;
}
void Animator::setBool(const std::string& name, bool v) {
    if (int i = param(name, AnimatorParameterType::Bool, true); i >= 0) m_params[i].b = v;
}
bool Animator::getBool(const std::string& name) const {
    int i = param(name, AnimatorParameterType::Bool, false);
    return i >= 0 && m_params[i].b;
}
// A trigger shares the flag used by bools. It stays set over frames until a transition that tests
// it fires, resetTrigger() is called or the parameters are reset.
void Animator::setTrigger(const std::string& name) {
    if (int i = param(name, AnimatorParameterType::Trigger, true); i >= 0) m_params[i].b = true;
}
void Animator::resetTrigger(const std::string& name) {
    if (int i = param(name, AnimatorParameterType::Trigger, true); i >= 0) m_params[i].b = false;
}

// ---- states ----

int Animator::layerCount() const { return m_controller ? int(m_controller->layers().size()) : 0; }

float Animator::layerWeight(int layer) const {
    const_cast<Animator*>(this)->ensureBound();
    return layer >= 0 && layer < int(m_layers.size()) ? m_layers[layer].weight : 0.0f;
}

void Animator::setLayerWeight(int layer, float w) {
    ensureBound();
    // Layer 0 is refused because step() poses it at full weight as the base for the others.
    if (layer > 0 && layer < int(m_layers.size())) m_layers[layer].weight = clamp01(w);
}

std::string Animator::currentStateName(int layer) const {
    const_cast<Animator*>(this)->ensureBound();
    if (layer < 0 || layer >= int(m_layers.size()) || m_layers[layer].current < 0) return {};
    return m_bound->layers()[layer].states[m_layers[layer].current].name;
}

std::string Animator::nextStateName(int layer) const {
    const_cast<Animator*>(this)->ensureBound();
    if (layer < 0 || layer >= int(m_layers.size()) || m_layers[layer].next < 0) return {};
    return m_bound->layers()[layer].states[m_layers[layer].next].name;
}

bool Animator::isInState(const std::string& name, int layer) const {
    // currentStateName() is empty for a missing layer, so an empty name must not count as a match.
    return currentStateName(layer) == name && !name.empty();
}

// The value counts clip lengths and is not wrapped: 2.25 in a looping state means a quarter into
// the third run.
float Animator::currentStateNormalizedTime(int layer) const {
    const_cast<Animator*>(this)->ensureBound();
    return layer >= 0 && layer < int(m_layers.size()) ? m_layers[layer].time : 0.0f;
}

bool Animator::isInTransition(int layer) const {
    const_cast<Animator*>(this)->ensureBound();
    return layer >= 0 && layer < int(m_layers.size()) && m_layers[layer].next >= 0;
}

bool Animator::play(const std::string& stateName, int layer, float normalizedTime) {
    ensureBound();
    // m_layers is empty without a controller, so the range check also keeps m_bound from being
    // used while null.
    int s = layer >= 0 && layer < int(m_layers.size()) ? m_bound->layers()[layer].findState(stateName) : -1;
    if (s < 0) {
        logWarning("Animator on \"", gameObject()->name(), "\": no state \"", stateName, "\" in layer ", layer);
        return false;
    }
    LayerRun& run = m_layers[layer];
    run.current = s;
    run.time = normalizedTime;
    run.next = -1;
    return true;
}

bool Animator::crossFade(const std::string& stateName, float seconds, int layer) {
    ensureBound();
    int s = layer >= 0 && layer < int(m_layers.size()) ? m_bound->layers()[layer].findState(stateName) : -1;
    if (s < 0) {
        logWarning("Animator on \"", gameObject()->name(), "\": no state \"", stateName, "\" in layer ", layer);
        return false;
    }
    startTransition(layer, s, seconds, 0);
    return true;
}

bool Animator::conditionsHold(const AnimatorTransition& t) const {
    for (const AnimatorCondition& c : t.conditions) {
        int i = m_bound->findParameter(c.parameter);
        if (i < 0) return false;
        const AnimatorParameter& p = m_bound->parameters()[i];
        const Param& v = m_params[i];
        const float num = p.type == AnimatorParameterType::Float ? v.f : float(v.i);
        bool ok = false;
        switch (c.mode) {
            case ConditionMode::Greater:
                ok = num > c.threshold;
                break;
            case ConditionMode::Less:
                ok = num < c.threshold;
                break;
            case ConditionMode::Equals:
                // For non-float parameters the threshold is rounded to the nearest integer: 2.6
                // compares as 3.
                ok = p.type == AnimatorParameterType::Float ? v.f == c.threshold : v.i == int(std::lround(c.threshold));
                break;
            case ConditionMode::NotEquals:
                ok = p.type == AnimatorParameterType::Float ? v.f != c.threshold : v.i != int(std::lround(c.threshold));
                break;
            case ConditionMode::If:
            case ConditionMode::Trigger:
                ok = v.b;
                break;
            case ConditionMode::IfNot:
                ok = !v.b;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::consumeTriggers(const AnimatorTransition& t) {
    for (const AnimatorCondition& c : t.conditions) {
        int i = m_bound->findParameter(c.parameter);
        if (i >= 0 && m_bound->parameters()[i].type == AnimatorParameterType::Trigger) m_params[i].b = false;
    }
}

void Animator::startTransition(int layer, int to, float duration, float offset) {
    LayerRun& run = m_layers[layer];
    // No fade is possible without a duration or a state to leave, so the layer jumps to the
    // target. offset is in clip lengths: 0.5 starts halfway.
    if (duration <= 0 || run.current < 0) {
        run.current = to;
        run.time = offset;
        run.next = -1;
        return;
    }
    // During a fade this replaces the target: the earlier target is dropped and the new fade
    // begins from current.
    run.next = to;
    run.nextTime = offset;
    run.fadeElapsed = 0;
    run.fadeDuration = duration;
}

void Animator::collectEvents(const AnimatorState& s, float n0, float n1) {
    if (!s.clip || s.clip->events().empty() || n1 <= n0) return;
    const float len = s.length();
    // Normalized times become seconds here: for length 2, the step from 0.1 to 0.2 covers events
    // after 0.2 and up to 0.4.
    s.clip->eventsBetween(n0 * len, n1 * len, s.loops(), [&](const AnimationEvent& e) { m_events.push_back({&e}); });
}

void Animator::advanceLayer(int l, float dt) {
    const AnimatorLayer& L = m_bound->layers()[l];
    LayerRun& run = m_layers[l];
    if (run.current < 0) return;
    // Gives clip lengths per second: speed 1.5 and length 3 advance 0.5 per second, so dt = 0.1
    // adds 0.05. A speed parameter multiplies this; an unknown one is ignored.
    auto rate = [&](const AnimatorState& s) {
        float r = s.speed;
        if (!s.speedParameter.empty()) {
            int i = m_bound->findParameter(s.speedParameter);
            if (i >= 0) r *= m_params[i].f;
        }
        return r / s.length();
    };
    const AnimatorState& cur = L.states[run.current];
    const float n0 = run.time;
    run.time += dt * rate(cur);
    collectEvents(cur, n0, run.time);

    if (run.next >= 0) {
        const AnimatorState& nxt = L.states[run.next];
        float m0 = run.nextTime;
        run.nextTime += dt * rate(nxt);
        collectEvents(nxt, m0, run.nextTime);
        run.fadeElapsed += dt;
        // The target has been advancing during the fade, so its time is taken over and the motion
        // goes on without a jump.
        if (run.fadeElapsed >= run.fadeDuration) {
            run.current = run.next;
            run.time = run.nextTime;
            run.next = -1;
        }
        return;  // no new transition while cross-fading
    }

    // Any-state transitions first, then the current state's, in the order given.
    for (int pass = 0; pass < 2; ++pass) {
        for (const AnimatorTransition& t : L.transitions) {
            if ((pass == 0) != t.isAny()) continue;
            if (pass == 1 && t.from != cur.name) continue;
            int to = L.findState(t.to);
            if (to < 0) continue;
            // Without this, an any-state transition whose conditions stay true could restart its
            // own state again and again.
            if (pass == 0 && to == run.current && !t.canTransitionToSelf) continue;
            if (t.hasExitTime) {
                bool passed;
                // A looping state with exitTime below 1 gets one chance per loop, in the step that
                // crosses the mark. With exitTime 0.75, going from 1.7 to 1.8 takes the floor from
                // 0 to 1 and passes. The n0 == 0 case lets exitTime 0 pass in the first step,
                // where the floor does not change. Other states pass from exitTime on, so their
                // conditions may come true later.
                if (t.exitTime >= 1 || !cur.loops())
                    passed = run.time >= t.exitTime;
                else
                    passed = std::floor(run.time - t.exitTime) > std::floor(n0 - t.exitTime) ||
                             (n0 == 0 && run.time >= t.exitTime);
                if (!passed) continue;
            } else if (t.conditions.empty()) {
                continue;  // would fire every frame
            }
            if (!conditionsHold(t)) continue;
            // Done only after every condition held, so a trigger stays set while another condition
            // blocks the transition.
            consumeTriggers(t);
            startTransition(l, to, t.duration, t.offset);
            return;
        }
    }
}

// Blends one state over what m_pose already holds, so the call order decides what lies on top.
// With a pose of x = 2, a sample of 6 and weight 0.25 the result is 3. A channel without keys, or
// a state without a clip, leaves the pose as it was.
void Animator::poseState(int l, int s, float n, float weight) {
    if (weight <= 0) return;
    const AnimatorState& st = m_bound->layers()[l].states[s];
    if (!st.clip) return;
    const StateBinding& b = binding(l, s);
    const AnimationClip& clip = *st.clip;
    const float t = clip.localTime(n * st.length(), st.loops());
    for (std::size_t i = 0; i < b.bone.size(); ++i) {
        int slot = b.bone[i];
        if (slot < 0) continue;
        BoneSample smp = clip.sample(i, t);
        BoneSample& p = m_pose[slot];
        if (smp.hasPosition) p.position = lerpUnclamped(p.position, smp.position, weight);
        if (smp.hasRotation) p.rotation = weight >= 1 ? smp.rotation : lerp(p.rotation, smp.rotation, weight);
        if (smp.hasScale) p.scale = lerpUnclamped(p.scale, smp.scale, weight);
    }
    // Fields have no rest value: the first state to write one sets it outright.
    for (std::size_t i = 0; i < b.prop.size(); ++i) {
        if (b.prop[i] < 0) continue;
        PropSlot& ps = m_props[b.prop[i]];
        float v[4];
        clip.sampleProperty(i, t, v);
        for (int k = 0; k < 4; ++k) ps.v[k] = ps.touched ? lerpUnclamped(ps.v[k], v[k], weight) : v[k];
        ps.touched = true;
    }
}

void Animator::step(float dt) {
    ensureBound();
    m_events.clear();
    if (m_bound) {
        dt *= speed;
        // Starting each frame from the rest pose, not the live one, keeps blends from piling up
        // and returns bones that no active state animates to rest.
        for (std::size_t i = 0; i < m_bones.size(); ++i) {
            m_pose[i].position = m_rest[i].p;
            m_pose[i].rotation = m_rest[i].r;
            m_pose[i].scale = m_rest[i].s;
        }
        for (PropSlot& ps : m_props) ps.touched = false;
        for (int l = 0; l < int(m_layers.size()); ++l) {
            advanceLayer(l, dt);
            LayerRun& run = m_layers[l];
            if (run.current < 0) continue;
            const float w = l == 0 ? 1.0f : run.weight;
            if (run.next >= 0) {
                float f = run.fadeDuration > 0 ? clamp01(run.fadeElapsed / run.fadeDuration) : 1.0f;
                // The outgoing state goes in at the layer's weight and the incoming one over it:
                // with w = 1 and f = 0.25 the result is 75% old and 25% new.
                poseState(l, run.current, run.time, w);
                poseState(l, run.next, run.nextTime, w * f);
            } else {
                poseState(l, run.current, run.time, w);
            }
        }
        for (std::size_t i = 0; i < m_bones.size(); ++i) {
            Transform* t = boneAt(int(i));
            if (!t) continue;
            const BoneSample& p = m_pose[i];
            if (t->localPosition() != p.position) t->setLocalPosition(p.position);
            if (t->localRotation() != p.rotation) t->setLocalRotation(p.rotation);
            if (t->localScale() != p.scale) t->setLocalScale(p.scale);
        }
        for (PropSlot& ps : m_props)
            if (ps.touched) applyProperty(ps.target, ps.v, ps.width);
        // Runs after the bones are written because the goals and the limb solver read world
        // transforms from them.
        runIKPass();
    }
    // Events last: a receiver may switch this animator off or change its state.
    if (!m_events.empty() && gameObject()) {
        Handle self = handle();
        auto events = m_events;  // receivers may step this animator again
        for (const PendingEvent& e : events) {
            // A receiver may remove this animator, so its handle is compared before each message
            // and the rest are dropped on a mismatch.
            if (!gameObject() || handle() != self) break;
            gameObject()->sendMessage(e.event->function, Arg::fromValue(e.event->argument));
        }
    }
}

// ---- IK ----

bool Animator::ikAllowed(const char* what) {
    if (m_inIK) return true;
    if (!m_warnedIK) {
        m_warnedIK = true;
        logWarning("Animator on \"", gameObject()->name(), "\": ", what,
                   " is only taken during onAnimatorIK (turn on the layer's IK pass)");
    }
    return false;
}

void Animator::setIKPositionWeight(AvatarIKGoal g, float w) {
    if (ikAllowed("setIKPositionWeight")) m_goals[int(g)].positionWeight = clamp01(w);
}
void Animator::setIKRotationWeight(AvatarIKGoal g, float w) {
    if (ikAllowed("setIKRotationWeight")) m_goals[int(g)].rotationWeight = clamp01(w);
}
void Animator::setIKPosition(AvatarIKGoal g, Vec3 p) {
    if (ikAllowed("setIKPosition")) m_goals[int(g)].position = p;
}
void Animator::setIKRotation(AvatarIKGoal g, Quat q) {
    if (ikAllowed("setIKRotation")) m_goals[int(g)].rotation = q.normalized();
}
Vec3 Animator::getIKPosition(AvatarIKGoal g) const { return m_goals[int(g)].position; }
Quat Animator::getIKRotation(AvatarIKGoal g) const { return m_goals[int(g)].rotation; }

void Animator::setBoneLocalRotation(HumanBone bone, Quat q) {
    int i = int(bone);
    if (i < 0 || i >= kHumanBoneCount || !ikAllowed("setBoneLocalRotation")) return;
    // Only stored here; runIKPass() writes it after the callbacks and before the limbs are solved.
    m_hasOverride[i] = true;
    m_override[i] = q.normalized();
}

Transform* Animator::getBoneTransform(HumanBone bone) {
    ensureBound();
    int i = int(bone);
    if (i < 0 || i >= kHumanBoneCount || m_human[i] < 0) return nullptr;
    return boneAt(m_human[i]);
}

void Animator::runIKPass() {
    bool any = false;
    for (std::size_t l = 0; l < m_layers.size(); ++l) any |= m_bound->layers()[l].ikPass;
    if (!any) return;
    Handle self = handle();
    for (int i = 0; i < kIKGoalCount; ++i) {
        // Goals start where the animated limb ends, with no pull.
        Goal& g = m_goals[i];
        // Weights go back to zero in each pass, so a component has to set its goals every frame
        // for them to hold.
        g.positionWeight = g.rotationWeight = 0;
        if (Transform* end = getBoneTransform(kLimbs[i][2])) {
            g.position = end->position();
            g.rotation = end->rotation();
        }
    }
    m_hasOverride.fill(false);
    m_inIK = true;
    for (std::size_t l = 0; l < m_layers.size() && m_bound; ++l) {
        if (!m_bound->layers()[l].ikPass) continue;
        m_scratch.clear();
        // The list is copied because a callback may add or remove components while it is walked.
        for (auto& c : gameObject()->components()) m_scratch.push_back(c.get());
        for (Component* c : m_scratch) {
            if (handle() != self || !gameObject()) break;
            if (c->isActiveAndEnabled()) c->onAnimatorIK(int(l));
        }
    }
    m_inIK = false;
    if (handle() != self || !m_bound) return;
    // Overrides come before the limbs, so the solver starts from the overridden pose and may turn
    // those bones further.
    for (int i = 0; i < kHumanBoneCount; ++i)
        if (m_hasOverride[i])
            if (Transform* t = boneAt(m_human[i])) t->setLocalRotation(m_override[i]);
    for (int i = 0; i < kIKGoalCount; ++i) {
        const Goal& g = m_goals[i];
        if (g.positionWeight <= 0 && g.rotationWeight <= 0) continue;
        if (!boneAt(m_human[int(kLimbs[i][0])]) || !boneAt(m_human[int(kLimbs[i][1])]) ||
            !boneAt(m_human[int(kLimbs[i][2])])) {
            if (!m_warnedLimb[i])
                logWarning("Animator on \"", gameObject()->name(), "\": IK goal ", kGoalNames[i], " needs the bones ",
                           humanBoneName(kLimbs[i][0]), ", ", humanBoneName(kLimbs[i][1]), " and ",
                           humanBoneName(kLimbs[i][2]), "; map them in humanBones");
            m_warnedLimb[i] = true;
            continue;
        }
        solveLimb(kLimbs[i][0], kLimbs[i][1], kLimbs[i][2], g);
    }
}

// Two-bone solver: finds a middle joint that keeps both bone lengths while the end reaches the
// target, then turns the upper and the middle bone to match. The caller has checked that all three
// bones exist.
void Animator::solveLimb(HumanBone upperB, HumanBone midB, HumanBone endB, const Goal& g) {
    Transform* upper = boneAt(m_human[int(upperB)]);
    Transform* mid = boneAt(m_human[int(midB)]);
    Transform* end = boneAt(m_human[int(endB)]);
    // Turning the upper and middle bones carries the end along, so its world rotation is saved and
    // put back below; a foot keeps its angle while the leg bends.
    const Quat endRot = end->rotation();
    if (g.positionWeight > 0) {
        const Vec3 a = upper->position(), b = mid->position(), c = end->position();
        const Vec3 target = lerpUnclamped(c, g.position, g.positionWeight);
        const float lab = distance(a, b), lbc = distance(b, c);
        Vec3 toT = target - a;
        float lat = toT.length();
        if (lab > kEpsilon && lbc > kEpsilon && lat > kEpsilon) {
            const Vec3 d = toT / lat;
            // The distance is kept inside what the limb can reach, or no triangle exists. Bones of
            // 0.4 and 0.3 give a range just inside 0.1 to 0.7, so a farther target leaves the limb
            // almost straight and pointing at it.
            lat = clamp(lat, std::fabs(lab - lbc) + 1e-4f, lab + lbc - 1e-4f);
            // Keep the elbow (knee) bending the way it bends now: its offset from the
            // current shoulder-hand line, turned square to the new line.
            Vec3 ac = (c - a).normalized();
            Vec3 bend = (b - a) - ac * dot(b - a, ac);
            bend = bend - d * dot(bend, d);
            // A straight limb has no bend to keep. The second try measures the joint against the
            // new line; the last picks a direction square to d, using right when d is close to
            // vertical, as the cross product with up would vanish.
            if (bend.sqrLength() < 1e-10f) bend = (b - a) - d * dot(b - a, d);
            if (bend.sqrLength() < 1e-10f) bend = cross(d, std::fabs(d.y) < 0.9f ? Vec3::up() : Vec3::right());
            bend = bend.normalized();
            // Law of cosines: x is how far along d the joint lies and h how far off it. With both
            // bones 0.5 and lat 0.8, x = 0.4 and h = 0.3.
            const float x = (lab * lab - lbc * lbc + lat * lat) / (2 * lat);
            const float h = std::sqrt(std::max(0.0f, lab * lab - x * x));
            const Vec3 b2 = a + d * x + bend * h;
            // The turn is in world space, so it is applied on the left. It also moves the bones
            // below, which is why their positions are read again before the second turn.
            upper->setRotation(fromToRotation(b - a, b2 - a) * upper->rotation());
            const Vec3 bNow = mid->position(), cNow = end->position();
            const Vec3 want = a + d * lat;
            mid->setRotation(fromToRotation(cNow - bNow, want - bNow) * mid->rotation());
        }
    }
    if (g.rotationWeight > 0)
        end->setRotation(slerp(endRot, g.rotation, g.rotationWeight));
    else
        end->setRotation(endRot);
}

}  // namespace rl
