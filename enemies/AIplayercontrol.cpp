/*
 * Steps each soldier through one state variable: every frame update() runs the method for
 * Currentstate, and the timed ones add up their own timer and write the next state. Left alone, a
 * walkable soldier alternates between Idle and Walk; the first alert or hit sends it to Shoot,
 * after which it swings between Shoot and Hide. IsAttacked makes that first switch happen once,
 * and IsDead shuts out updates, hits, alerts and hand placement. The modes leave Shootnow, the gun
 * pose and offset for onAnimatorIK to act on. start() has to run first, since it records the
 * health, position and hide points used later.
 */
#include "enemies/AIplayercontrol.h"

#include <string>

#include "enemies/Hitvocabulary.h"
#include "enemies/SetChoppersetup.h"
#include "enemies/brain/Brainanimdriver.h"
#include "game/GameClasses.h"
#include "mission/UIcontrol.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "player/Finalbullet.h"
#include "player/playercontroller.h"
#include "player/raycastfire.h"

namespace {
// These ids must be spelled like the names registered in bind(), because the repeating timer and
// the alert message find their methods through them.
const rl::NameId kCheckAIplayerstatusfuncId = rl::intern("CheckAIplayerstatusfunc");
const rl::NameId kAlertplayernowId = rl::intern("Alertplayernow");
}  // namespace

void AIplayercontrol::bind(rl::ClassBuilder<AIplayercontrol>& b) {
    b.field("Currentstate", &AIplayercontrol::Currentstate);
    b.field("Currentagent", &AIplayercontrol::Currentagent);
    b.field("Currentanim", &AIplayercontrol::Currentanim);
    b.field("walkspeed", &AIplayercontrol::walkspeed);
    b.field("runspeed", &AIplayercontrol::runspeed);
    b.field("Iswalkable", &AIplayercontrol::Iswalkable);
    b.field("Allragdollobjects", &AIplayercontrol::Allragdollobjects);
    b.field("Healthvalue", &AIplayercontrol::Healthvalue);
    b.field("Hidepointcontainer", &AIplayercontrol::Hidepointcontainer);
    b.field("Shootparticles", &AIplayercontrol::Shootparticles);
    b.field("CheckAIplayerstatus", &AIplayercontrol::CheckAIplayerstatus);
    b.field("Idletime", &AIplayercontrol::Idletime);
    b.field("Shoottime", &AIplayercontrol::Shoottime);
    b.field("Shootidletime", &AIplayercontrol::Shootidletime);
    b.field("Hidetime", &AIplayercontrol::Hidetime);
    b.field("righhandpos", &AIplayercontrol::righhandpos);
    b.field("Lefthandpos", &AIplayercontrol::Lefthandpos);
    b.field("Gunobj", &AIplayercontrol::Gunobj);
    b.field("offset", &AIplayercontrol::offset);
    b.field("Normalpositionobj", &AIplayercontrol::Normalpositionobj);
    b.field("Aimpositionobj", &AIplayercontrol::Aimpositionobj);
    b.method<&AIplayercontrol::CheckHealth>("CheckHealth");
    b.method<&AIplayercontrol::CheckHeadShot>("CheckHeadShot");
    b.method<&AIplayercontrol::Alertplayernow>("Alertplayernow");
    b.method<&AIplayercontrol::CheckAIplayerstatusfunc>("CheckAIplayerstatusfunc");
    b.method<&AIplayercontrol::Enableshootnow>("Enableshootnow");
    b.method<&AIplayercontrol::DisableShootnow>("DisableShootnow");
    b.method<&AIplayercontrol::Enablesitnow>("Enablesitnow");
    b.method<&AIplayercontrol::Deadmode>("Deadmode");
}

// A missing or disabled animator swallows the trigger. CheckHealth relies on this: after a killing
// hit it still asks for a hit reaction, and by then deathSteps has disabled the animator.
void AIplayercontrol::trigger(const char* name) {
    if (Currentanim && Currentanim->isActiveAndEnabled()) Currentanim->setTrigger(name);
}

// True holds the bodies kinematic, so physics does not move them while the soldier lives; false
// lets them fall. The argument is the opposite of "ragdoll on".
void AIplayercontrol::Enableragdollstatus(bool kinematic) {
    for (rl::Rigidbody* rb : Allragdollobjects)
        if (rb) rb->setIsKinematic(kinematic);
}

