#pragma once
// The target-and-sight part of a combat-brain soldier: what it knows of the
// player. It looks (a sight cone with a distance, then a line-of-sight ray from
// its eye to the player's aim point), listens (shots and explosions within their
// noise radius), remembers where it last saw or heard the player, and becomes
// aware at once when hit. A calm soldier takes a moment to make out a figure
// in view, longer the farther it is (`Noticetime` + distance / `Noticerate`);
// once aware it sees the player whenever they are in view.
//
// Looking runs every `Lookinterval` seconds (staggered per soldier), not every
// frame: a ray per soldier per frame is the largest AI cost at 100 soldiers.
#include <array>
#include <cstdint>

#include "platform/core/Registry.h"
#include "platform/math/Math.h"

class Brainsight : public rl::Component {
    RL_CLASS(Brainsight, rl::Component)
public:
    static void bind(rl::ClassBuilder<Brainsight>& b);

    rl::Transform* Eye = nullptr;  ///< origin and forward of the sight cone; the soldier when empty
    float Sightdistance = 210;     ///< units
    float Sightangle = 70;         ///< half-angle of the cone while calm, degrees
    float Alertsightangle = 160;   ///< half-angle once aware (it looks around), degrees
    float Hearingscale = 1;        ///< multiplies every noise's radius
    float Memoryspan = 12;         ///< seconds a sighting stays fresh
    float Lookinterval = 0.2f;     ///< seconds between looks
    float Noticetime = 0.5f;       ///< seconds a calm soldier needs to notice a player next to it
    float Noticerate = 60;         ///< units of distance that add a second to it

    /// A sound of the fight anyone within `radius` units hears (shots, explosions);
    /// it gives the player away roughly where it came from.
    static void Makenoise(rl::Vec3 position, float radius);
    /// A sound made at `position` that tells of the player at `about`: a soldier's
    /// shot tells where the shooter is firing, not where the shooter stands.
    static void Makenoise(rl::Vec3 position, float radius, rl::Vec3 about);
    /// Forgets every noise (a new mission).
    static void Clearnoises();

    void start() override;
    void update() override;
    /// Hit by the player: aware at once, the player's place remembered.
    void Becomeaware();

    bool Cansee() const { return m_canSee; }
    bool Aware() const { return m_aware; }
    /// Seen or heard within the memory span.
    bool Knowstarget() const;
    /// Last place the player was seen or heard, world units.
    rl::Vec3 Lastknownposition() const { return m_lastKnown; }
    /// Seconds since the player was last seen (large when never).
    float Sinceseen() const;
    /// The player's aim point now (no knowledge implied); false without a player.
    bool Targetpoint(rl::Vec3& out) const;
    /// Seconds the player has been in view without a break (aim settles with it).
    float Viewtime() const { return m_viewTime; }
    /// Shared with squad members: the leader's knowledge becomes theirs.
    void Share(rl::Vec3 lastKnown);
    /// Looks now (tests; the frame step calls it on its interval). `seconds`
    /// is the time since the last look, which noticing counts.
    void Looknow(float seconds);

private:
    struct Noise {
        rl::Vec3 position, about;
        float radius = 0;
        std::uint32_t serial = 0;
    };
    static constexpr int kNoiseSlots = 16;
    static std::array<Noise, kNoiseSlots> s_noises;
    static std::uint32_t s_noiseSerial;

    void listen();
    rl::Transform& eye();

    bool m_canSee = false;
    bool m_aware = false;
    rl::Vec3 m_lastKnown;
    double m_lastSeen = -1e9;
    double m_lastHeard = -1e9;
    float m_viewTime = 0;
    float m_noticing = 0;  // seconds a calm soldier has had the player in view
    float m_lookTimer = 0;
    std::uint32_t m_heardSerial = 0;
};
