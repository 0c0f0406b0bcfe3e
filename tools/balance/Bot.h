#pragma once
// A scripted player for one mission. It sees what a player sees (the soldiers
// and the helicopter in the open, from the camera), and acts only through the
// game's own input: a finger dragged across the screen turns the view through
// the look controller, keys fire (F), zoom (Z) and crouch (C), and the resume
// offer's button is touched like any other. Nothing is moved or damaged by hand.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/math/Math.h"

namespace rl {
class World;
class GameObject;
class Collider;
}  // namespace rl
class CameraControllesAssaults;

namespace balance {

/// How well the scripted player plays.
struct Skill {
    std::string name;
    float reaction = 0.6f;   ///< seconds from seeing a new enemy to starting to turn
    float aimError = 0.3f;   ///< degrees, standard deviation of each shot's aim (yaw and pitch)
    float turnPixels = 40;   ///< largest drag per frame, pixels (how fast the finger moves)
    float headShare = 0.3f;  ///< share of shots aimed at the head rather than the chest
    float settle = 0.08f;    ///< degrees the view may still be off when the trigger is pulled
    bool takesCover = true;  ///< crouches while reloading or waiting after a hit
};

/// The three skills of the report: low, middle, high. False for an unknown name.
bool skillByName(const std::string& name, Skill& out);

/// What one attempt at a mission came to.
struct MissionResult {
    bool won = false;
    double seconds = 0;  ///< game seconds from the mission scene to its result page
    int shots = 0, hits = 0, headShots = 0, kills = 0, target = 0;
    float damageTaken = 0;  ///< hit points lost, over every life
    int deaths = 0;         ///< deaths: the resume offers used and the one that failed the mission
};

class Bot {
public:
    Bot(rl::World& world, const Skill& skill, std::uint64_t seed);
    /// One frame's input, given before the frame runs (1/60 s of game time).
    void beforeFrame(double gameTime);
    /// Reads the frame's outcome (hits, damage) after it ran.
    void afterFrame(double gameTime);
    /// The result page is up.
    bool finished() const { return m_finished; }
    /// The figures so far (the mission's counters as they stand when it has not ended).
    MissionResult result() const;
    /// A line a second on what the bot sees and does.
    void setTrace(bool on) { m_trace = on; }

private:
    struct Enemy {
        rl::GameObject* root = nullptr;
        rl::Collider* body = nullptr;
        rl::Collider* head = nullptr;
        float health = 0;
        bool scripted = false;  ///< a guard by the spawn points: fires for show, a body hit takes only 10
        bool helicopter = false;
    };
    void scanEnemies();
    bool visible(const Enemy& e, rl::Collider* part, rl::Vec3 eye) const;
    void tutorialStep(double t);
    void combat(double t);
    /// Drags the look finger so the look controller's angles approach (yaw, pitch).
    /// True once the view itself is within `settle` degrees of them.
    bool turnToward(float yaw, float pitch, float settle);
    void liftFinger();
    /// Holds the forward key (W) down or lets it go.
    void setWalking(bool on);
    void letGoOfKeys();
    void pressKey(int key);
    bool pressUi(const char* name);
    float enemyHealthSum() const;

    rl::World& m_world;
    Skill m_skill;
    std::mt19937_64 m_rng;
    std::vector<Enemy> m_enemies;
    CameraControllesAssaults* m_look = nullptr;

    // the look finger
    bool m_fingerDown = false, m_fingerLiftNext = false;
    rl::Vec2 m_fingerPos, m_fingerStart;
    int m_fingerSpot = 0;
    float m_gain = 0.01f;  ///< degrees of look per pixel of drag, measured as the bot plays
    float m_pendingPixels = 0, m_pendingPixelsY = 0;
    float m_lastRotX = 0, m_lastRotY = 0;
    float m_prevYaw = 0, m_prevPitch = 0, m_leadYaw = 0, m_leadPitch = 0;  ///< degrees; the mark's motion
    int m_stuckFrames = 0;

    // the fight
    rl::GameObject* m_target = nullptr;
    bool m_aimHead = false;
    double m_seenAt = -1, m_lastShot = -10, m_lastHurt = -10, m_nextScan = 0, m_nextAction = 0;
    float m_errYaw = 0, m_errPitch = 0;
    int m_ammoBefore = -1;
    double m_shotCheckAt = -1;
    float m_healthBeforeShot = 0;
    int m_killsBeforeShot = 0;
    float m_lastHitpoints = -1;
    bool m_resumePressed = false;
    double m_resumeOpenedAt = -1;
    bool m_finished = false;
    bool m_walking = false;
    bool m_backing = false;  ///< the back key (S) is held
    double m_nextStuckCheck = 0, m_sideUntil = 0;
    rl::Vec3 m_stuckFrom;
    int m_sideKey = 0;
    bool m_sideDown = false;
    double m_noDuckUntil = 0;      ///< standing to see over the cover until then
    std::vector<rl::Vec3> m_path;  ///< corners toward the soldier out of sight
    double m_nextPath = 0;
    double m_lastSeen = -1;  ///< when the last enemy went out of sight; -1 while one is in sight
    bool m_trace = false;
    double m_nextTrace = 0;
    double m_nextGroundCheck = 0;  // the under-the-ground trace, once a second
    double m_startTime = -1;
    std::vector<int> m_keysToRelease;  ///< keys pressed this frame, let go the next
    rl::Vec2 m_uiRelease;
    bool m_uiReleasePending = false;
    MissionResult m_result;
};

}  // namespace balance
