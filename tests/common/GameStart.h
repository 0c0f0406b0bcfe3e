#pragma once
// Starts the game as the launcher does, for the tests that run its real scenes: a
// quiet log, a fixed seed and a preference store of the test's own in the temporary
// folder.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/Engine.h"
#include "platform/core/Log.h"

namespace rltest {

/// The launcher's options for `scene`, the store in ridgeline_test_<store>_<pid>.
inline rl::app::Options gameOptions(const std::string& scene, const std::string& store, int seed,
                                    bool headless = true) {
    rl::app::Options o;
    o.headless = headless;
    o.scene = scene;
    o.seed = seed;
    o.dataDir =
        (std::filesystem::temp_directory_path() / ("ridgeline_test_" + store + "_" + std::to_string(::getpid())))
            .string();
    return o;
}

/// The engine started with `o`, or null when it does not start.
inline std::unique_ptr<rl::app::Engine> startGame(const rl::app::Options& o) {
    rl::setLogQuiet(true);
    auto e = std::make_unique<rl::app::Engine>(o);
    if (!e->start()) return nullptr;
    return e;
}

}  // namespace rltest
