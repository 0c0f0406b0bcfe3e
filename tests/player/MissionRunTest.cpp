// The player's wiring in the generated mission scene, through the launcher.
#include <gtest/gtest.h>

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
