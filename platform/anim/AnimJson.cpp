// Clip and controller files.
//
// Clip (".anim.json"):
//   {"name": "walk", "length": 1.0, "loop": true, "wrapMode": "loop",
//    "curves": [{"path": "Hips/LeftUpperLeg",
//                "position": [[t, x, y, z], ...],
//                "rotation": [[t, x, y, z, w], ...],   // or "euler": [[t, xDeg, yDeg, zDeg], ...]
//                "scale":    [[t, x, y, z], ...]}],
//    "properties": [{"path": "Fill", "component": "Image", "field": "fillAmount", "keys": [[t, v], ...]},
//                   {"path": "Muzzle", "field": "active", "keys": [[0, 1], [0.1, 0]]}],
//    "events": [{"time": 0.3, "function": "Footstep", "argument": 1}]}
// Controller (".controller.json"):
//   {"parameters": [{"name": "speed", "type": "float", "default": 0}, {"name": "Walk", "type": "trigger"}],
//    "layers": [{"name": "Base", "weight": 1, "ikPass": true, "defaultState": "Idle",
//                "states": [{"name": "Idle", "clip": "anim/idle.anim.json", "speed": 1, "loop": true,
//                            "speedParameter": "runRate"}],
//                "transitions": [{"from": "Any", "to": "Walk", "duration": 0.2,
//                                 "hasExitTime": false, "exitTime": 0.9, "offset": 0, "canTransitionToSelf": false,
//                                 "conditions": [{"mode": "trigger", "parameter": "Walk", "threshold": 0}]}]}]}
// A state's "clip" is a content path or an inline clip object.
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/anim/Animation.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"