void AIplayercontrol::start() {
    Enableragdollstatus(true);
    // Becomes the damage of a head shot, so it has to be taken before any hit lowers Healthvalue.
    Initialhealth = Healthvalue;
    initialpos = transform().position();
    Mainplayerobj = playercontroller::Obj.get();
    // The three slots exist even without a container, so Hidepoints[0] can be read below with just
    // a null test.
    Hidepoints.assign(3, nullptr);
    if (Hidepointcontainer) {
        const int n = Hidepointcontainer->childCount();
        if (n > 3)
            rl::logWarning("AIplayercontrol \"", name(), "\": ", n,
                           " hide points under its container; the first three are used");
        for (int i = 0; i < n && i < 3; ++i) Hidepoints[std::size_t(i)] = Hidepointcontainer->child(i);
    }
    if (!Hidepoints[0])
        rl::logWarning("AIplayercontrol \"", name(),
                       "\": no hide point under its container; it fights where it stands");
    trigger(rl::random::range(1, 3) == 1 ? "Idle1" : "Idle2");
    // Looks for a dead comrade once a second until it finds one or dies itself. An alert from
    // elsewhere leaves the timer running; the IsAttacked test then turns its calls away.
    invokeRepeating(kCheckAIplayerstatusfuncId, 1, 1);
    ChangeNormalposition();
    // Its death counts on the kill counter, so it counts into the target too: a
    // mission's counter ends at n / n, never past it.
    UIcontrol::Leveltarget += 1;
    // The counter shows the target from the mission's first frame.
    if (UIcontrol* u = UIcontrol::Obj.get()) u->Settarget();
}

void AIplayercontrol::update() {
    // Test this flag for death, not Currentstate: the hit methods can write Shoot over Dead after
    // deathSteps has run.
    if (IsDead) return;
    switch (Currentstate) {
        case Idle:
            Idlemode();
            break;
        case Walk:
            Walkmode();
            break;
        case Run:
            Runmode();
            break;
        case Shoot:
            Shootmode();
            break;
        case ShootingIdle:
            ShootingIdlestate();
            break;
        case Hide:
            Hidemode();
            break;
        default:
            break;
    }
    // Developer shortcut (the launcher's --dev-keys): space opens fire.
    if (rl::game::developerKeys() && rl::Input::getKeyDown(rl::Key::Space)) {
        // IsAttacked stays as it was, so a later alert or hit is still handled as the first one.
        Currentstate = Shoot;
        if (Shootparticles) Shootparticles->setActive(true);
    }
}

void AIplayercontrol::Idlemode() {
    Idletimervalue += rl::Time::deltaTime();
    trigger("Idle1");
    if (Idletimervalue >= Idletime) {
        // Zeroed on leaving, so that the next idle lasts its full Idletime again.
        Idletimervalue = 0;
        Currentstate = Walk;
        Getrandompoint();
    }
}

void AIplayercontrol::Getrandompoint() {
    Currentstate = Walk;
    const float r = float(rl::random::range(20, 30));
    // The point is taken around initialpos and not the current position, so repeated walks do not
    // drift away: with r = 25 the target lies within 25 units of where the soldier started.
    if (Currentagent && Currentagent->isActiveAndEnabled())
        Currentagent->setDestination(initialpos + rl::random::insideUnitSphere() * r);
}

bool AIplayercontrol::CheckDestinationreach() const {
    // Having no usable agent counts as arrived, so Walk falls back to Idle instead of waiting on a
    // distance that cannot shrink.
    return !Currentagent || !Currentagent->isActiveAndEnabled() || Currentagent->remainingDistance() <= 0.5f;
}

void AIplayercontrol::Walkmode() {
    // A soldier that may not walk stays in the Walk state until an alert, a hit or the developer
    // key changes it.
    if (!Iswalkable) return;
    if (Currentagent) Currentagent->speed = walkspeed;
    trigger("Walk");
    if (CheckDestinationreach()) {
        // Zero speed holds the agent during the idle; Walkmode puts walkspeed back on each frame
        // it runs.
        if (Currentagent) Currentagent->speed = 0;
        Currentstate = Idle;
        trigger(rl::random::range(1, 3) == 1 ? "Idle1" : "Idle2");
    }
}

void AIplayercontrol::Runmode() {
    if (!Iswalkable) return;
    if (Currentagent && Currentagent->isActiveAndEnabled()) {
        Currentagent->resume();
        Currentagent->speed = runspeed;
    }
    trigger("Run");
    if (CheckDestinationreach()) Currentstate = Idle;
}

void AIplayercontrol::Shootmode() {
    const float dt = rl::Time::deltaTime();
    Shoottimervalue += dt;
    trigger(shootingtype == 2 ? "Shoot2" : "Shoot1");
    // Raised on every firing frame so that onAnimatorIK keeps the gun turned to the player.
    Shootnow = true;
    if (Mainplayerobj) {
        const rl::Vec3 to = Mainplayerobj->transform().position() - transform().position();
        // Closer than a thousandth of a unit there is no direction to face, so the old rotation is
        // kept. The blend is 25 * dt of what is left: at dt = 0.02 half the remaining turn per
        // frame, quick at first and then easing.
        if (to.sqrLength() > 1e-6f)
            transform().setRotation(rl::lerp(transform().rotation(), rl::lookRotation(to.normalized()), 25 * dt));
    }
    // Has to come before the timer check: on the last firing frame Disableshootingmode then has
    // the final word, and the muzzle effect does not stay on through Hide.
    Enableshootingmode();
    if (Shoottimervalue >= Shoottime) {
        Shootnow = false;
        rl::logInfo("Shooting stopped...");
        Shoottimervalue = 0;
        Currentstate = Hide;
        Disableshootingmode();
        ChangeNormalposition();
    }
}

