// Ray casts through the engine against bare Bullet on the same world, and
// physics steps with ragdolls.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "bench/AllocCounter.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsInternal.h"

using namespace rl;

// Heap allocations through operator new, to show steady steps make none
// (Bullet's own pools use malloc and are not counted).
using rlbench::g_allocs;

namespace {

// Takes the counter's value from just before the timed loop and spreads the growth since then over
// the iterations. The floor of 1 avoids a division by zero. Pausing the timer does not pause this
// counter, so allocations made in a paused stretch are included.
void reportAllocs(benchmark::State& state, long before) {
    state.counters["allocs/iter"] =
        double(g_allocs.load() - before) / double(std::max<std::int64_t>(1, state.iterations()));
}

struct Ray {
    Vec3 origin, dir;
};

/// A level-like world: a floor, 400 boxes (a quarter on the enemy layer, some
/// on kinematic bodies with child hit boxes) and 256 rays across it.
struct RayScene {
    World world;
    PhysicsWorld* phys;
    std::vector<Ray> rays;
    RayScene() {
        physics::registerClasses();
        phys = physics::install(world, EngineConfig{});
        // A small generator with a fixed seed keeps the scene identical in every run. Dropping the
        // low 8 bits leaves 24, which a float holds exactly, so the result lies in 0 to 1 and
        // never reaches 1. The first draw turns 12345 into 87628868 after wrapping at 32 bits,
        // which gives about 0.0204 and a first x of about -86.3.
        std::uint32_t seed = 12345;
        auto rnd = [&]() {
            seed = seed * 1664525u + 1013904223u;
            return float(seed >> 8) / float(1u << 24);
        };
        GameObject* floor = world.createObject("floor");
        floor->transform().setPosition({0, -0.5f, 0});
        floor->addComponent<BoxCollider>()->setSize({200, 1, 200});
        for (int i = 0; i < 400; ++i) {
            // Braced initialisers are evaluated left to right, so the draws go to x, y and z in
            // that order. Adding, removing or moving a draw changes everything placed after it,
            // rays included.
            Vec3 p{rnd() * 180 - 90, rnd() * 6, rnd() * 180 - 90};
            Vec3 s{0.5f + rnd() * 4, 0.5f + rnd() * 4, 0.5f + rnd() * 4};
            if (i % 8 == 0) {
                GameObject* soldier = world.createObject("soldier");
                soldier->transform().setPosition(p);
                soldier->addComponent<Rigidbody>()->setIsKinematic(true);
                GameObject* hb = world.createObject("hitbox", &soldier->transform());
                hb->setLayer(10);
                hb->setTag("HitBox");
                hb->transform().setLocalPosition({0, 1, 0});
                hb->addComponent<BoxCollider>()->setSize({0.5f, 1.8f, 0.5f});
                continue;
            }
            GameObject* o = world.createObject("box");
            // Multiples of 8 have already been handled above, so this picks 4, 12, 20 and so on:
            // 50 boxes. With the 50 soldiers' hit boxes that makes 100 of the 400 on layer 10.
            o->setLayer(i % 4 == 0 ? 10 : 0);
            o->transform().setPosition(p);
            o->transform().setEulerAngles({0, rnd() * 360, 0});
            o->addComponent<BoxCollider>()->setSize(s);
        }
        world.tick(0.02f);
        // The count has to stay at 256, because the benchmarks choose a ray with i & 255; a
        // shorter list would be read past its end.
        for (int i = 0; i < 256; ++i) {
            Vec3 o{rnd() * 160 - 80, 1 + rnd() * 3, rnd() * 160 - 80};
            // The vertical part runs from -0.15 to 0.05 before normalising, so rays are mostly
            // shallow and lean downwards. Unit length matters to the bare Bullet test, which
            // multiplies the direction by its range.
            Vec3 d = Vec3{rnd() * 2 - 1, rnd() * 0.2f - 0.15f, rnd() * 2 - 1}.normalized();
            rays.push_back({o, d});
        }
    }
};

RayScene& rayScene() {
    // Built on the first call and then shared by several benchmarks until the program exits.
    // Whatever a benchmark adds to this world it must also remove, or later ones measure a
    // different scene.
    static RayScene s;
    return s;
}

void BM_EngineRaycast(benchmark::State& state) {
    RayScene& s = rayScene();
    std::size_t i = 0, hits = 0;
    long a0 = g_allocs.load();
    for (auto _ : state) {
        const Ray& r = s.rays[i++ & 255];
        RaycastHit hit;
        hits += s.phys->raycast(r.origin, r.dir, hit, 1000, kDefaultRaycastLayers);
        benchmark::DoNotOptimize(hit);
    }
    reportAllocs(state, a0);
    state.counters["hit%"] = 100.0 * double(hits) / double(state.iterations());
}
BENCHMARK(BM_EngineRaycast);

void BM_EngineRaycastStatic(benchmark::State& state) {
    RayScene& s = rayScene();
    std::size_t i = 0;
    for (auto _ : state) {
        const Ray& r = s.rays[i++ & 255];
        RaycastHit hit;
        // No world is passed to this call; the scene only supplies the rays, and the layer
        // argument is left at its default.
        benchmark::DoNotOptimize(Physics::raycast(r.origin, r.dir, hit, 1000));
    }
}
BENCHMARK(BM_EngineRaycastStatic);

void BM_BareBulletRayTest(benchmark::State& state) {
    RayScene& s = rayScene();
    btDiscreteDynamicsWorld& w = s.phys->impl().world;
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        const Ray& r = s.rays[i++ & 255];
        // Bullet wants two end points rather than a direction and a length. With a unit direction,
        // 1000 units matches the range given to the engine's ray cast.
        btVector3 from = toBt(r.origin), to = toBt(r.origin + r.dir * 1000.0f);
        // The callback keeps Bullet's default collision filter and does not apply
        // kDefaultRaycastLayers, so its hit share need not equal the engine's.
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        w.rayTest(from, to, cb);
        hits += cb.hasHit();
        benchmark::DoNotOptimize(cb.m_hitPointWorld);
    }
    state.counters["hit%"] = 100.0 * double(hits) / double(state.iterations());
}
BENCHMARK(BM_BareBulletRayTest);

