#pragma once
// The scripted soldier: a small state machine of its own (no combat brain). It
// idles, wanders near where it stood, notices a dead comrade straight ahead,
// is alerted by alert triggers and by alerted neighbours, turns to the player
// and fires (a visual effect only: the muzzle flash and the firing animation),
// runs to its hide point and crouches, comes back up to fire again, reacts to
// body hits and head shots, and dies into a ragdoll pushed away from the player,
// counting its death on the mission's kill counter once.
#include <vector>

#include "platform/core/Registry.h"
#include "platform/math/Math.h"

namespace rl {
class Animator;
class NavMeshAgent;
class Rigidbody;
}  // namespace rl
class playercontroller;

class AIplayercontrol : public rl::Component {
    RL_CLASS(AIplayercontrol, rl::Component)
public:
    static void bind(rl::ClassBuilder<AIplayercontrol>& b);

    enum AIplayerstate : int { Idle = 0, Walk = 1, Run = 2, Shoot = 3, Dead = 4, ShootingIdle = 5, Hide = 6 };

    int Currentstate = Idle;
    rl::NavMeshAgent* Currentagent = nullptr;
    rl::Animator* Currentanim = nullptr;
    float walkspeed = 2;
    float runspeed = 4;
    bool Iswalkable = false;
    std::vector<rl::Rigidbody*> Allragdollobjects;
    int Healthvalue = 100;
    int Initialhealth = 100;
    rl::Vec3 initialpos;
    bool IsDead = false;
    rl::Transform* Hidepointcontainer = nullptr;
    std::vector<rl::Transform*> Hidepoints;
    rl::GameObject* Shootparticles = nullptr;
    rl::GameObject* CheckAIplayerstatus = nullptr;
    float Idletime = 3;
    float Shoottime = 8;
    float Idletimervalue = 0, Shoottimervalue = 0, Shootidletimervalue = 0, Hidetimervalue = 0;
    float Shootidletime = 2;
    float Hidetime = 3;
    bool Isshooting = false;
    bool IsAttacked = false;
    bool Issit = false;
    playercontroller* Mainplayerobj = nullptr;
    int shootingtype = 1;
    bool Shootnow = false;
    rl::GameObject* righhandpos = nullptr;
    rl::GameObject* Lefthandpos = nullptr;
    rl::GameObject* Gunobj = nullptr;
    rl::Vec3 offset;
    rl::GameObject* Normalpositionobj = nullptr;
    rl::GameObject* Aimpositionobj = nullptr;

    void start() override;
    void update() override;
    void onAnimatorIK(int layer) override;

    void CheckHealth();
    void CheckHeadShot();
    void Alertplayernow();
    void CheckAIplayerstatusfunc();
    void Enableshootnow() { Shootnow = true; }
    void DisableShootnow() { Shootnow = false; }
    void Enablesitnow() { Issit = true; }
    void Deadmode() {}
    void Enableragdollstatus(bool kinematic);
    void Getrandompoint();
    void ChangeNormalposition();
    void ChangeAimposition();
    /// The fall: the ragdoll takes over and is pushed away from the player (the
    /// final-bullet camera calls it when its bullet arrives).
    void Deadactionnow();

private:
    void trigger(const char* name);
    bool CheckDestinationreach() const;
    void Idlemode();
    void Walkmode();
    void Runmode();
    void Shootmode();
    void ShootingIdlestate();
    void Hidemode();
    void Enableshootingmode();
    void Disableshootingmode();
    void deathSteps();
    bool m_loggedHide = false;
};
