#pragma once
// What the launcher (or a test) tells the engine modules when it builds a world.
// The game code reads none of it.
#include <cstdint>
#include <string>

namespace rl {

class World;

struct EngineConfig {
    bool headless = true;  ///< no window, no GL, silent audio
    int width = 1280;      ///< window size in pixels
    int height = 720;
    bool vsync = true;
    bool fullscreen = false;
    std::string title = "Ridgeline";
    std::string contentRoot;  ///< folder of scenes, prefabs, tables and assets
    std::string dataDir;      ///< preference store and log folder; empty = the user's data folder
    std::uint64_t seed = 0;   ///< random seed; 0 = from the clock
};

/// The config the current world was built with.
const EngineConfig& engineConfig();
void setEngineConfig(const EngineConfig& c);

}  // namespace rl
