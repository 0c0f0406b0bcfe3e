/*
 * Turns the pointer's height, or a slider control's value, into one whole-number zoom offset.
 * Enabletouch() opens the pointer path, which update() follows until the button is released;
 * SetZoomvalue() is the direct path. Both call ExtraZoom() on the CameraController when there is
 * one. start() must run before update(), which needs the height span computed there.
 */
#include "player/ZoomScript.h"

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/Render.h"
#include "player/CameraController.h"

rl::Ref<ZoomScript> ZoomScript::myScript;

void ZoomScript::bind(rl::ClassBuilder<ZoomScript>& b) {
    b.field("Height_Max", &ZoomScript::Height_Max)
        .field("Height_Min", &ZoomScript::Height_Min)
        .field("Touch_Enable", &ZoomScript::Touch_Enable)
        .field("Sliderobject", &ZoomScript::Sliderobject);
    b.method<&ZoomScript::Enabletouch>("Enabletouch").method<&ZoomScript::SetZoomvalue>("SetZoomvalue");
}

void ZoomScript::awake() { myScript = this; }

void ZoomScript::onDestroy() {
    // Clears the shared reference only while it still points here, so a slider destroyed late does
    // not unhook its replacement.
    if (myScript.get() == this) myScript = nullptr;
}

void ZoomScript::start() {
    Height_Total = Height_Max - Height_Min;
    rl::Input::multiTouchEnabled = true;
    if (Height_Total <= 0)
        rl::logError("ZoomScript on ", name(), ": Height_Max (", Height_Max, ") must lie above Height_Min (",
                     Height_Min, "); the slider does nothing");
}

void ZoomScript::update() {
    if (!Touch_Enable) return;
    rl::Camera* cam = rl::Camera::main();
    if (cam && Height_Total > 0) {
        const rl::Vec2 m = rl::Input::mousePosition();
        const rl::Vec3 p = cam->screenToViewportPoint({m.x, m.y, 0});
        if (p.y >= Height_Min && p.y <= Height_Max) {
            rl::Transform& slider = Sliderobject ? Sliderobject->transform() : transform();
            // The handle's y is used directly as a viewport height. With the default bounds, a
            // handle at 0.6 gives 0.4 / 0.6 * 0.8 * 20 = 10.67, which the cast cuts to 10.
            const rl::Vec3 at = slider.position();
            // The offset is read from where the handle was before this frame's move.
            ZoomValue = int((at.y - Height_Min) / Height_Total * Height_Max * 10 * 2);
            if (CameraController* c = CameraController::myScript.get()) c->ExtraZoom();
            slider.setPosition({at.x, p.y, 10});
        }
    }
    // Tested outside the bounds check, so letting go anywhere on the screen ends the drag.
    if (rl::Input::getMouseButtonUp(0)) Touch_Enable = false;
}

float ZoomScript::zoomFraction() const {
    const float top = maxZoomValue();
    return top > 0 ? rl::clamp01(float(ZoomValue) / top) : 0.0f;
}

void ZoomScript::SetZoomvalue(float value) {
    // Adding 0.5 rounds to the nearest whole value, so 7.6 becomes 8. The clamp comes first: with
    // the default height, 20 is cut to 16.
    ZoomValue = int(rl::clamp(value, 0.0f, maxZoomValue()) + 0.5f);
    if (CameraController* c = CameraController::myScript.get()) c->ExtraZoom();
}
