#pragma once
// The cover finder of a combat-brain soldier, and the cover points it chooses
// from. A level places a Coverpoint behind each piece of cover (the side away
// from the player's start); points register themselves while their level set is
// active, and a point is held by one soldier at a time.
//
// The seek method "advance towards target" picks, among free points within
// `Covermaxdistance` of the soldier, the one whose distance from the enemy lies
// in [Coverkeepaway, Coverlimit] and that brings the soldier at least
// `Coverminprogress` closer to the enemy than its current place (charging
// soldiers), or simply the nearest good one (cover-seeking soldiers, who accept
// no progress). A point the enemy can see straight through is skipped.
#include <vector>

#include "platform/core/Registry.h"
#include "platform/math/Math.h"

class Coverpoint : public rl::Component {
    RL_CLASS(Coverpoint, rl::Component)
public:
    static void bind(rl::ClassBuilder<Coverpoint>& b);
    /// Every enabled point of the world, in the order they were enabled.
    static const std::vector<Coverpoint*>& all() { return s_all; }
    /// A world torn down runs no disable steps: the point still leaves the list.
    ~Coverpoint() override;
    void onEnable() override;
    void onDisable() override;
    rl::Ref<rl::Component> holder;  ///< the soldier's cover finder that holds it

private:
    static std::vector<Coverpoint*> s_all;
};

class Braincover : public rl::Component {
    RL_CLASS(Braincover, rl::Component)
public:
    static void bind(rl::ClassBuilder<Braincover>& b);

    int Seekmethod = 0;             ///< 0 advance towards target
    float Covermaxdistance = 20;    ///< farthest a cover may be from the soldier, units
    float Coverminprogress = 5;     ///< least advance toward the enemy a charging soldier takes
    float Coverkeepaway = 10;       ///< nearest a cover may be to the enemy
    float Coverlimit = 999;         ///< farthest a cover may be from the enemy
    float Mindistancebetween = 20;  ///< charging soldiers: least distance between consecutive covers

    void Setcoverfinder(int method, float betweenCovers, float keepAwayMin, float keepAwayMax, float maxDistance,
                        float minAdvance);
    /// Picks and holds a cover against an enemy at `enemy`; nullptr when none fits.
    /// `advance` asks for progress toward the enemy (charging soldiers).
    Coverpoint* Findcover(rl::Vec3 enemy, bool advance);
    /// Lets go of the held cover.
    void Release();
    Coverpoint* Current() const;
    void onDisable() override { Release(); }
    void onDestroy() override { Release(); }

private:
    rl::Ref<Coverpoint> m_current;
    rl::Vec3 m_lastCover;
    bool m_hadCover = false;
};
