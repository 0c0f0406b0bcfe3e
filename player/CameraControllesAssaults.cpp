/*
 * Gathers look input from touches and the pad, and turns the camera from it in the physics step.
 * collectTouches() runs at most once per frame, from whichever of update() and fixedUpdate() comes
 * first, and adds drag movement to m_pendingTurn in screen sizes. fixedUpdate() adds the pad's
 * share, scales the sum by zoom and sensitivity into rotationX and rotationY, empties it, and lets
 * looksteps::settle move the transform. Fingers that began on a UI element are held by id in
 * m_uiFingers, while the joystick's touch is held by index in Ignorevalue; neither adds to the
 * turn.
 */
#include "player/CameraControllesAssaults.h"

#include <algorithm>
#include <cmath>

#include "enemies/Hitvocabulary.h"
#include "mission/Checkslidervalue.h"
#include "mission/GameVar.h"
#include "mission/Gamesettings.h"
#include "mission/TutorialLink.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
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
    // A newer instance may already have replaced myScript in awake(); its reference must survive
    // this one's destruction.
    if (myScript.get() == this) myScript = nullptr;
}

void CameraControllesAssaults::start() {
    Ignorenow = false;
    // This first pose uses the angles loaded for the object; the accumulators are reset below, so
    // the steps that follow aim at yaw 15 and pitch 0.
    transform().setLocalEulerAngles({extraXVal - rotationY, rotationX + extraYVal, 0});
    _targetFieldOfView = 60;
    speed = 20;
    _targetCamera = getComponent<rl::Camera>();
    rl::Input::multiTouchEnabled = true;
    // An event system already assigned is kept; the current one is a fallback.
    if (!_Eventsystemref) _Eventsystemref = rl::EventSystem::current();
    rotationY = 0;
    rotationX = 15;
}

void CameraControllesAssaults::SetFieldOfView(float dt) {
    looksteps::approachFieldOfView(_targetCamera, _targetFieldOfView, speed, dt);
}

int CameraControllesAssaults::sensitivity() {
    // An empty table would leave no nearest end to clamp to, so a fixed speed of 100 stands in.
    if (Sensitivityvalues.empty()) return 100;
    const int idx = sensitivityIndex();
    const int last = int(Sensitivityvalues.size()) - 1;
    if (idx < 0 || idx > last) {
        // Remembering the last bad index keeps a call made every physics step from repeating the
        // same error. With 11 entries, index 12 logs once and returns entry 10.
        if (m_badSensitivityLogged != idx) {
            rl::logError("CameraControllesAssaults: sensitivity index ", idx, " is outside Sensitivityvalues (0..",
                         last, "); using the nearest end. Keep the sensitivity slider's range within the table");
            m_badSensitivityLogged = idx;
        }
        return Sensitivityvalues[std::size_t(std::clamp(idx, 0, last))];
    }
    return Sensitivityvalues[std::size_t(idx)];
}

// Matches any object whose name contains the word, and accepts null, so it can be used directly on
// a hit list.
static bool namedJoystick(const rl::GameObject* o) { return o && o->name().find("Joystick") != std::string::npos; }

bool CameraControllesAssaults::keptFromLook(int fingerId) const {
    return std::find(m_uiFingers.begin(), m_uiFingers.end(), fingerId) != m_uiFingers.end();
}

// Touches are read once per frame, whether or not the frame holds a physics step:
// their movement adds up until the next step turns the camera, so a drag turns
// as far at 30 frames a second as at 144.
void CameraControllesAssaults::collectTouches(bool accumulate) {
    const std::uint64_t frame = rl::Time::frameCount();
    // A second call in the same frame would count the same deltaPosition twice. The stored frame
    // starts at the largest value, so the first frame gets through.
    if (frame == m_collectedFrame) return;
    m_collectedFrame = frame;

    const int n = rl::Input::touchCount();
    const rl::Vec2 screen = rl::ui::screenSize();
    // Both axes are divided by the larger side, so equal pixel drags turn equally in yaw and
    // pitch.
    screenSize = std::max(screen.x, screen.y);
    for (int i = 0; i < n; ++i) {
        const rl::Touch t = rl::Input::touch(i);
        const bool ended = t.phase == rl::TouchPhase::Ended || t.phase == rl::TouchPhase::Canceled;
        // A touch that begins on anything that catches touches (a button, the
        // slider, a page) belongs to that element until it ends.
        if (t.phase == rl::TouchPhase::Began && !keptFromLook(t.fingerId)) {
            // The hit test is made at the touch's start, and the finger id is kept because a
            // touch's index can change when other fingers lift.
            rl::ui::raycastAll(t.position, m_hits);
            if (!m_hits.empty()) m_uiFingers.push_back(t.fingerId);
        }
        // A touch already known to be the joystick's needs no new hit test.
        if (i != Ignorevalue && !ended) {
            // This test uses the touch's present position, and an assigned raycaster limits it to
            // that one canvas.
            if (_Raycaster)
                _Raycaster->raycast(t.position, m_hits);
            else
                rl::ui::raycastAll(t.position, m_hits);
            if (std::any_of(m_hits.begin(), m_hits.end(), namedJoystick)) Ignorevalue = i;
        }
        const rl::Vec2 d = t.deltaPosition;
        if (i != Ignorevalue && !keptFromLook(t.fingerId)) {
            if (accumulate && screenSize > 0) {
                touchDeltaPosition = d;
                touchDeltaPercentage = d / screenSize;
                // Every touch down counts in n, the joystick's included. One finger dragging 192
                // pixels on a 1920-pixel side adds 0.1 / 1.15, about 0.087; at a 60-degree target
                // and sensitivity 100 that becomes about 13 degrees.
                m_pendingTurn += d / screenSize * (float(n) / 1.15f);
            }
        } else if (i == Ignorevalue && ended) {
            Ignorevalue = -1;
        }
        // The tutorial's first step: a look drag that has moved more than 10
        // pixels from where the touch went down.
        TutorialLink* tut = TutorialLink::instance;
        if (tut && tut->Step() == 0 && i != Ignorevalue && !keptFromLook(t.fingerId)) {
            if (t.phase == rl::TouchPhase::Began) {
                Firstposition = t.position;
            } else if (t.phase == rl::TouchPhase::Moved) {
                checkmagnitude = t.position - Firstposition;
                if (checkmagnitude.length() > 10) tut->Lookdragged();
            }
        }
        // The id is dropped last, so the final movement of a UI touch is still kept from the look
        // and from the tutorial check above.
        if (ended) std::erase(m_uiFingers, t.fingerId);
    }
    // With no touches left, ids whose end was never reported are dropped too; otherwise a later
    // touch reusing such an id would be blocked.
    if (n == 0) m_uiFingers.clear();
}

