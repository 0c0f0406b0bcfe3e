#pragma once
// How the stick and the look controller reach the mission-1 tutorial: they hold
// it as a plain component and read its step counter and joystick lock through
// here. Missions without a tutorial (every one but the first) get none and skip
// every tutorial branch.
#include "platform/core/Registry.h"
#include "platform/core/World.h"

#if __has_include("mission/Tutorial.h")
#include "mission/Tutorial.h"
#define RL_PLAYER_HAS_TUTORIAL 1
#else
#define RL_PLAYER_HAS_TUTORIAL 0
#endif

namespace tutoriallink {

/// The scene's tutorial, or nullptr.
inline rl::Component* find(rl::World* world) {
    if (!world) return nullptr;
    const rl::ClassInfo* cls = rl::registry::find("Tutorial");
    if (!cls) return nullptr;
    for (rl::GameObject* o : world->objects())
        if (o && !o->destroyed())
            if (rl::Component* c = o->getComponent(cls)) return c;
    return nullptr;
}

/// The tutorial's step counter; -1 when it cannot be read.
inline int count(rl::Component* t) {
#if RL_PLAYER_HAS_TUTORIAL
    if (auto* tut = dynamic_cast<Tutorial*>(t)) return tut->count;
#endif
    (void)t;
    return -1;
}

inline void setCount(rl::Component* t, int v) {
#if RL_PLAYER_HAS_TUTORIAL
    if (auto* tut = dynamic_cast<Tutorial*>(t)) tut->count = v;
#endif
    (void)t;
    (void)v;
}

/// The tutorial holds the stick still (its "Disablejoystick").
inline bool joystickDisabled(rl::Component* t) {
#if RL_PLAYER_HAS_TUTORIAL
    if (auto* tut = dynamic_cast<Tutorial*>(t)) return tut->Disablejoystick;
#endif
    (void)t;
    return false;
}

/// Shows hint text `i` ("Enabletexts" by name).
inline void enableTexts(rl::Component* t, int i) {
    if (t) rl::registry::call(t, rl::intern("Enabletexts"), rl::Arg(i));
}

}  // namespace tutoriallink
