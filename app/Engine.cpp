#include "app/Engine.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "app/Script.h"
#include "platform/core/Asset.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/Prefs.h"

// Each module takes part when its target is in the build (RL_HAS_<MOD> from app/CMakeLists.txt).
#if defined(RL_HAS_INPUT)
#include "platform/input/Input.h"
#endif
#if defined(RL_HAS_NAV)
#include "platform/nav/Nav.h"
#endif
#if defined(RL_HAS_ANIM)
#include "platform/anim/AnimationSystem.h"
#define RL_USE_ANIM 1
#endif
#if defined(RL_HAS_AUDIO)
#include "platform/audio/Audio.h"
#endif
#if defined(RL_HAS_TWEEN)
#include "platform/tween/Tween.h"
#define RL_USE_TWEEN 1
#endif
#if defined(RL_HAS_NET)
#include "platform/net/Net.h"
#endif
#if defined(RL_HAS_DEVICE)
#include "platform/device/Device.h"
#endif
#if defined(RL_HAS_ADS)
#include "platform/ads/Ads.h"
#endif
#if defined(RL_HAS_UI)
#include "platform/ui/EventSystem.h"
#define RL_USE_UI 1
#endif
#if defined(RL_HAS_RENDER)
#include "platform/render/Render.h"
#endif
#if defined(RL_HAS_GAME)
#include "game/GameClasses.h"
#endif
#if defined(RL_HAS_DEMO)
#include "app/demo/DemoWorld.h"
#if __has_include("app/demo/DemoOverlay.h")
#include "app/demo/DemoOverlay.h"
#define RL_USE_DEMO_OVERLAY 1
#endif
#endif

#ifndef RL_BUILD_CONTENT_DIR
#define RL_BUILD_CONTENT_DIR ""
#endif

namespace fs = std::filesystem;

namespace rl::app {

// EnginePhysics.cpp
void registerPhysicsClasses();
void installPhysics(World& world, const EngineConfig& cfg);

Engine::Engine(Options options) : m_opt(std::move(options)) {}

Engine::~Engine() {
    m_script.reset();
    m_world.reset();
    prefs::close();
    setLogFile("");
}

bool Engine::start() {
    EngineConfig cfg;
    cfg.headless = m_opt.headless;
    cfg.width = m_opt.width;
    cfg.height = m_opt.height;
    cfg.dataDir = m_opt.dataDir;
    cfg.devKeys = m_opt.devKeys;
    cfg.seed = m_opt.seed;
    std::string content = std::string(RL_SOURCE_DIR) + "/content";
    std::error_code ec;
    if (!fs::is_directory(content, ec)) {
        logWarning("content folder ", content, " is missing; using ./content");
        content = "content";
    }
    cfg.contentRoot = content;
    setEngineConfig(cfg);

    // The log file lives beside the store; lines before this point went to stderr only.
    prefs::open(cfg.dataDir);
    if (!prefs::folder().empty()) setLogFile((fs::path(prefs::folder()) / "ridgeline.log").string());
    logInfo("ridgeline starting", cfg.headless ? " (headless)" : "", ", preferences in ",
            prefs::folder().empty() ? std::string("memory") : prefs::folder());

    assets::setRoot(content);
    if (*RL_BUILD_CONTENT_DIR) assets::addRoot(RL_BUILD_CONTENT_DIR);

    std::uint64_t seed = cfg.seed;
    if (seed == 0) seed = std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) | 1u;
    random::seed(seed);

    if (!m_opt.script.empty()) {
        m_script = std::make_unique<Script>();
        if (!m_script->load(m_opt.script)) return false;
    }

    // One explicit list of every module's classes.
    scene::registerClasses();
#if defined(RL_HAS_INPUT)
    input::registerClasses();
#endif
    registerPhysicsClasses();
#if defined(RL_HAS_NAV)
    nav::registerClasses();
#endif
#if defined(RL_USE_ANIM)
    anim::registerClasses();
#endif
#if defined(RL_HAS_AUDIO)
    audio::registerClasses();
#endif
#if defined(RL_USE_TWEEN)
    tween::registerClasses();
#endif
#if defined(RL_HAS_NET)
    net::registerClasses();
#endif
#if defined(RL_HAS_DEVICE)
    device::registerClasses();
#endif
#if defined(RL_USE_UI)
    ui::registerClasses();
#endif
#if defined(RL_HAS_RENDER)
    render::registerClasses();
#endif

