// Frames of the demo battlefield at 1280 x 720: through Mesa's software renderer
// (SDL's offscreen driver unless SDL_VIDEODRIVER says otherwise), and headless.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/demo/DemoWorld.h"
#include "platform/render/Render.h"

using namespace rl;

namespace {
// Shared body of the two demo benchmarks. It reads range(0) for the shadows even when headless, so
// each registration has to supply an argument.
void demoFrames(benchmark::State& state, bool headless) {
    // The final 0 keeps a driver already chosen in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    render::registerClasses();
    demo::registerClasses();
    World world;
    EngineConfig cfg;
    cfg.headless = headless;
    cfg.vsync = false;
    cfg.width = 1280;
    cfg.height = 720;
    RenderSystem* rs = render::install(world, cfg);
    // The renderer can end up headless even though a GL context was asked for. Timing it then
    // would report frames that were never drawn, so the run is skipped.
    if (!headless && rs->headless()) {
        state.SkipWithError("no GL context");
        return;
    }
    world.createObject("Demo")->addComponent<DemoWorld>();
    // Looked up after the demo component is added and set before the warm-up frames, so those
    // already run with the chosen shadow setting.
    if (auto* look = world.findObjectOfType<RenderSettings>()) look->shadows = state.range(0) != 0;
    for (int i = 0; i < 30; ++i) world.tick(1.0f / 60);
    double drawCalls = 0, triangles = 0, renderMs = 0;
    for (auto _ : state) {
        world.tick(1.0f / 60);
        const RenderStats& s = rs->stats();
        drawCalls += s.drawCalls;
        triangles += s.triangles;
        renderMs += s.cpuMs;
    }
    const double n = double(state.iterations());
    // The library divides a rate counter by elapsed time, which turns the frame count into frames
    // per second.
    state.counters["fps"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
    state.counters["drawCalls"] = drawCalls / n;
    state.counters["triangles"] = triangles / n;
    state.counters["renderMs"] = renderMs / n;
}

void BM_DemoFrameLlvmpipe(benchmark::State& state) { demoFrames(state, false); }
void BM_DemoFrameHeadless(benchmark::State& state) { demoFrames(state, true); }

// The headless twin's own share of a frame: the render step with the demo's lists full.
void BM_HeadlessRenderStep(benchmark::State& state) {
    render::registerClasses();
    demo::registerClasses();
    World world;
    EngineConfig cfg;
    cfg.headless = true;
    RenderSystem* rs = render::install(world, cfg);
    world.createObject("Demo")->addComponent<DemoWorld>();
    // One full tick fills the render lists; the loop then repeats the render step alone, without
    // updating the world.
    world.tick(1.0f / 60);
    for (auto _ : state) rs->render();
}

void BM_WorldToScreenPoint(benchmark::State& state) {
    render::registerClasses();
    World world;
    EngineConfig cfg;
    render::install(world, cfg);
    GameObject* g = world.createObject("cam");
    g->transform().setPosition({1, 2, 3});
    g->transform().setEulerAngles({10, 20, 0});
    Camera* c = g->addComponent<Camera>();
    Vec3 p{5, 1, 40};
    for (auto _ : state) {
        // Nudging the point gives each call a new input, so an earlier result cannot be reused.
        p.x += 1e-4f;
        benchmark::DoNotOptimize(c->worldToScreenPoint(p));
    }
}
}  // namespace

BENCHMARK(BM_DemoFrameLlvmpipe)
    ->ArgName("shadows")
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3);
BENCHMARK(BM_DemoFrameHeadless)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeadlessRenderStep);
BENCHMARK(BM_WorldToScreenPoint);
BENCHMARK_MAIN();
