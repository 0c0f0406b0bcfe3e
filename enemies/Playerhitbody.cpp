/*
 * Keeps the player's hit capsule out of the way of the mover and of hit boxes, and resizes it when
 * the crouch flag changes.
 */
#include "enemies/Playerhitbody.h"

#include "enemies/Hitvocabulary.h"
#include "mission/UIcontrol.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

void Playerhitbody::bind(rl::ClassBuilder<Playerhitbody>& b) {
    b.field("Standingheight", &Playerhitbody::Standingheight);
    b.field("Crouchingheight", &Playerhitbody::Crouchingheight);
}

void Playerhitbody::awake() {
    // Collisions are ignored between whole layers, so this capsule needs a layer that nothing else
    // relies on.
    const int own = gameObject()->layer();
    if (rl::Transform* p = transform().parent()) rl::Physics::ignoreLayerCollision(p->gameObject()->layer(), own);
    // Soldiers' ragdolls and thrown grenades do not bump into it either.
    rl::Physics::ignoreLayerCollision(hitvocab::kHitBoxLayer, own);
    m_capsule = getComponent<rl::CapsuleCollider>();
}

void Playerhitbody::update() {
    const int crouched = UIcontrol::CheckCrouch ? 1 : 0;
    // The starting -1 equals neither pose, so the first update always sizes the capsule.
    if (!m_capsule || crouched == m_crouched) return;
    m_crouched = crouched;
    const float h = crouched ? Crouchingheight : Standingheight;
    m_capsule->setHeight(h);
    // Centring at half the height keeps the feet at the object's origin: 0.9 standing, 0.625
    // crouched by default.
    m_capsule->setCenter({0, h * 0.5f, 0});
}
