// Per-frame cost of the sound system with a fight's worth of 3-D sources:
// the silent backend (headless runs) against the loopback mixer (a real mix).
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/audio/Audio.h"

using namespace rl;

namespace {
// One second of mono sine: 0.06 radians per sample at 44100 Hz is about 421 Hz.
std::shared_ptr<AudioClip> clip() {
    std::vector<float> s(44100);
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = 0.3f * std::sin(0.06f * float(i));
    return AudioClip::fromSamples(s, 1, 44100, "bench");
}

void frames(benchmark::State& state, AudioSystem::Kind kind) {
    audio::registerClasses();
    World world;
    auto* sys = world.addSystem(std::make_unique<AudioSystem>(kind));
    // Stops when the system reports another backend than the one requested, so its timings are not
    // published under the wrong name.
    if (kind != AudioSystem::Kind::Silent && sys->kind() != kind) {
        state.SkipWithError("backend not available");
        return;
    }
    world.createObject("camera")->addComponent<AudioListener>();
    auto c = clip();
    const int n = int(state.range(0));
    for (int i = 0; i < n; ++i) {
        GameObject* o = world.createObject("src");
        // Lays the sources out in rows of eight, 5 units apart. Source 31 lands at (35, 0, 15),
        // about 38 from the first one, which is below the maxDistance of 60.
        o->transform().setPosition({float(i % 8) * 5, 0, float(i / 8) * 5});
        auto* s = o->addComponent<AudioSource>();
        s->clip = c;
        // The clip lasts one second, about 60 ticks, so without looping the sources would run out
        // during a longer measurement.
        s->loop = true;
        s->spatialBlend = 1;
        s->minDistance = 2;
        s->maxDistance = 60;
        s->play();
    }
    for (auto _ : state) world.tick(1.0f / 60.0f);
    state.counters["voices"] = sys->activeVoices();
}
}  // namespace

static void BM_AudioFrameSilent(benchmark::State& s) { frames(s, AudioSystem::Kind::Silent); }
static void BM_AudioFrameLoopback(benchmark::State& s) { frames(s, AudioSystem::Kind::Loopback); }
BENCHMARK(BM_AudioFrameSilent)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AudioFrameLoopback)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
