// The generated mission scene, drawn for real (a small window through SDL's offscreen
// driver) with each of the 35 level sets switched on in turn, seen from the player's
// start: the frame stays within its draw-call budget once the level's still geometry
// is merged.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/Engine.h"
#include "enemies/AIplayercontrol.h"
#include "enemies/Braincore.h"
#include "mission/UIcontrol.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Render.h"
#include "tests/common/GameStart.h"

namespace {
constexpr int kMissions = 35;
constexpr int kCallBudget = 200;

struct MissionFrames : ::testing::Test {
    static inline std::unique_ptr<rl::app::Engine> engine;

    static void SetUpTestSuite() {
        rl::app::Options o = rltest::gameOptions("Ingame", "drawcalls", 5, false);
        o.width = 192;
        o.height = 108;
        o.quality = "medium";
        engine = rltest::startGame(o);
    }
    static void TearDownTestSuite() { engine.reset(); }
};
}  // namespace

TEST_F(MissionFrames, EveryMissionDrawsWithinTheCallBudget) {
    ASSERT_TRUE(engine) << "the mission scene did not load";
    rl::World& world = engine->world();
    rl::RenderSystem* rs = rl::render::system();
    ASSERT_TRUE(rs && !rs->headless()) << "no GL context: run with SDL_VIDEODRIVER=offscreen";
    rl::GameObject* previous = nullptr;
    for (int m = 1; m <= kMissions; ++m) {
        SCOPED_TRACE(testing::Message() << "mission " << m);
        rl::GameObject* set = world.findIncludingInactive("Level" + std::to_string(m));
        ASSERT_NE(set, nullptr);
        if (previous && previous != set) {
            previous->setActive(false);
            // Soldiers a level's spawners made live outside its set: a mission never
            // sees another's, so they go with it.
            for (Braincore* b : world.findObjectsOfType<Braincore>(true)) world.destroy(b->gameObject());
            for (AIplayercontrol* a : world.findObjectsOfType<AIplayercontrol>(true))
                if (!a->gameObject()->transform().isChildOf(&set->transform())) world.destroy(a->gameObject());
            world.tick(1.0f / 60);
        }
        set->setActive(true);
        previous = set;
        int worst = 0, shadow = 0, worldCalls = 0, map = 0;
        for (int f = 0; f < 8; ++f) {  // past the map camera's 0.1 s, so one frame has every pass
            world.tick(1.0f / 60);
            const rl::RenderStats& s = rs->stats();
            if (s.drawCalls > worst) {
                worst = s.drawCalls;
                shadow = s.passCalls[std::size_t(rl::RenderPass::Shadow)];
                worldCalls = s.passCalls[std::size_t(rl::RenderPass::World)];
                map = s.passCalls[std::size_t(rl::RenderPass::Texture)];
            }
        }
        EXPECT_GT(map, 0);
        EXPECT_GT(worldCalls, 0);
        EXPECT_LE(worst, kCallBudget) << "shadow " << shadow << ", world " << worldCalls << ", map " << map;
    }
}
