/*
 * Drives a soldier through a set of modes. update() hands the frame time to Think(), which moves
 * the clocks, checks that walking gains ground, compares the mode with what the sight part knows,
 * and runs the step for the resulting mode. Out of combat calm() picks places to walk to; in
 * combat engageStep() starts at Decide, which picks cover, an advance or an open fight, and comes
 * back to it when that choice runs out. moveTo(), arrived() and watchProgress() handle the walking
 * around the shared m_moving flag. Hits, squad orders and death arrive from outside and change the
 * mode directly.
 */
#include "enemies/Braincore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "enemies/Brainhealth.h"
#include "enemies/Brainhitbox.h"
#include "enemies/brain/Brainaim.h"
#include "enemies/brain/Braincover.h"
#include "enemies/brain/Braingun.h"
#include "enemies/brain/Brainsight.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/nav/Nav.h"
#include "platform/nav/NavMeshAgent.h"

namespace {
const rl::NameId kBrainalertedId = rl::intern("Brainalerted");
}  // namespace

void Braincore::bind(rl::ClassBuilder<Braincore>& b) {
    b.field("Type", &Braincore::Type);
    b.field("Idle", &Braincore::Idle);
    b.field("Firstpatrolpoint", &Braincore::Firstpatrolpoint);
    b.field("Coverseek", &Braincore::Coverseek);
    b.field("Covermaxdistance", &Braincore::Covermaxdistance);
    b.field("Coverminprogress", &Braincore::Coverminprogress);
    b.field("Coverkeepaway", &Braincore::Coverkeepaway);
    b.field("Coverlimit", &Braincore::Coverlimit);
    b.field("Bulletindex", &Braincore::Bulletindex);
    b.field("Passive", &Braincore::Passive);
    b.field("Properties", &Braincore::Properties);
    b.field("Squadmembers", &Braincore::Squadmembers);
    b.field("Leader", &Braincore::Leader);
    b.field("Walkspeed", &Braincore::Walkspeed);
    b.field("Runspeed", &Braincore::Runspeed);
    b.field("Wanderradius", &Braincore::Wanderradius);
    b.field("Hidetime", &Braincore::Hidetime);
    b.field("Peektime", &Braincore::Peektime);
    b.field("Coverholdtime", &Braincore::Coverholdtime);
    b.field("Grenaderange", &Braincore::Grenaderange);
    b.field("Grenadeinterval", &Braincore::Grenadeinterval);
    b.field("Stucktime", &Braincore::Stucktime);
    b.field("Dodgedistance", &Braincore::Dodgedistance);
    b.field("Firingspeedfactor", &Braincore::Firingspeedfactor);
    b.method<&Braincore::Brainhit>("Brainhit");
    b.method<&Braincore::Braindied>("Braindied");
    b.method<&Braincore::Setsoldiertype>("Setsoldiertype");
    b.method<&Braincore::Setidlebehaviour>("Setidlebehaviour");
    b.method<&Braincore::Sethealth>("Sethealth");
    b.method<&Braincore::Setbulletindex>("Setbulletindex");
    b.method<&Braincore::Setpassive>("Setpassive");
    b.method<&Braincore::Endoverridingbehaviour>("Endoverridingbehaviour");
    b.method<&Braincore::Rebuilddefaultbehaviours>("Rebuilddefaultbehaviours");
    b.method<&Braincore::Enableparts>("Enableparts");
    b.method<&Braincore::Enableallparts>("Enableallparts");
    b.method<&Braincore::Disableallparts>("Disableallparts");
}

// A value out of range is logged and the old one kept. Type is read on each combat step, so a
// change counts at once, even in the middle of a fight.
void Braincore::Setsoldiertype(int t) {
    if (t != Charging && t != Coverseeking) {
        rl::logError("Braincore: soldier type ", t, " is neither 0 (charging) nor 1 (cover seeking); kept ", Type);
        return;
    }
    Type = t;
}

void Braincore::Setidlebehaviour(int b) {
    if (b < Patrol || b > Search) {
        rl::logError("Braincore: idle behaviour ", b, " is not 0 (patrol), 1 (wander) or 2 (search); kept ", Idle);
        return;
    }
    Idle = b;
    m_overriding = true;  // takes effect once the overriding behaviour ends
}

