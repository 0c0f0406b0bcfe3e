/*
 * Measures the player's distance shortly after each activation and applies damage and camera shake
 * together when it is close enough.
 */
#include "enemies/Checkexplosion.h"

#include "platform/anim/Animator.h"
#include "platform/core/World.h"
#include "player/playercontroller.h"

void Checkexplosion::bind(rl::ClassBuilder<Checkexplosion>& b) {
    b.field("dist", &Checkexplosion::dist);
    b.method<&Checkexplosion::CheckPlayer>("CheckPlayer");
}

void Checkexplosion::onEnable() { callAfter<&Checkexplosion::CheckPlayer>(0.01f); }

void Checkexplosion::CheckPlayer() {
    playercontroller* p = playercontroller::Obj.get();
    if (!p) return;
    dist = rl::distance(transform().position(), p->transform().position());
    // The comparison is strict and has no falloff: at 10.9 units the full 30 is lost, at exactly
    // 11 nothing.
    if (dist < kRadius && !p->Finalbulletnow) {
        p->DamagePlayer(kDamage);
        if (p->Playercamanim) p->Playercamanim->setTrigger("Shake");
    }
}
