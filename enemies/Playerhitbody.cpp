#include "enemies/Playerhitbody.h"

#include "enemies/Hitvocabulary.h"
#include "platform/physics/Physics.h"

void Playerhitbody::awake() {
    const int own = gameObject()->layer();
    if (rl::Transform* p = transform().parent()) rl::Physics::ignoreLayerCollision(p->gameObject()->layer(), own);
    // Soldiers' ragdolls and thrown grenades do not bump into it either.
    rl::Physics::ignoreLayerCollision(hitvocab::kHitBoxLayer, own);
}
