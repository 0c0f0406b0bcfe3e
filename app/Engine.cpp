/*
 * Carries one run from its command-line options to an exit status. start() works in an order its
 * later steps rely on: a replay replaces options before they are copied into the configuration,
 * the store opens before settings are written into it, and the script's hooks and the input
 * recorder are in place before the start scene loads. run() then repeats one cycle: the script
 * injects its input, the world ticks, the frame cap sleeps, and statistics and state hashes
 * follow. The positions in a replay and the statistics totals live in members, so they carry over
 * from frame to frame. After the loop the outcomes become the status, with recording, replay and
 * script failures ranking ahead of unsaved preferences.
 */
#include "app/Engine.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>

#include "app/RenderQuality.h"
#include "app/Replay.h"
#include "app/Script.h"
#include "app/demo/DemoOverlay.h"
#include "app/demo/DemoWorld.h"
#include "enemies/AIplayercontrol.h"
#include "enemies/Brainhealth.h"
#include "enemies/Choppergun.h"
#include "game/GameClasses.h"
#include "menus/Upgradepage.h"
#include "mission/Gamesettings.h"
#include "mission/UIcontrol.h"
#include "platform/core/Asset.h"
#include "platform/core/EngineConfig.h"
#include "platform/core/FramePacing.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Render.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/Prefs.h"

#ifndef RL_BUILD_CONTENT_DIR
#define RL_BUILD_CONTENT_DIR ""
#endif

namespace fs = std::filesystem;

namespace rl::app {

Engine::Engine(Options options) : m_opt(std::move(options)) {}

Engine::~Engine() {
    // The order matters: the script and the world go while the store and the log file are still
    // open, so whatever their teardown saves or logs has somewhere to go. The log file closes
    // last.
    m_script.reset();
    m_world.reset();
    prefs::close();
    setLogFile("");
}

bool Engine::start() {
    // A replay starts the run as it was recorded, in fixed frames.
    if (!m_opt.replay.empty()) {
        m_replay = std::make_unique<ReplayData>();
        std::string err;
        if (!m_replay->load(m_opt.replay, err)) {
            logError("replay ", m_opt.replay, ": ", err, "; nothing played");
            return false;
        }
        // The same input gives the same frames only in the same program, so another build's replay
        // is refused here instead of being reported later as a divergence.
        if (m_replay->build != buildId()) {
            logError("replay ", m_opt.replay, " was recorded by build ", m_replay->build, ", this is build ", buildId(),
                     "; refused (another build plays other frames)");
            return false;
        }
        // These must be replaced before cfg is filled below, since the window size and the seed
        // reach the world through it. The fixed step makes each frame last 1/60 s, as it did in
        // the recording.
        m_opt.seed = m_replay->seed;
        m_opt.scene = m_replay->scene;
        m_opt.width = m_replay->width;
        m_opt.height = m_replay->height;
        m_opt.fixedStep = true;
    }
    if (!m_opt.record.empty()) m_opt.fixedStep = true;
    EngineConfig cfg;
    cfg.headless = m_opt.headless;
    cfg.width = m_opt.width;
    cfg.height = m_opt.height;
    cfg.dataDir = m_opt.dataDir;
    game::setDeveloperKeys(m_opt.devKeys);
    cfg.seed = m_opt.seed;
    // An installed game finds its content beside its program (<prefix>/share/ridgeline/
    // content, the tools' output included); a build runs from the source tree's and
    // the build folder's.
    std::error_code ec;
    // Two parents up from the program file is the install prefix: /opt/x/bin/game looks in
    // /opt/x/share/ridgeline/content. The folder counts only if it holds "scenes"; otherwise the
    // source tree's content is used, and after that ./content.
    std::string content;
    bool installed = false;
    if (const fs::path exe = fs::read_symlink("/proc/self/exe", ec); !ec) {
        const fs::path shared = exe.parent_path().parent_path() / "share" / "ridgeline" / "content";
        if (fs::is_directory(shared / "scenes", ec)) {
            content = shared.string();
            installed = true;
        }
    }
    if (!installed) {
        content = std::string(RL_SOURCE_DIR) + "/content";
        if (!fs::is_directory(content, ec)) {
            logWarning("content folder ", content, " is missing; using ./content");
            content = "content";
        }
    }
    cfg.contentRoot = content;
    // Published before the store, the assets and the world are set up, because code outside this
    // class reads it too; the script's screenshot command asks it whether the run is headless.
    setEngineConfig(cfg);

    // The log file lives beside the store and opens first, so what the store says at
    // opening (a damaged or locked file) reaches it too.
    if (std::string folder = prefs::resolveFolder(cfg.dataDir); !folder.empty()) {
        fs::create_directories(folder, ec);
        // The calls that take ec report errors instead of throwing, so a folder that cannot be
        // made only means that no log file is set here.
        if (fs::is_directory(folder, ec)) setLogFile((fs::path(folder) / "ridgeline.log").string());
    }
    prefs::open(cfg.dataDir);
    // The service settings live in the store; the command line only writes them.
    if (m_opt.configHost) prefs::setString("ConfigHost", *m_opt.configHost);
    // An option that was not given leaves the stored value alone, while one given as an empty
    // string is still written and replaces it.
    if (m_opt.eventUrl) prefs::setString("EventEndpoint", *m_opt.eventUrl);
    if (m_opt.privacyUrl) prefs::setString("PrivacyPolicyUrl", *m_opt.privacyUrl);
    if (m_opt.termsUrl) prefs::setString("TermsOfServiceUrl", *m_opt.termsUrl);
    // The option says whether adverts are on and the key says whether they are off, so the value
    // is turned round: true stores 0 and false stores 1.
    if (m_opt.adverts) prefs::setInt("AdvertsOff", *m_opt.adverts ? 0 : 1);
    logInfo("ridgeline starting", cfg.headless ? " (headless)" : "", ", preferences in ",
            prefs::folder().empty() ? std::string("memory") : prefs::folder());

    assets::setRoot(content);
    if (*RL_BUILD_CONTENT_DIR && !installed) assets::addRoot(RL_BUILD_CONTENT_DIR);

    std::uint64_t seed = cfg.seed;
    // Zero means "take the clock". Setting the lowest bit keeps the result from being zero itself,
    // which matters because a recorded zero would make a replay pick a new seed here.
    if (seed == 0) seed = std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) | 1u;
    random::seed(seed);
    if (!m_opt.record.empty()) {
        m_recording = std::make_unique<ReplayWriter>();
        // Gets the seed really used, not the option, so a run seeded from the clock can be
        // repeated as well.
        if (!m_recording->open(m_opt.record, seed, m_opt.scene, m_opt.width, m_opt.height)) {
            logError("--record ", m_opt.record, ": the file cannot be written; nothing recorded");
            return false;
        }
    }