void CameraControllesAssaults::update() {
    if (Ignorenow) return;
    // Paused: the touches are still followed (a touch that began on the pause page
    // stays kept from the look), but their movement turns nothing.
    collectTouches(rl::Time::timeScale() != 0);
}

void CameraControllesAssaults::fixedUpdate() {
    if (rl::Time::timeScale() == 0 || Ignorenow) return;
    const float dt = rl::Time::deltaTime();
    SetFieldOfView(dt);
    // When the step runs before update() in a frame, this picks up the frame's movement now; the
    // call in update() then returns at once.
    collectTouches(true);
    m_pendingTurn += padTurn(dt);

    const float f = _targetFieldOfView;
    // Zooming in slows the turn: at sensitivity 100, a target of 60 gives k = 150 and a target of
    // 20 gives 50.
    const float k = (f / 40) * float(sensitivity());
    rotationX += m_pendingTurn.x * k;
    // Inverted look: moving up looks down, as on a flight stick.
    rotationY += m_pendingTurn.y * k * (Gamesettings::on(Gamesettings::Invertlook) ? -1.0f : 1.0f);
    // Several steps can fall in one frame, and each must not apply the same movement again.
    m_pendingTurn = {0, 0};
    // The zoom shifts the two ends by different amounts: at a target of 40, limits of -30..30
    // become -29..32. Yaw has no clamp and may grow past a full circle.
    rotationY = rl::clamp(rotationY, _minYAngle + f / 40, _maxYAngle + f / 20);

    looksteps::settle(transform(), FinalRotWithLerp, rotationX, rotationY, extraXVal, extraYVal, 4, dt,
                      GameVar::GameControlles == 3 || GameVar::GameControlles == 1);
}

rl::Vec2 CameraControllesAssaults::padTurn(float dt) const {
    if (!rl::Input::padConnected()) return {};
    const rl::Vec2 raw{rl::Input::getPadAxis(rl::PadAxis::RightX), rl::Input::getPadAxis(rl::PadAxis::RightY)};
    rl::Vec2 stick = rl::shapeStick(raw, kPadDeadZone, kPadCurve);
    // A stick at rest leaves here, before the physics ray that the slowdown below may need.
    if (stick.x == 0 && stick.y == 0) return {};
    if (Gamesettings::on(Gamesettings::Padaimslowdown) && overEnemy()) stick = stick * kPadAimSlowdown;
    // Multiplying by dt makes this a distance for one step, matching the touch unit. Full throw
    // with dt 0.02 gives 1.2 * 0.02 = 0.024 screens, or 2.4 degrees when k is 100.
    return stick * (kPadScreensPerSecond * dt);
}

bool CameraControllesAssaults::overEnemy() const {
    // What the crosshair rests on: the world hides an enemy behind it.
    constexpr std::uint32_t mask = rl::layerBit(hitvocab::kDefaultLayer) | rl::layerBit(hitvocab::kEnemyLayer) |
                                   rl::layerBit(hitvocab::kHitBoxLayer);
    const rl::Transform& t = transform();
    rl::RaycastHit hit;
    // The ray reports what it strikes first within 1000 units. The default layer is in the mask so
    // that a wall in front is the hit, and the layer test below then answers false.
    if (!rl::Physics::raycast(t.position(), t.forward(), hit, 1000, mask)) return false;
    const rl::GameObject* o = hit.collider ? hit.collider->gameObject() : hit.object;
    return o && (o->layer() == hitvocab::kEnemyLayer || o->layer() == hitvocab::kHitBoxLayer);
}

void CameraControllesAssaults::ZoomCamera() {
    zoomMode = !zoomMode;
    _targetFieldOfView = zoomMode ? float(_targetZoomVal) - looksteps::zoomSliderOffset() : 40.0f;
}

void CameraControllesAssaults::ExtraZoom() {
    // Unlike ZoomCamera(), this leaves zoomMode alone, so it can re-read the slider without
    // toggling.
    _targetFieldOfView = float(_targetZoomVal) - looksteps::zoomSliderOffset();
}

void CameraControllesAssaults::ButtonEventDown(int) {}
