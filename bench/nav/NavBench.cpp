// Bake of a 200 x 200 level with 50 box obstacles, and a path query across it.
#include <benchmark/benchmark.h>

#include "NavLevel.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/nav/Nav.h"
#include "platform/nav/NavMeshAgent.h"

using namespace rl;

namespace {
// Every benchmark here builds its own level through this function. Reseeding inside it makes the
// 50 boxes the same each time, however many random numbers were drawn before, so timings from
// different runs compare.
rltest::Level level() {
    rltest::Level l;
    l.floor(-100, -100, 100, 100, 0, 20);
    random::seed(3);
    for (int i = 0; i < 50; ++i) {
        float x = random::range(-90.0f, 90.0f), z = random::range(-90.0f, 90.0f);
        float w = random::range(1.0f, 6.0f), d = random::range(1.0f, 6.0f), h = random::range(1.0f, 4.0f);
        // x and z are the box's low corner. They stay below 90 and the sides below 6, so a box
        // ends before 96, inside the floor's edge at 100. No box reaches below -90, which leaves
        // the path query's start at -95 clear.
        l.box({x, 0, z}, {x + w, h, z + d});
    }
    return l;
}

void BM_Bake200x200With50Boxes(benchmark::State& st) {
    rltest::Level l = level();
    NavMesh mesh;
    for (auto _ : st) {
        NavStatus s = mesh.bake(l.verts, l.indices);
        benchmark::DoNotOptimize(s);
    }
    st.counters["polys"] = mesh.polygonCount();
}
BENCHMARK(BM_Bake200x200With50Boxes)->Unit(benchmark::kMillisecond);

void BM_PathAcrossLevel(benchmark::State& st) {
    rltest::Level l = level();
    NavMesh mesh;
    mesh.bake(l.verts, l.indices);
    std::vector<Vec3> corners;
    for (auto _ : st) {
        // The corner list lives outside the loop so that the size left by the last query can be
        // reported afterwards.
        bool ok = mesh.calculatePath({-95, 0, -95}, {95, 0, 95}, corners);
        benchmark::DoNotOptimize(ok);
    }
    st.counters["corners"] = double(corners.size());
}
BENCHMARK(BM_PathAcrossLevel)->Unit(benchmark::kMicrosecond);

void BM_RandomPointNear(benchmark::State& st) {
    rltest::Level l = level();
    NavMesh mesh;
    mesh.bake(l.verts, l.indices);
    Vec3 p;
    for (auto _ : st) benchmark::DoNotOptimize(mesh.randomPointNear({0, 0, 0}, 25, p));
}
BENCHMARK(BM_RandomPointNear)->Unit(benchmark::kMicrosecond);
// One frame of a fight: agents walking to random points across the level.
void BM_CrowdFrame(benchmark::State& st) {
    setLogQuiet(true);
    nav::registerClasses();
    rltest::Level l = level();
    World w;
    NavSystem* sys = nav::install(w, EngineConfig{});
    sys->mesh().bake(l.verts, l.indices);
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < st.range(0); ++i) {
        GameObject* o = w.createObject("soldier");
        Vec3 p;
        sys->mesh().randomPointNear({0, 0, 0}, 80, p);
        o->transform().setPosition(p);
        agents.push_back(o->addComponent<NavMeshAgent>());
    }
    // A failed search leaves the agent's destination as it was; the frame loop tries again on the
    // next frame while the agent still has no path or is within 0.5 of its goal.
    auto retarget = [&](NavMeshAgent* a) {
        Vec3 p;
        if (sys->mesh().randomPointNear(a->transform().position(), 30, p)) a->setDestination(p);
    };
    for (NavMeshAgent* a : agents) retarget(a);
    for (auto _ : st) {
        w.tick(1 / 60.0f);
        // New goals are handed out inside the timed loop, so the cost of finding them counts
        // towards the frame.
        for (NavMeshAgent* a : agents)
            if (!a->hasPath() || a->remainingDistance() < 0.5f) retarget(a);
    }
    st.counters["agents"] = double(st.range(0));
}
BENCHMARK(BM_CrowdFrame)->Arg(20)->Arg(100)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
