/*
 * Runs once at start, giving the main camera, or failing that one on this object, a 32-entry
 * distance table whose only non-zero entry is layer 9.
 */
#include "player/CameraRenderingScript.h"

#include "platform/core/Log.h"
#include "platform/render/Render.h"

void CameraRenderingScript::start() {
    rl::Camera* cam = rl::Camera::main();
    if (!cam) cam = getComponent<rl::Camera>();
    if (!cam) {
        rl::logWarning("CameraRenderingScript on ", name(), ": no main camera; tag the mission camera \"MainCamera\"");
        return;
    }
    std::vector<float> d(32, 0.0f);
    d[kLayer] = kDistance;
    cam->setLayerCullDistances(d);
}