void Braincore::Setcoverfinder(int method, float maxDistance, float minProgress, float keepAway, float limit) {
    Coverseek = method;
    Covermaxdistance = maxDistance;
    Coverminprogress = minProgress;
    // Matters beyond the cover search: investigate() and the closing-in step of Fightinopen also
    // stop this far from the player's last known place.
    Coverkeepaway = keepAway;
    Coverlimit = limit;
    if (Braincover* c = getComponent<Braincover>()) {
        c->Seekmethod = method;
        c->Covermaxdistance = limit;
        c->Coverminprogress = minProgress;
        c->Coverkeepaway = keepAway;
        c->Mindistancebetween = maxDistance;
    }
}

void Braincore::Sethealth(float h) {
    if (Brainhealth* hp = health()) hp->Sethealth(h);
}

void Braincore::Setbulletindex(int i) {
    if (i < 0 || i > 3) {
        rl::logError("Braincore: bullet index ", i, " is outside 0..3 (rifle, shotgun, smg, sniper); kept ",
                     Bulletindex);
        return;
    }
    Bulletindex = i;
}

// Searched for afresh on each call and possibly null, so callers test the result.
Brainhealth* Braincore::health() const { return gameObject()->getComponentInChildren<Brainhealth>(true); }

void Braincore::Enableparts(bool on) {
    rl::GameObject* root = gameObject();
    setEnabled(on);
    // Switching off reaches the health part in any case; switching on passes over a dead
    // soldier's, so that unfreezing a mission does not bring it back into play.
    if (Brainhealth* hp = health(); hp && !(on && hp->Isdead())) hp->setEnabled(on);
    // m_boxes is a scratch list, refilled here so that it holds the hit boxes present now.
    m_boxes.clear();
    root->getComponentsInChildren<Brainhitbox>(m_boxes, true);
    for (Brainhitbox* b : m_boxes) b->setEnabled(on);
}

// ---- the decision cycle ----

void Braincore::awake() {
    // Any of these may be missing. The others are tested where they are used, but m_sight is
    // tested once at the top of Think(), and the steps called from there use it without asking
    // again.
    m_agent = getComponent<rl::NavMeshAgent>();
    m_sight = getComponent<Brainsight>();
    m_cover = getComponent<Braincover>();
    m_aim = getComponent<Brainaim>();
    m_gun = getComponent<Braingun>();
}

void Braincore::start() {
    m_spawn = transform().position();
    // A random first wait keeps soldiers that start together from setting off in step.
    m_wait = rl::random::range(0.5f, 2.5f);
    // The clock has to run down before tryGrenade() acts, so with an interval above 4 no grenade
    // flies in the first four seconds of thinking.
    m_grenadeClock = rl::random::range(4.0f, Grenadeinterval);
    // Sized now for the hit boxes, so switching the parts off at the death allocates nothing.
    gameObject()->getComponentsInChildren<Brainhitbox>(m_boxes, true);
    m_boxes.clear();
}

void Braincore::onEnable() {
    // Lifts the stop made by onDisable, except for a dead soldier.
    if (m_agent && m_mode != Dead) m_agent->resume();
}

void Braincore::onDisable() {
    // A frozen brain stands still and holds its fire.
    stopGun();
    if (m_agent && m_agent->isActiveAndEnabled()) m_agent->stop();
}

void Braincore::Setleadermembers(const std::vector<rl::Ref<Braincore>>& members) {
    Squadmembers = members;
    // Links both ways: the leader holds the list and each member points back. The list may contain
    // the leader itself, which is skipped so that it does not follow itself.
    for (auto& m : Squadmembers)
        if (Braincore* b = m.get(); b && b != this) b->Leader = this;
}

void Braincore::setMode(int m) {
    // Asking for the current mode changes nothing, so its clock runs on. A real change restarts
    // the clock and the peek cycle, and forgets a blind peek so that new cover is judged afresh.
    // m_moving and m_crouched are left to the caller.
    if (m_mode == m) return;
    m_mode = m;
    m_modeTime = 0;
    m_peeking = false;
    m_peekClock = 0;
    m_blindPeek = false;
}

void Braincore::stopGun() {
    if (m_gun) m_gun->Settrigger(false);
}

