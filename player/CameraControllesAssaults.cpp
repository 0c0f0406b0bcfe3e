#include "player/CameraControllesAssaults.h"

#include <algorithm>
#include <cmath>

#include "mission/Checkslidervalue.h"
#include "mission/GameVar.h"
#include "mission/TutorialLink.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Render.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "player/LookSteps.h"

static int sensitivityIndex() { return Checkslidervalue::Sensitivityvalue; }

rl::Ref<CameraControllesAssaults> CameraControllesAssaults::myScript;
float CameraControllesAssaults::_targetFieldOfView = 60;
float CameraControllesAssaults::speed = 20;

void CameraControllesAssaults::bind(rl::ClassBuilder<CameraControllesAssaults>& b) {
    b.field("_minXAngle", &CameraControllesAssaults::_minXAngle)
        .field("_maxXAngle", &CameraControllesAssaults::_maxXAngle)
        .field("_minYAngle", &CameraControllesAssaults::_minYAngle)
        .field("_maxYAngle", &CameraControllesAssaults::_maxYAngle)
        .field("FinalRotWithLerp", &CameraControllesAssaults::FinalRotWithLerp)
        .field("extraXVal", &CameraControllesAssaults::extraXVal)
        .field("extraYVal", &CameraControllesAssaults::extraYVal)
        .field("_targetZoomVal", &CameraControllesAssaults::_targetZoomVal)
        .field("_Raycaster", &CameraControllesAssaults::_Raycaster)
        .field("_Eventsystemref", &CameraControllesAssaults::_Eventsystemref)
        .field("Sensitivityvalues", &CameraControllesAssaults::Sensitivityvalues)
        .field("rotationX", &CameraControllesAssaults::rotationX)
        .field("rotationY", &CameraControllesAssaults::rotationY);
    b.method<&CameraControllesAssaults::ZoomCamera>("ZoomCamera")
        .method<&CameraControllesAssaults::ExtraZoom>("ExtraZoom")
        .method<&CameraControllesAssaults::ButtonEventDown>("ButtonEventDown");
}

void CameraControllesAssaults::awake() { myScript = this; }

void CameraControllesAssaults::onDestroy() {
    if (myScript.get() == this) myScript = nullptr;
}

void CameraControllesAssaults::start() {
    Ignorenow = false;
    transform().setLocalEulerAngles({extraXVal - rotationY, rotationX + extraYVal, 0});
    _targetFieldOfView = 60;
    speed = 20;
    _targetCamera = getComponent<rl::Camera>();
    rl::Input::multiTouchEnabled = true;
    if (!_Eventsystemref) _Eventsystemref = rl::EventSystem::current();
    rotationY = 0;
    rotationX = 15;
}

void CameraControllesAssaults::SetFieldOfView(float dt) {
    looksteps::approachFieldOfView(_targetCamera, _targetFieldOfView, speed, dt);
}

int CameraControllesAssaults::sensitivity() {
    if (Sensitivityvalues.empty()) return 100;
    const int idx = sensitivityIndex();
    const int last = int(Sensitivityvalues.size()) - 1;
    if (idx < 0 || idx > last) {
        if (m_badSensitivityLogged != idx) {
            rl::logError("CameraControllesAssaults: sensitivity index ", idx, " is outside Sensitivityvalues (0..",
                         last, "); using the nearest end. Keep the sensitivity slider's range within the table");
            m_badSensitivityLogged = idx;
        }
        return Sensitivityvalues[std::size_t(std::clamp(idx, 0, last))];
    }
    return Sensitivityvalues[std::size_t(idx)];
}

static bool namedJoystick(const rl::GameObject* o) { return o && o->name().find("Joystick") != std::string::npos; }

void CameraControllesAssaults::fixedUpdate() {
    if (rl::Time::timeScale() == 0 || Ignorenow) return;
    const float dt = rl::Time::deltaTime();
    SetFieldOfView(dt);

    const float f = _targetFieldOfView;
    const int n = rl::Input::touchCount();
    const float s = float(sensitivity());
    TutorialLink* tut = TutorialLink::instance;
    for (int i = 0; i < n; ++i) {
        const rl::Touch t = rl::Input::touch(i);
        // A touch already known to be the joystick's needs no new hit test.
        if (i != Ignorevalue && (t.phase == rl::TouchPhase::Began || t.phase == rl::TouchPhase::Stationary ||
                                 t.phase == rl::TouchPhase::Moved)) {
            if (_Raycaster)
                _Raycaster->raycast(t.position, m_hits);
            else
                rl::ui::raycastAll(t.position, m_hits);
            if (std::any_of(m_hits.begin(), m_hits.end(), namedJoystick)) Ignorevalue = i;
        }
        const rl::Vec2 d = t.deltaPosition;
        if (i != Ignorevalue) {
            const rl::Vec2 screen = rl::ui::screenSize();
            screenSize = std::max(screen.x, screen.y);
            if (screenSize > 0) {
                touchDeltaPosition = d;
                touchDeltaPercentage = d / screenSize;
                const float k = (f / 40) * (float(n) / 1.15f) * s;
                rotationX += d.x / screenSize * k;
                rotationY += d.y / screenSize * k;
            }
        } else if (Ignorevalue != -1 && (t.phase == rl::TouchPhase::Ended || t.phase == rl::TouchPhase::Canceled)) {
            Ignorevalue = -1;
        }
        rotationY = rl::clamp(rotationY, _minYAngle + f / 40, _maxYAngle + f / 20);

        // The tutorial's first step: a look drag that has moved more than 10
        // pixels from where the touch went down.
        if (tut && tut->Step() == 0 && i != Ignorevalue) {
            if (t.phase == rl::TouchPhase::Began) {
                Firstposition = t.position;
            } else if (t.phase == rl::TouchPhase::Moved) {
                checkmagnitude = t.position - Firstposition;
                if (checkmagnitude.length() > 10) tut->Lookdragged();
            }
        }
    }

    looksteps::settle(transform(), FinalRotWithLerp, rotationX, rotationY, extraXVal, extraYVal, 4, dt,
                      GameVar::GameControlles == 3 || GameVar::GameControlles == 1);
}

void CameraControllesAssaults::ZoomCamera() {
    zoomMode = !zoomMode;
    _targetFieldOfView = zoomMode ? float(_targetZoomVal) - looksteps::zoomSliderOffset() : 40.0f;
}

void CameraControllesAssaults::ExtraZoom() {
    _targetFieldOfView = float(_targetZoomVal) - looksteps::zoomSliderOffset();
}

void CameraControllesAssaults::ButtonEventDown(int) {}
