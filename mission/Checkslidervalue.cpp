#include "mission/Checkslidervalue.h"

#include <cmath>

#include "menus/Upgradepage.h"
#include "platform/core/Log.h"
#include "platform/store/Prefs.h"

int Checkslidervalue::Sensitivityvalue = Checkslidervalue::kDefaultSensitivity;

int Checkslidervalue::storedSensitivity() {
    // A missing key would read as 0, the slowest look; a fresh install gets the middle.
    if (!rl::prefs::hasKey(Upgradepage::Sensitivityvalue)) return kDefaultSensitivity;
    return rl::prefs::getInt(Upgradepage::Sensitivityvalue);
}

void Checkslidervalue::awake() { Sensitivityvalue = storedSensitivity(); }

void Checkslidervalue::onEnable() {
    const int stored = storedSensitivity();
    // Without notify: showing the slider must not write the store again.
    if (_Slidervalue) _Slidervalue->setValueWithoutNotify(float(stored));
    Sensitivityvalue = stored;
}

void Checkslidervalue::CheckSlidervaluefunc() {
    if (!_Slidervalue) {
        rl::logWarning("Checkslidervalue on \"", gameObject()->name(),
                       "\": no slider in _Slidervalue; set it in the scene. Sensitivity unchanged");
        return;
    }
    const float v = _Slidervalue->value();
    if (!std::isfinite(v)) return;
    // Rounded up: any move off a whole number lands on the next one.
    rl::prefs::setInt(Upgradepage::Sensitivityvalue, int(std::ceil(v)));
    Sensitivityvalue = rl::prefs::getInt(Upgradepage::Sensitivityvalue);
}
