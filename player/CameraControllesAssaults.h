#pragma once
// The mission camera's look controller: a drag anywhere on the screen, except a
// drag that starts on the joystick, turns the camera. The turn is scaled by the
// zoom (field of view), the sensitivity chosen in the settings and the number
// of fingers down; the camera follows the target angles smoothly with a faint
// idle wobble. Touches are read every frame and their movement turns the camera
// in the next physics step, so a paused game freezes it. A touch that begins on
// an element that catches touches (a button, the slider, a page) never turns it.
#include <cstdint>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/math/Math.h"

namespace rl {
class Camera;
class EventSystem;
class GraphicRaycaster;
}  // namespace rl

class CameraControllesAssaults : public rl::Component {
    RL_CLASS(CameraControllesAssaults, rl::Component)
public:
    static void bind(rl::ClassBuilder<CameraControllesAssaults>& b);

    static rl::Ref<CameraControllesAssaults> myScript;

    float _minXAngle = 0, _maxXAngle = 0;     ///< yaw limits, degrees (kept for the scene; yaw is free)
    float _minYAngle = -30, _maxYAngle = 30;  ///< pitch limits, degrees, before the zoom's offset
    rl::Camera* _targetCamera = nullptr;
    /// Zoom target, degrees; the guns write it every frame.
    static float _targetFieldOfView;
    /// Field-of-view approach speed, degrees/s.
    static float speed;
    float rotationY = 0;                 ///< target pitch accumulator, degrees (the camera pitches by -rotationY)
    float rotationX = 15;                ///< target yaw accumulator, degrees
    rl::Vec3 FinalRotWithLerp;           ///< smoothed (rotationX, rotationY, 0)
    float extraXVal = 0, extraYVal = 0;  ///< idle wobble, degrees
    bool zoomMode = false;
    int _targetZoomVal = 20;                     ///< zoomed field of view before the slider's offset, degrees
    bool Ignorenow = false;                      ///< when set the controller does nothing
    rl::GraphicRaycaster* _Raycaster = nullptr;  ///< the HUD canvas's; null = every canvas
    rl::EventSystem* _Eventsystemref = nullptr;
    /// Look speed per sensitivity index 0..10.
    std::vector<int> Sensitivityvalues{40, 60, 80, 100, 120, 130, 140, 150, 180, 200, 500};
    float screenSize = 0;  ///< larger of the screen's width and height, pixels
    rl::Vec2 touchDeltaPosition, touchDeltaPercentage;
    int Ignorevalue = -1;  ///< index of the touch that started on the joystick, -1 when none
    /// Where the look touch went down and how far it has moved since, pixels
    /// (the tutorial's first step waits for more than 10).
    rl::Vec2 Firstposition, checkmagnitude;

    void awake() override;
    void start() override;
    void update() override;
    void fixedUpdate() override;
    void onDestroy() override;

    /// Toggles the zoom between `_targetZoomVal` minus the slider's offset and 40.
    void ZoomCamera();
    void ExtraZoom();
    void ButtonEventDown(int Pos);
    /// Moves the camera's field of view toward the target at `speed` over `dt` seconds.
    void SetFieldOfView(float dt);
    /// The look speed of the current sensitivity setting (an index past the table
    /// logs one error line and uses the nearest end).
    int sensitivity();

    /// The pad's right stick: a round dead zone of this share of its throw, then a
    /// squared response, so small pushes aim finely.
    static constexpr float kPadDeadZone = 0.15f;
    static constexpr float kPadCurve = 2.0f;
    /// Screen sizes of turn a second at full throw (the touch drag's unit: about 120
    /// degrees a second unzoomed at the middle sensitivity).
    static constexpr float kPadScreensPerSecond = 1.2f;
    /// Share of the pad's turn kept while the crosshair rests on an enemy (the aim-help
    /// setting, off by default; touches never slow down).
    static constexpr float kPadAimSlowdown = 0.4f;

private:
    /// This physics step's turn from the pad's right stick, in screen sizes.
    rl::Vec2 padTurn(float dt) const;
    /// The view's centre rests on an enemy's collider (not hidden by the world).
    bool overEnemy() const;
    void collectTouches(bool accumulate);
    bool keptFromLook(int fingerId) const;
    int m_badSensitivityLogged = -1000;
    std::uint64_t m_collectedFrame = ~std::uint64_t(0);
    rl::Vec2 m_pendingTurn;               // screen sizes x fingers / 1.15, gathered since the last step
    std::vector<int> m_uiFingers;         // touches that began on an element catching touches
    std::vector<rl::GameObject*> m_hits;  // hit-test scratch, reused every step
};
