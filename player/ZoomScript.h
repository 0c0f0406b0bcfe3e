#pragma once
// The zoom slider: while held, the pointer's height on screen sets a zoom offset
// that the look controllers subtract from their zoomed field of view. On the
// mission HUD a slider control sets the same value (SetZoomvalue) and the rifle
// reads it as the share of its magnification range.
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"

class ZoomScript : public rl::Component {
    RL_CLASS(ZoomScript, rl::Component)
public:
    static void bind(rl::ClassBuilder<ZoomScript>& b);

    static rl::Ref<ZoomScript> myScript;
    int ZoomValue = 0;        ///< degrees taken off the zoomed field of view
    float Height_Max = 0.8f;  ///< top of the slider, viewport height 0..1
    float Height_Min = 0.2f;  ///< bottom of the slider, viewport height 0..1
    float Height_Total = 0;
    bool Touch_Enable = false;               ///< set by the slider's press binding; cleared on release
    rl::GameObject* Sliderobject = nullptr;  ///< the handle that follows the pointer; null = this object

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;
    void Enabletouch() { Touch_Enable = true; }

    /// The largest ZoomValue the pointer can give (at Height_Max).
    float maxZoomValue() const { return Height_Max * 20; }
    /// ZoomValue as a share of its range, 0..1.
    float zoomFraction() const;
    /// Sets ZoomValue from a slider control's value (0..maxZoomValue), as a pointer move would.
    void SetZoomvalue(float value);
};
