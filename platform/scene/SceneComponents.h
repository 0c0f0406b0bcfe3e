#pragma once
// Small scene helpers: a line in the log when an object starts, and a timed scene switch.
#include <string>

#include "platform/core/Registry.h"

namespace rl {

/// Writes `message` to the log in its start step (unless `onStart` is false) and on "Say"
/// (level: "log", "warning" or "error").
class LogMessage : public Component {
    RL_CLASS(LogMessage, Component)
public:
    static void bind(ClassBuilder<LogMessage>& b) {
        b.field("message", &LogMessage::message);
        b.field("level", &LogMessage::level);
        b.field("onStart", &LogMessage::onStart);
        b.method<&LogMessage::Say>("Say");
    }
    std::string message;
    std::string level = "log";
    bool onStart = true;
    void start() override {
        if (onStart) Say();
    }
    void Say();
};

/// Keeps its object (a root) alive across scene loads from its creation on: the
/// start scene's services live for the whole run this way.
class KeepAcrossLoads : public Component {
    RL_CLASS(KeepAcrossLoads, Component)
public:
    void awake() override;
};

/// Loads `scene` (a name; or `buildIndex` when the name is empty) `delay` seconds of game
/// time after its start step, at once or asynchronously; with a negative delay only
/// when "Switchnow" is called.
class SceneSwitch : public Component {
    RL_CLASS(SceneSwitch, Component)
public:
    static void bind(ClassBuilder<SceneSwitch>& b) {
        b.field("scene", &SceneSwitch::scene);
        b.field("buildIndex", &SceneSwitch::buildIndex);
        b.field("delay", &SceneSwitch::delay);
        b.field("async", &SceneSwitch::async);
        b.method<&SceneSwitch::Switchnow>("Switchnow");
    }
    std::string scene;
    int buildIndex = -1;
    float delay = 1;  // seconds of game time
    bool async = false;
    void start() override;
    void Switchnow();
};

}  // namespace rl
