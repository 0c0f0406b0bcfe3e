#pragma once
// The game's start-up: its class list on top of the engine's (platform/Modules.h).
namespace rl {
class World;
struct EngineConfig;
}  // namespace rl

namespace rl::game {

/// Registers every game component class (one explicit list; see GameClasses.cpp).
void registerClasses();

/// Registers every class, the engine's and the game's, and installs every engine
/// system into `world` in frame order: the one start-up of the launcher, the
/// tests and the benchmarks.
void setUpWorld(World& world, const EngineConfig& config);

/// Whether the developer keyboard shortcuts work (Space completes the mission).
/// Off unless the launcher was started with them.
bool developerKeys();
void setDeveloperKeys(bool on);

}  // namespace rl::game