    if (!m_opt.script.empty()) {
        m_script = std::make_unique<Script>();
        if (!m_script->load(m_opt.script)) return false;
        // The script code knows no game class, so it reaches the game through these three hooks.
        // The first two set static values and the third decides when a "shoot" command has done
        // its work.
        m_script->setMissionSelector([](int mission) { UIcontrol::Levelselected = mission; });
        m_script->setGunSelector([](int gun) { Upgradepage::Gunindexvalue = gun; });
        // The first matching component decides, in this order. An object with none of the three
        // never counts as down, so a "shoot" at it ends when the object is removed or the time
        // limit passes.
        m_script->setDownCheck([](GameObject& o) {
            if (auto* h = o.getComponent<Brainhealth>()) return h->Isdead();
            if (auto* c = o.getComponent<AIplayercontrol>()) return c->IsDead || c->Healthvalue <= 0;
            if (auto* g = o.getComponentInChildren<Choppergun>(true)) return g->Isdead;
            return false;
        });
    }

    m_world = std::make_unique<World>();
    game::setUpWorld(*m_world, cfg);
    // The demo world is a developer's scene outside the build list: its classes
    // exist only when it is asked for.
    if (m_opt.scene == "Demo") {
        demo::registerClasses();
        demo::registerOverlayClasses();
    }
    if (InputSystem* in = m_world->system<InputSystem>()) {
        if (m_recording)
            in->setRecorder([w = m_recording.get()](int frame, const InputEvent& e) { w->event(frame, e); });
        if (m_replay)
            in->setPlayback([this](int frame, std::vector<InputEvent>& out) {
                // m_replayEvent only moves forward: events of earlier frames are skipped, then
                // those of this frame are handed out in file order. That needs both the events and
                // the frames asked for to be in rising order. A recorded Quit is left out, as the
                // replay's own frame count ends the run.
                const auto& ev = m_replay->events;
                while (m_replayEvent < ev.size() && ev[m_replayEvent].frame < frame) ++m_replayEvent;
                for (; m_replayEvent < ev.size() && ev[m_replayEvent].frame == frame; ++m_replayEvent)
                    if (ev[m_replayEvent].event.kind != InputEvent::Quit) out.push_back(ev[m_replayEvent].event);
            });
    }
    SceneManager* scenes = m_world->system<SceneManager>();
    // Repeatable runs: a scene load takes the same frames however fast the machine is.
    if (scenes) scenes->setWaitForLoads(m_opt.headless || m_opt.fixedStep);
    RenderSystem* rs = m_world->system<RenderSystem>();
    // A windowed run must have a working renderer. Headless runs skip the test, since having no
    // window is what they asked for.
    if (!cfg.headless && (!rs || rs->headless())) {
        logError(
            "no window could be opened (no usable video driver); run with --headless, or set "
            "SDL_VIDEODRIVER=offscreen or use xvfb-run");
        return false;
    }
    applyRenderQuality(m_opt);
    // The player's settings, after the quality they may lower (eco mode).
    Gamesettings::Load();

