// The generated menu scene at 1280 x 720 through Mesa's software renderer: a frame
// of the menu page at rest, frames while pages come and go (the closing page's
// animation, the fade, the next page popping its buttons in), and frames of the
// upgrade page, whose own camera draws the turning gun model into a picture and
// steps to the next gun every second. Headless, the same page round without
// drawing, with its heap allocations per frame.
//
// Run on all cores, and pinned to two:  LP_NUM_THREADS=2 taskset -c 0,1 bench_menus
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/Engine.h"
#include "bench/AllocCounter.h"
#include "bench/GameStart.h"
#include "menus/Menupage.h"
#include "menus/Missionselectionpage.h"
#include "menus/Upgradepage.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Render.h"
#include "platform/store/Prefs.h"

using namespace rl;

namespace {

enum Round : int { Still = 0, Pages = 1, Upgrade = 2 };

std::unique_ptr<app::Engine> startMenu(bool headless) {
    auto e = rlbench::startGame("menus", "Menu", headless, "medium");
    if (!e || !Menupage::Obj) return nullptr;
    prefs::setInt(Upgradepage::Totalmissionsunlocked, 12);
    return e;
}

/// Frame `i` of a round: the page calls a player would make, then one frame.
void frame(World& w, Round round, int i) {
    if (round == Pages && i % 90 == 0) {
        // Menu page -> mission list -> menu page, a move every 1.5 s.
        if ((i / 90) % 2 == 0)
            Menupage::Obj->ShowChallengespage();
        else
            Missionselectionpage::Obj->ShowMenunow();
    }
    if (round == Upgrade && i % 60 == 0) {
        if (Upgradepage::Gunindexvalue >= int(Upgradepage::Obj->Bikescosts.size()) - 1) Upgradepage::Gunindexvalue = -1;
        Upgradepage::Obj->Nextbuttonclicked();
    }
    w.tick(1.0f / 60);
}

void prepare(World& w, Round round) {
    for (int i = 0; i < 120; ++i) w.tick(1.0f / 60);
    if (round == Upgrade) {
        Menupage::Obj->ShowUpgradenow();
        for (int i = 0; i < 90; ++i) w.tick(1.0f / 60);
    }
}

/// range(0): 0 the menu page at rest, 1 pages coming and going, 2 the upgrade page.
void BM_MenuFrame(benchmark::State& st) {
    const Round round = Round(st.range(0));
    auto engine = startMenu(false);
    RenderSystem* rs = render::system();
    if (!engine || !rs || rs->headless()) {
        st.SkipWithError("no GL context or no menu scene");
        return;
    }
    World& w = engine->world();
    prepare(w, round);
    RenderStats sum;
    double triangles = 0;
    long frames = 0;
    for (auto _ : st) {
        frame(w, round, int(frames));
        const RenderStats& s = rs->stats();
        sum.drawCalls += s.drawCalls;
        triangles += s.triangles;
        ++frames;
    }
    const double n = double(std::max(1L, frames));
    st.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    st.counters["calls"] = sum.drawCalls / n;
    st.counters["triangles"] = triangles / n;
}

/// Headless: the page logic alone (animators, tweens, timed calls, the UI), 600
/// frames of each round after a warm-up; milliseconds and heap allocations a frame.
void BM_MenuLogicFrames(benchmark::State& st) {
    const Round round = Round(st.range(0));
    auto engine = startMenu(true);
    if (!engine) {
        st.SkipWithError("no menu scene");
        return;
    }
    World& w = engine->world();
    prepare(w, round);
    for (int i = 0; i < 600; ++i) frame(w, round, i);
    long total = 0, frames = 0;
    double ms = 0;
    for (auto _ : st) {
        rlbench::g_allocs = 0;
        rlbench::g_counting = true;
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 600; ++i) frame(w, round, i);
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        rlbench::g_counting = false;
        total += rlbench::g_allocs.load();
        frames += 600;
    }
    st.counters["ms_per_frame"] = ms / double(std::max(1L, frames));
    st.counters["allocs_per_frame"] = double(total) / double(std::max(1L, frames));
}

}  // namespace

BENCHMARK(BM_MenuFrame)->ArgName("round")->DenseRange(0, 2)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_MenuLogicFrames)->ArgName("round")->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
