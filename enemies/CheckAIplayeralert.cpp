/*
 * Filters trigger entries by layer, then messages the root of whatever entered, so a collider deep
 * in a soldier's hierarchy still alerts it.
 */
#include "enemies/CheckAIplayeralert.h"

#include "enemies/Hitvocabulary.h"
#include "platform/physics/Collider.h"

namespace {
const rl::NameId kAlertplayernowId = rl::intern("Alertplayernow");
}  // namespace

void CheckAIplayeralert::onTriggerEnter(rl::Collider& other) {
    rl::GameObject* o = other.gameObject();
    if (o->layer() != hitvocab::kEnemyLayer) return;
    o->transform().root()->gameObject()->sendMessageUpwards(kAlertplayernowId);
}
