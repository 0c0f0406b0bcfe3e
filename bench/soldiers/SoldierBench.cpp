// Soldiers fighting: the generated soldier prefabs on a baked navigation mesh
// with cover, a player they see, pooled bullets and flashes. Per frame (1/60 s):
// AI, physics and animation for 10, 25, 50 and 100 soldiers, with heap
// allocations per steady fight frame; and a soak of 10 soldiers for 10 simulated
// minutes that reports the longest stall of any soldier and the memory and
// object counts at start and end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/AllocCounter.h"
#include "enemies/Braincore.h"
#include "enemies/Brainhealth.h"
#include "enemies/Checkexplosion.h"
#include "enemies/Hitvocabulary.h"
#include "enemies/Playerhitbody.h"
#include "enemies/Poolmanager.h"
#include "enemies/brain/Braincover.h"
#include "enemies/brain/Brainnavbake.h"
#include "enemies/brain/Brainsight.h"
#include "enemies/brain/Enemybullet.h"
#include "enemies/brain/Enemygrenade.h"
#include "game/GameClasses.h"
#include "mission/Disableit.h"
#include "mission/UIcontrol.h"
#include "platform/core/Asset.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleEffect.h"
#include "platform/scene/Resources.h"
#include "player/playercontroller.h"

using rlbench::g_allocs;
using rlbench::g_counting;

namespace {

long residentKb() {
    std::ifstream f("/proc/self/statm");
    long pages = 0, rss = 0;
    f >> pages >> rss;
    return rss * 4;
}

struct Battle {
    rl::World world;
    playercontroller* body = nullptr;
    std::vector<Braincore*> soldiers;

