// One mission frame with only the player in it, headless: the body walking on a
// floor with its animators, mini-map and sounds, the look controller, the
// joystick on the HUD. Reports the cost per frame and heap allocations per frame
// (counted through a replaced global operator new).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "bench/AllocCounter.h"
#include "game/GameClasses.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Render.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UI.h"
#include "player/CameraControllesAssaults.h"
#include "player/Virtualjoystick.h"
#include "player/playercontroller.h"

using rlbench::g_allocs;

namespace {

// A world with just the player, its camera rig and a joystick on the HUD. The constructor leaves
// it past its start-up and with the stick pushed, so a benchmark only has to tick it.
struct PlayerOnly {
    rl::World world;
    playercontroller* body = nullptr;
    Virtualjoystick* stick = nullptr;

    PlayerOnly() {
        rl::setLogQuiet(true);
        rl::game::setUpWorld(world, rl::EngineConfig{});
        // Fixes the screen at 1280 x 720 although there is no window; the touch positions injected
        // below are meant for this size.
        rl::ui::setScreenSizeOverride({1280, 720});

        rl::GameObject* floor = world.createObject("Floor");
        floor->transform().setPosition({0, -0.5f, 0});
        floor->addComponent<rl::BoxCollider>()->setSize({4000, 1, 4000});

        rl::GameObject* hud = world.createObject("HUD");
        hud->addComponent<rl::Canvas>();
        rl::GameObject* joy = world.createObject("Joystick", &hud->transform());
        auto* rt = joy->addComponent<rl::RectTransform>();
        // Anchored to the lower left corner with the pivot at the image's own lower right, so the
        // position {305, 45} makes the 250-wide joystick span x 55 to 305 and y 45 to 295.
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = {1, 0};
        rt->sizeDelta = {250, 250};
        rt->setAnchoredPosition({305, 45});
        joy->addComponent<rl::Image>();
        stick = joy->addComponent<Virtualjoystick>();
        rl::GameObject* knob = world.createObject("Knob", &joy->transform());
        knob->addComponent<rl::RectTransform>()->sizeDelta = {110, 110};
        stick->Joystickimage = knob->addComponent<rl::Image>();

        rl::GameObject* p = world.createObject("Player");
        // The player stays inactive while its components, children and references are put in
        // place, and is switched on once they are all set. Activating it earlier would let it run
        // with fields still null.
        p->setActive(false);
        p->transform().setPosition({0, 1.05f, 0});
        p->addComponent<rl::CharacterController>();
        body = p->addComponent<playercontroller>();
        rl::GameObject* rig = world.createObject("CameraRig", &p->transform());
        body->Playercamanim = rig->addComponent<rl::Animator>();
        // The child names come from the controller's own constants, so the rig follows if those
        // change. The nesting matters too: rig, crouch, shake, camera, weapon root, bob.
        rl::GameObject* crouch = world.createObject(playercontroller::kCrouchPath, &rig->transform());
        rl::GameObject* shake = world.createObject(playercontroller::kShakePath, &crouch->transform());
        rl::GameObject* cam = world.createObject("MainCamera", &shake->transform());
        cam->setTag("MainCamera");
        cam->addComponent<rl::Camera>();
        cam->addComponent<CameraControllesAssaults>();
        rl::GameObject* root = world.createObject("WeaponRoot", &cam->transform());
        root->addComponent<rl::Animator>();
        world.createObject(playercontroller::kBobPath, &root->transform());
        rl::GameObject* map = world.createObject("MapCamera", &p->transform());
        map->addComponent<rl::Camera>()->orthographic = true;
        body->mycamera = cam;
        body->weaponRoot = root;
        body->MapCamera = map;
        body->Mapset = world.createObject("MapIcon", &p->transform());
        body->_Joystickinput = stick;
        body->myAudioSource = p->addComponent<rl::AudioSource>();
        body->myAudioSource->playOnAwake = false;
        // 2205 mono samples at 44100 Hz make a clip of 0.05 s.
        body->footSounds = {rl::AudioClip::fromSamples(std::vector<float>(2205, 0.1f), 1, 44100)};
        p->setActive(true);
        for (int i = 0; i < 120; ++i) world.tick(1.0f / 60);  // land, start the animators
        // The vector has length 1 (0.36 + 0.64), a full push. It is set after the two seconds of
        // settling, so the player lands standing still.
        stick->inputvector = {0.6f, 0, 0.8f};
    }
};

// Walking with the stick deflected, no finger on the look.
void BM_PlayerFrameWalking(benchmark::State& state) {
    PlayerOnly m;
    // One more second of frames lets the change from standing to walking pass before allocations
    // are counted.
    for (int i = 0; i < 60; ++i) m.world.tick(1.0f / 60);
    const long before = g_allocs.load();
    long frames = 0;
    for (auto _ : state) {
        m.world.tick(1.0f / 60);
        ++frames;
    }
    state.counters["allocs_per_frame"] = double(g_allocs.load() - before) / double(frames);
}
BENCHMARK(BM_PlayerFrameWalking);

// Walking while one finger drags the look across the screen every frame.
void BM_PlayerFrameWalkingAndLooking(benchmark::State& state) {
    PlayerOnly m;
    // The finger goes down well to the right of the joystick, and one frame passes so that the
    // loop sees only moves of a touch already begun.
    rl::Input::injectTouchDown(1, {700, 400});
    m.world.tick(1.0f / 60);
    float x = 700;
    const long before = g_allocs.load();
    long frames = 0;
    for (auto _ : state) {
        // The finger moves 3 pixels a frame. After 167 moves it stands at 1201, and the next frame
        // jumps back to 700, so one frame in 168 carries a large backward drag.
        x = x > 1200 ? 700 : x + 3;
        rl::Input::injectTouchMove(1, {x, 400});
        m.world.tick(1.0f / 60);
        ++frames;
    }
    state.counters["allocs_per_frame"] = double(g_allocs.load() - before) / double(frames);
}
BENCHMARK(BM_PlayerFrameWalkingAndLooking);

}  // namespace

BENCHMARK_MAIN();