// ---------------------------------------------------------------- ragdolls

struct Part {
    const char* name;
    // Index into kParts, or -1 for the root. It must be smaller than the part's own index, since
    // the scene creates parts in table order and looks the parent up among those already made:
    // foreL at 4 hangs from armL at 3.
    int parent;
    Vec3 offset;  // from the parent part, units
    Vec3 size;
};
constexpr Part kParts[10] = {
    {"hips", -1, {0, 1.0f, 0}, {0.35f, 0.2f, 0.25f}},       {"spine", 0, {0, 0.3f, 0}, {0.35f, 0.4f, 0.25f}},
    {"head", 1, {0, 0.4f, 0}, {0.22f, 0.25f, 0.22f}},       {"armL", 1, {-0.3f, 0.1f, 0}, {0.3f, 0.1f, 0.1f}},
    {"foreL", 3, {-0.3f, 0, 0}, {0.3f, 0.09f, 0.09f}},      {"armR", 1, {0.3f, 0.1f, 0}, {0.3f, 0.1f, 0.1f}},
    {"foreR", 5, {0.3f, 0, 0}, {0.3f, 0.09f, 0.09f}},       {"thighL", 0, {-0.12f, -0.3f, 0}, {0.14f, 0.4f, 0.14f}},
    {"thighR", 0, {0.12f, -0.3f, 0}, {0.14f, 0.4f, 0.14f}}, {"shinL", 7, {0, -0.4f, 0}, {0.12f, 0.4f, 0.12f}},
};