namespace rl {

using nlohmann::json;

namespace {
// Thrown by the readers below at the first mistake in a file and caught in parse(), which logs
// `why` and returns null. A half-built clip or controller is therefore never handed out.
struct Bad {
    std::string why;
};

// A missing key takes the default, but a key of the wrong type is an error: "speed": "1" is
// refused, not read as 1 or silently replaced.
float num(const json& j, const char* key, float def) {
    if (!j.contains(key)) return def;
    if (!j[key].is_number()) throw Bad{std::string("\"") + key + "\" must be a number"};
    return j[key].get<float>();
}
// Accepts JSON true and false only; 0 and 1 are refused.
bool flag(const json& j, const char* key, bool def) {
    if (!j.contains(key)) return def;
    if (!j[key].is_boolean()) throw Bad{std::string("\"") + key + "\" must be true or false"};
    return j[key].get<bool>();
}
// With the usual empty default, a missing key and an empty string look the same to the caller, so
// one empty() test rejects both.
std::string text(const json& j, const char* key, const std::string& def = {}) {
    if (!j.contains(key)) return def;
    if (!j[key].is_string()) throw Bad{std::string("\"") + key + "\" must be a string"};
    return j[key].get<std::string>();
}
// Returns a reference, not a copy: either into `j`, valid as long as that document lives, or to
// the static empty array, which is why that one must be static. A missing list simply loops zero
// times.
const json& list(const json& j, const char* key) {
    static const json empty = json::array();
    if (!j.contains(key)) return empty;
    if (!j[key].is_array()) throw Bad{std::string("\"") + key + "\" must be a list"};
    return j[key];
}

// Every number becomes a double, so an argument of 1 arrives as 1.0. Null, lists and objects give
// an empty Value.
Value toValue(const json& j) {
    if (j.is_boolean()) return Value(j.get<bool>());
    if (j.is_number()) return Value(j.get<double>());
    if (j.is_string()) return Value(j.get<std::string>());
    return Value();
}

// [t, a, b, c(, d)] keys.
template <class Add>
void readKeys(const json& keys, int width, const char* what, Add add) {
    // Reads keys in file order and passes each to `add` as time followed by `width` values. The
    // pointer is to a local buffer that the next key overwrites, so `add` must copy what it needs.
    if (!keys.is_array()) throw Bad{std::string("\"") + what + "\" must be a list of keys"};
    for (const json& k : keys) {
        // The size must match exactly: for a width of 3, [0.5, 1, 2, 3] passes and [0.5, 1, 2] is
        // refused.
        if (!k.is_array() || int(k.size()) != width + 1)
            throw Bad{std::string("each \"") + what + "\" key is [time, " + std::to_string(width) + " numbers]"};
        // Room for the time and at most four values, so `width` may not exceed 4.
        float v[5];
        for (int i = 0; i <= width; ++i) {
            if (!k[i].is_number()) throw Bad{std::string("\"") + what + "\" keys hold numbers only"};
            v[i] = k[i].get<float>();
        }
        add(v);
    }
}

// Builds a clip from a parsed object, whether it came from its own file or stands inline in a
// controller state. Throws Bad on the first mistake.
std::shared_ptr<AnimationClip> clipFromJson(const json& j) {
    if (!j.is_object()) throw Bad{"a clip is an object"};
    auto clip = std::make_shared<AnimationClip>(text(j, "name"));
    clip->setLoop(flag(j, "loop", false));
    if (j.contains("wrapMode")) {
        // Default is treated as "name not recognised", so a misspelt mode is reported instead of
        // quietly falling back.
        WrapMode m = wrapModeFromName(text(j, "wrapMode"));
        if (m == WrapMode::Default) throw Bad{"\"wrapMode\" is one of once, loop, pingpong, clampforever"};
        clip->setWrapMode(m);
    }
    for (const json& c : list(j, "curves")) {
        if (!c.is_object()) throw Bad{"each curve is an object"};
        const std::string path = text(c, "path");
        if (c.contains("position"))
            readKeys(c["position"], 3, "position", [&](float* v) {
                clip->addPositionKey(path, v[0], {v[1], v[2], v[3]});
            });
        if (c.contains("rotation"))
            readKeys(c["rotation"], 4, "rotation", [&](float* v) {
                clip->addRotationKey(path, v[0], Quat{v[1], v[2], v[3], v[4]});
            });
        if (c.contains("euler"))
            readKeys(c["euler"], 3, "euler", [&](float* v) { clip->addEulerKey(path, v[0], {v[1], v[2], v[3]}); });
        if (c.contains("scale"))
            readKeys(c["scale"], 3, "scale", [&](float* v) { clip->addScaleKey(path, v[0], {v[1], v[2], v[3]}); });
    }
    for (const json& pj : list(j, "properties")) {
        if (!pj.is_object()) throw Bad{"each property curve is an object"};
        const std::string path = text(pj, "path"), comp = text(pj, "component"), field = text(pj, "field");
        if (field.empty()) throw Bad{"a property curve needs a \"field\""};
        // "active" belongs to the object itself, so it is the one field that may go without a
        // component.
        if (comp.empty() && field != "active") throw Bad{"property \"" + field + "\" needs a \"component\""};
        for (const json& k : list(pj, "keys")) {
            // The number of values is free here, unlike in the transform curves, because a field
            // may have one to four parts.
            if (!k.is_array() || k.size() < 2 || k.size() > 5) throw Bad{"each property key is [time, 1 to 4 numbers]"};
            float v[5];
            for (std::size_t i = 0; i < k.size(); ++i) {
                if (!k[i].is_number()) throw Bad{"property keys hold numbers only"};
                v[i] = k[i].get<float>();
            }
            // v[0] is the time and the rest are values: [0.1, 0] passes time 0.1 and a count of 1.
            clip->addPropertyKey(path, comp, field, v[0], v + 1, int(k.size()) - 1);
        }
    }
    for (const json& e : list(j, "events")) {
        if (!e.is_object()) throw Bad{"each event is an object"};
        std::string fn = text(e, "function");
        if (fn.empty()) throw Bad{"an event needs a \"function\""};
        // An event without a time fires at 0, and one without an argument carries an empty Value.
        clip->addEvent(num(e, "time", 0), fn, e.contains("argument") ? toValue(e["argument"]) : Value());
    }
    // Set after all keys and events, so nothing added above can alter a length the file states.
    if (j.contains("length")) {
        float len = num(j, "length", 0);
        if (len < 0) throw Bad{"\"length\" must not be negative"};
        clip->setLength(len);
    }
    return clip;
}

// Reads in order of dependence: parameters before layers, and a layer's states before its default
// state and transitions, because the later parts are checked by looking up names from the earlier
// ones. `what` serves only the log message for a clip that fails to load.
std::shared_ptr<AnimatorController> controllerFromJson(const json& j, const std::string& what) {
    if (!j.is_object()) throw Bad{"a controller is an object"};
    auto c = std::make_shared<AnimatorController>();
    for (const json& p : list(j, "parameters")) {
        std::string name = text(p, "name"), type = text(p, "type", "float");
        if (name.empty()) throw Bad{"a parameter needs a \"name\""};
        if (type == "float")
            c->addFloat(name, num(p, "default", 0));
        else if (type == "int")
            c->addInt(name, int(num(p, "default", 0)));
        else if (type == "bool")
            c->addBool(name, flag(p, "default", false));
        else if (type == "trigger")
            c->addTrigger(name);
        else
            throw Bad{"parameter \"" + name + "\" has type \"" + type + "\"; use float, int, bool or trigger"};
    }
    for (const json& lj : list(j, "layers")) {
        // The reference is used within this pass only, before the next addLayer() call.
        AnimatorLayer& L = c->addLayer(text(lj, "name", "Layer"), num(lj, "weight", 1), flag(lj, "ikPass", false));
        L.defaultState = text(lj, "defaultState");
        for (const json& sj : list(lj, "states")) {
            // Added with no clip; the clip is filled in below if the file gives one.
            AnimatorState& s = L.addState(text(sj, "name"), {}, num(sj, "speed", 1));
            if (s.name.empty()) throw Bad{"a state needs a \"name\""};
            s.speedParameter = text(sj, "speedParameter");
            // Written only when the key is present, so a state that says nothing about looping
            // stays distinct from one that says false.
            if (sj.contains("loop")) s.loop = flag(sj, "loop", false) ? 1 : 0;
            if (sj.contains("clip")) {
                const json& cj = sj["clip"];
                if (cj.is_string()) {
                    s.clip = assets::load<AnimationClip>(cj.get<std::string>());
                    // A clip file that does not load is logged and the rest of the controller is
                    // kept. A mistake in an inline clip is stricter: its Bad passes through here
                    // and rejects the whole controller.
                    if (!s.clip)
                        logError("AnimatorController \"", what, "\": state \"", s.name, "\" clip \"",
                                 cj.get<std::string>(), "\" did not load; the state poses nothing");
                } else {
                    s.clip = clipFromJson(cj);
                    // A nameless inline clip takes the name of its state.
                    if (s.clip->name().empty()) s.clip->setName(s.name);
                }
            }
        }
        // Checked once all states are read, so the order in which they are listed does not matter.
        // An empty default state is allowed.
        if (!L.defaultState.empty() && L.findState(L.defaultState) < 0)
            throw Bad{"default state \"" + L.defaultState + "\" is not a state of layer \"" + L.name + "\""};
        for (const json& tj : list(lj, "transitions")) {
            // A transition without "from" starts from any state. One without "to" fails the next
            // check, since no state has an empty name.
            AnimatorTransition& t = L.addTransition(text(tj, "from", "Any"), text(tj, "to"));
            if (L.findState(t.to) < 0) throw Bad{"transition to unknown state \"" + t.to + "\""};
            if (!t.isAny() && L.findState(t.from) < 0) throw Bad{"transition from unknown state \"" + t.from + "\""};
            t.hasExitTime = flag(tj, "hasExitTime", false);
            t.exitTime = num(tj, "exitTime", 1);
            t.duration = num(tj, "duration", 0.25f);
            t.offset = num(tj, "offset", 0);
            t.canTransitionToSelf = flag(tj, "canTransitionToSelf", false);
            for (const json& cj : list(tj, "conditions")) {
                AnimatorCondition cond;
                if (!conditionModeFromName(text(cj, "mode"), cond.mode))
                    throw Bad{"condition mode \"" + text(cj, "mode") +
                              "\"; use greater, less, equals, notequals, if, ifnot or trigger"};
                cond.parameter = text(cj, "parameter");
                // Parameters were all read before the layers, so an unknown name here is a mistake
                // in the file and not a matter of order.
                if (c->findParameter(cond.parameter) < 0)
                    throw Bad{"condition on unknown parameter \"" + cond.parameter + "\""};
                cond.threshold = num(cj, "threshold", 0);
                t.conditions.push_back(cond);
            }
            // Either one is enough by itself; with neither, nothing would decide when the
            // transition starts.
            if (!t.hasExitTime && t.conditions.empty())
                throw Bad{"transition " + t.from + " -> " + t.to + " has neither conditions nor an exit time"};
        }
    }
    // Layers, states and transitions were filled in directly through references, so the controller
    // is told once, after the last edit.
    c->touched();
    return c;
}

// Read in binary, so the bytes arrive unchanged. `out` is written only when the file opens; an
// empty file succeeds with empty text, which parse() then rejects as invalid JSON.
bool readFile(const std::string& path, std::string& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::ostringstream s;
    s << f.rdbuf();
    out = s.str();
    return true;
}

// The shared path for clips and controllers: text to JSON, JSON to object through `build`, and any
// failure to one log line and a null result. Callers need to handle null, not exceptions from
// reading the JSON.
template <class T, class Build>
std::shared_ptr<T> parse(const std::string& text, const std::string& what, const char* kind, Build build) {
    // The `false` turns off exceptions for bad syntax; the result is marked as discarded instead.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        logError(kind, " \"", what, "\": not valid JSON");
        return nullptr;
    }
    try {
        return build(j);
    } catch (const Bad& b) {
        logError(kind, " \"", what, "\": ", b.why);
    } catch (const json::exception& e) {
        logError(kind, " \"", what, "\": ", e.what());
    }
    return nullptr;
}
}  // namespace