void Braincore::investigate(float speed) {
    // Where the player was heard or last seen is where they may still be, behind
    // cover: the soldier goes to look from as far as it keeps from the player's
    // cover, not up to the spot, and one already nearer stays where it is.
    const rl::Vec3 place = m_sight->Lastknownposition(), here = transform().position();
    rl::Vec3 to = place - here;
    to.y = 0;
    const float len = to.length();
    if (len <= Coverkeepaway) {
        m_moving = false;
        if (m_agent && m_agent->isActiveAndEnabled()) m_agent->resetPath();
        return;
    }
    // Example: with the place 20 units off and Coverkeepaway at 8, the goal is 12 units ahead on
    // the straight line, then moved onto the mesh. The return above leaves len larger than
    // Coverkeepaway, which keeps the division away from zero.
    rl::Vec3 onMesh = place - to / len * Coverkeepaway;
    if (world()) rl::NavSystem::of(*world())->mesh().samplePosition(onMesh, 4, onMesh);
    moveTo(onMesh, speed);
}

// Returns true only once the agent has accepted the destination; only then are the goal and the
// progress watch renewed. A false result can be temporary (inactive agent, unbaked mesh) or a
// refusal of this point, and calm() has to tell these apart.
bool Braincore::moveTo(rl::Vec3 p, float speed) {
    if (!m_agent || !m_agent->isActiveAndEnabled()) return false;
    // Before its level's mesh is baked (the set's first frame) it stands and asks again later.
    if (!world() || !rl::NavSystem::of(*world())->mesh().isBaked()) return false;
    m_agent->speed = speed;
    m_agent->resume();
    if (!m_agent->setDestination(p)) {
        m_moving = false;
        return false;
    }
    m_goal = p;
    m_moving = true;
    // Larger than any real distance, so the first reading in watchProgress() always counts as
    // progress.
    m_bestRemaining = 1e30f;
    m_stall = 0;
    return true;
}

bool Braincore::arrived() const {
    if (!m_agent) return true;
    // A path still being worked out is not an arrival; without this test a walk could end before
    // its route exists. Having no agent, or no path once that is settled, does count as arrived,
    // so no mode waits forever.
    if (m_agent->pathPending()) return false;
    return !m_agent->hasPath() || m_agent->remainingDistance() <= 0.6f;
}

void Braincore::watchProgress(float dt) {
    if (!m_moving || !m_agent) return;
    if (m_agent->pathPending()) return;
    const float left = m_agent->remainingDistance();
    // Only a gain of more than half a unit on the best distance so far counts: from a best of 20,
    // 19.7 lets the stall clock run on and 19.4 resets it. Jostling on the spot therefore still
    // ends as stuck after Stucktime.
    if (left < m_bestRemaining - 0.5f) {
        m_bestRemaining = left;
        m_stall = 0;
        return;
    }
    m_stall += dt;
    if (m_stall > m_longestStall) m_longestStall = m_stall;
    if (m_stall < Stucktime) return;
    // No ground gained: give up this goal and choose again.
    ++m_replans;
    m_stall = 0;
    m_moving = false;
    if (m_cover) m_cover->Release();
    m_agent->resetPath();
    if (m_mode == Calm || m_mode == Investigate) {
        // No wait is left, so calm() can choose another point within this same Think() step.
        m_wait = 0;
        setMode(Calm);
    } else {
        setMode(Fightinopen);
    }
}

rl::Vec3 Braincore::nextCalmPoint() {
    rl::Vec3 out = m_spawn;
    rl::NavMesh* mesh = m_agent && world() ? &rl::NavSystem::of(*world())->mesh() : nullptr;
    // A follower stays within about 4 units of its leader while the leader is calm. Once the
    // leader is in another mode, the follower uses its own idle behaviour.
    if (Braincore* l = Leader.get(); l && l != this && l->m_mode == Calm) {
        const rl::Vec3 lp = Leader->transform().position();
        if (mesh && mesh->randomPointNear(lp, 4, out)) return out;
        return lp;
    }
    if (Idle == Patrol && Firstpatrolpoint && !m_patrolOff) {
        // Back and forth between the first patrol point and the spawn, with a
        // look around each end.
        m_patrolIndex ^= 1;
        return m_patrolIndex ? Firstpatrolpoint->position() : m_spawn;
    }
    // A search ranges wider than a wander: a Wanderradius of 10 becomes 16. Both are centred on
    // the spawn, so the soldier does not drift off.
    const float r = Idle == Search ? Wanderradius * 1.6f : Wanderradius;
    if (mesh && mesh->randomPointNear(m_spawn, r, out)) return out;
    return m_spawn + rl::Vec3{rl::random::range(-r, r), 0, rl::random::range(-r, r)};
}