    m_world = std::make_unique<World>();
    World& w = *m_world;
    // Systems run in this order each frame; rendering comes last so it draws what the UI submitted.
#if defined(RL_HAS_INPUT)
    input::install(w, cfg);
#endif
    SceneManager* scenes = scene::install(w, cfg);
    installPhysics(w, cfg);
#if defined(RL_HAS_NAV)
    nav::install(w, cfg);
#endif
#if defined(RL_USE_ANIM)
    anim::install(w, cfg);
#endif
#if defined(RL_HAS_AUDIO)
    audio::install(w, cfg);
#endif
#if defined(RL_USE_TWEEN)
    tween::install(w, cfg);
#endif
#if defined(RL_HAS_NET)
    net::install(w, cfg);
#endif
#if defined(RL_HAS_DEVICE)
    device::install(w, cfg);
#endif
#if defined(RL_HAS_ADS)
    ads::install(w, cfg);
#endif
#if defined(RL_USE_UI)
    ui::install(w, cfg);
#endif
#if defined(RL_HAS_RENDER)
    render::install(w, cfg);
#endif

#if defined(RL_HAS_GAME)
    game::registerClasses();
#endif
#if defined(RL_HAS_DEMO)
    demo::registerClasses();
#endif
#if defined(RL_USE_DEMO_OVERLAY)
    demo::registerOverlayClasses();
#endif

    bool ok = m_opt.scene.empty() ? scenes->loadSceneNow(0) : scenes->loadSceneNow(m_opt.scene);
    if (!ok) {
        logError("the start scene ", m_opt.scene.empty() ? std::string("(build index 0)") : "\"" + m_opt.scene + "\"",
                 " could not be loaded; running an empty world");
        m_startSceneFailed = true;
    }
    return true;
}

int Engine::run() {
    using Clock = std::chrono::steady_clock;
    World& w = *m_world;
    const float fixed = 1.0f / 60;
    auto last = Clock::now();
    double clock = 0;  // script clock: the sum of frame times
    long frame = 0;
    while (m_opt.frames < 0 || frame < m_opt.frames) {
        float dt = fixed;
        if (!m_opt.headless && !m_opt.fixedStep && frame > 0) {
            auto now = Clock::now();
            dt = std::chrono::duration<float>(now - last).count();
            last = now;
        } else {
            last = Clock::now();
        }
        if (m_script) m_script->beforeFrame(w, clock);
        if (m_script && m_script->quitRequested()) break;
        auto t0 = Clock::now();
        w.tick(dt);
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        clock += dt;
        ++frame;
        if (m_opt.stats) {
            m_statsFrameMs += ms;
            m_statsWorstMs = std::max(m_statsWorstMs, ms);
            ++m_statsFrames;
            m_statsTime += dt;
            if (m_statsTime >= 5) printStats(false);
        }
#if defined(RL_HAS_INPUT)
        if (Input::quitRequested()) break;
#endif
        // A scripted run without a frame count ends with its script.
        if (m_script && m_opt.frames < 0 && m_script->finished()) break;
    }
    if (!m_opt.screenshot.empty()) {
#if defined(RL_HAS_RENDER)
        if (!render::screenshot(m_opt.screenshot))
            logError("--screenshot ", m_opt.screenshot, ": no frame was written");
#else
        logError("--screenshot: this build has no render module");
#endif
    }
    if (m_opt.stats) printStats(true);
    logInfo("ridgeline stopped after ", frame, " frames");
    if (m_script && m_script->failures() > 0) {
        logError("script ", m_opt.script, ": ", m_script->failures(), " check(s) failed");
        return 1;
    }
    if (m_startSceneFailed) return 3;
    return 0;
}

void Engine::printStats(bool final) {
    double avg = m_statsFrames ? m_statsFrameMs / double(m_statsFrames) : 0;
    int calls = 0, tris = 0;
#if defined(RL_HAS_RENDER)
    RenderStats s = render::stats();
    calls = s.drawCalls;
    tris = s.triangles;
#endif
    logInfo(final ? "stats (last interval): " : "stats: ", "frame ", avg, " ms average, ", m_statsWorstMs,
            " ms worst over ", m_statsFrames, " frames; ", calls, " draw calls, ", tris, " triangles");
    m_statsFrameMs = m_statsWorstMs = 0;
    m_statsFrames = 0;
    m_statsTime = 0;
}

}  // namespace rl::app
