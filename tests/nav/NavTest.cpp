/*
 * Checks the navigation mesh and the agents that walk on it: baking from triangle lists, path
 * search, point sampling, saving and loading, and movement. All tests but the slope one bake the
 * same walled floor, and the movement tests then place agents and tick the world at 60 frames a
 * second. The mesh belongs to the NavSystem installed in the world, so a new bake changes the
 * ground under the agents already there. Positions are mostly compared with a tolerance, because
 * the mesh only approximates the triangles.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "NavLevel.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/nav/Nav.h"
#include "platform/nav/NavMeshAgent.h"

using namespace rl;
using rltest::Level;

namespace {

// A 40 x 40 floor with a wall across the middle (x -1..1, z -10..10), and a
// raised platform in a corner that no ramp reaches.
Level wallLevel() {
    Level l;
    // Split into 4 x 4 quads of 10 units, so the floor reaches the bake as many triangles rather
    // than two.
    l.floor(-20, -20, 20, 20, 0, 4);
    l.box({-1, 0, -10}, {1, 3, 10});
    // Its flat top at y 6 is ground without a connection to the floor, which gives the tests a
    // target that exists but cannot be reached.
    l.box({12, 0, 12}, {19, 6, 19});
    return l;
}

struct Nav : ::testing::Test {
    void SetUp() override {
        nav::registerClasses();
        // A fixed seed makes the random points the same in each run.
        random::seed(7);
        // The system has to be in the world before a test bakes or adds agents.
        sys = nav::install(world, EngineConfig{});
    }
    void bake() {
        Level l = wallLevel();
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(sys->mesh().bake(l.verts, l.indices), NavStatus::Ok);
    }
    NavMeshAgent* agentAt(Vec3 p, const char* name = "agent") {
        GameObject* o = world.createObject(name);
        // The position comes first because the agent places itself on the mesh when it is added;
        // tests check isOnNavMesh before any tick.
        o->transform().setPosition(p);
        return o->addComponent<NavMeshAgent>();
    }
    World world;
    NavSystem* sys = nullptr;
};

bool crossesWall(Vec3 a, Vec3 b) {
    // Does segment a-b pass through the wall's footprint (|x| < 1, |z| < 10)?
    for (int i = 0; i <= 100; ++i) {
        // Tries 101 points along the segment. On a leg of about 13 units they lie 0.13 apart, far
        // less than the wall's width of 2. Touching the edge does not count as crossing.
        Vec3 p = lerp(a, b, i / 100.0f);
        if (std::fabs(p.x) < 1 && std::fabs(p.z) < 10) return true;
    }
    return false;
}

}  // namespace

TEST_F(Nav, PathGoesAroundTheWall) {
    bake();
    std::vector<Vec3> corners;
    ASSERT_TRUE(sys->mesh().calculatePath({-8, 0, 0}, {8, 0, 0}, corners));
    // Start, end and at least one bend between them.
    ASSERT_GE(corners.size(), 3u) << "a straight line would cross the wall";
    EXPECT_NEAR(corners.front().x, -8, 0.3f);
    EXPECT_NEAR(corners.back().x, 8, 0.3f);
    for (std::size_t i = 1; i < corners.size(); ++i)
        EXPECT_FALSE(crossesWall(corners[i - 1], corners[i])) << "segment " << i;
    // Around the end of the wall: at least 2 * sqrt(8^2 + 10^2).
    EXPECT_GT(NavMesh::pathLength(corners), 25.0f);

    // Reuses the vector filled above, so the next check shows that a failed search empties it and
    // leaves no old path behind.
    EXPECT_FALSE(sys->mesh().calculatePath({-8, 0, 0}, {15, 6, 15}, corners)) << "the platform has no way up";
    EXPECT_TRUE(corners.empty());
    Vec3 on;
    EXPECT_TRUE(sys->mesh().samplePosition({5, 1.0f, 5}, 2, on));
    EXPECT_NEAR(on.y, 0, 0.3f);
    // From the wall's centre the nearest side is 1 away, and the floor and the wall's top are 1.5
    // away, all beyond the 0.5 searched.
    EXPECT_FALSE(sys->mesh().samplePosition({0, 1.5f, 0}, 0.5f, on)) << "inside the wall";
}

TEST_F(Nav, BadGeometryFailsWithOneLineAndNoMesh) {
    struct Case {
        const char* what;
        Level level;
        NavStatus want;
    };
    Level outOfRange;
    outOfRange.floor(0, 0, 10, 10);
    // The floor has only four vertices, so index 99 points past them.
    outOfRange.indices.back() = 99;
    Level tooSteep;
    // An upright quad in the plane z = 0: valid triangles, but no ground to stand on.
    tooSteep.verts = {{0, 0, 0}, {0, 10, 0}, {10, 0, 0}, {10, 10, 0}};
    tooSteep.indices = {0, 1, 2, 2, 1, 3};
    Level narrow;  // a 0.5-wide beam: narrower than the agent
    narrow.floor(0, 0, 0.5f, 20);
    for (const Case& c :
         {Case{"empty", Level{}, NavStatus::NoGeometry}, Case{"index out of range", outOfRange, NavStatus::NoGeometry},
          Case{"a wall only", tooSteep, NavStatus::NoWalkableArea},
          Case{"too narrow", narrow, NavStatus::NoWalkableArea}}) {
        // A good mesh is baked before each bad one, so isBaked turning false shows that a failed
        // bake also drops the mesh that was there.
        bake();
        LogCapture log;
        EXPECT_EQ(sys->mesh().bake(c.level.verts, c.level.indices), c.want) << c.what;
        EXPECT_EQ(log.count(LogLevel::Error, "NavMesh bake failed"), 1) << c.what;
        EXPECT_FALSE(sys->mesh().isBaked()) << c.what;
        std::vector<Vec3> corners;
        EXPECT_FALSE(sys->mesh().calculatePath({0, 0, 0}, {1, 0, 1}, corners));
    }

    bake();
    // At z -15 the way is straight, since the wall ends at z -10, and the agent is walking when
    // its mesh goes.
    NavMeshAgent* a = agentAt({-8, 0, -15});
    ASSERT_TRUE(a->setDestination({8, 0, -15}));
    for (int i = 0; i < 20; ++i) world.tick(1 / 60.0f);
    // Empty input fails the bake and removes the mesh while the agent still has a destination.
    sys->mesh().bake({}, {});
    Vec3 at = a->transform().position();
    // Opened after the failed bake so that its own error is not counted; the frames without a mesh
    // must log nothing.
    LogCapture log;
    for (int i = 0; i < 20; ++i) world.tick(1 / 60.0f);
    EXPECT_EQ(a->transform().position(), at) << "a walking agent stands when its mesh is gone";
    EXPECT_FALSE(a->isOnNavMesh());
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(Nav, RandomPointNearIsOnTheMeshWithinTheRadius) {
    bake();
    const Vec3 center{-10, 0, -14};
    // The largest circle runs past the floor: from z -14 a radius of 9 reaches z -23, while the
    // floor ends at -20. Points must still land on the mesh.
    for (float radius : {1.0f, 4.0f, 9.0f}) {
        for (int i = 0; i < 40; ++i) {
            Vec3 p;
            ASSERT_TRUE(sys->mesh().randomPointNear(center, radius, p));
            // The radius is measured across the ground; height is left out.
            EXPECT_LE(std::hypot(p.x - center.x, p.z - center.z), radius + 1e-3f);
            Vec3 on;
            EXPECT_TRUE(sys->mesh().samplePosition(p, 0.2f, on)) << p.x << " " << p.z;
            EXPECT_FALSE(std::fabs(p.x) < 1 && std::fabs(p.z) < 10) << "never inside the wall";
        }
    }
    Vec3 p;
    EXPECT_FALSE(sys->mesh().randomPointNear({500, 0, 500}, 3, p)) << "far from any mesh";
}

TEST_F(Nav, AgentWalksAroundTheWallAndArrives) {
    bake();
    NavMeshAgent* a = agentAt({-8, 0, 0});
    a->speed = 5;
    a->stoppingDistance = 0.5f;
    ASSERT_TRUE(a->isOnNavMesh());
    ASSERT_TRUE(a->setDestination({8, 0, 0}));
    // The path is there as soon as setDestination returns, without a tick in between.
    EXPECT_TRUE(a->hasPath());
    int frames = 0;
    bool sawDetour = false;
    float fastest = 0;
    // The limit of 900 frames, 15 seconds, ends the loop if the agent never arrives; the checks
    // after it then fail.
    for (; frames < 900; ++frames) {
        world.tick(1 / 60.0f);
        Vec3 p = a->transform().position();
        // The wall ends at |z| = 10, so a real detour has to pass 9.
        if (std::fabs(p.z) > 9) sawDetour = true;
        EXPECT_FALSE(std::fabs(p.x) < 1 && std::fabs(p.z) < 10) << "walked through the wall at frame " << frames;
        fastest = std::max(fastest, a->velocity().length());
        // Setting the same target again must not restart the walk or lose speed, or the agent
        // would miss the time limit below.
        ASSERT_TRUE(a->setDestination({8, 0, 0})) << "given again every frame, as a chasing soldier does";
        // A pending path has no meaningful distance yet, so it is ruled out before the distance is
        // compared.
        if (!a->pathPending() && a->remainingDistance() <= a->stoppingDistance) break;
    }
    // About 27 units at 5 units/s: well under 10 s.
    EXPECT_LT(frames, 600);
    EXPECT_TRUE(sawDetour);
    EXPECT_LE(fastest, 5.01f);
    // The stopping distance of 0.5 plus 0.1 for the mesh's inaccuracy.
    EXPECT_LE(distance(a->transform().position(), {8, 0, 0}), 0.6f);
    EXPECT_LT(std::fabs(signedAngle(a->transform().forward(), Vec3::right(), Vec3::up())), 90.0f)
        << "turned toward its walking direction";
    Vec3 at = a->transform().position();
    for (int i = 0; i < 30; ++i) world.tick(1 / 60.0f);
    EXPECT_LE(distance(a->transform().position(), at), 0.05f) << "stands once arrived";
    EXPECT_LE(a->remainingDistance(), a->stoppingDistance);
}

TEST_F(Nav, StopResumeWarpAndPause) {
    bake();
    NavMeshAgent* a = agentAt({-8, 0, -15});
    a->speed = 4;
    ASSERT_TRUE(a->setDestination({8, 0, -15}));
    for (int i = 0; i < 60; ++i) world.tick(1 / 60.0f);
    // One second at speed 4 would cover 4 units at most, from -8 to -4. Passing -6.5 leaves room
    // for speeding up.
    EXPECT_GT(a->transform().position().x, -6.5f);

    a->setStopped(true);
    for (int i = 0; i < 30; ++i) world.tick(1 / 60.0f);  // brakes
    // Taken after half a second of braking, so that the rest of the slide is not mistaken for
    // walking.
    Vec3 held = a->transform().position();
    for (int i = 0; i < 60; ++i) world.tick(1 / 60.0f);
    EXPECT_LE(distance(a->transform().position(), held), 0.01f);
    EXPECT_TRUE(a->hasPath()) << "stopping keeps the destination";

    // Time stops before the agent is released, so in the frames that follow only the pause can
    // hold it.
    world.setTimeScale(0);
    a->setStopped(false);
    for (int i = 0; i < 60; ++i) world.tick(1 / 60.0f);
    EXPECT_LE(distance(a->transform().position(), held), 0.01f) << "paused";
    world.setTimeScale(1);
    a->speed = 0;  // a soldier that stops to shoot keeps its destination
    // Lets the agent slow down to its new speed of 0 before the position to compare is taken.
    for (int i = 0; i < 60; ++i) world.tick(1 / 60.0f);
    held = a->transform().position();
    for (int i = 0; i < 30; ++i) world.tick(1 / 60.0f);
    EXPECT_LE(distance(a->transform().position(), held), 0.01f);
    a->speed = 4;
    // About four seconds of walking are left, and the limit allows ten. Reaching the old target
    // shows that neither the stop, the pause nor the zero speed lost it.
    for (int i = 0; i < 600 && a->remainingDistance() > 0.1f; ++i) world.tick(1 / 60.0f);
    EXPECT_LE(distance(a->transform().position(), {8, 0, -15}), 0.2f);

    EXPECT_TRUE(a->warp({-15, 0, 15}));
    EXPECT_LE(distance(a->transform().position(), {-15, 0, 15}), 0.1f);
    // Writes the transform directly, without warp. The agent has to accept the new place on its
    // next tick instead of pulling the body back.
    a->transform().setPosition({-12, 0, 15});  // moved from outside
    world.tick(1 / 60.0f);
    EXPECT_LE(distance(a->transform().position(), {-12, 0, 15}), 0.1f);
    a->resetPath();
    EXPECT_FALSE(a->hasPath());
    // Without a path the distance is 0, so a caller that only compares distances would take the
    // agent as arrived; hasPath tells the two apart.
    EXPECT_EQ(a->remainingDistance(), 0.0f);
}

TEST_F(Nav, AnAgentTurnedFromOutsideWalksOnAtItsSpeed) {
    // A soldier that faces what it fires at while it walks turns its body each frame.
    bake();
    NavMeshAgent* a = agentAt({-8, 0, -15});
    a->speed = 4;
    // Hands the turning to the test; otherwise the agent would turn the body toward its path as
    // well.
    a->updateRotation = false;
    ASSERT_TRUE(a->setDestination({8, 0, -15}));
    for (int i = 0; i < 60; ++i) {
        // Three degrees more each frame, ending at 177, so the body mostly faces away from its
        // walking direction.
        a->transform().setRotation(fromEuler(0, float(i) * 3, 0));
        world.tick(1 / 60.0f);
    }
    // More than 3 of the 4 possible units. An agent that took each turn for an outside move would
    // lose its speed again and again and fall short.
    EXPECT_GT(a->transform().position().x, -5.0f) << "a turn is not a move from outside";
}

TEST_F(Nav, UnreachableDestinationLeavesTheAgentStandingWithOneLine) {
    bake();
    NavMeshAgent* a = agentAt({-8, 0, 0});
    // The first target is the platform's top, which has ground but no way up; the second lies far
    // outside the floor.
    for (Vec3 target : {Vec3{15, 6, 15}, Vec3{300, 0, 300}}) {
        LogCapture log;
        EXPECT_FALSE(a->setDestination(target));
        EXPECT_EQ(log.count(LogLevel::Warning, "cannot be reached"), 1);
        for (int i = 0; i < 60; ++i) world.tick(1 / 60.0f);
        // Counts entries of all levels over 60 frames, so a warning repeated on each tick would
        // show up here.
        EXPECT_EQ(log.entries().size(), 1u) << "and nothing more while it stands";
        EXPECT_LE(distance(a->transform().position(), {-8, 0, 0}), 0.05f);
        EXPECT_FALSE(a->hasPath());
        EXPECT_EQ(a->remainingDistance(), 0.0f);
    }
    // A point picked in 3-D, high above walkable ground, snaps down to it.
    EXPECT_TRUE(a->setDestination({-8, 20, -15}));
    // The agent reports the point it was given, not the ground point below it that it walks to.
    EXPECT_EQ(a->destination(), Vec3(-8, 20, -15));
}

TEST_F(Nav, AgentsWithoutAMeshStandAndLogOnceThenWalkAfterABake) {
    LogCapture log;
    NavMeshAgent* a = agentAt({-8, 0, 0}, "a");
    NavMeshAgent* b = agentAt({-8, 0, 3}, "b");
    world.tick(1 / 60.0f);
    EXPECT_EQ(log.count("no navigation mesh"), 0) << "switched on before the bake, they wait silently";
    EXPECT_FALSE(a->setDestination({8, 0, 0}));
    EXPECT_FALSE(b->setDestination({8, 0, 0}));
    for (int i = 0; i < 30; ++i) world.tick(1 / 60.0f);
    // Two agents were refused and 30 frames passed, yet there is one line: the message is given
    // once for both, not once per agent.
    EXPECT_EQ(log.count("no navigation mesh"), 1);
    EXPECT_EQ(a->transform().position(), Vec3(-8, 0, 0));
    EXPECT_FALSE(a->isOnNavMesh());

    bake();
    world.tick(1 / 60.0f);
    // One tick is enough; the agents were created before the bake and nobody places them by hand.
    EXPECT_TRUE(a->isOnNavMesh()) << "agents place themselves once a mesh is baked";
    ASSERT_TRUE(a->setDestination({-8, 0, -15}));
    for (int i = 0; i < 600 && a->remainingDistance() > 0.1f; ++i) world.tick(1 / 60.0f);
    EXPECT_LE(distance(a->transform().position(), {-8, 0, -15}), 0.2f);

    // An inactive agent is off the mesh, and switching it on puts it back at once, without a tick.
    a->gameObject()->setActive(false);
    EXPECT_FALSE(a->isOnNavMesh());
    a->gameObject()->setActive(true);
    EXPECT_TRUE(a->isOnNavMesh());

    // Drops the earlier lines so that only those about the lost agent are counted.
    log.clear();
    NavMeshAgent* lost = agentAt({100, 0, 100}, "lost");
    world.tick(1 / 60.0f);
    EXPECT_FALSE(lost->isOnNavMesh());
    EXPECT_FALSE(lost->setDestination({0, 0, 15}));
    world.tick(1 / 60.0f);
    // Two ticks and a refused destination each had reason to warn, but the agent reports its state
    // only once.
    EXPECT_EQ(log.count(LogLevel::Warning, "is not on the navigation mesh"), 1);
    lost->transform().setPosition({-5, 0, 15});
    world.tick(1 / 60.0f);
    EXPECT_TRUE(lost->isOnNavMesh()) << "placed once moved onto the mesh";
}

TEST_F(Nav, SavedMeshLoadsBackAndDamagedFilesAreRefused) {
    bake();
    const std::string path = ::testing::TempDir() + "rl_nav_test.navmesh";
    ASSERT_EQ(sys->mesh().save(path), NavStatus::Ok);
    // A mesh on its own, outside any world, so that its paths can come only from the file.
    NavMesh loaded;
    ASSERT_EQ(loaded.load(path), NavStatus::Ok);
    std::vector<Vec3> a, b;
    ASSERT_TRUE(sys->mesh().calculatePath({-8, 0, 0}, {8, 0, 0}, a));
    ASSERT_TRUE(loaded.calculatePath({-8, 0, 0}, {8, 0, 0}, b));
    // The same query on both meshes must give the same corners and length, which compares the
    // contents without reading the file format.
    EXPECT_EQ(a.size(), b.size());
    EXPECT_NEAR(NavMesh::pathLength(a), NavMesh::pathLength(b), 1e-4f);

    // A file of four bytes, far too short to hold a mesh.
    std::FILE* g = std::fopen((path + ".short").c_str(), "wb");
    std::fputs("RLNV", g);
    std::fclose(g);
    for (std::string bad : {path + ".short", path + ".missing"}) {
        LogCapture log;
        EXPECT_EQ(loaded.load(bad), NavStatus::FileError) << bad;
        EXPECT_EQ(log.count(LogLevel::Error), 1);
        // Unlike a failed bake, which drops the old mesh, a failed load leaves the good one in
        // use.
        EXPECT_TRUE(loaded.isBaked()) << "a failed load keeps the mesh it had";
    }
    std::remove(path.c_str());
    std::remove((path + ".short").c_str());
}

TEST_F(Nav, CopiedAgentsWalkOnTheirOwn) {
    bake();
    NavMeshAgent* a = agentAt({-8, 0, -15});
    // Changed before copying, so that the check on the copy shows the setting was carried over.
    a->speed = 6;
    GameObject* copy = world.instantiate(a->gameObject(), Vec3{-8, 0, 15}, Quat::identity());
    NavMeshAgent* b = copy->getComponent<NavMeshAgent>();
    EXPECT_EQ(b->speed, 6);
    // Only the copy gets a target. If the two shared their place on the mesh or their path, the
    // original would move too.
    ASSERT_TRUE(b->setDestination({8, 0, 15}));
    for (int i = 0; i < 300 && b->remainingDistance() > 0.1f; ++i) world.tick(1 / 60.0f);
    EXPECT_LE(distance(b->transform().position(), {8, 0, 15}), 0.2f);
    EXPECT_LE(distance(a->transform().position(), {-8, 0, -15}), 0.05f) << "the original stays";
}

TEST_F(Nav, AnAgentHighAboveASlopesFootIsNotPutDownOnIt) {
    // A ramp rising 6 over 12 (about 27 degrees): its polygons reach high enough to
    // touch the box searched round a point well above its foot, but the nearest
    // point on them lies far below that point.
    Level l;
    // The slope's height is half of x: 1 at x 2 and 3 at x 6. The first agent thus hangs 6 above
    // the ground and the second only 1.
    l.verts = {{0, 0, -3}, {12, 6, -3}, {12, 6, 3}, {0, 0, 3}};
    l.indices = {0, 1, 2, 0, 2, 3};
    ASSERT_EQ(sys->mesh().bake(l.verts, l.indices), NavStatus::Ok);
    LogCapture log;
    NavMeshAgent* high = agentAt({2, 7, 0}, "high");
    NavMeshAgent* near = agentAt({6, 4, 0}, "near");
    world.tick(1 / 60.0f);
    EXPECT_FALSE(high->isOnNavMesh());
    EXPECT_EQ(high->transform().position(), Vec3(2, 7, 0)) << "it stands where it was, not 6 units lower";
    EXPECT_EQ(log.count(LogLevel::Warning, "is not on the navigation mesh"), 1);
    // An explicit warp keeps the same limit as the automatic placing and reports the refusal
    // through its result.
    EXPECT_FALSE(high->warp({2, 7, 0}));
    EXPECT_TRUE(near->isOnNavMesh()) << "a point within reach of the slope still snaps onto it";
    EXPECT_NEAR(near->transform().position().y, 3, 0.3f);
}
