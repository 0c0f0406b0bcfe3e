#include "mission/Disableit.h"

namespace {
const rl::NameId kDisableobjnow = rl::intern("Disableobjnow");
}  // namespace

void Disableit::onEnable() {
    // A pooled object handed out again before its last timer ran must get its full
    // time on, so only the newest timer is kept.
    cancelInvoke(kDisableobjnow);
    invoke(kDisableobjnow, Timedelay);
}

void Disableit::Disableobjnow() { gameObject()->setActive(false); }
