// The player's wiring in the generated mission scene, through the launcher.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/common/Launch.h"

using rltest::launch;
using RunResult = rltest::LaunchResult;

TEST(MissionRun, HurtDieResumeTwiceAndFailOnTheThirdDeath) {
    const RunResult r = launch({"--headless", "--scene", "Ingame", "--seed", "3", "--script",
                                std::string(RL_SOURCE_DIR) + "/tests/player/mission.script"});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("scene loaded: Ingame"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("playercontroller"), std::string::npos) << "no complaint about the player's setup:\n"
                                                                    << r.output;
    EXPECT_EQ(r.output.find("Animator on"), std::string::npos) << r.output;
}

TEST(MissionRun, TwoSeededRunsFromTheStartSceneThroughPlayAgree) {
    // Headless frames wait for each scene to load, so PLAY reaches the mission and
    // the same seed gives the same run on any machine.
    auto run = [] {
        RunResult r = launch({"--headless", "--scene", "Start", "--seed", "7", "--script",
                              std::string(RL_SOURCE_DIR) + "/content/scripts/play_from_start.script"});
        // What may differ: each run's preference folder, and real times measured (" in 384 ms").
        const std::size_t at = r.output.find("preferences in ");
        if (at != std::string::npos) r.output.erase(at, r.output.find('\n', at) - at);
        r.output = std::regex_replace(r.output, std::regex(" in [0-9.]+ ms"), " in ... ms");
        return r;
    };
    const RunResult a = run(), b = run();
    EXPECT_EQ(a.status, 0) << a.output;
    EXPECT_NE(a.output.find("scene loaded: Ingame"), std::string::npos) << a.output;
    EXPECT_NE(a.output.find("play from start: done"), std::string::npos) << a.output;
    EXPECT_EQ(a.output, b.output);
}
