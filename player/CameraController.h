#pragma once
// The older look controller: mouse, tilt and single-touch modes, zoomed with
// the Z key or the zoom slider (`ZoomScript`). Runs every frame.
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/math/Math.h"

namespace rl {
class Camera;
}

class CameraController : public rl::Component {
    RL_CLASS(CameraController, rl::Component)
public:
    static void bind(rl::ClassBuilder<CameraController>& b);

    static rl::Ref<CameraController> myScript;

    float _minXAngle = -60, _maxXAngle = 60;  ///< yaw limits, degrees
    float _minYAngle = -30, _maxYAngle = 30;  ///< pitch limits, degrees
    rl::Camera* _targetCamera = nullptr;
    static float _targetFieldOfView;  ///< degrees
    static float speed;               ///< field-of-view approach speed, degrees/s
    float rotationY = 0;
    float rotationX = 0;
    rl::Vec3 FinalRotWithLerp;
    float extraXVal = 0, extraYVal = 0;
    bool zoomMode = false;
    int _targetZoomVal = 20;
    bool Ignorenow = false;
    float sensitivityX = 0, sensitivityY = 0;
    float fingerId = -1;

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    void ZoomCamera();
    void ExtraZoom();
    void SetFieldOfView(float dt);
    /// With exactly one touch: remember its position, the current angles and the time.
    void SetTouchPosition();

private:
    rl::Vec2 m_startPos;
    float m_startX = 0, m_startY = 0;
    double m_touchTime = 0;
};
