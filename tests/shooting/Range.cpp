/*
 * Builds the scene the shooting tests share: a quiet world with a player, an effect pool and
 * inactive templates. The constructor also resets static game state, which outlives a world and
 * would otherwise carry over from the test before. A test then adds its targets and calls
 * makeFirer last, because its tick is what makes the colliders there ready to be hit.
 */
#include "Range.h"

#include "enemies/Hitvocabulary.h"
#include "enemies/Playerhitbody.h"
#include "game/GameClasses.h"
#include "mission/UIcontrol.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Render.h"
#include "player/playercontroller.h"

namespace rltest {

// The messages arrive by name, so these strings must match the ones the firer sends.
void Receiver::bind(rl::ClassBuilder<Receiver>& b) {
    b.method<&Receiver::CheckHeadShot>("CheckHeadShot");
    b.method<&Receiver::CheckHealth>("CheckHealth");
}

Range::Range() {
    rl::setLogQuiet(true);
    rl::game::setUpWorld(world, rl::EngineConfig{});
    rl::registerClass<Receiver>();
    UIcontrol::Enableshoot = UIcontrol::Enablezoom = false;
    UIcontrol::Noofenemieskilled = UIcontrol::Noofheadshots = 0;
    // A test that wants another target must set it after constructing its Range, since this line
    // overwrites it.
    UIcontrol::Leveltarget = 100;
    raycastfire::IsShooting = false;

    playerObj = world.createObject("Player");
    body = playerObj->addComponent<playercontroller>();
    // The expected damages rest on this: a hit box takes twice the value, 50 a shot.
    body->Assignweapondamagevalue = 25;

    rl::GameObject* poolObj = world.createObject("Pool");
    pool = poolObj->addComponent<Poolmanager>();
    auto tpl = [&](const char* name) {
        rl::GameObject* o = world.createObject(name);
        o->setActive(false);
        return o;
    };
    holeTpl = tpl("Hole");
    dustTpl = tpl("Dust");
    bloodTpl = tpl("Blood");
    sparksTpl = tpl("Sparks");
    pool->Metaleffect = sparksTpl;
}

Range::~Range() = default;

void Range::makeFirer(bool withTemplates) {
    rl::GameObject* o = world.createObject("RayFirer");
    firer = o->addComponent<raycastfire>();
    if (withTemplates) {
        firer->impactnormal = holeTpl;
        firer->impactnormalparticle = dustTpl;
        firer->BloodPart2 = bloodTpl;
    }
    tick();  // starts the firer and puts the colliders into the physics world
}

rl::GameObject* Range::playerHitCapsule(bool forwardsHits) {
    rl::GameObject* hb = world.createObject("Hitbody", &playerObj->transform());
    hb->setTag(hitvocab::kPlayer);
    hb->setLayer(hitvocab::kPlayerHitLayer);
    auto* cap = hb->addComponent<rl::CapsuleCollider>();
    cap->setRadius(0.4f);
    cap->setHeight(1.8f);
    // Half the height of 1.8, so the capsule reaches from the body's origin up to y 1.8.
    cap->setCenter({0, 0.9f, 0});
    if (forwardsHits) hb->addComponent<Playerhitbody>();
    return hb;
}

rl::GameObject* Range::target(const std::string& name, const std::string& tag, int layer) {
    rl::GameObject* o = world.createObject(name);
    if (!tag.empty()) o->setTag(tag);
    o->setLayer(layer);
    o->transform().setPosition({0, 0, 10});
    o->addComponent<rl::BoxCollider>()->setSize({2, 2, 1});
    return o;
}

void Range::run(float seconds, float dt) {
    // Stopping 1e-5 early keeps rounding in the summed steps from adding a tick: 0.1 s at 0.02
    // gives five, even if the fifth sum falls just short of 0.1.
    for (float t = 0; t < seconds - 1e-5f; t += dt) world.tick(dt);
}

int Range::active(const std::vector<rl::GameObject*>& pool) {
    int n = 0;
    // A null entry adds 0, as the pointer is tested before activeSelf is called.
    for (rl::GameObject* o : pool) n += o && o->activeSelf();
    return n;
}

int Range::active(const Poolmanager::List& pool) {
    int n = 0;
    for (auto& r : pool) n += r && r->activeSelf();
    return n;
}

}  // namespace rltest
