#include "mission/DestroyAfter.h"

void DestroyAfter::onEnable() {
    cancelInvoke("Setfalse");  // only the newest switch-on counts, as for Disableit
    invoke("Setfalse", destroyAfter);
}

void DestroyAfter::Setfalse() { gameObject()->setActive(false); }
