#pragma once
// The decision core of a combat-brain soldier: the settings the soldier setup
// gives it, the switches of the soldier's brain parts, and the decision cycle
// that drives the other parts (sight, cover finder, aim, gun, movement).
//
// Behaviours: calm (patrol between points, wander near the spawn, or search
// the area), investigate (go to where a shot was heard or the player was last
// seen), and engage. Engaged, a cover-seeking soldier runs to the nearest cover
// the finder gives it and fights from there: it crouches (reloading when low),
// peeks up to fire volleys, and after a while or when its cover is no good takes
// another. A charging soldier advances on the player from cover to cover, each
// at least the finder's least advance closer, firing from each stop and on the
// way while it sees the player, and walks in the open when no cover brings it
// nearer. Both throw grenades within reach,
// dodge aside when hit in the open, and a squad leader's alert reaches its
// followers, who also keep near the leader while calm. A soldier that has not
// gained ground toward where it walks for `Stucktime` seconds replans.
// It sits on the soldier's root object, beside the health part; the hit boxes
// hang below. Moves go through the NavMeshAgent on the same object.
#include <vector>

#include "platform/core/Registry.h"
#include "platform/math/Math.h"

namespace rl {
class NavMeshAgent;
}
class Brainhealth;
class Brainsight;
class Braincover;
class Brainaim;
class Braingun;
class Coverpoint;
class Brainhitbox;

class Braincore : public rl::Component {
    RL_CLASS(Braincore, rl::Component)
public:
    static void bind(rl::ClassBuilder<Braincore>& b);

    enum Soldiertype : int { Charging = 0, Coverseeking = 1 };
    enum Idlebehaviour : int { Patrol = 0, Wander = 1, Search = 2 };
    enum Seekmethod : int { Advancetowardstarget = 0 };

    int Type = Coverseeking;
    int Idle = Patrol;
    rl::Transform* Firstpatrolpoint = nullptr;
    int Coverseek = Advancetowardstarget;
    /// Cover finder distances, units: farthest cover, nearest, keep from target, give up.
    float Covermaxdistance = 20, Coverminprogress = 5, Coverkeepaway = 10, Coverlimit = 999;
    /// Pooled enemy bullet kind 0 rifle, 1 shotgun, 2 smg, 3 sniper.
    int Bulletindex = 0;
    /// Passive soldiers run no decision cycle, no per-frame behaviour and no target search.
    bool Passive = false;
    /// The soldier's setup component (AIproperties), for freezing and the map icon.
    rl::Ref<rl::Component> Properties;
    /// Followers of a squad leader; orders reach them.
    std::vector<rl::Ref<Braincore>> Squadmembers;
    /// A follower's leader (set when the leader gets its members).
    rl::Ref<Braincore> Leader;

    float Walkspeed = 1.6f;      ///< units a second, calm
    float Runspeed = 4.6f;       ///< units a second, engaged
    float Wanderradius = 14;     ///< units around the spawn
    float Hidetime = 0.7f;       ///< seconds crouched between peeks
    float Peektime = 5.0f;       ///< seconds up and firing per peek
    float Coverholdtime = 12;    ///< seconds in one cover before moving on (charging: half)
    float Grenaderange = 38;     ///< farthest throw, units (nearest 10)
    float Grenadeinterval = 14;  ///< seconds between a soldier's grenades
    float Stucktime = 3;         ///< seconds without progress before replanning
    float Dodgedistance = 2.5f;  ///< units aside when hit in the open
    /// Share of `Runspeed` a charging soldier keeps while it fires on the move.
    float Firingspeedfactor = 0.55f;

    enum Mode : int { Calm = 0, Investigate, Decide, Movetocover, Incover, Fightinopen, Advance, Dead };

    void Setsoldiertype(int t);
    void Setidlebehaviour(int b);
    void Setfirstpatrolpoint(rl::Transform* p) { Firstpatrolpoint = p; }
    void Setcoverfinder(int method, float maxDistance, float minProgress, float keepAway, float limit);
    void Sethealth(float h);
    /// Index outside 0..3 is refused with an error line; the old index stays.
    void Setbulletindex(int i);
    void Setpassive(bool p) { Passive = p; }
    void Endoverridingbehaviour() { m_overriding = false; }
    void Rebuilddefaultbehaviours() { m_behaviourStamp++; }
    /// Switches every brain part of this soldier (core, health, hit boxes) on or off.
    void Enableparts(bool on);
    void Enableallparts() { Enableparts(true); }
    void Disableallparts() { Enableparts(false); }

    /// Squad order: engage the player, last seen at `where`.
    void Orderengage(rl::Vec3 where);
    /// The soldier was hit (sent by the health part): aware, and aside or down.
    void Brainhit();
    /// The soldier died (sent by the health part): stop moving and firing.
    void Braindied();
    void Setleadermembers(const std::vector<rl::Ref<Braincore>>& members);

    void awake() override;
    void start() override;
    void update() override;
    void onDisable() override;
    void onEnable() override;

    Brainhealth* health() const;
    bool overriding() const { return m_overriding; }
    int behaviourStamp() const { return m_behaviourStamp; }
    int mode() const { return m_mode; }
    /// Crouched (in cover, hiding) for the animation driver.
    bool Crouched() const { return m_crouched; }
    /// Longest time it went without progress while walking somewhere, seconds.
    float Longeststall() const { return m_longestStall; }
    int Replans() const { return m_replans; }
    /// Runs one decision step now with frame time `dt` (the frame step calls it).
    void Think(float dt);

private:
    void setMode(int m);
    bool moveTo(rl::Vec3 p, float speed);
    void investigate(float speed);  ///< goes to look at the last known place of the player
    bool arrived() const;
    void watchProgress(float dt);
    void calm(float dt);
    void engageStep(float dt);
    void fightAt(float dt, bool fromCover);
    void fireOnTheMove(rl::Vec3 target);
    void alerted();
    void stopGun();
    void tryGrenade(rl::Vec3 target);
    rl::Vec3 nextCalmPoint();

    bool m_overriding = false;
    int m_behaviourStamp = 0;

    rl::NavMeshAgent* m_agent = nullptr;
    Brainsight* m_sight = nullptr;
    Braincover* m_cover = nullptr;
    Brainaim* m_aim = nullptr;
    Braingun* m_gun = nullptr;
    int m_mode = Calm;
    float m_modeTime = 0;
    float m_wait = 0;
    bool m_moving = false;
    bool m_crouched = false;
    bool m_wasAware = false;
    bool m_peeking = false;
    bool m_blindPeek = false;  // the last peek from this cover never saw the player
    float m_peekClock = 0;
    float m_grenadeClock = 0;
    int m_patrolIndex = 0;
    bool m_patrolOff = false;  ///< the patrol point is off this soldier's ground: it wanders instead
    rl::Vec3 m_spawn;
    rl::Vec3 m_goal;
    float m_bestRemaining = 1e30f;
    float m_stall = 0;
    float m_longestStall = 0;
    int m_replans = 0;
    float m_dodgeLeft = 0;
    std::vector<Brainhitbox*> m_boxes;  // scratch for Enableparts, kept so switching allocates once
};