void AIplayercontrol::ShootingIdlestate() {
    Shootidletimervalue += rl::Time::deltaTime();
    if (Shootidletimervalue >= Shootidletime) {
        Shootidletimervalue = 0;
        Currentstate = Shoot;
        Enableshootingmode();
    }
    if (shootingtype == 1) trigger("ShootingIdle1");
}

void AIplayercontrol::Hidemode() {
    Shootnow = false;
    // Without a hide point it crouches where it stands (the scene is told once, at start).
    const bool canMove = Hidepoints.size() > 0 && Hidepoints[0] && Currentagent && Currentagent->isActiveAndEnabled();
    // The target is set again every frame until the soldier is within half a unit. Hidetimervalue
    // does not count during the run, so the full Hidetime is spent at the point.
    if (canMove) Currentagent->setDestination(Hidepoints[0]->position());
    if (canMove && Currentagent->remainingDistance() > 0.5f) {
        trigger("Run");
        Currentagent->speed = 10;
        return;
    }
    if (!m_loggedHide) {
        rl::logInfo("Hide now...");
        m_loggedHide = true;
    }
    if (Currentagent) Currentagent->speed = 0;
    // Asked for again on each frame until Enablesitnow sets Issit.
    if (!Issit) trigger("Standtosit");
    Hidetimervalue += rl::Time::deltaTime();
    if (Hidetimervalue >= Hidetime) {
        Hidetimervalue = 0;
        m_loggedHide = false;
        // Shoottimervalue was zeroed when Shoot ended, so a full Shoottime of firing follows.
        Currentstate = Shoot;
        ChangeAimposition();
    }
}

void AIplayercontrol::Enableshootingmode() {
    Isshooting = true;
    if (Shootparticles) Shootparticles->setActive(true);
}

void AIplayercontrol::Disableshootingmode() {
    Isshooting = false;
    if (Shootparticles) Shootparticles->setActive(false);
}

void AIplayercontrol::ChangeNormalposition() {
    if (Gunobj && Normalpositionobj)
        Gunobj->transform().setPositionAndRotation(Normalpositionobj->transform().position(),
                                                   Normalpositionobj->transform().rotation());
    // Also straightens the chest and head, which onAnimatorIK rotates by offset.
    offset = {};
}

void AIplayercontrol::ChangeAimposition() {
    if (Gunobj && Aimpositionobj)
        Gunobj->transform().setPositionAndRotation(Aimpositionobj->transform().position(),
                                                   Aimpositionobj->transform().rotation());
    // offset.z is left alone here, because onAnimatorIK rewrites it while the soldier fires.
    offset.x = 30;
    offset.y = 0;
}

void AIplayercontrol::CheckAIplayerstatusfunc() {
    if (IsAttacked || IsDead || !CheckAIplayerstatus) return;
    rl::Transform& eye = CheckAIplayerstatus->transform();
    rl::RaycastHit h;
    if (!rl::Physics::raycast(eye.position(), eye.forward(), h, 5, rl::kDefaultRaycastLayers) || !h.collider) return;
    rl::GameObject* o = h.collider->gameObject();
    if (o->layer() != hitvocab::kEnemyLayer) return;
    // The collider hit may sit on a body part, so the soldier is looked up at the root of its
    // hierarchy.
    AIplayercontrol* other = o->transform().root()->gameObject()->getComponent<AIplayercontrol>();
    if (other && other->IsDead) {
        Alertplayernow();
        cancelInvoke(kCheckAIplayerstatusfuncId);
    }
}

void AIplayercontrol::Alertplayernow() {
    if (IsAttacked || IsDead) return;
    // Set before the alert is passed on, so that an alert coming back to this soldier stops at the
    // test above instead of bouncing between neighbours forever.
    IsAttacked = true;
    shootingtype = 1;
    Currentstate = Shoot;
    if (Currentagent) Currentagent->speed = 0;
    // The alert goes on to the first enemy-layer collider within 50 units.
    for (rl::Collider* c : rl::Physics::overlapSphere(transform().position(), 50)) {
        if (!c || c->gameObject()->layer() != hitvocab::kEnemyLayer) continue;
        c->gameObject()->transform().root()->gameObject()->sendMessageUpwards(kAlertplayernowId);
        break;
    }
}

