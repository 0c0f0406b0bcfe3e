/*
 * Gives the core tests a component whose life can be read back as text. Its lifecycle steps and
 * some of its operations append "label.step" to one journal, while per-frame steps just raise
 * counters, so the journal stays short enough to compare whole. A test calls registerTestClasses
 * before it uses names, clears the journal, and then attaches recorders through addRecorder.
 */
#pragma once
// Small components that write what happens to them into a shared journal.
#include <string>
#include <vector>

#include "platform/core/Registry.h"
#include "platform/core/Routine.h"
#include "platform/core/World.h"

namespace rltest {

// A static inside an inline function is one object for the whole program, so the test files linked
// together share this list. Entries stay until a test clears them.
inline std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

class Recorder : public rl::Component {
    RL_CLASS(Recorder, rl::Component)
public:
    std::string label = "r";
    int updates = 0, fixedUpdates = 0, lateUpdates = 0;
    int hits = 0;
    float lastFloat = 0;
    std::string lastString;
    rl::GameObject* other = nullptr;

    // The strings are the names that messages and timed calls look up; they are bound separately
    // from the C++ names, as LoudRecorder shows.
    static void bind(rl::ClassBuilder<Recorder>& b) {
        b.field("label", &Recorder::label);
        b.field("other", &Recorder::other);
        b.method<&Recorder::Hit>("Hit");
        b.method<&Recorder::Damage>("Damage");
        b.method<&Recorder::Say>("Say");
        b.method<&Recorder::Tick>("Tick");
    }
    void Hit() {
        ++hits;
        journal().push_back(label + ".Hit");
    }
    void Damage(float f) {
        lastFloat = f;
        journal().push_back(label + ".Damage");
    }
    void Say(std::string s) { lastString = s; }
    void Tick() { journal().push_back(label + ".Tick"); }

    void awake() override { journal().push_back(label + ".awake"); }
    void onEnable() override { journal().push_back(label + ".enable"); }
    void onDisable() override { journal().push_back(label + ".disable"); }
    void start() override { journal().push_back(label + ".start"); }
    void update() override { ++updates; }
    void fixedUpdate() override { ++fixedUpdates; }
    void lateUpdate() override { ++lateUpdates; }
    void onDestroy() override { journal().push_back(label + ".destroy"); }
};

/// Derived class: inherits Recorder's operations and overrides one.
class LoudRecorder : public Recorder {
    RL_CLASS(LoudRecorder, Recorder)
public:
    // Rebinds "Hit" alone; the other names are still found through Recorder.
    static void bind(rl::ClassBuilder<LoudRecorder>& b) { b.method<&LoudRecorder::LoudHit>("Hit"); }
    void LoudHit() { hits += 10; }
};

inline void registerTestClasses() {
    rl::registerClass<Recorder>();
    rl::registerClass<LoudRecorder>();
}

// The label is set before the object takes the component, because on an active object awake runs
// during that call and already writes the label. The object owns the recorder; the returned
// pointer is borrowed.
inline Recorder* addRecorder(rl::GameObject* o, const std::string& label) {
    auto* r = new Recorder();
    r->label = label;
    o->addComponentInternal(std::unique_ptr<rl::Component>(r));
    return r;
}

}  // namespace rltest
