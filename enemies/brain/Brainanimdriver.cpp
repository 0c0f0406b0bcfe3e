/*
 * Turns movement, brain flags and messages into one animator state and a pair of hand goals. The
 * message handlers leave their mark in m_kick and m_oneShotLeft, which update counts down each
 * frame. While no reload or hit is playing, update picks a state from ground speed, crouch and
 * aim. The IK pass then reads m_state and m_kick to decide how far the chest tilts and whether the
 * hands hold the rifle, so a new state name has to be considered there too.
 */
#include "enemies/brain/Brainanimdriver.h"

#include <cmath>

#include "enemies/Braincore.h"
#include "enemies/brain/Brainaim.h"
#include "enemies/brain/Braingun.h"
#include "platform/anim/Animator.h"
#include "platform/core/World.h"

void Brainanimdriver::bind(rl::ClassBuilder<Brainanimdriver>& b) {
    b.field("Anim", &Brainanimdriver::Anim);
    b.field("Righthandtarget", &Brainanimdriver::Righthandtarget);
    b.field("Lefthandtarget", &Brainanimdriver::Lefthandtarget);
    b.field("Fadetime", &Brainanimdriver::Fadetime);
    b.field("Runthreshold", &Brainanimdriver::Runthreshold);
    b.method<&Brainanimdriver::Braingunfired>("Braingunfired");
    b.method<&Brainanimdriver::Braingunreload>("Braingunreload");
    b.method<&Brainanimdriver::Brainhit>("Brainhit");
    b.method<&Brainanimdriver::Braindied>("Braindied");
}

void Brainanimdriver::awake() {
    if (!Anim) Anim = getComponent<rl::Animator>();
    m_lastPos = transform().position();
}

void Brainanimdriver::play(const char* state) {
    // Asking for the current state does nothing, so update can call this every frame without
    // restarting the fade.
    if (!Anim || m_state == state) return;
    m_state = state;
    Anim->crossFade(m_state, Fadetime);
}

// Decays at 9 a second, so a full kick is gone after about 0.11 s.
void Brainanimdriver::Braingunfired() { m_kick = 1; }

void Brainanimdriver::Braingunreload() {
    m_oneShotLeft = 1.4f;
    play("Reload");
}

void Brainanimdriver::Brainhit() {
    const Braincore* core = getComponent<Braincore>();
    // A crouched soldier skips the reaction and keeps its pose. Otherwise the hit takes over the
    // timer it shares with the reload.
    if (core && core->Crouched()) return;
    m_oneShotLeft = 0.35f;
    play("Hit");
}

void Brainanimdriver::Slingrifle(rl::Transform& rifle) {
    rifle.setLocalRotation(rl::fromEuler(90, 0, 0));
    rifle.setLocalPosition({0.05f, 0.22f, 0.16f});
}

void Brainanimdriver::Braindied() {
    if (Anim) Anim->setEnabled(false);
    if (rl::Transform* rifle = Righthandtarget ? Righthandtarget->parent() : nullptr) Slingrifle(*rifle);
    setEnabled(false);
}

void Brainanimdriver::update() {
    const float dt = rl::Time::deltaTime();
    const rl::Vec3 p = transform().position();
    // A zero time step would divide by zero below. Height is dropped so that falling does not
    // count as running.
    if (dt > 0) {
        rl::Vec3 d = p - m_lastPos;
        d.y = 0;
        m_speed = rl::dampFloat(m_speed, d.length() / dt, 0.15f, dt);
    }
    m_lastPos = p;
    m_kick = std::max(0.0f, m_kick - dt * 9);
    // Kick and speed are updated above this return, so both are current when the one-shot ends.
    if (m_oneShotLeft > 0) {
        m_oneShotLeft -= dt;
        return;
    }
    const Braincore* core = getComponent<Braincore>();
    const Brainaim* aim = getComponent<Brainaim>();
    const bool crouched = core && core->Crouched();
    const bool aiming = aim && aim->Aiming();
    // Speed outranks posture: at 3 units a second a soldier runs even while aiming or crouched.
    if (m_speed > Runthreshold)
        play("Run");
    else if (m_speed > 0.3f)
        play(aiming ? "Walkaim" : "Walk");
    else if (crouched)
        play("Crouch");
    else if (aiming)
        play("Aim");
    else
        play("Idle");
}

void Brainanimdriver::onAnimatorIK(int) {
    if (!Anim) return;
    // Chest pitch toward the aim point, plus the shot's kick. The rifle hangs on
    // the chest, so the grips move with this turn: the hand goals are taken where
    // the grips will be once it is applied (the animator turns the chest before
    // it reaches for the goals).
    rl::Quat turn;  // world rotation the chest pitch adds, about the chest's pivot
    rl::Vec3 pivot;
    const Brainaim* aim = getComponent<Brainaim>();
    if (aim && aim->Aiming() && (m_state == "Aim" || m_state == "Crouch" || m_state == "Walkaim")) {
        if (rl::Transform* chest = Anim->getBoneTransform(rl::HumanBone::Chest)) {
            const rl::Vec3 to = aim->Aimpoint() - chest->position();
            const float flat = std::sqrt(to.x * to.x + to.z * to.z);
            // A target 1 up and 10 away gives -5.7 degrees, or -9.7 with a full kick. The clamp
            // follows, so the kick cannot pass 40.
            const float pitch = -std::atan2(to.y, std::max(flat, 0.01f)) * 57.2958f - m_kick * 4;
            const rl::Quat local = rl::fromEuler(rl::clamp(pitch, -40.0f, 40.0f), 0, 0);
            Anim->setBoneLocalRotation(rl::HumanBone::Chest, local);
            const rl::Quat parent = chest->parent() ? chest->parent()->rotation() : rl::Quat{};
            // New chest rotation times the inverse of the present one. If the chest had already
            // turned, this would be no rotation at all.
            turn = ((parent * local) * chest->rotation().inverse()).normalized();
            pivot = chest->position();
        }
    }
    // Zero weight leaves the hands to the reload and hit clips.
    const bool holding = m_state != "Reload" && m_state != "Hit";
    const float w = holding ? 1.0f : 0.0f;
    auto reach = [&](rl::AvatarIKGoal goal, rl::Transform* grip) {
        if (!grip) return;
        Anim->setIKPositionWeight(goal, w);
        Anim->setIKRotationWeight(goal, w);
        Anim->setIKPosition(goal, pivot + turn * (grip->position() - pivot));
        Anim->setIKRotation(goal, turn * grip->rotation());
    };
    reach(rl::AvatarIKGoal::RightHand, Righthandtarget);
    reach(rl::AvatarIKGoal::LeftHand, Lefthandtarget);
}