void Braincore::calm(float dt) {
    if (m_moving) {
        if (arrived()) {
            m_moving = false;
            m_wait = Idle == Search ? rl::random::range(1.0f, 2.5f) : rl::random::range(2.0f, 5.0f);
        }
        return;
    }
    m_wait -= dt;
    if (m_wait > 0) return;
    m_wait = 1;  // tried again in a second when the point is unreachable
    const Braincore* leader = Leader.get();
    const bool followsLeader = leader && leader != this && leader->m_mode == Calm;
    // Must be worked out before nextCalmPoint() flips m_patrolIndex: 0 here means that the coming
    // call returns the patrol point. followsLeader repeats the leader test of that method, and the
    // two have to stay alike.
    const bool toPatrolPoint =
        !followsLeader && Idle == Patrol && Firstpatrolpoint && !m_patrolOff && m_patrolIndex == 0;
    if (moveTo(nextCalmPoint(), Walkspeed) || !toPatrolPoint) return;
    // A patrol point no path reaches from the soldier's own ground stays out of reach
    // (the mesh does not change under it): it wanders about its spawn from now on
    // instead of standing there, asking for the same point every other second.
    if (m_agent && m_agent->isActiveAndEnabled() && world() && rl::NavSystem::of(*world())->mesh().isBaked()) {
        m_patrolOff = true;
        m_wait = 0;
    }
}

void Braincore::alerted() {
    // Formatted on the stack: an alert in a running fight allocates nothing for its line.
    char line[128];
    const std::string& name = gameObject()->name();
    // The name is cut at 100 characters so the line fits: 8 + 100 + 8 = 116, plus the terminator,
    // within 128. This matters because snprintf returns the uncut length, which is used below as
    // the size of the view.
    const int n = std::snprintf(line, sizeof line, "Soldier %.*s alerted", int(std::min<std::size_t>(name.size(), 100)),
                                name.data());
    rl::logLine(rl::LogLevel::Log, std::string_view(line, std::size_t(std::max(0, n))));
    gameObject()->sendMessage(kBrainalertedId);
    if (!m_sight) return;
    for (auto& m : Squadmembers)
        if (Braincore* b = m.get(); b && b != this && b->isActiveAndEnabled())
            b->Orderengage(m_sight->Lastknownposition());
}

// Passes on the place in any living, non-passive state, but changes the mode only out of combat,
// so an order does not tear a soldier out of cover or a running advance.
void Braincore::Orderengage(rl::Vec3 where) {
    if (m_mode == Dead || Passive) return;
    if (m_sight) m_sight->Share(where);
    if (m_mode == Calm || m_mode == Investigate) setMode(Decide);
}

void Braincore::Brainhit() {
    if (m_mode == Dead) return;
    // Done before the passive test, so a passive soldier still learns of the player though it does
    // not react.
    if (m_sight) m_sight->Becomeaware();
    if (Passive || !isActiveAndEnabled()) return;
    if (m_mode == Incover) {
        // Down behind the cover at once.
        m_peeking = false;
        // A full Hidetime passes before the next peek. setMode() is not used, so the mode clock
        // runs on and repeated hits do not prolong the stay in this cover.
        m_peekClock = 0;
        m_crouched = true;
        stopGun();
        return;
    }
    if (m_mode == Fightinopen && !m_moving && m_agent) {
        const rl::Vec3 side = transform().right() * (rl::random::value() < 0.5f ? -Dodgedistance : Dodgedistance);
        // Steps left or right at even odds, and the dodge second starts only if the step was
        // accepted. A soldier already moving in the open is not diverted.
        if (moveTo(transform().position() + side, Runspeed)) m_dodgeLeft = 1.0f;
        return;
    }
    if (m_mode == Calm || m_mode == Investigate) setMode(Decide);
}

void Braincore::Braindied() {
    // Think(), Brainhit(), Orderengage() and onEnable() all test for Dead, which makes it final.
    // The path is cleared before the agent is disabled, because that is done on an active agent
    // only.
    m_mode = Dead;
    stopGun();
    if (m_cover) m_cover->Release();
    if (m_agent) {
        if (m_agent->isActiveAndEnabled()) m_agent->resetPath();
        m_agent->setEnabled(false);
    }
    if (m_aim) m_aim->Stopaiming();
}

void Braincore::tryGrenade(rl::Vec3 target) {
    if (!m_gun || m_grenadeClock > 0) return;
    const float d = rl::distance(transform().position(), target);
    // Too near or too far leaves the clock at or below zero, so the throw comes as soon as the
    // distance fits.
    if (d < 10 || d > Grenaderange) return;
    // An interval of 10 gives a pause of 8 to 13 seconds.
    m_grenadeClock = Grenadeinterval * rl::random::range(0.8f, 1.3f);
    m_gun->Throwgrenade(target);
}