    // An empty scene name means build index 0. The scene loads at once, so the first tick in run()
    // already has it.
    bool ok = m_opt.scene.empty() ? scenes->loadSceneNow(0) : scenes->loadSceneNow(m_opt.scene);
    if (!ok) {
        logError("the start scene ", m_opt.scene.empty() ? std::string("(build index 0)") : "\"" + m_opt.scene + "\"",
                 " could not be loaded; stopping");
        // start() still returns true here; run() sees the flag and returns status 3 before any
        // frame, which keeps this case apart from a failed start-up.
        m_startSceneFailed = true;
    }
    return true;
}

int Engine::run() {
    using Clock = std::chrono::steady_clock;
    // Nothing has ticked yet, so there is nothing to record, check or save.
    if (m_startSceneFailed) return 3;
    World& w = *m_world;
    const float fixed = 1.0f / 60;
    auto last = Clock::now();
    double clock = 0;  // script clock: the sum of frame times
    long frame = 0;
    m_statsCpu0 = std::clock();
    while (m_opt.frames < 0 || frame < m_opt.frames) {
        const auto frameStart = Clock::now();
        // The measured time between frame starts is used only in a windowed run without the fixed
        // step. The first frame has no earlier start to measure from, so it takes 1/60 s as well.
        float dt = fixed;
        if (!m_opt.headless && !m_opt.fixedStep && frame > 0) {
            auto now = Clock::now();
            dt = std::chrono::duration<float>(now - last).count();
            last = now;
        } else {
            // Keeps the reference time current, so the second frame of a windowed run is measured
            // from the start of the first.
            last = Clock::now();
        }
        // Runs before the tick so that injected input is seen in this very frame. The clock passed
        // is the sum of the frames already played: 0 on the first frame and about 1.0 after 60
        // fixed ones.
        if (m_script) m_script->beforeFrame(w, clock);
        // A script's "quit" ends the run before this frame is ticked, so the frame is not counted.
        if (m_script && m_script->quitRequested()) break;
        auto t0 = Clock::now();
        w.tick(dt);
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        clock += dt;
        ++frame;
        // A frame cap (the eco mode's) waits out the rest of the frame's share with the
        // processor idle. Headless runs go as fast as they can.
        double waitedMs = 0;
        // The share counts from frameStart, so the script's and the world's work are part of it.
        // At 30 frames a second a share is 33.3 ms: a frame that worked 20 ms sleeps about 13.3
        // ms, and one that worked 40 ms does not sleep.
        if (const int fps = pacing::targetFrameRate(); fps > 0 && !m_opt.headless) {
            const auto until =
                frameStart + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
            const auto before = Clock::now();
            if (until > before) {
                std::this_thread::sleep_until(until);
                waitedMs = std::chrono::duration<double, std::milli>(Clock::now() - before).count();
            }
        }
        if (m_opt.stats) {
            m_statsFrameMs += ms;
            m_statsWorstMs = std::max(m_statsWorstMs, ms);
            ++m_statsFrames;
            m_statsTime += dt;
            m_statsWaitMs += waitedMs;
            // The interval is counted in frame time, so in a fixed-step run five seconds mean
            // about 300 frames however quickly they pass.
            if (m_statsTime >= 5) printStats(false);
        }
        // frame already counts the tick just done, so hashes fall after frames 60, 120 and so on.
        // This stands before the length test below so that a hash on the replay's last frame is
        // still compared.
        if ((m_recording || m_replay) && !checkReplay(frame)) break;
        if (m_replay && frame >= m_replay->frames) break;
        if (Input::quitRequested()) break;
        // A scripted run without a frame count ends with its script.
        if (m_script && m_opt.frames < 0 && m_script->finished()) break;
    }
    if (!m_opt.screenshot.empty()) {
        if (!render::screenshot(m_opt.screenshot))
            logError("--screenshot ", m_opt.screenshot, ": no frame was written");
    }
    if (m_opt.stats) printStats(true);
    logInfo("ridgeline stopped after ", frame, " frames");
    if (m_recording) {
        // The end record holds the number of frames really played, which is where a playback
        // stops.
        m_recording->finish(frame);
        if (m_recording->failed()) {
            logError("--record ", m_opt.record, ": the replay could not be written whole");
            return 1;
        }
        logInfo("recorded ", frame, " frames into ", m_opt.record);
    }
    if (m_replay) {
        // checkReplay() has already logged the divergence, so only the status is left to give.
        if (m_divergedAt >= 0) return 1;
        // A run cut short by a frame limit, a quit or its script has not checked the whole
        // recording, so it does not pass.
        if (frame < m_replay->frames) {
            logError("replay ", m_opt.replay, ": stopped at frame ", frame, " of ", m_replay->frames);
            return 1;
        }
        logInfo("replay ", m_opt.replay, ": ", m_replayChecked, " state hashes matched over ", frame, " frames");
    }
    if (m_script && m_script->failures() > 0) {
        logError("script ", m_opt.script, ": ", m_script->failures(), " check(s) failed");
        return 1;
    }
    // Progress that could not reach the disk (disk full all along) is a failed run.
    if (!prefs::flush()) {
        logError("preference store: ", prefs::unsavedWrites(), " write(s) to ", prefs::unsavedKeys(),
                 " key(s) could not be saved; exiting with status 4");
        return 4;
    }
    return 0;
}

