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
#include "platform/nav/Nav.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/Physics.h"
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
        shown = nullptr;
    }
    static void TearDownTestSuite() { engine.reset(); }

    /// Switches level set `m` on and the one shown before off, with the soldiers its
    /// spawners made outside it (a mission never sees another's).
    static rl::GameObject* show(int m) {
        rl::World& world = engine->world();
        rl::GameObject* set = world.findIncludingInactive("Level" + std::to_string(m));
        if (!set) return nullptr;
        if (shown && shown != set) {
            shown->setActive(false);
            for (Braincore* b : world.findObjectsOfType<Braincore>(true)) world.destroy(b->gameObject());
            for (AIplayercontrol* a : world.findObjectsOfType<AIplayercontrol>(true))
                if (!a->gameObject()->transform().isChildOf(&set->transform())) world.destroy(a->gameObject());
            world.tick(1.0f / 60);
        }
        set->setActive(true);
        shown = set;
        return set;
    }
    static inline rl::GameObject* shown = nullptr;
};
}  // namespace

TEST_F(MissionFrames, EveryMissionDrawsWithinTheCallBudget) {
    ASSERT_TRUE(engine) << "the mission scene did not load";
    rl::World& world = engine->world();
    rl::RenderSystem* rs = rl::render::system();
    ASSERT_TRUE(rs && !rs->headless()) << "no GL context: run with SDL_VIDEODRIVER=offscreen";
    for (int m = 1; m <= kMissions; ++m) {
        SCOPED_TRACE(testing::Message() << "mission " << m);
        ASSERT_NE(show(m), nullptr);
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

// Every level set's navigation mesh joins the player's start to each spawn point: the
// player can walk up to every soldier's ground, whatever the kind of map.
TEST_F(MissionFrames, EverySpawnPointCanBeWalkedToFromTheStart) {
    ASSERT_TRUE(engine) << "the mission scene did not load";
    rl::World& world = engine->world();
    for (int m = 1; m <= kMissions; ++m) {
        SCOPED_TRACE(testing::Message() << "mission " << m);
        rl::GameObject* set = show(m);
        ASSERT_NE(set, nullptr);
        world.tick(1.0f / 60);  // the set bakes its mesh in its first frame
        world.tick(1.0f / 60);
        const rl::NavMesh& mesh = rl::NavSystem::of(world)->mesh();
        ASSERT_TRUE(mesh.isBaked());
        rl::Transform* start = set->transform().find("Start");
        rl::Transform* spawns = set->transform().find("Spawnpoints");
        ASSERT_TRUE(start && spawns);
        EXPECT_GE(spawns->childCount(), 3);
        rl::Vec3 from;
        ASSERT_TRUE(mesh.samplePosition(start->position(), 3, from));
        for (rl::Transform* p : spawns->children()) {
            rl::Vec3 to;
            std::vector<rl::Vec3> corners;
            EXPECT_TRUE(mesh.samplePosition(p->position(), 2, to) && mesh.calculatePath(from, to, corners))
                << p->gameObject()->name() << " at " << p->position().x << ", " << p->position().z;
        }
    }
}

// Every soldier a level set puts out, spawned or scripted, gets its agent on the
// set's navigation mesh: one standing off it (inside the strip kept clear along a
// wall, on a box top, in a hole) is never placed and stands still all mission.
TEST_F(MissionFrames, EverySoldierStandsOnTheMesh) {
    ASSERT_TRUE(engine) << "the mission scene did not load";
    rl::World& world = engine->world();
    world.tick(1.0f / 60);  // the mission switches its own set on first
    int soldiers = 0;
    for (int m = 1; m <= kMissions; ++m) {
        SCOPED_TRACE(testing::Message() << "mission " << m);
        rl::GameObject* set = show(m);
        ASSERT_NE(set, nullptr);
        for (int i = 0; i < 5; ++i) world.tick(1.0f / 60);
        ASSERT_TRUE(rl::NavSystem::of(world)->mesh().isBaked());
        for (rl::NavMeshAgent* a : world.findObjectsOfType<rl::NavMeshAgent>()) {
            ++soldiers;
            const rl::Vec3 p = a->transform().position();
            EXPECT_TRUE(a->isOnNavMesh())
                << a->gameObject()->name() << " off the mesh at " << p.x << ", " << p.y << ", " << p.z;
        }
    }
    EXPECT_GT(soldiers, 2 * kMissions);
}

// Where a kind walls its start, no soldier standing on a spawn point sees the point
// soldiers look for on a player at the start, and the wall takes nothing from the
// player's own view: every spawn point the eye sees without it, it sees over it.
TEST_F(MissionFrames, TheStartWallHidesThePlayerButNotTheView) {
    ASSERT_TRUE(engine) << "the mission scene did not load";
    rl::World& world = engine->world();
    const std::uint32_t blockers = rl::layerBit(0);  // level geometry and props
    int walled = 0;
    for (int m = 1; m <= kMissions; ++m) {
        SCOPED_TRACE(testing::Message() << "mission " << m);
        rl::GameObject* set = show(m);
        ASSERT_NE(set, nullptr);
        world.tick(1.0f / 60);
        rl::Transform* start = set->transform().find("Start");
        rl::Transform* spawns = set->transform().find("Spawnpoints");
        rl::Transform* wall = set->transform().find("Buildings/Startcover");
        ASSERT_TRUE(start && spawns);
        if (!wall) continue;
        ++walled;
        const rl::Vec3 looked = start->position() + rl::Vec3{0, 1.45f, 0};  // the player's Lookobj
        const rl::Vec3 eye = start->position() + rl::Vec3{0, 1.7f, 0};
        auto seenByEye = [&] {
            std::vector<std::string> seen;
            for (rl::Transform* p : spawns->children())
                if (!rl::Physics::linecast(eye, p->position() + rl::Vec3{0, 1.2f, 0}, blockers))
                    seen.push_back(p->gameObject()->name());
            return seen;
        };
        for (rl::Transform* p : spawns->children())
            EXPECT_TRUE(rl::Physics::linecast(p->position() + rl::Vec3{0, 1.6f, 0}, looked, blockers))
                << p->gameObject()->name() << " sees the player at the start";
        const std::vector<std::string> over = seenByEye();
        wall->gameObject()->setActive(false);
        world.tick(1.0f / 60);
        EXPECT_EQ(seenByEye(), over) << "the wall hides spawn points from the player's eye";
        wall->gameObject()->setActive(true);
        world.tick(1.0f / 60);
    }
    EXPECT_GE(walled, 25);
}
