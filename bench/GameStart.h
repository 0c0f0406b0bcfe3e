#pragma once
// Starts the game as the launcher does, for the benchmarks that run its real scenes:
// SDL's offscreen driver unless another is set, a quiet log, a fixed seed, and a
// preference store of the benchmark's own in the temporary folder.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Engine.h"
#include "platform/core/Log.h"

namespace rlbench {

/// The engine with `scene` loaded, or null when it does not start. `store` names the
/// benchmark's store folder; `quality` is the tier the run starts at (naming one keeps
/// the start-up from measuring the machine).
inline std::unique_ptr<rl::app::Engine> startGame(const std::string& store, const std::string& scene, bool headless,
                                                  const std::string& quality) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    rl::setLogQuiet(true);
    rl::app::Options o;
    o.headless = headless;
    o.scene = scene;
    o.seed = 11;
    o.quality = quality;
    o.dataDir =
        (std::filesystem::temp_directory_path() / ("ridgeline_bench_" + store + "_" + std::to_string(::getpid())))
            .string();
    auto e = std::make_unique<rl::app::Engine>(o);
    if (!e->start()) return nullptr;
    return e;
}

}  // namespace rlbench
