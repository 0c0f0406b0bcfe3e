/*
 * Each frame update() turns one input, picked by GameVar::GameControlles (1 mouse drag, 2 tilt, 3
 * first touch), into the target angles rotationX (yaw) and rotationY (pitch), then passes them to
 * looksteps::settle with the transform. The zoom target _targetFieldOfView is static and shared:
 * ZoomCamera() and ExtraZoom() write it, SetFieldOfView() moves the camera toward it, and the
 * input branches scale their turn by it, so a narrower view turns more slowly. Drags are measured
 * from a remembered start point and start angles, which must be stored before movement is applied.
 */
#include "player/CameraController.h"

#include "mission/GameVar.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Render.h"
#include "platform/ui/RectTransform.h"
#include "player/LookSteps.h"

rl::Ref<CameraController> CameraController::myScript;
float CameraController::_targetFieldOfView = 60;
float CameraController::speed = 20;

void CameraController::bind(rl::ClassBuilder<CameraController>& b) {
    b.field("_minXAngle", &CameraController::_minXAngle)
        .field("_maxXAngle", &CameraController::_maxXAngle)
        .field("_minYAngle", &CameraController::_minYAngle)
        .field("_maxYAngle", &CameraController::_maxYAngle)
        .field("rotationX", &CameraController::rotationX)
        .field("rotationY", &CameraController::rotationY)
        .field("FinalRotWithLerp", &CameraController::FinalRotWithLerp)
        .field("extraXVal", &CameraController::extraXVal)
        .field("extraYVal", &CameraController::extraYVal)
        .field("_targetZoomVal", &CameraController::_targetZoomVal);
    b.method<&CameraController::ZoomCamera>("ZoomCamera")
        .method<&CameraController::ExtraZoom>("ExtraZoom")
        .method<&CameraController::SetTouchPosition>("SetTouchPosition");
}

void CameraController::awake() { myScript = this; }

void CameraController::onDestroy() {
    // A later instance may have taken myScript in its awake(), so it is cleared when it still
    // points here.
    if (myScript.get() == this) myScript = nullptr;
}

void CameraController::start() {
    // Pitch is applied as minus rotationY, so a growing rotationY tilts the view up.
    transform().setLocalEulerAngles({extraXVal - rotationY, rotationX + extraYVal, 0});
    _targetFieldOfView = 60;
    speed = 20;
    _targetCamera = getComponent<rl::Camera>();
}

void CameraController::SetFieldOfView(float dt) {
    looksteps::approachFieldOfView(_targetCamera, _targetFieldOfView, speed, dt);
}

void CameraController::update() {
    if (rl::Time::timeScale() == 0 || Ignorenow) return;
    const float dt = rl::Time::deltaTime();
    SetFieldOfView(dt);
    if (rl::Input::getKeyDown(rl::Key::Z)) ZoomCamera();

    const float f = _targetFieldOfView;
    const rl::Vec2 screen = rl::ui::screenSize();
    const int mode = GameVar::GameControlles;
    if (mode == 1 && screen.x > 0 && screen.y > 0) {
        if (rl::Input::getMouseButtonDown(0)) {
            m_startPos = rl::Input::mousePosition();
            m_startX = rotationX;
            m_startY = rotationY;
        }
        if (rl::Input::getMouseButton(0)) {
            const rl::Vec2 m = rl::Input::mousePosition();
            // The zoom factor scales the drag and also shifts both limits. At a target of 60, k is
            // 0.75: a drag across the full width asks for 180 * 0.75 = 135 degrees, and a yaw
            // range of -60..60 becomes -59.25..60.75.
            const float k = f / 80;
            rotationX = rl::clamp(m_startX + (m.x - m_startPos.x) * 180 / screen.x * k, _minXAngle + k, _maxXAngle + k);
            rotationY = rl::clamp(m_startY + (m.y - m_startPos.y) * 90 / screen.y * k, _minYAngle + k, _maxYAngle + k);
        }
    } else if (mode == 2) {
        const rl::Vec3 acc = rl::Input::acceleration();
        sensitivityX = sensitivityY = f * 5 / 40;
        rotationX += acc.x * sensitivityX / 5;
        rotationX = rl::clamp(rotationX, _minXAngle + f / 20, _maxXAngle + f / 20);
        // The 0.35 moves the neutral point, so pitch rests when acc.y is -0.35, a device held
        // partly tilted.
        rotationY += sensitivityY * (acc.y + 0.35f) / 5;
        rotationY = rl::clamp(rotationY, _minYAngle + f / 20, _maxYAngle + f / 20);
    } else if (mode == 3 && rl::Input::touchCount() > 0 && screen.x > 0 && screen.y > 0) {
        const rl::Touch t = rl::Input::touch(0);
        if (t.phase == rl::TouchPhase::Began) {
            // The finger is remembered so that another finger arriving in slot 0 without its own
            // Began cannot turn the view from the wrong start point.
            fingerId = float(t.fingerId);
            m_startPos = t.position;
            m_startX = rotationX;
            m_startY = rotationY;
        } else if (t.phase == rl::TouchPhase::Moved && float(t.fingerId) == fingerId) {
            rotationX = m_startX + (t.position.x - m_startPos.x) * 180 / screen.x * (f / 40);
            rotationY = rl::clamp(m_startY + (t.position.y - m_startPos.y) * 90 / screen.y * (f / 40),
                                  _minYAngle + f / 40, _maxYAngle + f / 20);
        }
    }

    looksteps::settle(transform(), FinalRotWithLerp, rotationX, rotationY, extraXVal, extraYVal, 2, dt,
                      mode == 3 || mode == 1);
}

void CameraController::ZoomCamera() {
    zoomMode = !zoomMode;
    // With _targetZoomVal 20 and a slider offset of 5 the target is 15 degrees; toggling back
    // gives 40, not the 60 that start() sets.
    _targetFieldOfView = zoomMode ? float(_targetZoomVal) - looksteps::zoomSliderOffset() : 40.0f;
}

void CameraController::ExtraZoom() { _targetFieldOfView = float(_targetZoomVal) - looksteps::zoomSliderOffset(); }

void CameraController::SetTouchPosition() {
    // With no touch or several, the stored start point and angles stay as they were.
    if (rl::Input::touchCount() != 1) return;
    m_startPos = rl::Input::touch(0).position;
    m_startX = rotationX;
    m_startY = rotationY;
    m_touchTime = rl::Time::time();
}