void Braincore::fightAt(float dt, bool fromCover) {
    const rl::Vec3 target = m_sight->Lastknownposition();
    if (m_aim) m_aim->Aimat(target);
    // Facing belongs to the aim here; left on, the agent would turn the soldier along its path.
    // The modes that run without firing switch it back on.
    if (m_agent) m_agent->updateRotation = false;
    if (fromCover) {
        // Down, then up for a volley or two, then down again.
        m_peekClock += dt;
        if (m_peeking) {
            m_crouched = false;
            // Fires on at the last known place for up to 3 seconds after losing sight of the
            // player. Without an aim part the soldier counts as facing.
            if (m_gun) m_gun->Settrigger((m_aim ? m_aim->Facing() : true) && m_sight->Sinceseen() < 3);
            // The factor is drawn anew on every step, so the peek tends to end near the low end:
            // for a Peektime of 2 the limit lies between 1.8 and 2.4, and a low draw soon comes
            // up.
            if (m_peekClock >= Peektime * rl::random::range(0.9f, 1.2f)) {
                m_peeking = false;
                m_peekClock = 0;
                stopGun();
                // Uses the time down behind cover: with a magazine of 30, 14 rounds left start a
                // reload and 15 do not.
                if (m_gun && m_gun->Ammo() < m_gun->Magazine / 2) m_gun->Reload();
                // A whole peek without the player in view: this cover is no good now.
                if (m_sight->Sinceseen() > Peektime) m_blindPeek = true;
            }
        } else {
            m_crouched = true;
            stopGun();
            // Stays down past Hidetime while the reload runs, so it does not rise with a gun that
            // cannot fire.
            if (m_peekClock >= Hidetime && !(m_gun && m_gun->Reloading())) {
                m_peeking = true;
                m_peekClock = 0;
            }
        }
    } else {
        m_crouched = false;
        if (m_gun) m_gun->Settrigger((m_aim ? m_aim->Facing() : true) && m_sight->Sinceseen() < 3);
    }
    tryGrenade(target);
}

void Braincore::fireOnTheMove(rl::Vec3 target) {
    // A charging soldier that has the player in view walks on facing them and
    // fires; out of view it runs, facing the way it goes.
    const bool firing = m_sight->Cansee() && m_aim;
    if (m_agent) {
        m_agent->updateRotation = !firing;
        m_agent->speed = firing ? Runspeed * Firingspeedfactor : Runspeed;
    }
    // Unlike fightAt(), this needs an aim part: without one the soldier just runs.
    if (!firing) {
        if (m_aim) m_aim->Stopaiming();
        stopGun();
        return;
    }
    m_aim->Aimat(target);
    if (m_gun) m_gun->Settrigger(m_aim->Facing(25));
}

