#include "mission/Disableit.h"

void Disableit::onEnable() {
    // A pooled object handed out again before its last timer ran must get its full
    // time on, so only the newest timer is kept.
    cancelInvoke("Disableobjnow");
    invoke("Disableobjnow", Timedelay);
}

void Disableit::Disableobjnow() { gameObject()->setActive(false); }