void AIplayercontrol::CheckHealth() {
    if (IsDead) return;
    // The default health of 100 lasts ten body hits. On the first one shootingtype is normally
    // still 1, so Standhit plays, and the block below then sits the soldier down with type 2;
    // later hits play Sithit.
    Healthvalue -= 10;
    if (Healthvalue <= 0) deathSteps();
    if (shootingtype == 2 || Currentstate == Hide)
        trigger("Sithit");
    else if (shootingtype == 1)
        trigger("Standhit");
    if (!IsAttacked) {
        IsAttacked = true;
        shootingtype = 2;
        trigger("Sit");
        Currentstate = Shoot;
        if (Currentagent) Currentagent->speed = 0;
        ChangeAimposition();
    }
}

void AIplayercontrol::CheckHeadShot() {
    if (IsDead) return;
    // Takes the whole starting health, so it kills a wounded soldier as surely as a fresh one: 100
    // - 100 = 0, and 30 - 100 = -70.
    Healthvalue -= Initialhealth;
    if (Healthvalue <= 0) deathSteps();
    if (!IsAttacked) {
        IsAttacked = true;
        shootingtype = 1;
        Currentstate = Shoot;
        if (Currentagent) Currentagent->speed = 0;
    }
}

// Runs once per soldier, since both hit methods return early on IsDead. The animator goes off
// before the fall, as it would otherwise keep posing the bones that the ragdoll bodies should
// move.
void AIplayercontrol::deathSteps() {
    IsDead = true;
    Currentstate = Dead;
    if (Currentanim) Currentanim->setEnabled(false);
    if (Currentagent) Currentagent->setEnabled(false);
    Disableshootingmode();
    cancelInvoke(kCheckAIplayerstatusfuncId);
    if (UIcontrol::Countkill()) {
        Finalbullet::Finalcharacterpos = transform().position();
        playercontroller* body = playercontroller::Obj.get();
        if (body && body->Finalset) {
            // The fall is held back on this branch: the final-bullet camera calls Deadactionnow
            // itself, so calling it here too would drop the body before the bullet arrives.
            body->Enablefinalbulletnow();
        } else {
            // No final-bullet camera in this scene: a ragdoll now, the mission won 3 s later.
            Deadactionnow();
            if (UIcontrol* u = UIcontrol::Obj.get()) u->callAfter<&UIcontrol::ShowLevelComplete>(3.0f);
        }
        return;
    }
    SetChoppersetup::Soldierdown();
    Deadactionnow();
}

void AIplayercontrol::Deadactionnow() {
    // Must come before the push, because kinematic bodies ignore forces.
    Enableragdollstatus(false);
    if (Gunobj) Brainanimdriver::Slingrifle(Gunobj->transform());
    // The push follows the way the player faces, not the line between the two. Without a player
    // the soldier is thrown backwards.
    const rl::Vec3 away = Mainplayerobj ? Mainplayerobj->transform().forward() : transform().forward() * -1.0f;
    // Scaling by mass gives light and heavy parts the same range of acceleration: for a draw of
    // 250, mass 1 gets 250 and mass 2 gets 500. Each body makes its own draw.
    for (rl::Rigidbody* rb : Allragdollobjects)
        if (rb) rb->addForce(away * rb->mass() * float(rl::random::range(200, 300)), rl::ForceMode::Force);
}

void AIplayercontrol::onAnimatorIK(int) {
    if (IsDead || !Currentanim) return;
    auto hand = [&](rl::AvatarIKGoal g, rl::GameObject* t) {
        if (!t) return;
        Currentanim->setIKPositionWeight(g, 15);
        Currentanim->setIKRotationWeight(g, 5);
        Currentanim->setIKPosition(g, t->transform().position());
        Currentanim->setIKRotation(g, t->transform().rotation());
    };
    hand(rl::AvatarIKGoal::LeftHand, Lefthandpos);
    hand(rl::AvatarIKGoal::RightHand, righhandpos);
    // Outside firing the gun keeps the pose set by the two Change methods. While firing, the tilt
    // is the plain height difference: a player at y = 3 and a soldier at y = 1 give offset.z = 2.
    if (Shootnow && Mainplayerobj && Gunobj) {
        if (Mainplayerobj->Lookobj) Gunobj->transform().lookAt(Mainplayerobj->Lookobj->transform().position());
        offset.z = Mainplayerobj->transform().position().y - transform().position().y;
    }
    // Applied on every call, firing or not, so a value left in offset goes on bending the body
    // until it is cleared.
    Currentanim->setBoneLocalRotation(rl::HumanBone::Chest, rl::fromEuler(offset));
    Currentanim->setBoneLocalRotation(rl::HumanBone::Head, rl::fromEuler(offset));
}
