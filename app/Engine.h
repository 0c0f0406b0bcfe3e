#pragma once
// Builds the world the game runs in: configuration, preference store, log file,
// asset roots, every module's classes and systems, then the start scene; and runs
// the frame loop.
#include <chrono>
#include <memory>

#include "app/Options.h"

namespace rl {
class World;
}

namespace rl::app {

class Script;
class ReplayWriter;
struct ReplayData;

class Engine {
public:
    explicit Engine(Options options);
    ~Engine();
    /// False when start-up cannot go on (a script that cannot be read).
    bool start();
    /// Runs frames until --frames, a quit request or the end of the script.
    /// Exit status: 0, 1 when a script check failed, 3 when the start scene was refused (at
    /// once), 4 when progress could not be saved. start() false (status 2): a bad script or
    /// no window for a windowed run.
    int run();
    World& world() { return *m_world; }

private:
    void printStats(bool final);
    /// Every second of a recorded or replayed run: writes or checks the state hash.
    /// False once a replay has gone its own way.
    bool checkReplay(long frame);

    Options m_opt;
    std::unique_ptr<Script> m_script;
    std::unique_ptr<World> m_world;
    bool m_startSceneFailed = false;
    std::unique_ptr<ReplayWriter> m_recording;
    std::unique_ptr<ReplayData> m_replay;
    std::size_t m_replayEvent = 0, m_replayHash = 0;
    long m_replayChecked = 0, m_divergedAt = -1;
    double m_statsTime = 0, m_statsFrameMs = 0, m_statsWorstMs = 0;
    long m_statsFrames = 0;
    double m_statsWaitMs = 0;  // frame cap's idle time in this interval
    long m_statsCpu0 = 0;      // std::clock() at the interval's start
    std::chrono::steady_clock::time_point m_statsWall0 = std::chrono::steady_clock::now();
};

}  // namespace rl::app