void Braincore::engageStep(float dt) {
    const rl::Vec3 target = m_sight->Lastknownposition();
    const bool charging = Type == Charging;
    switch (m_mode) {
        case Decide: {
            m_crouched = false;
            Coverpoint* c = m_cover ? m_cover->Findcover(target, charging) : nullptr;
            // Cover counts only if a walk to it is accepted; otherwise the choice falls through to
            // the open ground below.
            if (c && moveTo(c->transform().position(), Runspeed)) {
                if (m_agent) m_agent->updateRotation = true;
                if (m_aim) m_aim->Stopaiming();
                stopGun();
                setMode(Movetocover);
                return;
            }
            const float d = rl::distance(transform().position(), target);
            // Each advance covers about 12 units and ends in Fightinopen, which later returns to
            // Decide. From 50 units away that means roughly 38, then 26, where the distance no
            // longer calls for an advance.
            if (charging && d > 30) {
                // No cover brings it nearer: walk at the player in the open.
                rl::Vec3 to = target - transform().position();
                to.y = 0;
                const rl::Vec3 step = transform().position() + to.normalized() * 12.0f;
                rl::Vec3 onMesh = step;
                if (world() && rl::NavSystem::of(*world())->mesh().samplePosition(step, 6, onMesh) &&
                    moveTo(onMesh, Runspeed * Firingspeedfactor)) {
                    setMode(Advance);
                    return;
                }
            }
            setMode(Fightinopen);
            return;
        }
        case Movetocover:
            m_crouched = false;
            // Only the charging type fires on the way; a cover seeker runs with its gun silent, as
            // Decide left it.
            if (charging) fireOnTheMove(target);
            if (arrived()) {
                m_moving = false;
                setMode(Incover);
                m_crouched = true;
            }
            return;
        case Incover: {
            fightAt(dt, true);
            // A charging soldier leaves after half the time: a Coverholdtime of 10 gives it about
            // 5 seconds.
            const float hold = charging ? Coverholdtime * 0.5f : Coverholdtime;
            // Waiting for the peek to end means the move starts from the crouch, with the trigger
            // already released.
            if ((m_blindPeek || m_modeTime >= hold * rl::random::range(0.9f, 1.1f)) && !m_peeking) setMode(Decide);
            return;
        }
        case Advance:
            m_crouched = false;
            fireOnTheMove(target);
            if (arrived()) {
                m_moving = false;
                stopGun();
                setMode(Fightinopen);
            }
            return;
        case Fightinopen:
            // While the dodge second runs, neither closing in nor a new decision can start.
            if (m_dodgeLeft > 0) {
                m_dodgeLeft -= dt;
                if (arrived()) m_moving = false;
            }
            fightAt(dt, false);
            if (m_moving && m_dodgeLeft <= 0 && arrived()) m_moving = false;
            // Out of view of the player for a while: close in on where they were
            // until it has a line of fire again, rather than stand behind a wall.
            if (!m_moving && m_dodgeLeft <= 0 && m_sight->Sinceseen() > Hidetime + 1) {
                rl::Vec3 to = target - transform().position();
                to.y = 0;
                const float len = to.length();
                rl::Vec3 onMesh;
                // Example with Coverkeepaway at 8: from 20 units away the step is min(8, 12) = 8,
                // from 12 units it is 4. A soldier already within that distance does not close in.
                if (len > Coverkeepaway && world() &&
                    rl::NavSystem::of(*world())->mesh().samplePosition(
                        transform().position() + to / len * std::min(8.0f, len - Coverkeepaway), 4, onMesh))
                    moveTo(onMesh, Runspeed * Firingspeedfactor);
            }
            // A step begun just above has set m_moving, so it is walked to its end before a new
            // decision is made.
            if (m_modeTime >= (charging ? 3.0f : 6.0f) && m_dodgeLeft <= 0 && !m_moving) setMode(Decide);
            return;
        default:
            return;
    }
}

void Braincore::update() {
    // A passive soldier's clocks stand still too, as they advance only in Think().
    if (Passive) return;
    Think(rl::Time::deltaTime());
}

void Braincore::Think(float dt) {
    if (m_mode == Dead || !m_sight) return;
    m_modeTime += dt;
    m_grenadeClock -= dt;
    // Comes before the mode is examined, because giving up a goal may change the mode, and the
    // rest of the step should act on the new one.
    watchProgress(dt);

    const bool knows = m_sight->Knowstarget();
    if (knows && !m_wasAware) alerted();
    // Stays set once true, so losing the player and finding them again does not raise a second
    // alert here.
    m_wasAware = m_wasAware || knows;

    if (m_mode == Calm || m_mode == Investigate) {
        if (knows && m_sight->Sinceseen() < m_sight->Memoryspan) {
            setMode(Decide);
        } else if (knows) {
            // Only heard: go and look.
            if (m_mode != Investigate) {
                // The walk is ordered only on entering the mode, so the soldier keeps its goal
                // instead of asking for a new path on every step.
                setMode(Investigate);
                investigate(Runspeed * 0.7f);
            }
        }
    } else if (!knows) {
        // Lost the player: search where they were last.
        stopGun();
        if (m_aim) m_aim->Stopaiming();
        // Gives facing back to the agent, which fightAt() had taken away, so that the soldier
        // looks where it walks.
        if (m_agent) m_agent->updateRotation = true;
        if (m_cover) m_cover->Release();
        m_crouched = false;
        setMode(Investigate);
        investigate(Walkspeed * 1.5f);
    }

    switch (m_mode) {
        case Calm:
            calm(dt);
            break;
        case Investigate:
            if (!m_moving || arrived()) {
                m_moving = false;
                // The clock counts from the start of the search, walk included: after a 10 second
                // walk the soldier calms down on arrival, after a 2 second one it stands about 4
                // seconds more.
                if (m_modeTime > 6) setMode(Calm);
            }
            break;
        default:
            // A mode set to Decide earlier in this step is carried out here at once, without
            // waiting a frame.
            engageStep(dt);
            break;
    }
}
