#pragma once
// The decision core of a combat-brain soldier: the settings the soldier setup
// gives it and the switches of the soldier's brain parts. The behaviours that
// read these settings (perception, cover, movement, firing) live in the brain's
// other parts; this class is what the game talks to. It sits on the soldier's
// root object, beside the health part; the hit boxes hang below.
#include <vector>

#include "platform/core/Registry.h"
#include "platform/math/Math.h"

class Brainhealth;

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

    Brainhealth* health() const;
    bool overriding() const { return m_overriding; }
    int behaviourStamp() const { return m_behaviourStamp; }

private:
    bool m_overriding = false;
    int m_behaviourStamp = 0;
};