struct RagdollScene {
    World world;
    PhysicsWorld* phys;
    std::vector<Rigidbody*> bodies;
    std::vector<Vec3> startPos;
    // Builds five ragdolls of ten jointed parts each. All bodies start kinematic and turn dynamic
    // only after the tick that makes the joints, so no part can drop away from its parent before
    // they are connected.
    explicit RagdollScene(bool dynamic) {
        physics::registerClasses();
        phys = physics::install(world, EngineConfig{});
        GameObject* floor = world.createObject("floor");
        floor->transform().setPosition({0, -0.5f, 0});
        floor->addComponent<BoxCollider>()->setSize({100, 1, 100});
        for (int r = 0; r < 5; ++r) {
            GameObject* parts[10];
            for (int i = 0; i < 10; ++i) {
                const Part& p = kParts[i];
                Transform* parent = p.parent >= 0 ? &parts[p.parent]->transform() : nullptr;
                GameObject* o = world.createObject(p.name, parent);
                o->setLayer(10);
                // Children are placed relative to their parent. The hips have none and get a world
                // position instead: x is -6, -3, 0, 3 or 6 for the five ragdolls, and y is 2, from
                // the table's 1 plus a drop height of 1.
                if (parent)
                    o->transform().setLocalPosition(p.offset);
                else
                    o->transform().setPosition(Vec3{float(r) * 3 - 6, 0, 0} + p.offset + Vec3{0, 1, 0});
                auto* rb = o->addComponent<Rigidbody>();
                rb->setIsKinematic(true);
                o->addComponent<BoxCollider>()->setSize(p.size);
                if (parent) {
                    auto* j = o->addComponent<CharacterJoint>();
                    j->connectedBody = parts[p.parent]->getComponent<Rigidbody>();
                    // The joint's axis points from the parent part towards this one; for the head,
                    // offset {0, 0.4, 0} becomes {0, 1, 0}.
                    j->axis = p.offset.normalized();
                }
                parts[i] = o;
                bodies.push_back(rb);
                // World positions, stored at the same index as the body, which reset() and the
                // kinematic benchmark rely on.
                startPos.push_back(o->transform().position());
            }
        }
        world.tick(0.02f);  // joints are made at the first step
        if (dynamic)
            for (Rigidbody* b : bodies) b->setIsKinematic(false);
    }
    // Parents come before their children in the list, so moving a parent is followed by setting
    // each child's own world pose. The identity rotation matches the way the parts were created,
    // and clearing both velocities stops the last fall from carrying over.
    void reset() {
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            bodies[i]->transform().setPositionAndRotation(startPos[i], Quat::identity());
            bodies[i]->setVelocity({});
            bodies[i]->setAngularVelocity({});
        }
    }
};

void BM_RagdollStep50Dynamic(benchmark::State& state) {
    RagdollScene s(true);
    for (int i = 0; i < 120; ++i) s.phys->physicsStep(0.02f);  // warm the pools and pair caches
    s.reset();
    int n = 0;
    long a0 = g_allocs.load();
    for (auto _ : state) {
        // Sixty steps of 0.02 s give 1.2 s of falling between resets. The reset itself is kept out
        // of the measured time.
        if (++n % 60 == 0) {  // fall again instead of measuring bodies asleep on the floor
            state.PauseTiming();
            s.reset();
            state.ResumeTiming();
        }
        s.phys->physicsStep(0.02f);
    }
    reportAllocs(state, a0);
    state.counters["bodies"] = double(s.phys->bodyCount());
}
BENCHMARK(BM_RagdollStep50Dynamic)->Unit(benchmark::kMicrosecond);

void BM_RagdollStep50Kinematic(benchmark::State& state) {
    // Alive soldiers: bodies follow their animated bones every step.
    RagdollScene s(false);
    float t = 0;
    long a0 = g_allocs.load();
    for (auto _ : state) {
        t += 0.02f;
        // Bodies are stored ten to a ragdoll with the hips first, so indices 0, 10, 20, 30 and 40
        // are the roots. Moving a root's transform carries its child parts along.
        for (std::size_t i = 0; i < s.bodies.size(); i += 10)
            s.bodies[i]->transform().setPosition(s.startPos[i] + Vec3{std::sin(t), 0, 0});
        s.phys->physicsStep(0.02f);
    }
    reportAllocs(state, a0);
}
BENCHMARK(BM_RagdollStep50Kinematic)->Unit(benchmark::kMicrosecond);

