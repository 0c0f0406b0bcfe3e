// The physics module's start-up lives in its own file: its headers and the
// renderer's are never needed together here.
#include "platform/core/Engine.h"
#include "platform/core/World.h"

#if defined(RL_HAS_PHYSICS)
#include "platform/physics/Physics.h"
#endif

namespace rl::app {

void registerPhysicsClasses() {
#if defined(RL_HAS_PHYSICS)
    physics::registerClasses();
#endif
}

void installPhysics(World& world, const EngineConfig& cfg) {
#if defined(RL_HAS_PHYSICS)
    physics::install(world, cfg);
#else
    (void)world;
    (void)cfg;
#endif
}

}  // namespace rl::app
