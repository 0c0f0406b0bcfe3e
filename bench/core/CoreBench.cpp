// Dispatch, scheduling and frame costs of the core, each beside the bare call or
// container it wraps.
#include <benchmark/benchmark.h>

#include <functional>
#include <queue>

#include "bench/AllocCounter.h"
#include "platform/core/Random.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"

using namespace rl;

// Outside the anonymous namespace, with a second override, so the compiler cannot
// turn the virtual call into a direct one.
struct HitReceiver {
    virtual ~HitReceiver() = default;
    virtual void virtualHit() = 0;
};
struct OtherReceiver : HitReceiver {
    void virtualHit() override {}
};

namespace {

class Target : public Component, public HitReceiver {
    RL_CLASS(Target, Component)
public:
    static void bind(ClassBuilder<Target>& b) {
        b.method<&Target::Hit>("Hit");
        b.method<&Target::Damage>("Damage");
    }
    void virtualHit() override { ++hits; }
    void Hit() { ++hits; }
    void Damage(float f) { total += f; }
    int hits = 0;
    float total = 0;
};

class Empty : public Component {
    RL_CLASS(Empty, Component)
public:
    void update() override {}
};

void registerAll() {
    registerClass<Target>();
    registerClass<Empty>();
}

void BM_DirectVirtualCall(benchmark::State& state) {
    registerAll();
    World world;
    GameObject* o = world.createObject("o");
    Target* t = o->addComponent<Target>();
    OtherReceiver other;
    HitReceiver* receivers[2] = {t, &other};
    HitReceiver* r = receivers[state.range(0)];
    for (auto _ : state) {
        benchmark::DoNotOptimize(r);
        r->virtualHit();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DirectVirtualCall)->Arg(0);

void BM_MessageByInternedName(benchmark::State& state) {
    registerAll();
    World world;
    GameObject* o = world.createObject("o");
    o->addComponent<Target>();
    NameId hit = intern("Hit");
    for (auto _ : state) {
        benchmark::DoNotOptimize(o->sendMessage(hit, Arg::none()));
    }
}
BENCHMARK(BM_MessageByInternedName);

void BM_MessageByString(benchmark::State& state) {
    registerAll();
    World world;
    GameObject* o = world.createObject("o");
    o->addComponent<Target>();
    for (auto _ : state) {
        benchmark::DoNotOptimize(o->sendMessage("Hit"));
    }
}
BENCHMARK(BM_MessageByString);

void BM_MessageWithFloat(benchmark::State& state) {
    registerAll();
    World world;
    GameObject* o = world.createObject("o");
    o->addComponent<Target>();
    NameId dmg = intern("Damage");
    const Arg a(25.0f);
    for (auto _ : state) {
        benchmark::DoNotOptimize(o->sendMessage(dmg, a));
    }
}
BENCHMARK(BM_MessageWithFloat);

constexpr int kCalls = 10000;

/// 100 targets and 10,000 delays spread over one second, the same for each timing.
struct Calls {
    bool registered = (registerAll(), true);  // before the world, which makes Targets
    World world;
    std::vector<Target*> targets;
    std::vector<float> delays = std::vector<float>(kCalls);
    Calls() {
        for (int i = 0; i < 100; ++i) targets.push_back(world.createObject("t")->addComponent<Target>());
        random::seed(1);
        for (float& d : delays) d = random::range(0.0f, 1.0f);
    }
    Target* target(int i) const { return targets[std::size_t(i % 100)]; }
    float delay(int i) const { return delays[std::size_t(i)]; }
};

// Schedules 10,000 timed calls spread over one second on 100 components and runs
// frames until all have fired.
void BM_TimedCalls10k(benchmark::State& state) {
    Calls c;
    World& world = c.world;
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) c.target(i)->invoke("Hit", c.delay(i));
        for (int f = 0; f < 61; ++f) world.tick(1.0f / 60);
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_TimedCalls10k)->Unit(benchmark::kMicrosecond);

// The same calls as typed timed calls (Component::callAfter): no name look-up and
// no allocation while the world's slab has room (the allocation count is per call).
void BM_TypedTimedCalls10k(benchmark::State& state) {
    Calls c;
    World& world = c.world;
    // One warm-up round grows the slab past 10,000 calls once.
    for (int i = 0; i < kCalls; ++i) c.target(i)->callAfter<&Target::Hit>(c.delay(i));
    for (int f = 0; f < 61; ++f) world.tick(1.0f / 60);
    const long before = rlbench::allocations();
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) c.target(i)->callAfter<&Target::Hit>(c.delay(i));
        for (int f = 0; f < 61; ++f) world.tick(1.0f / 60);
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
    state.counters["allocs_per_call"] = double(rlbench::allocations() - before) / double(state.iterations() * kCalls);
}
BENCHMARK(BM_TypedTimedCalls10k)->Unit(benchmark::kMicrosecond);

// The same work on a bare priority queue: push 10,000 (time, target) entries and
// pop them in 61 frame-sized slices, calling the target each time.
void BM_BareQueue10k(benchmark::State& state) {
    Calls c;
    World& world = c.world;
    struct E {
        double due;
        std::uint64_t seq;
        Target* t;
        bool operator>(const E& o) const { return due != o.due ? due > o.due : seq > o.seq; }
    };
    for (auto _ : state) {
        std::priority_queue<E, std::vector<E>, std::greater<E>> q;
        std::uint64_t seq = 0;
        for (int i = 0; i < kCalls; ++i) q.push({c.delay(i), seq++, c.target(i)});
        double now = 0;
        for (int f = 0; f < 61; ++f) {
            now += 1.0 / 60;
            while (!q.empty() && q.top().due <= now) {
                q.top().t->Hit();
                q.pop();
            }
        }
        world.tick(0);
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_BareQueue10k)->Unit(benchmark::kMicrosecond);

void BM_Frame1000EmptyObjects(benchmark::State& state) {
    registerAll();
    World world;
    for (int i = 0; i < 1000; ++i) world.createObject("o")->addComponent<Empty>();
    for (auto _ : state) world.tick(1.0f / 60);
}
BENCHMARK(BM_Frame1000EmptyObjects)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
