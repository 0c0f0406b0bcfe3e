/*
 * Passes two start-up calls on to the engine's modules: one registers component classes, the other
 * installs the systems into a world. No state is kept here; each module does its own work in its
 * namespace. The order of the install calls is the frame order, so moving a line changes which
 * system runs before which.
 */
#include "platform/Modules.h"

#include "platform/ads/Ads.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/audio/Audio.h"
#include "platform/core/EngineConfig.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/nav/Nav.h"
#include "platform/net/Net.h"
#include "platform/physics/Physics.h"
#include "platform/render/Render.h"
#include "platform/scene/SceneManager.h"
#include "platform/tween/Tween.h"
#include "platform/ui/EventSystem.h"
#include "platform/window/Window.h"

namespace rl::modules {

// The window module has no entry here; it takes part only in install.
void registerClasses() {
    scene::registerClasses();
    input::registerClasses();
    physics::registerClasses();
    nav::registerClasses();
    anim::registerClasses();
    audio::registerClasses();
    tween::registerClasses();
    net::registerClasses();
    device::registerClasses();
    ads::registerClasses();
    ui::registerClasses();
    render::registerClasses();
}

void install(World& world, const EngineConfig& config) {
    // The window first: it reads the window's events at the start of every frame.
    window::install(world, config);
    input::install(world, config);
    scene::install(world, config);
    physics::install(world, config);
    nav::install(world, config);
    anim::install(world, config);
    audio::install(world, config);
    tween::install(world, config);
    net::install(world, config);
    device::install(world, config);
    // Adverts are drawn through the UI module, so ads comes ahead of ui and render.
    ads::install(world, config);
    ui::install(world, config);
    render::install(world, config);
}

}  // namespace rl::modules
