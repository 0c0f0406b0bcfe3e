// The real mission scene at 1280 x 720: frames through Mesa's software renderer in
// the hip and scope views at each quality tier and at full scale with no filter (the
// renderer as it was before the tiers), the mission with the most soldiers, the first
// rendered frame after the load (and the render step's share of it), and
// the heap allocations of a steady fight (headless, the rifle firing at the range).
//
// Run on all cores, and pinned to two:  LP_NUM_THREADS=2 taskset -c 0,1 bench_render_mission
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>

#include "app/Engine.h"
#include "bench/AllocCounter.h"
#include "bench/GameStart.h"
#include "menus/Upgradepage.h"
#include "mission/UIcontrol.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Render.h"
#include "platform/scene/SceneManager.h"
#include "player/GenericShooter_Assault.h"
#include "player/RayCastFire_Assault.h"
#include "player/raycastfire.h"

using namespace rl;

namespace {
// CPU time of every thread of the process, the rasteriser's included: what a frame
// costs in all, whatever share of the cores a run on a busy machine was given.
double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

std::unique_ptr<app::Engine> startMission(bool headless, int mission = 1, int gun = 0) {
    UIcontrol::Levelselected = mission;
    Upgradepage::Gunindexvalue = gun;
    return rlbench::startGame("mission", "Ingame", headless, "high");  // the tier is replaced per run
}

/// range(0): 0 hip, 1 scope. range(1): 0 low, 1 medium, 2 high, 3 full scale with no post filter.
/// range(2): the mission. Mission 35 brings the most soldiers (20, 9 of them charging the
/// player); its frames are taken after 10 s, when the chargers are in view.
void BM_MissionFrame(benchmark::State& st) {
    const int mission = int(st.range(2));
    auto engine = startMission(false);
    RenderSystem* rs = render::system();
    if (!engine || !rs || rs->headless()) {
        st.SkipWithError("no GL context or no mission scene");
        return;
    }
    World& w = engine->world();
    const int tier = int(st.range(1));
    rs->setQuality(tier < 3 ? Quality::forTier(QualityTier(tier)) : Quality{});
    if (mission != 1) {
        // Another mission loads as a player reaches it: the mission scene again.
        UIcontrol::Levelselected = mission;
        SceneLoader::loadScene("Ingame");
    }
    for (int i = 0; i < (mission == 1 ? 60 : 600); ++i) w.tick(1.0f / 60);
    if (st.range(0) == 1 && UIcontrol::Obj) {
        UIcontrol::Obj->CheckZoomstatus();
        for (int i = 0; i < 60; ++i) w.tick(1.0f / 60);  // the zoom settles
    }
    RenderStats sum;
    double triangles = 0;
    long frames = 0;
    const double cpu0 = processCpuMs();
    for (auto _ : st) {
        w.tick(1.0f / 60);
        const RenderStats& s = rs->stats();
        sum.drawCalls += s.drawCalls;
        for (std::size_t p = 0; p < sum.passCalls.size(); ++p) sum.passCalls[p] += s.passCalls[p];
        triangles += s.triangles;
        ++frames;
    }
    const double n = double(std::max(1L, frames));
    st.counters["cpu_ms"] = (processCpuMs() - cpu0) / n;
    st.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    st.counters["calls"] = sum.drawCalls / n;
    for (int p = 0; p < int(RenderPass::Count); ++p)
        st.counters[RenderStats::passName(RenderPass(p))] = sum.passCalls[std::size_t(p)] / n;
    st.counters["triangles"] = triangles / n;
    st.counters["scale"] = rs->stats().renderScale;
    st.counters["visible"] = rs->stats().visibleRenderers;
}

/// The first rendered frame after the mission scene loads: meshes and textures go to
/// the GPU here. Reports its milliseconds.
void BM_MissionFirstFrame(benchmark::State& st) {
    double ms = 0, renderMs = 0;
    long n = 0;
    for (auto _ : st) {
        st.PauseTiming();
        auto engine = startMission(false);
        if (!engine || !render::system() || render::system()->headless()) {
            st.SkipWithError("no GL context or no mission scene");
            return;
        }
        render::setQuality(Quality::forTier(QualityTier::Medium));
        st.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        engine->world().tick(1.0f / 60);
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        renderMs += render::stats().cpuMs;
        ++n;
        st.PauseTiming();
        engine.reset();
        st.ResumeTiming();
    }
    st.counters["firstFrameMs"] = ms / double(std::max(1L, n));
    st.counters["renderMs"] = renderMs / double(std::max(1L, n));  // of which the render step
}

/// Headless: the rifle holds fire over mission 2's valley (mission 1's tutorial keeps
/// the trigger shut until its shooting step) while the soldiers fight back and the
/// burning wreck smokes, after a warm-up that lets pools, voices and timers reach
/// their size. range(0) = 1 walks too (forward and back, footsteps and all). Reports
/// heap allocations per frame and the rounds fired in the counted frames.
void BM_MissionSteadyFightAllocs(benchmark::State& st) {
    const bool walking = st.range(0) != 0;
    auto engine = startMission(true, 2);
    if (!engine || !UIcontrol::Obj) {
        st.SkipWithError("no mission scene");
        return;
    }
    World& w = engine->world();
    UIcontrol::Obj->Shootnow();
    auto frame = [&](int i) {
        if (walking && i % 120 == 0) {
            const bool forward = (i / 120) % 2 == 0;
            Input::injectKeyUp(forward ? Key::S : Key::W);
            Input::injectKeyDown(forward ? Key::W : Key::S);
        }
        w.tick(1.0f / 60);
    };
    for (int i = 0; i < 1200; ++i) frame(i);
    // The firer of the gun in the hands (the other guns' firers sleep, inactive).
    raycastfire* firer = raycastfire::_instance.get();
    const int raysBefore = firer ? firer->raysCast() : 0;
    long total = 0, frames = 0;
    for (auto _ : st) {
        rlbench::g_allocs = 0;
        rlbench::g_counting = true;
        for (int i = 0; i < 600; ++i) frame(i);
        rlbench::g_counting = false;
        total += rlbench::g_allocs.load();
        frames += 600;
    }
    UIcontrol::Obj->Stopshootnow();
    Input::injectKeyUp(Key::W);
    Input::injectKeyUp(Key::S);
    st.counters["allocs_per_frame"] = double(total) / double(std::max(1L, frames));
    st.counters["shots"] = firer ? double(firer->raysCast() - raysBefore) : 0;
}
/// Headless: an assault rifle (gun 4) holds fire over mission 2's valley for 600
/// frames, after a warm-up in which its clip empties and reloads several times and
/// the wall-mark ring fills: the mission's frame cost with the rifle's cycle, both
/// ray firers, casings and reloads, and the heap allocations of each frame.
void BM_AssaultHeldFireInMission(benchmark::State& st) {
    auto engine = startMission(true, 2, 4);
    if (!engine || !UIcontrol::Obj || !GenericShooter_Assault::myScript) {
        st.SkipWithError("no mission scene or no assault rifle in the hands");
        return;
    }
    World& w = engine->world();
    GenericShooter_Assault::myScript->ammo = 1 << 30;  // the reserve outlasts the run
    UIcontrol::Obj->Shootnow();
    for (int i = 0; i < 1200; ++i) w.tick(1.0f / 60);
    RayCastFire_Assault* marks = w.findObjectOfType<RayCastFire_Assault>();
    const int raysBefore = marks ? marks->raysCast() : 0;
    long total = 0, frames = 0;
    double ms = 0;
    for (auto _ : st) {
        rlbench::g_allocs = 0;
        rlbench::g_counting = true;
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 600; ++i) w.tick(1.0f / 60);
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        rlbench::g_counting = false;
        total += rlbench::g_allocs.load();
        frames += 600;
    }
    UIcontrol::Obj->Stopshootnow();
    st.counters["allocs_per_frame"] = double(total) / double(std::max(1L, frames));
    st.counters["ms_per_frame"] = ms / double(std::max(1L, frames));
    st.counters["rounds_per_s"] = marks ? double(marks->raysCast() - raysBefore) / (double(frames) / 60) : 0;
}
}  // namespace

BENCHMARK(BM_MissionFrame)
    ->ArgNames({"scope", "tier", "mission"})
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3}, {1}})
    ->Args({0, 0, 35})
    ->Args({0, 1, 35})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3);
BENCHMARK(BM_MissionFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MissionSteadyFightAllocs)
    ->ArgName("walking")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_AssaultHeldFireInMission)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_MAIN();
