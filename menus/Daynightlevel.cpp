#include "menus/Daynightlevel.h"

#include "menus/Menupage.h"

void Daynightlevel::awake() {
    const bool night = Menupage::Nightmode;
    if (Daylook) Daylook->setActive(!night);
    if (Nightlook) Nightlook->setActive(night);
    if (night) rl::logInfo("Level ", gameObject()->name(), " plays at night");
}
