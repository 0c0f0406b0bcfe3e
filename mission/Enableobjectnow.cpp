/*
 * Switches the referenced object on in awake; null is skipped.
 */
#include "mission/Enableobjectnow.h"

void Enableobjectnow::awake() {
    if (Objecttobeenabled) Objecttobeenabled->setActive(true);
}
