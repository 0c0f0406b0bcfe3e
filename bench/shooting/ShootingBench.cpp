// The player's bullet through the ray firer beside a bare physics ray on the
// same world, and a steady pooled fight with its heap allocations counted by a
// replaced global operator new.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "bench/AllocCounter.h"
#include "enemies/Brainhealth.h"
#include "enemies/Brainhitbox.h"
#include "enemies/Hitvocabulary.h"
#include "enemies/Poolmanager.h"
#include "game/GameClasses.h"
#include "mission/Disableit.h"
#include "mission/UIcontrol.h"
#include "platform/anim/Animation.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Render.h"
#include "player/RayCastFire_Assault.h"
#include "player/genericShooter.h"
#include "player/playercontroller.h"
#include "player/raycastfire.h"
#include "player/shell.h"

using rlbench::g_allocs;
using rlbench::g_counting;

namespace {

/// A battlefield: a ground slab, 200 crates, a wall ahead, soldiers with hit boxes.
struct Field {
    // Owns the objects that the pointers below refer to, so none of them may be used after the
    // Field is gone.
    rl::World world;
    raycastfire* firer = nullptr;
    Poolmanager* pool = nullptr;
    // One chest box per soldier, in the order the soldiers are made; benchmarks pick one by index.
    std::vector<Brainhitbox*> boxes;

    // With wallAhead the wall stands at z = 15 and the soldiers behind it at z = 40, so a shot
    // straight ahead ends at the wall. Without it the soldiers stand at z = 10, in front of the
    // crates, and the same shot reaches a chest.
    explicit Field(bool wallAhead) {
        rl::setLogQuiet(true);
        rl::game::setUpWorld(world, rl::EngineConfig{});
        UIcontrol::Leveltarget = 1000000;
        rl::GameObject* player = world.createObject("Player");
        player->addComponent<playercontroller>()->Assignweapondamagevalue = 25;

        rl::GameObject* ground = world.createObject("Ground");
        ground->transform().setPosition({0, -1, 0});
        ground->addComponent<rl::BoxCollider>()->setSize({400, 1, 400});
        // Twenty columns and ten rows, 6 units apart. Crate 47 is in column 7 and row 2, so x = 7
        // * 6 - 60 = -18 and z = 2 * 6 + 30 = 42. The nearest row is at z = 30, behind the wall.
        for (int i = 0; i < 200; ++i) {
            rl::GameObject* c = world.createObject("Crate");
            c->transform().setPosition({float(i % 20) * 6 - 60, 0, float(i / 20) * 6 + 30});
            c->addComponent<rl::BoxCollider>()->setSize({1.5f, 1.5f, 1.5f});
        }
        if (wallAhead) {
            rl::GameObject* wall = world.createObject("Wall");
            wall->transform().setPosition({0, 0, 15});
            wall->addComponent<rl::BoxCollider>()->setSize({20, 6, 1});
        }
        for (int s = 0; s < 8; ++s) {
            rl::GameObject* soldier = world.createObject("Soldier");
            // Soldier 4 lands at x = 4 * 3 - 12 = 0, straight ahead of the firer, which is why the
            // hit box benchmark reads boxes[4]. Its chest box is centred at height 1, the height
            // of the firer.
            soldier->transform().setPosition({float(s) * 3 - 12, 0, wallAhead ? 40.0f : 10.0f});
            auto* hp = soldier->addComponent<Brainhealth>();
            // At 25 a hit this lasts 40 billion hits, so a long run does not end with a dead
            // soldier.
            hp->health = 1e12f;
            hp->Countskill = false;
            rl::GameObject* chest = world.createObject("Spine", &soldier->transform());
            chest->setTag("HitBox");
            chest->setLayer(hitvocab::kHitBoxLayer);
            chest->transform().setLocalPosition({0, 1, 0});
            chest->addComponent<rl::BoxCollider>()->setSize({0.6f, 0.8f, 0.4f});
            boxes.push_back(chest->addComponent<Brainhitbox>());
        }

        rl::GameObject* poolObj = world.createObject("Pool");
        pool = poolObj->addComponent<Poolmanager>();
        pool->Muzzleflsheffect = effect("Flash", rl::ParticlePreset::MuzzleFlash, 0.05f);
        pool->Hiteffect = effect("Hit", rl::ParticlePreset::DustPuff, 0.4f);
        pool->Metaleffect = effect("Sparks", rl::ParticlePreset::Sparks, 0.3f);

        rl::GameObject* f = world.createObject("RayFirer");
        f->transform().setPosition({0, 1, 0});
        firer = f->addComponent<raycastfire>();
        firer->impactnormal = effect("Hole", rl::ParticlePreset::Custom, 3.0f);
        firer->impactnormalparticle = effect("Dust", rl::ParticlePreset::DustPuff, 1.0f);
        firer->BloodPart2 = effect("Blood", rl::ParticlePreset::BloodSpray, 0.8f);
        // One frame passes before any benchmark fires, so the timed loops start on a world that
        // has already been ticked.
        world.tick(0.02f);
    }

