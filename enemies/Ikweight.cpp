/*
 * Pins a humanoid's hands to their targets and sets its chest and head rotation in each IK pass,
 * using the animator that start looks up when none was set.
 */
#include "enemies/Ikweight.h"

#include "platform/anim/Animator.h"

void Ikweight::bind(rl::ClassBuilder<Ikweight>& b) {
    b.field("Anim", &Ikweight::Anim);
    b.field("righhandpos", &Ikweight::righhandpos);
    b.field("Lefthandpos", &Ikweight::Lefthandpos);
    b.field("offset", &Ikweight::offset);
}

void Ikweight::start() {
    if (!Anim) Anim = getComponent<rl::Animator>();
    if (Anim) Spine = Anim->getBoneTransform(rl::HumanBone::Chest);
}

void Ikweight::onAnimatorIK(int) {
    if (!Anim) return;
    auto hand = [&](rl::AvatarIKGoal g, rl::GameObject* t) {
        // A hand without a target keeps its animated pose; the other is still placed.
        if (!t) return;
        Anim->setIKPositionWeight(g, 5);
        Anim->setIKRotationWeight(g, 5);
        Anim->setIKPosition(g, t->transform().position());
        Anim->setIKRotation(g, t->transform().rotation());
    };
    hand(rl::AvatarIKGoal::LeftHand, Lefthandpos);
    hand(rl::AvatarIKGoal::RightHand, righhandpos);
    // This replaces the bone's local rotation.
    Anim->setBoneLocalRotation(rl::HumanBone::Chest, rl::fromEuler(offset));
    Anim->setBoneLocalRotation(rl::HumanBone::Head, rl::fromEuler(offset));
}