// Serves both directions, and a run that plays one replay while recording another does both with
// the same hash. False ends the loop in run().
bool Engine::checkReplay(long frame) {
    if (frame % kHashEveryFrames != 0) return true;
    const std::uint64_t h = stateHash(*m_world);
    if (m_recording) m_recording->hash(frame, h);
    if (!m_replay) return true;
    const auto& hs = m_replay->hashes;
    while (m_replayHash < hs.size() && hs[m_replayHash].frame < frame) ++m_replayHash;
    // With no recorded hash for this frame there is nothing to compare: playback goes on and
    // m_replayChecked stays as it was.
    if (m_replayHash >= hs.size() || hs[m_replayHash].frame != frame) return true;
    if (hs[m_replayHash].hash == h) {
        ++m_replayChecked;
        return true;
    }
    m_divergedAt = frame;
    // Sixteen hex digits for 64 bits, and one character for the closing zero.
    char seen[17], want[17];
    std::snprintf(seen, sizeof seen, "%016llx", static_cast<unsigned long long>(h));
    std::snprintf(want, sizeof want, "%016llx", static_cast<unsigned long long>(hs[m_replayHash].hash));
    logError("replay ", m_opt.replay, ": first divergence at frame ", frame, " (", double(frame) / 60, " s): state ",
             seen, ", recorded ", want, " (", m_replayChecked, " seconds matched before)");
    return false;
}

void Engine::printStats(bool final) {
    // The final report can come right after an interval was closed, with no frames counted since,
    // hence the test before dividing.
    double avg = m_statsFrames ? m_statsFrameMs / double(m_statsFrames) : 0;
    RenderStats s = render::stats();
    const int calls = s.drawCalls, tris = s.triangles;
    std::string perPass;
    for (int p = 0; p < int(RenderPass::Count); ++p) {
        // The first pass opens the bracket and later ones add a comma; the bracket is closed
        // below, after the loop.
        perPass += p ? ", " : " (";
        perPass += RenderStats::passName(RenderPass(p));
        perPass += ' ';
        perPass += std::to_string(s.passCalls[std::size_t(p)]);
    }
    perPass += "), 3-D at " + std::to_string(int(std::lround(s.renderScale * 100))) + " %";
    logInfo(final ? "stats (last interval): " : "stats: ", "frame ", avg, " ms average, ", m_statsWorstMs,
            " ms worst over ", m_statsFrames, " frames; ", calls, " draw calls", perPass, ", ", tris, " triangles");
    // Processor time of the whole game (all threads) against the wall clock, and
    // what the frame cap saved: the time it kept the loop idle.
    const double wallS = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_statsWall0).count();
    // std::clock() adds up all threads of the process, so the ratio to wall time can pass 1: two
    // threads busy throughout give about 2.
    const double cpuS = double(std::clock() - m_statsCpu0) / CLOCKS_PER_SEC;
    const int cap = pacing::targetFrameRate();
    // The last figure turns milliseconds into a percentage of seconds: 2000 ms idle over 5 s of
    // wall time is 2000 / 10 / 5 = 40 %.
    logInfo("stats: processor ", wallS > 0 ? cpuS / wallS : 0.0, " s a second of play; frame cap ",
            cap > 0 && !m_opt.headless ? std::to_string(cap) + " a second, idle " : std::string("off, idle "),
            m_statsFrames ? m_statsWaitMs / double(m_statsFrames) : 0.0, " ms a frame (",
            wallS > 0 ? m_statsWaitMs / 10.0 / wallS : 0.0, " % of the time saved)");
    // Every report closes its interval, so averages, the worst frame and idle time cover only the
    // frames since the one before.
    m_statsFrameMs = m_statsWorstMs = 0;
    m_statsFrames = 0;
    m_statsTime = 0;
    m_statsWaitMs = 0;
    m_statsCpu0 = std::clock();
    m_statsWall0 = std::chrono::steady_clock::now();
}

}  // namespace rl::app
