/*
 * Carries out three small components: one writes a log line at the level its text names, one asks
 * the world to keep its object, and one requests a scene load. The switch goes through
 * SceneLoader, so a load that is not asynchronous waits for the end of the frame.
 */
#include "platform/scene/SceneComponents.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/SceneManager.h"

namespace rl {

void LogMessage::Say() {
    if (level == "error")
        logError(message);
    else if (level == "warning")
        logWarning(message);
    else
        logInfo(message);
}

void SceneSwitch::start() {
    // A negative delay waits for "Switchnow" (a button, say) instead.
    if (delay >= 0) invoke("Switchnow", delay);
}

void KeepAcrossLoads::awake() {
    if (World* w = world()) w->keepAcrossLoads(gameObject());
}

void SceneSwitch::Switchnow() {
    // A name wins over `buildIndex` when both are set.
    if (scene.empty() && buildIndex < 0) {
        logError("SceneSwitch on \"", name(), "\": set \"scene\" or \"buildIndex\"; nothing loaded");
        return;
    }
    if (async) {
        if (scene.empty())
            SceneLoader::loadSceneAsync(buildIndex);
        else
            SceneLoader::loadSceneAsync(scene);
    } else {
        if (scene.empty())
            SceneLoader::loadScene(buildIndex);
        else
            SceneLoader::loadScene(scene);
    }
}

}  // namespace rl
