#pragma once
// Launcher command line. The game code reads none of it.
#include <cstdint>
#include <optional>
#include <string>

namespace rl::app {

struct Options {
    bool headless = false;   ///< no window, no audio device, fixed frame time of 1/60 s
    long frames = -1;        ///< stop after this many frames; -1 = until quit (or the script ends)
    std::string screenshot;  ///< PNG of the last frame, when rendering runs
    std::string script;      ///< timed input and checks (see Script.h)
    std::string dataDir;     ///< preference store and log folder; empty = the user's data folder
    std::uint64_t seed = 0;  ///< 0 = from the clock
    int width = 1280, height = 720;
    bool devKeys = false;
    std::string scene;       ///< start here instead of build index 0
    bool stats = false;      ///< frame time, draw calls and triangles every few seconds and at the end
    bool fixedStep = false;  ///< windowed frames advance 1/60 s each too (repeatable scripted runs)
    // Service settings, stored as preferences when given (so they stay for later runs).
    std::optional<std::string> configHost;  ///< remote configuration folder; "" = offline
    std::optional<std::string> eventUrl;    ///< event-report address; "" = none
    std::optional<std::string> privacyUrl;  ///< the maker's privacy policy; "" = the built-in page
    std::optional<std::string> termsUrl;    ///< the maker's terms of service; "" = the built-in page
    std::optional<bool> adverts;            ///< false = every advert off
    /// "low", "medium" or "high" forces the renderer's quality tier; empty = the tier
    /// measured at first launch and kept in the preference store.
    std::string quality;
    bool dynamicScale = false;  ///< the 3-D resolution follows the frame budget
    float renderScale = 0;      ///< 0.5..1 forces the 3-D resolution; 0 = the tier's
    bool remeasure = false;     ///< measure the machine again and store the tier it picks
    std::string record;         ///< write a replay of this run here (frames advance 1/60 s each)
    std::string replay;         ///< play this replay back in place of live input and check it
    bool help = false;
};

/// Parses argv; false with `err` set for an unknown option or a bad value.
bool parseOptions(int argc, char** argv, Options& out, std::string& err);
const char* usage();

}  // namespace rl::app