    explicit Battle(int count) {
        rl::setLogQuiet(true);
        rl::assets::setRoot(RL_SOURCE_DIR "/content");
        rl::assets::addRoot(RL_BENCH_CONTENT_DIR);
        rl::game::setUpWorld(world, rl::EngineConfig{});
        rl::random::seed(11);
        Brainsight::Clearnoises();
        UIcontrol::Levelselected = 8;
        UIcontrol::Leveltarget = 1000000;
        UIcontrol::Noofenemieskilled = 0;

        rl::GameObject* ground = world.createObject("Ground");
        ground->transform().setPosition({0, -0.5f, 0});
        ground->addComponent<rl::BoxCollider>()->setSize({240, 1, 240});
        // Rows of cover facing the player's side, a point behind each.
        for (int i = 0; i < 60; ++i) {
            rl::GameObject* c = world.createObject("Cover");
            c->transform().setPosition({float(i % 12) * 14 - 77, 0.5f, float(i / 12) * 16 - 10});
            c->addComponent<rl::BoxCollider>()->setSize({3, 1.1f, 0.7f});
            rl::GameObject* p = world.createObject("Coverpoint", &c->transform());
            p->transform().setLocalPosition({0, -0.5f, 1.1f});
            p->addComponent<Coverpoint>();
        }
        rl::GameObject* level = world.createObject("Level");
        level->addComponent<Brainnavbake>()->Bakenow();

        rl::GameObject* player = world.createObject("Player");
        player->setLayer(9);
        player->transform().setPosition({0, 0, -70});
        body = player->addComponent<playercontroller>();
        body->hitpoints = 1e12f;  // a fight that never ends
        rl::GameObject* look = world.createObject("Lookobj", &player->transform());
        look->transform().setLocalPosition({0, 1.45f, 0});
        body->Lookobj = look;
        rl::GameObject* hit = world.createObject("Hitbody", &player->transform());
        hit->setTag(hitvocab::kPlayer);
        hit->setLayer(hitvocab::kPlayerHitLayer);
        auto* cap = hit->addComponent<rl::CapsuleCollider>();
        cap->setRadius(0.4f);
        cap->setHeight(1.8f);
        cap->setCenter({0, 0.9f, 0});
        hit->addComponent<Playerhitbody>();

        rl::GameObject* poolObj = world.createObject("Pool");
        auto* pool = poolObj->addComponent<Poolmanager>();
        pool->BulletRifle = bullet();
        pool->Bulletshotgun = bullet();
        pool->Bulletsmg = bullet();
        pool->Bulletsniper = bullet();
        pool->Muzzleflsheffect = effect(rl::ParticlePreset::MuzzleFlash, 0.08f);
        pool->Hiteffect = effect(rl::ParticlePreset::DustPuff, 0.6f);
        pool->Metaleffect = effect(rl::ParticlePreset::Sparks, 0.8f);
        pool->Granade1 = grenade();
        pool->Grande2 = grenade();
        pool->Expolosion1 = effect(rl::ParticlePreset::Explosion, 2.5f);
        pool->Expolosion1->addComponent<Checkexplosion>();
        pool->Expolosion2 = pool->Expolosion1;

        for (int i = 0; i < count; ++i) {
            rl::GameObject* tpl = rl::resources::load("AIplayer" + std::to_string(1 + i % 5));
            if (!tpl) continue;
            const rl::Vec3 at{float(i % 20) * 7 - 66, 0, float(i / 20) * 9 + 30};
            rl::GameObject* s = world.instantiate(tpl, at, rl::fromEuler(0, 180, 0));
            if (Braincore* core = s->getComponent<Braincore>()) {
                core->Setsoldiertype(i % 3 == 0 ? Braincore::Charging : Braincore::Coverseeking);
                if (Brainhealth* h = s->getComponent<Brainhealth>()) h->Sethealth(1e9f);
                soldiers.push_back(core);
            }
        }
        world.tick(1.0f / 60);
    }
    rl::GameObject* bullet() {
        rl::GameObject* o = world.createObject("Bullet");
        o->setActive(false);
        o->addComponent<Enemybullet>()->Lifetime = 1.5f;
        return o;
    }
    rl::GameObject* grenade() {
        rl::GameObject* o = world.createObject("Grenade");
        o->setActive(false);
        o->setLayer(12);
        o->addComponent<rl::SphereCollider>()->setRadius(0.08f);
        auto* rb = o->addComponent<rl::Rigidbody>();
        rb->setMass(0.4f);
        rb->setIsKinematic(true);
        o->addComponent<Enemygrenade>();
        return o;
    }
    rl::GameObject* effect(rl::ParticlePreset preset, float seconds) {
        rl::GameObject* o = world.createObject("Effect");
        o->setActive(false);
        o->addComponent<rl::ParticleEffect>()->setPreset(preset);
        o->addComponent<Disableit>()->Timedelay = seconds;
        return o;
    }
    void run(float seconds) {
        for (int f = 0; f < int(seconds * 60); ++f) world.tick(1.0f / 60);
    }
    float longestStall() const {
        float s = 0;
        for (Braincore* c : soldiers) s = std::max(s, c->Longeststall());
        return s;
    }
    /// Grenade copies the pool made: the fight threw some.
    int grenades() const {
        Poolmanager* p = Poolmanager::Obj.get();
        return p ? int(p->Granade1pool.size() + p->Granade2pool.size()) : 0;
    }
    int objects() const {
        int n = 0;
        for (rl::GameObject* o : world.objects())
            if (o && !o->destroyed()) ++n;
        return n;
    }
};

void BM_Fight(benchmark::State& st) {
    const int count = int(st.range(0));
    g_counting = false;
    Battle b(count);
    // Everyone has seen the player and taken cover, and every pool has grown to
    // the most copies this fight needs at once (the pool makes a copy only when
    // all of a kind are busy, so the rarer bullets take a while).
    b.run(30);
    g_counting = true;
    long frames = 0;
    const long allocs0 = g_allocs.load();
    for (auto _ : st) {
        b.world.tick(1.0f / 60);
        ++frames;
    }
    g_counting = false;
    st.counters["allocs_per_frame"] = double(g_allocs.load() - allocs0) / double(std::max(frames, 1L));
    st.counters["soldiers"] = double(b.soldiers.size());
    st.counters["grenades"] = double(b.grenades());
    st.SetLabel("one 60 Hz frame: AI, physics, animation");
}
BENCHMARK(BM_Fight)->Arg(10)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_Soak(benchmark::State& st) {
    for (auto _ : st) {
        g_counting = false;
        Battle b(10);
        b.run(5);
        const long kb0 = residentKb();
        const int objects0 = b.objects();
        const auto t0 = std::chrono::steady_clock::now();
        // Allocations per frame in the first and the second half: the pool makes a
        // copy whenever a kind's copies are all busy until it reaches the kind's
        // limit, which the slow grenades take minutes to do; after that nothing.
        const long allocs0 = g_allocs.load();
        g_counting = true;
        b.run(300);
        const long allocs1 = g_allocs.load();
        b.run(300);
        g_counting = false;
        st.counters["allocs_per_frame_0_5_min"] = double(allocs1 - allocs0) / (300.0 * 60);
        st.counters["allocs_per_frame_5_10_min"] = double(g_allocs.load() - allocs1) / (300.0 * 60);
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        st.counters["longest_stall_s"] = b.longestStall();
        int replans = 0;
        for (Braincore* c : b.soldiers) replans += c->Replans();
        st.counters["replans"] = replans;
        st.counters["rss_kb_start"] = double(kb0);
        st.counters["rss_kb_end"] = double(residentKb());
        st.counters["objects_start"] = objects0;
        st.counters["objects_end"] = b.objects();
        st.counters["wall_s"] = secs;
    }
    st.SetLabel("10 soldiers, 10 simulated minutes");
}
BENCHMARK(BM_Soak)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