std::shared_ptr<AnimationClip> parseAnimationClip(const std::string& text, const std::string& what) {
    return parse<AnimationClip>(text, what, "AnimationClip", [](const json& j) { return clipFromJson(j); });
}

// The lambda may hold `what` by reference because parse() runs it before returning.
std::shared_ptr<AnimatorController> parseAnimatorController(const std::string& text, const std::string& what) {
    return parse<AnimatorController>(text, what, "AnimatorController",
                                     [&](const json& j) { return controllerFromJson(j, what); });
}

namespace anim {

// Classes and loaders are registered before the system is fetched, so both are known by the time
// the caller has it.
AnimationSystem* install(World& world, const EngineConfig&) {
    registerClasses();
    return AnimationSystem::of(world);
}

void registerClasses() {
    registerClass<Animator>();
    registerClass<Animation>();
    // Class registration runs on each call, but the two loaders below are added once per process,
    // however many worlds install the layer.
    static bool loaders = false;
    if (loaders) return;
    loaders = true;
    // `resolved` is the path to open; `name` is the content path, used in messages and for the
    // fallback name.
    assets::registerLoader(typeid(AnimationClip),
                           [](const std::string& resolved, const std::string& name) -> std::shared_ptr<Asset> {
                               std::string text;
                               if (!readFile(resolved, text)) {
                                   logError("AnimationClip \"", name, "\": cannot read ", resolved);
                                   return nullptr;
                               }
                               auto clip = parseAnimationClip(text, name);
                               if (clip && clip->name().empty()) {
                                   // A clip file without a name goes by its file name ("anim/reload.anim.json" ->
                                   // "reload").
                                   std::string stem = name.substr(name.find_last_of('/') + 1);
                                   // Cuts at the first dot, so both parts of ".anim.json" go. A
                                   // name without a slash was kept whole above, because npos + 1
                                   // wraps round to 0.
                                   clip->setName(stem.substr(0, stem.find('.')));
                               }
                               return clip;
                           });
    assets::registerLoader(typeid(AnimatorController),
                           [](const std::string& resolved, const std::string& name) -> std::shared_ptr<Asset> {
                               std::string text;
                               if (!readFile(resolved, text)) {
                                   logError("AnimatorController \"", name, "\": cannot read ", resolved);
                                   return nullptr;
                               }
                               return parseAnimatorController(text, name);
                           });
}

}  // namespace anim
}  // namespace rl
