#pragma once
// The sensitivity slider of the mission's controls. The look controllers read the
// class-wide `Sensitivityvalue` (0..10) as an index into their sensitivity table;
// the slider keeps it and the stored "Sensitivityvalue" in step.
#include "platform/core/Registry.h"
#include "platform/ui/Controls.h"

class Checkslidervalue : public rl::Component {
    RL_CLASS(Checkslidervalue, rl::Component)
public:
    static void bind(rl::ClassBuilder<Checkslidervalue>& b) {
        b.field("_Slidervalue", &Checkslidervalue::_Slidervalue);
        b.method<&Checkslidervalue::CheckSlidervaluefunc>("CheckSlidervaluefunc");
    }

    /// The sensitivity index in memory, 0..10.
    static int Sensitivityvalue;
    /// Index used when nothing is stored yet (a fresh install); the store, the
    /// slider in the scene and the class default all start from it.
    static constexpr int kDefaultSensitivity = 5;

    /// The slider (scene reference); its range should be 0..10.
    rl::Slider* _Slidervalue = nullptr;

    void awake() override;
    void onEnable() override;
    /// Bound to the slider's value change: stores the value rounded up to the next
    /// whole number and takes it as the sensitivity.
    void CheckSlidervaluefunc();

    /// The stored index, or the default when the key was never written.
    static int storedSensitivity();
};
