#pragma once
// A small shooting range for the tests: a world with physics, sound and clip
// playback, the player body, the pool, and a ray firer at the origin looking
// down +Z at whatever a test puts there.
#include <string>

#include "enemies/Poolmanager.h"
#include "mission/AdvertLink.h"
#include "platform/core/World.h"
#include "platform/math/Math.h"
#include "player/raycastfire.h"

class playercontroller;

namespace rltest {

/// Counts the messages the ray firer sends to what it hits.
class Receiver : public rl::Component {
    RL_CLASS(Receiver, rl::Component)
public:
    static void bind(rl::ClassBuilder<Receiver>& b);
    int headShots = 0, healthChecks = 0;
    void CheckHeadShot() { ++headShots; }
    void CheckHealth() { ++healthChecks; }
};

/// Counts the mission-complete pages: each one passes the rating check first.
struct PageCounter : AdvertLink {
    int completes = 0;
    void RunActions(PageType, int, int) override {}
    void ShowRatePopWithCallback(int, std::function<void()>) override { ++completes; }
    void CheckUpgradeUnlockPopup(int, std::function<void()> next) override { next(); }
    void ShowRewarded(std::function<void()>) override {}
    void ShowFakeLoading(bool) override {}
    void ShowMoreGames() override {}
    void Privacypolicybuttonfunction() override {}
    void Termsofserviceuttonfunction() override {}
};

struct Range {
    Range();
    ~Range();
    rl::World world;
    rl::GameObject* playerObj = nullptr;
    playercontroller* body = nullptr;
    Poolmanager* pool = nullptr;
    raycastfire* firer = nullptr;
    rl::GameObject* holeTpl = nullptr;
    rl::GameObject* dustTpl = nullptr;
    rl::GameObject* bloodTpl = nullptr;
    rl::GameObject* sparksTpl = nullptr;

    /// Builds the firer (and its pools) once the scene is set up.
    void makeFirer(bool withTemplates = true);
    /// The player's hit capsule as the mission scene has it: tag "Player", its own
    /// layer, under the body; `forwardsHits` adds the part that hands hits to the body.
    rl::GameObject* playerHitCapsule(bool forwardsHits = true);
    /// A box collider 10 units ahead of the firer.
    rl::GameObject* target(const std::string& name, const std::string& tag, int layer);
    void run(float seconds, float dt = 0.02f);
    void tick(float dt = 0.02f) { world.tick(dt); }
    /// Active copies among a pool's objects.
    static int active(const std::vector<rl::GameObject*>& pool);
    static int active(const Poolmanager::List& pool);
};

}  // namespace rltest
