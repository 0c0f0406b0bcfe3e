// Scene and table text: parsed, then built into a world and removed again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/EngineConfig.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/Json.h"
#include "platform/scene/SceneBuild.h"
#include "platform/scene/SceneManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built on the first input and shared by all later ones, since setting up a world each time
    // would be slow.
    static rl::World* world = [] {
        rl::setLogQuiet(true);
        rl::scene::registerClasses();
        auto* w = new rl::World();
        rl::EngineConfig cfg;
        cfg.headless = true;
        rl::scene::install(*w, cfg);
        return w;
    }();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    rl::Value v;
    std::string err;
    // A value that parses is also written back out, which exercises the writer.
    if (rl::json::parse(text, v, err)) (void)v.dump();
    rl::SceneBuild build(*world, "fuzz.json");
    if (build.loadText(text) && build.runAll()) {
        build.activate();
        build.abandon();
    }
    // Runs even when the load failed, so the frame step follows every input.
    world->tick(1.0f / 60);
    return 0;
}