    // Makes a template for the pools and firers to copy. It is switched off before its components
    // go on, so it is not active in the scene itself. Custom gets no particle component, which
    // leaves a bare object with only its Disableit delay, as for the bullet hole.
    rl::GameObject* effect(const char* name, rl::ParticlePreset preset, float seconds) {
        rl::GameObject* o = world.createObject(name);
        o->setActive(false);
        if (preset != rl::ParticlePreset::Custom) o->addComponent<rl::ParticleEffect>()->setPreset(preset);
        o->addComponent<Disableit>()->Timedelay = seconds;
        return o;
    }
};

// The world is not ticked inside the loop, so the time is that of the shot and its handling alone.
// Subtract BM_BarePhysicsRaycast, which casts from the same place on the same field, to see what
// the handling costs.
void BM_FireThroughRayFirer(benchmark::State& st) {
    Field field(true);
    for (auto _ : st) {
        field.firer->fire();
        benchmark::DoNotOptimize(field.firer->hit.distance);
    }
    st.SetLabel("wall ahead: hole and dust from the firer's pools");
}
BENCHMARK(BM_FireThroughRayFirer);

void BM_FireIntoHitBox(benchmark::State& st) {
    Field field(false);
    field.firer->transform().setPosition({0, 1, 0});
    for (auto _ : st) {
        field.firer->fire();
        // Reading the damage of the box that is hit keeps the result of the shot in use.
        benchmark::DoNotOptimize(field.boxes[4]->damageTaken());
    }
    st.SetLabel("hit box: blood, damage, final-bullet positions");
}
BENCHMARK(BM_FireIntoHitBox);

/// The assault rifle's second firer on the same wall: its spread ray and the mark
/// it moves onto the wall from its ring (the bullet itself is the raycastfire's,
/// measured above).
void BM_AssaultFirerMarksTheWall(benchmark::State& st) {
    Field field(true);
    auto* marks = field.firer->gameObject()->addComponent<RayCastFire_Assault>();
    marks->inaccuracy = 0.035f;
    marks->impactnormal = field.effect("Mark", rl::ParticlePreset::Custom, 100.0f);
    // Without these shots the first timed passes would include making the marks, not just moving
    // them.
    for (int i = 0; i < RayCastFire_Assault::kMarkCount; ++i) marks->fire();  // the ring at its size
    for (auto _ : st) {
        marks->fire();
        benchmark::DoNotOptimize(marks->hit.distance);
    }
    st.SetLabel("wall ahead: one spread ray, a mark from the ring of 40");
}
BENCHMARK(BM_AssaultFirerMarksTheWall);

// The baseline: the same origin, direction and kRange as the firer's shot, with no effects or
// damage after the ray.
void BM_BarePhysicsRaycast(benchmark::State& st) {
    Field field(true);
    rl::Transform& t = field.firer->transform();
    for (auto _ : st) {
        rl::RaycastHit h;
        bool any = rl::Physics::raycast(t.position(), t.forward(), h, raycastfire::kRange, rl::kDefaultRaycastLayers);
        benchmark::DoNotOptimize(any);
        benchmark::DoNotOptimize(h.distance);
    }
    st.SetLabel("the same ray, nothing handled");
}
BENCHMARK(BM_BarePhysicsRaycast);

void BM_PoolGetterWhenFull(benchmark::State& st) {
    Field field(true);
    // Twenty requests fill the pool, and the loop relies on that: it indexes copy 19 directly.
    for (int i = 0; i < 20; ++i) field.pool->GetMuzzleeffectobj();
    auto& list = field.pool->Muzzleeffectpool;
    for (auto _ : st) {
        // Only the last copy is freed, so the getter has to pass the 19 busy ones before it finds
        // it, the longest search a full pool can need.
        list[19]->setActive(false);
        benchmark::DoNotOptimize(field.pool->GetMuzzleeffectobj());
    }
    st.SetLabel("walks 20 copies, hands out the last; mostly the switch off and on");
}
BENCHMARK(BM_PoolGetterWhenFull);

/// The rifle holding fire at the soldiers while enemy muzzle flashes, hit
/// effects and sparks come and go through the pool: 600 frames after a warm-up
/// that lets every pool reach its limit. Reports heap allocations per frame.
/// Argument 1 adds the rifle's casings: reusing one switches its collider and
/// rigid body back on, which re-adds them to the physics world.
void BM_SteadyFight600Frames(benchmark::State& st) {
    const bool casings = st.range(0) != 0;
    Field field(false);
    rl::World& w = field.world;
    rl::GameObject* cam = w.createObject("Camera");
    field.firer->transform().setParent(&cam->transform(), false);
    rl::GameObject* weapon = w.createObject("Sniper");
    // The weapon stays off while its fields are filled in, and is switched on only when the gun,
    // its sounds and its casings are wired up.
    weapon->setActive(false);
    weapon->addComponent<rl::Animation>()->playAutomatically = false;
    auto* gun = weapon->addComponent<genericShooter>();
    gun->rayfirer = &field.firer->transform();
    gun->DelayForShoot = 0.3f;
    // 1 << 30 is 1,073,741,824 rounds, far more than the run can fire, so the shooting does not
    // dry up partway.
    gun->ammo = 1 << 30;
    gun->ammoToReload = 20;
    gun->shellejectdelay = 0.1f;
    gun->myAudioSource = weapon->addComponent<rl::AudioSource>();
    gun->fireAudioSource = w.createObject("Shot")->addComponent<rl::AudioSource>();
    // 4000 samples at 8000 a second play for half a second; the reload clip, with 8000, plays for
    // one.
    gun->fireSound = rl::AudioClip::fromSamples(std::vector<float>(4000, 0.2f), 1, 8000, "shot");
    gun->reloadSound = rl::AudioClip::fromSamples(std::vector<float>(8000, 0.1f), 1, 8000, "reload");
    rl::GameObject* shellTpl = w.createObject("Casing");
    shellTpl->setActive(false);
    // Keeps the casings, which are thrown out close to the firer, from stopping its rays.
    shellTpl->setLayer(rl::kIgnoreRaycastLayer);
    shellTpl->addComponent<rl::BoxCollider>()->setSize({0.01f, 0.01f, 0.05f});
    shellTpl->addComponent<rl::Rigidbody>()->setMass(0.02f);
    shellTpl->addComponent<shell>();
    shellTpl->addComponent<Disableit>()->Timedelay = 1.5f;
    rl::GameObject* port = w.createObject("ShellPos", &cam->transform());
    port->transform().setLocalPosition({0.1f, 1, 0.3f});
    // The casing template and the port are made in both runs. Only these two assignments differ,
    // so the gap between the results is the cost of the casings.
    if (casings) {
        gun->shell = shellTpl;
        gun->shellPos = &port->transform();
    }
    weapon->setActive(true);
    UIcontrol::Enableshoot = true;

    // One frame of the fight: effects are requested first, then the world is ticked. A getter may
    // return null, and that effect is then left out for the frame. Over six frames this asks for
    // six flashes, three hits and two sparks.
    auto frame = [&](int i) {
        // A handful of enemy shots a frame: their flashes and what they hit.
        if (rl::GameObject* o = field.pool->GetMuzzleeffectobj()) {
            o->transform().setPosition({float(i % 8) * 3 - 12, 1.5f, 10});
            o->setActive(true);
        }
        if (i % 2 == 0)
            if (rl::GameObject* o = field.pool->GetHiteffectobj()) {
                o->transform().setPosition({float(i % 5), 0, 2});
                o->setActive(true);
            }
        if (i % 3 == 0)
            if (rl::GameObject* o = field.pool->GetMetaleffectnow()) o->setActive(true);
        w.tick(1.0f / 60.0f);
    };
    // 1200 frames at 1/60 s are 20 simulated seconds, run before counting starts so that growth of
    // the pools is not charged to the steady frames.
    for (int i = 0; i < 1200; ++i) frame(i);  // warm-up: pools, casings, timers and voices at size

    std::size_t total = 0;
    int frames = 0;
    for (auto _ : st) {
        // The counter is reset and switched on only around the 600 frames, so allocations made by
        // the benchmark library between passes stay out of the total.
        g_allocs = 0;
        g_counting = true;
        for (int i = 0; i < 600; ++i) frame(i);
        g_counting = false;
        total += g_allocs.load();
        frames += 600;
    }
    // This flag is static and outlives the Field, so it is put back for whatever runs next.
    UIcontrol::Enableshoot = false;
    // Averaged over all timed frames: three passes of 600 give a divisor of 1800.
    st.counters["allocs_per_frame"] = double(total) / double(frames);
    // Read once at the end with no warm-up value subtracted, unlike the allocation figure.
    st.counters["shots"] = double(field.firer->raysCast());
    st.counters["frames"] = double(frames);
}
BENCHMARK(BM_SteadyFight600Frames)->ArgName("casings")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
