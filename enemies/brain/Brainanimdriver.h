#pragma once
// The animation driver of a combat-brain soldier: picks the body's animator
// state from what the brain does (idle, walk, run, crouch, aim, crouched aim,
// reload, hit) and cross-fades to it, kicks the chest back on each shot, and in
// the animator's IK pass puts both hands on the rifle and tilts the chest to the
// aim's pitch.
#include <string>

#include "platform/core/Registry.h"
#include "platform/math/Math.h"

namespace rl {
class Animator;
}

class Brainanimdriver : public rl::Component {
    RL_CLASS(Brainanimdriver, rl::Component)
public:
    static void bind(rl::ClassBuilder<Brainanimdriver>& b);

    rl::Animator* Anim = nullptr;              ///< the body's animator; the one on this object when empty
    rl::Transform* Righthandtarget = nullptr;  ///< grip on the rifle
    rl::Transform* Lefthandtarget = nullptr;   ///< hand guard on the rifle
    float Fadetime = 0.18f;                    ///< seconds per cross-fade
    float Runthreshold = 2.6f;                 ///< units a second from walk to run

    void awake() override;
    void update() override;
    void onAnimatorIK(int layer) override;
    void Braingunfired();
    void Braingunreload();
    void Brainhit();
    void Braindied();
    const std::string& State() const { return m_state; }
    /// A dead soldier's rifle let go: it hangs from its sling down the front of the
    /// chest (held forward, it would stand straight up out of a body on its back).
    /// Both kinds of soldier carry it so on the chest.
    static void Slingrifle(rl::Transform& rifle);

private:
    void play(const char* state);
    std::string m_state;
    float m_kick = 0;
    float m_oneShotLeft = 0;  // reload or hit playing
    rl::Vec3 m_lastPos;
    float m_speed = 0;
};
