#include "mission/DestroyAfter.h"

namespace {
const rl::NameId kSetfalse = rl::intern("Setfalse");
}  // namespace

void DestroyAfter::onEnable() {
    cancelInvoke(kSetfalse);  // only the newest switch-on counts, as for Disableit
    invoke(kSetfalse, destroyAfter);
}

void DestroyAfter::Setfalse() { gameObject()->setActive(false); }