void BM_LevelStepIdle(benchmark::State& state) {
    // The ray scene's 400 colliders and 50 kinematic bodies, nothing moving.
    RayScene& s = rayScene();
    long a0 = g_allocs.load();
    for (auto _ : state) s.phys->physicsStep(0.02f);
    reportAllocs(state, a0);
}
BENCHMARK(BM_LevelStepIdle)->Unit(benchmark::kMicrosecond);

void BM_MoverWalkStep(benchmark::State& state) {
    // The player body's step: switch the capsule on, move with gravity, switch it
    // off, then the physics step, in the ray scene's level with an alert trigger.
    RayScene& s = rayScene();
    GameObject* p = s.world.createObject("Player");
    p->transform().setPosition({0, 1.2f, 0});
    auto* cc = p->addComponent<CharacterController>();
    GameObject* zone = s.world.createObject("Alert");
    zone->transform().setPosition({0, 1, 0});
    zone->addComponent<BoxCollider>()->setSize({30, 2, 30});
    zone->getComponent<BoxCollider>()->setIsTrigger(true);
    float fall = 0, t = 0;
    auto one = [&] {
        t += 0.02f;
        cc->setEnabled(true);
        // On the ground a constant -1 keeps pressing the capsule onto the floor. In the air the
        // speed builds up by 9.81 * 0.02 a step: -1, then about -1.196, then -1.392.
        fall = cc->isGrounded() ? -1.0f : fall - 9.81f * 0.02f;
        // The heading turns by half a radian per second at speed 4, which makes a circle of radius
        // 8 if no box is in the way. From the origin that reaches z = 16, just past the trigger's
        // edge at 15, so the player can leave the zone and enter it again.
        cc->move(Vec3{4 * std::cos(t * 0.5f), fall, 4 * std::sin(t * 0.5f)} * 0.02f);
        cc->setEnabled(false);
        s.phys->physicsStep(0.02f);
    };
    for (int i = 0; i < 100; ++i) one();
    long a0 = g_allocs.load();
    for (auto _ : state) one();
    reportAllocs(state, a0);
    // The world is the shared static one, and the library may call this function several times
    // while it settles on an iteration count. Without the removal, players and triggers would pile
    // up.
    s.world.destroy(p);
    s.world.destroy(zone);
    s.world.tick(0.02f);
}
BENCHMARK(BM_MoverWalkStep)->Unit(benchmark::kMicrosecond);

void BM_PooledBodySwitchOffOn(benchmark::State& state) {
    // A pooled casing (body and box on one object): switched off, moved to the
    // next ejection port, switched on again, one step. Reports heap allocations per cycle.
    World world;
    physics::registerClasses();
    PhysicsWorld* phys = physics::install(world, EngineConfig{});
    GameObject* floor = world.createObject("floor");
    floor->transform().setPosition({0, -0.5f, 0});
    floor->addComponent<BoxCollider>()->setSize({50, 1, 50});
    GameObject* casing = world.createObject("casing");
    casing->transform().setPosition({0, 1, 0});
    auto* rb = casing->addComponent<Rigidbody>();
    rb->setMass(0.01f);
    casing->addComponent<BoxCollider>()->setSize({0.01f, 0.01f, 0.03f});
    int n = 0;
    auto cycle = [&] {
        casing->setActive(false);
        // The new place is set while the object is off. The remainders repeat every 21 cycles; n =
        // 8, for example, gives x = 1 and y = 1.2.
        casing->transform().setPosition({float(n % 7), 1.0f + float(n % 3) * 0.1f, 0});
        casing->setActive(true);
        rb->setVelocity({1, 2, 0});
        ++n;
        // One cycle's time and allocations cover all three of these steps, 0.06 s of flight.
        for (int i = 0; i < 3; ++i) phys->physicsStep(0.02f);
    };
    for (int i = 0; i < 50; ++i) cycle();  // warm the lists and Bullet's pools
    long a0 = g_allocs.load();
    for (auto _ : state) cycle();
    state.counters["allocs/cycle"] =
        double(g_allocs.load() - a0) / double(std::max<std::int64_t>(1, state.iterations()));
    state.counters["bodies"] = double(phys->bodyCount());
}
BENCHMARK(BM_PooledBodySwitchOffOn)->Iterations(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
