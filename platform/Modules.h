#pragma once
// The engine's start-up list: every module's classes and every module's system,
// installed in the order they run each frame. The launcher, the tests and the
// benchmarks build their worlds through it (the game adds its own classes on top:
// game/GameClasses.h).
namespace rl {

class World;
struct EngineConfig;

namespace modules {

/// Registers the component classes of every engine module. Calling it again is harmless.
void registerClasses();

/// Installs every engine module's system into `world`, in frame order: input first
/// (it reads the frame's events), rendering last (it draws what the UI submitted).
void install(World& world, const EngineConfig& config);

}  // namespace modules
}  // namespace rl
